#include "src/cli/KVProjectCheck.h"

#include "platform/workbook/KVXlsXml.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "src/common/KVGlobalFunc.h"
#include "src/engineering/FIOList.h"
#include "src/engineering/FModules.h"
#include "src/engineering/FSFTable.h"
#include "src/engineering/ModuleLibraryFile.h"
#include "src/history/ProjectHistoryController.h"
#include "src/logic/CEMatrixLogicCheck.h"
#include "src/logic/FCEMatrix.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectChecksum.h"
#include "src/project/KVProjectFile.h"
#include "src/settings/FMessageDlg.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/FKALVORATableAbs.h"
#include "src/table/KVFindTable.h"
#include "src/table/KVTableDefinitions.h"
#include "src/users/FPersons.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

QString OneLine(QString aText)
{
    aText.replace(QLatin1String("\r\n"), QLatin1String(" "));
    aText.replace(QLatin1Char('\n'), QLatin1Char(' '));
    aText.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return aText.simplified();
}

QString CellOf(const TFormKALVORATableAbs &aTable, int aCol, int aRow)
{
    return QString::fromStdString(xlsxml::CellRef(aTable.RealRow(aRow), aTable.RealCol(aCol)));
}

// Answers every box instead of showing it and records it where the open
// sequence stands: the table being read, the checksum cell while the
// checksum is verified. What the open sequence says about the folder
// (lock, owner file, write protection, a missing settings file or module
// library) says nothing about the workbook's content: those boxes are
// notes, as are information boxes and questions.
class TRecordingDialogs : public IMessageDlgResponder {
public:
    explicit TRecordingDialogs(QList<TKVCheckFinding> &aFindings)
        : FFindings(aFindings), FPrevious(gSetMessageDlgResponder(this))
    {
    }
    ~TRecordingDialogs() override { gSetMessageDlgResponder(FPrevious); }
    TRecordingDialogs(const TRecordingDialogs &) = delete;
    TRecordingDialogs &operator=(const TRecordingDialogs &) = delete;

    void SetLocation(const QString &aSheet, const QString &aCell = QString())
    {
        FSheet = aSheet;
        FCell = aCell;
    }
    void SetFileSetUp(bool aInSetUp) { FInFileSetUp = aInSetUp; }
    void Record(TKVSeverity aSeverity, const QString &aText)
    {
        FFindings.append({FSheet, FCell, 0, OneLine(aText), aSeverity});
    }

    int Respond(const TMessageDlgRequest &aRequest) override
    {
        TKVCheckFinding f;
        f.Sheet = FSheet;
        f.Cell = FCell;
        f.Text = OneLine(aRequest.Text);
        const bool question = aRequest.Buttons.size() > 1;
        if (question || FInFileSetUp || aRequest.Type == mtInformation || aRequest.Type == mtConfirmation ||
            aRequest.Type == mtCustom)
            f.Severity = TKVSeverity::Note;
        else
            f.Severity = aRequest.Type == mtError ? TKVSeverity::Error : TKVSeverity::Warning;
        if (question)
            f.Text = OneLine(gLoadMessage(7905, 30000, {gDialogButtonCaption(aRequest.DefaultButton).remove(QLatin1Char('&')), f.Text}));
        FFindings.append(f);
        return gModalResultOf(aRequest.DefaultButton);
    }

private:
    QList<TKVCheckFinding> &FFindings;
    IMessageDlgResponder *FPrevious;
    QString FSheet, FCell;
    bool FInFileSetUp = true;
};

// The project opened into table windows on pages of a host nobody sees,
// closed and forgotten again when the object goes (lock and owner files it
// created are deleted).
class THeadlessProject : public TKVProjectOpenHost {
public:
    THeadlessProject(QList<TKVCheckFinding> &aFindings) : FDialogs(aFindings), FHost(std::make_unique<QWidget>())
    {
        QList<TQELAdvTabSheet *> pages;
        for (const TKVTableDef &d : gTableDefinitions())
            if (d.OnTab)
                pages << new TQELAdvTabSheet(QString::fromLatin1(d.Key), QString::fromLatin1(d.Key), FHost.get());
        gProject().SetPages(pages);
    }
    ~THeadlessProject() override
    {
        // Runs that never call Close (the readers create no marker files)
        // end here; whatever stays behind is still said, not dropped.
        if (const QString left = Close(); !left.isEmpty())
            qCritical().noquote() << left;
    }

    // Closes and forgets the project; why, when the lock or owner file this
    // run created could not be deleted ("" otherwise). A second call does
    // nothing.
    QString Close()
    {
        if (FClosed)
            return QString();
        FClosed = true;
        TKVProject &project = gProject();
        try {
            project.History().Stop();
            gSetActiveTable(nullptr);
            project.FreeTableWindows();
            project.SetPages({});
            FHost.reset();
            project.Discard();
        } catch (const std::exception &e) {
            return OneLine(QString::fromUtf8(e.what()));
        }
        return QString();
    }
    THeadlessProject(const THeadlessProject &) = delete;
    THeadlessProject &operator=(const THeadlessProject &) = delete;

    // Opens aFile; false with the reason when it cannot be opened.
    bool Open(const QString &aFile, const TKVProjectOpenOptions &aOptions, QString &aReason)
    {
        const QString shown = QDir::toNativeSeparators(QFileInfo(aFile).absoluteFilePath());
        if (!QFileInfo(aFile).isFile()) {
            aReason = OneLine(gLoadMessage(15, 30000, {shown}));
            return false;
        }
        QString error;
        bool aborted = false;
        try {
            gOpenProjectFile(aFile, nullptr, *this, aOptions);
        } catch (const EAbort &) {
            aborted = true;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        // An unrecoverable error of the open sequence is this run's answer;
        // nobody is left to close the project after it.
        QString fatal = gProject().WithdrawFatalProjectClose();
        if (fatal.isEmpty())
            fatal = error;
        if (fatal.isEmpty() && aborted)
            fatal = gLoadMessage(7, 50000);
        if (fatal.isEmpty())
            return true;
        aReason = OneLine(gLoadMessage(7901, 30000, {shown, OneLine(fatal)}));
        return false;
    }

    void SettingsRead() override
    {
        gProject().SetModuleDefinitions(gReadFBIniFile(gProject().State().ProjectFolder));
        FDialogs.SetFileSetUp(false);
        // The checks would run with switches nobody chose.
        const TKVIniMgr &ini = gKVIniMgr();
        if (ini.IsReadingError())
            FDialogs.Record(TKVSeverity::Warning,
                            gLoadMessage(22, 30000, {QDir::toNativeSeparators(ini.GetIniFullFilename())}));
    }
    void TableOpening(TFormKALVORATableAbs *aTable) override { FDialogs.SetLocation(aTable->WorksheetName()); }
    void TablesOpened() override
    {
        TFormKALVORATableAbs *projectTable = gProject().ProjectTable();
        const TKVProjectSheetFields fields(projectTable);
        int col = 0, row = 0;
        if (fields.ChecksumCell(col, row))
            FDialogs.SetLocation(projectTable->WorksheetName(), CellOf(*projectTable, col, row));
        else
            FDialogs.SetLocation(QString());
    }
    void Opened() override { FDialogs.SetLocation(QString()); }

private:
    TRecordingDialogs FDialogs;
    std::unique_ptr<QWidget> FHost;
    bool FClosed = false;
};

// Whether any numbered row holds more than its number and the marks every
// new row gets (active, lock, proofs). A new project's table is one such
// row: it holds nothing to check yet.
bool HasEntries(const TFormKALVORATableAbs &aTable)
{
    const int cols = aTable.MyGridAllColCount() - aTable.FNrHiddenStartCols;
    const int marks[] = {aTable.FColNr,  aTable.FColActive, aTable.FColActiveInCEMatrix, aTable.FColLock,
                         aTable.FColVeri, aTable.FColVali,  aTable.FColDiag};
    for (int r = std::max(aTable.FRowFirstContentX, aTable.FRowFirstX); r <= aTable.FRowLastX; ++r) {
        if (aTable.GetCell(aTable.FColNr, r).trimmed().isEmpty())
            continue; // a section heading
        for (int c = 0; c < cols; ++c)
            if (std::find(std::begin(marks), std::end(marks), c) == std::end(marks) &&
                !aTable.GetCell(c, r).trimmed().isEmpty())
                return true;
    }
    return false;
}

template <class T> void RunFormalChecks(QList<TKVCheckFinding> &aFindings, bool aAllChecks)
{
    T *table = gFindTable<T>();
    if (!table)
        return;
    const QString sheet = table->WorksheetName();
    if (!HasEntries(*table)) {
        aFindings.append({sheet, QString(), 0, OneLine(gLoadMessage(7915, 30000, {sheet})), TKVSeverity::Note});
        return;
    }
    TKVFormalCheckOutcomes outcomes;
    table->RunFormalChecks(
        [&](const TKVFormalFinding &aFinding) {
            TKVCheckFinding f;
            f.Sheet = sheet;
            f.Cell = CellOf(*table, aFinding.Col, aFinding.Row);
            f.MessageNumber = aFinding.MessageNumber;
            f.Text = OneLine(aFinding.Text);
            f.Severity = TKVSeverity::Warning;
            aFindings.append(f);
            return true;
        },
        outcomes, aAllChecks);
    // A check switched off found nothing because it did not look: a clean
    // run must not pass for a checked one.
    for (const TKVFormalCheckOutcome &o : outcomes)
        if (!o.Ran)
            aFindings.append({sheet, QString(), 0,
                              OneLine(gLoadMessage(7925, 30000, {gLoadMessage(o.TitleMessage, 30000)})),
                              TKVSeverity::Note});
}

// A column title that occurs twice in a table's title row: whatever names
// the column by its title (a safety function's reset button, equipment)
// could mean either. Reported on the later column, naming the earlier one.
void ReportDuplicateColumnTitles(QList<TKVCheckFinding> &aFindings)
{
    for (TFormKALVORATableAbs *table : gProject().Tables()) {
        if (table->FRowTitle < 0 || table->RealRow(table->FRowTitle) >= table->MyGridAllRowCount())
            continue;
        const int cols = table->MyGridAllColCount() - table->FNrHiddenStartCols;
        QHash<QString, int> firstCol;
        for (int c = 0; c < cols; ++c) {
            const QString title = table->GetCell(c, table->FRowTitle).trimmed();
            if (title.isEmpty())
                continue;
            const auto earlier = firstCol.constFind(title);
            if (earlier == firstCol.constEnd()) {
                firstCol.insert(title, c);
                continue;
            }
            const QString earlierColumn =
                QString::fromStdString(xlsxml::ColumnLetters(table->RealCol(earlier.value())));
            aFindings.append({table->WorksheetName(), CellOf(*table, c, table->FRowTitle), 0,
                              OneLine(gLoadMessage(7926, 30000, {title, earlierColumn})), TKVSeverity::Warning});
        }
    }
}

// Reading only: no marker files, no settings file created.
TKVProjectOpenOptions ReadOnlyOpen()
{
    TKVProjectOpenOptions options;
    options.TakeOwnership = false;
    options.MayWriteSettings = false;
    options.StartHistory = false;
    options.UpgradeStoredForm = false;
    return options;
}

// Passwords and security answers that an older version stored reversibly:
// anyone with the installation's key reads them. The program hashes them on
// the next save; a release pipeline can refuse the file until then.
void ReportReversibleSecrets(QList<TKVCheckFinding> &aFindings)
{
    TfrmPersons *persons = gPersonsWindow();
    if (!persons)
        return;
    const QString sheet = persons->WorksheetName();
    for (const TGridCoord &c : persons->ReversibleSecretCells())
        aFindings.append({sheet, CellOf(*persons, c.X, c.Y), 0, OneLine(gLoadMessage(7918, 30000)),
                          TKVSeverity::Warning});
}

// The matrix, read with A1, the IO list and B3 once: the logic of every
// output cell (sound as a condition, naming only signals that are there and
// active), then what "Tabelle aktualisieren" would change, without changing
// it: a matrix that no longer shows the other tables documents something
// else than the project holds.
void ReportMatrix(QList<TKVCheckFinding> &aFindings)
{
    TfrmCEMatrix *matrix = gFindTable<TfrmCEMatrix>();
    if (!matrix)
        return;
    TRowLookupBatch ioBatch(gFindTable<TfrmIOList>());
    TRowLookupBatch moduleBatch(gFindTable<TfrmModule>());
    const QString sheet = matrix->WorksheetName();
    const TCEMatrixSources sources = matrix->ReadSources();
    for (const TLogicCellFinding &f : gCheckLogicCells(*matrix, sources))
        aFindings.append({sheet, CellOf(*matrix, f.Col, f.Row), f.MessageNumber, OneLine(f.Text), TKVSeverity::Warning});

    const TCEMatrixState state = matrix->ReadState();
    bool built = !state.Inputs.empty() || !state.Outputs.empty();
    for (const TCEMatrixRow &row : state.Rows)
        built = built || row.Numbered;
    if (!built) {
        aFindings.append({sheet, QString(), 0, OneLine(gLoadMessage(4053, 30000)), TKVSeverity::Note});
        return;
    }
    const TCEMatrixUpdatePlan plan = gPlanCEMatrixUpdate(state, sources);
    auto warn = [&](int aCol, int aRow, int aMessage, const TKVArgs &aArgs) {
        aFindings.append({sheet, aCol < 0 ? QString() : CellOf(*matrix, aCol, aRow), 0,
                          OneLine(gLoadMessage(aMessage, 30000, aArgs)), TKVSeverity::Warning});
    };
    for (int index : plan.NewRows)
        warn(-1, -1, 4046, {sources.SFNrs.value(index)});
    for (int row : plan.GoneRows)
        warn(matrix->FColNr, row, 4047, {matrix->GetCellOrEmpty(matrix->FColSFNr, row).trimmed()});
    const int roleCols[] = {matrix->FColSFPrio, matrix->FColOpMode, matrix->FColSFName, matrix->FColSFK};
    for (const TCEMatrixRowChange &change : plan.ChangedRows)
        for (const auto &[role, value] : change.Cells)
            warn(roleCols[role], change.Row, 4048, {matrix->GetCellOrEmpty(roleCols[role], change.Row), value});
    for (const TCEMatrixBlockPlan *block : {&plan.Inputs, &plan.Outputs}) {
        for (const TCEMatrixColumnInsert &insert : block->Inserts)
            warn(-1, -1, 4049, {insert.Id});
        for (int col : block->GoneCols)
            warn(col, matrix->FRowTitle, 4050, {matrix->GetCellOrEmpty(col, matrix->FRowTitle).trimmed()});
        for (const auto &[col, signal] : block->SignalRewrites)
            warn(col, TfrmCEMatrix::cRowSignals, 4051,
                 {matrix->GetCellOrEmpty(col, TfrmCEMatrix::cRowSignals).trimmed(), signal});
    }
    for (const TCEMatrixLogicChange &change : plan.LogicChanges)
        if (change.TextChanged)
            warn(change.Col, change.Row, 4052, {});
}

} // namespace

QString TKVCheckFinding::Reference() const
{
    if (Sheet.isEmpty() || Cell.isEmpty())
        return Sheet;
    return Sheet + QLatin1Char('!') + Cell;
}

bool TKVCheckResult::HasFindings() const
{
    for (const TKVCheckFinding &f : Findings)
        if (f.Severity != TKVSeverity::Note)
            return true;
    return false;
}

TKVCheckResult gCheckProject(const QString &aFile, bool aAllChecks)
{
    TKVCheckResult result;
    THeadlessProject project(result.Findings);
    // A doubled or malformed identifier makes the program close the project
    // while it loads. The checker loads the tables first and then runs the
    // same check on each, reporting instead of closing, so that the formal
    // checks still show every cell concerned.
    const bool identifiersOnLoad = gCfgMgr().CheckTableIdentifierOnLoad;
    gCfgMgr().CheckTableIdentifierOnLoad = false;
    result.Opened = project.Open(aFile, ReadOnlyOpen(), result.FailureReason);
    gCfgMgr().CheckTableIdentifierOnLoad = identifiersOnLoad;
    if (!result.Opened)
        return result;
    if (identifiersOnLoad)
        for (TFormKALVORATableAbs *table : gProject().Tables()) {
            try {
                table->CheckTableIdentifier(nullptr);
            } catch (const EAbort &) {
                const QString message = gProject().WithdrawFatalProjectClose();
                // The program's text says what it does on opening; the
                // checker only reports it.
                result.Findings.append({table->WorksheetName(), QString(), 0,
                                        OneLine(gLoadMessage(7917, 30000, {message})), TKVSeverity::Error});
            }
        }
    ReportDuplicateColumnTitles(result.Findings);
    RunFormalChecks<TfrmSFTable>(result.Findings, aAllChecks);
    RunFormalChecks<TfrmIOList>(result.Findings, aAllChecks);
    RunFormalChecks<TfrmModule>(result.Findings, aAllChecks);
    ReportMatrix(result.Findings);
    ReportReversibleSecrets(result.Findings);
    return result;
}

TKVChecksumResult gReadProjectChecksum(const QString &aFile)
{
    TKVChecksumResult result;
    QList<TKVCheckFinding> findings;
    THeadlessProject project(findings);
    result.Opened = project.Open(aFile, ReadOnlyOpen(), result.FailureReason);
    if (!result.Opened)
        return result;
    result.Stored = TKVProjectSheetFields(gProject().ProjectTable()).Checksum();
    result.Computed = gComputeProjectChecksum();
    return result;
}

TKVChecksumResult gUpdateProjectChecksum(const QString &aFile)
{
    TKVChecksumResult result;
    const TKVProjectFileNames names = gProjectFileNames(aFile);
    const QString shown = QDir::toNativeSeparators(names.ProjectFile);
    // Checked before anything is opened: whoever holds the project open
    // saves it over our renewal.
    for (const QString &marker : {names.LockFile, names.OwnerFile})
        if (QFileInfo::exists(marker)) {
            result.FailureReason = OneLine(gLoadMessage(7911, 30000, {shown, QDir::toNativeSeparators(marker)}));
            return result;
        }
    QList<TKVCheckFinding> findings;
    THeadlessProject project(findings);
    // Opened for writing as the program does, except that a refusal must
    // leave the folder as it was: only the save itself writes the settings.
    TKVProjectOpenOptions options;
    options.MayWriteSettings = false;
    if (!project.Open(aFile, options, result.FailureReason))
        return result;
    const TKVProjectState &state = gProject().State();
    if (state.ReadOnlyMode || !gProject().HoldsMarkerFiles()) {
        result.FailureReason = OneLine(gLoadMessage(7912, 30000, {shown}));
        return result;
    }
    // The program saves a workbook of another format version only under a
    // new name, so that the old file is kept.
    if (!state.WorkbookVersionIsOwn) {
        result.FailureReason = OneLine(gLoadMessage(7916, 30000, {shown, state.WorkbookVersion}));
        return result;
    }
    result.Stored = TKVProjectSheetFields(gProject().ProjectTable()).Checksum();
    const qsizetype before = findings.size();
    if (!gSaveAllTablesToXLSFile(false)) {
        result.FailureReason = OneLine(gLoadMessage(53, 30000, {shown}));
        return result;
    }
    // The program's boxes during the save: a warning there (no backup made)
    // is news the caller must hear, although the file was written.
    for (qsizetype i = before; i < findings.size(); ++i)
        if (findings.at(i).Severity != TKVSeverity::Note)
            result.SaveWarnings << findings.at(i).Text;
    result.Opened = true;
    result.Computed = TKVProjectSheetFields(gProject().ProjectTable()).Checksum();
    // This run created the lock and owner files: one left behind would lock
    // the project for everyone else, so the caller must hear of it.
    if (const QString left = project.Close(); !left.isEmpty())
        result.CloseFailure = OneLine(gLoadMessage(7919, 30000, {left}));
    return result;
}

QString gSeverityText(TKVSeverity aSeverity)
{
    switch (aSeverity) {
    case TKVSeverity::Error:
        return gLoadMessage(7902, 30000);
    case TKVSeverity::Warning:
        return gLoadMessage(7903, 30000);
    case TKVSeverity::Note:
        break;
    }
    return gLoadMessage(7904, 30000);
}

const char *gSeverityKey(TKVSeverity aSeverity)
{
    switch (aSeverity) {
    case TKVSeverity::Error:
        return "error";
    case TKVSeverity::Warning:
        return "warning";
    case TKVSeverity::Note:
        break;
    }
    return "note";
}

QString gFindingsAsText(const QList<TKVCheckFinding> &aFindings, const QString &aFile)
{
    QString out;
    const QString file = QFileInfo(aFile).fileName();
    for (const TKVCheckFinding &f : aFindings) {
        const QString where = f.Sheet.isEmpty() ? file : f.Reference();
        out += where + QStringLiteral(": ") + gSeverityText(f.Severity) + QStringLiteral(": ") + f.Text;
        if (f.MessageNumber)
            out += QStringLiteral(" [%1]").arg(f.MessageNumber);
        out += QLatin1Char('\n');
    }
    return out;
}

QByteArray gFindingsAsJson(const TKVCheckResult &aResult, const QString &aFile)
{
    QJsonArray findings;
    for (const TKVCheckFinding &f : aResult.Findings) {
        QJsonObject o;
        o.insert(QStringLiteral("sheet"), f.Sheet);
        o.insert(QStringLiteral("cell"), f.Cell);
        o.insert(QStringLiteral("reference"), f.Reference());
        o.insert(QStringLiteral("severity"), QString::fromLatin1(gSeverityKey(f.Severity)));
        o.insert(QStringLiteral("message"), f.MessageNumber);
        o.insert(QStringLiteral("text"), f.Text);
        findings.append(o);
    }
    QJsonObject doc;
    doc.insert(QStringLiteral("file"), QDir::toNativeSeparators(QFileInfo(aFile).absoluteFilePath()));
    doc.insert(QStringLiteral("opened"), aResult.Opened);
    if (!aResult.Opened)
        doc.insert(QStringLiteral("reason"), aResult.FailureReason);
    doc.insert(QStringLiteral("findings"), findings);
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}
