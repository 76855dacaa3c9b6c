/*
 * Computes, verifies and renews the project checksum kept in the project sheet. Two byte streams
 * are built from the table definitions and turned into CRC texts. Each table is read through its
 * window when the project has one for that worksheet, and from the workbook's worksheet otherwise.
 * TKVProjectSheetFields finds the file name, last change and checksum rows by their identifier
 * text. MakeStreams blanks those three cells without change marks while the streams are made, then
 * restores file name and last change; each caller puts the checksum cell back itself, either the
 * stored value or a newly computed one.
 */
#include "src/project/KVProjectChecksum.h"

#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/project/KVProject.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/table/FKALVORATableAbs.h"
#include "src/table/KVTableDefinitions.h"
#include "src/table/KVTableSetup.h"

#include <QElapsedTimer>

namespace {

// Catalog strings of the identifiers P2, P4 and P5 of the project sheet.
constexpr int cIdentFileName = 2951;
constexpr int cIdentLastChange = 2953;
constexpr int cIdentChecksum = 2954;

// The table of the definition among the project's windows, found by its
// worksheet; none when this build has no window for it.
const TFormKALVORATableAbs *WindowOf(const QString &aSheet)
{
    // Tables() lists the page tables in tab order, then persons and documents; the first window
    // whose worksheet name matches is used, and empty entries are skipped.
    for (const TFormKALVORATableAbs *t : gProject().Tables())
        if (t && t->WorksheetName() == aSheet)
            return t;
    return nullptr;
}

void AppendTableStream(const TKVTableDef &aDef, QByteArray &aStream)
{
    // A definition that names no worksheet adds no bytes to the stream.
    const QString sheet = gDefinedWorksheetName(aDef);
    if (sheet.isEmpty())
        return;
    if (const TFormKALVORATableAbs *t = WindowOf(sheet))
        t->ExportTableToStream(nullptr, aStream);
    else
        gAppendWorksheetContentStream(gProject().Workbook(), sheet, aStream);
}

} // namespace

QByteArray gProjectTableStream()
{
    QByteArray stream;
    stream.reserve(1000);
    // Only definitions placed on a tab enter here, in definition order; the documents table, which
    // stands alone, is appended after all of them.
    for (const TKVTableDef &d : gTableDefinitions())
        if (d.OnTab)
            AppendTableStream(d, stream);
    if (const TKVTableDef *documents = gFindTableDefinition(QStringLiteral("documents")))
        AppendTableStream(*documents, stream);
    return stream;
}

QByteArray gProjectPersonsStream()
{
    QByteArray stream;
    stream.reserve(10);
    if (const TKVTableDef *persons = gFindTableDefinition(QStringLiteral("persons")))
        AppendTableStream(*persons, stream);
    return stream;
}

// ----- Project sheet fields ------------------------------------------------------

TKVProjectSheetFields::TKVProjectSheetFields(TFormKALVORATableAbs *aProjectTable) : FTable(aProjectTable)
{
    // A missing table, or one with no rows between its first and last data row, leaves all three
    // rows at -1, so Exists() is false.
    if (!FTable || FTable->FRowLastX < FTable->FRowFirstX)
        return;
    const QString fileName = gLoadMessage(cIdentFileName, 0).trimmed();
    const QString lastChange = gLoadMessage(cIdentLastChange, 0).trimmed();
    const QString checksum = gLoadMessage(cIdentChecksum, 0).trimmed();
    // Each matching row overwrites the one found before, so for a repeated identifier the last row
    // wins.
    for (int r = FTable->FRowFirstX; r <= FTable->FRowLastX; ++r) {
        const QString id = FTable->GetCellOrEmpty(FTable->FColNr, r).trimmed();
        if (id == fileName)
            FRowFileName = r;
        else if (id == lastChange)
            FRowLastChange = r;
        else if (id == checksum)
            FRowChecksum = r;
    }
}

QString TKVProjectSheetFields::Get(int aRow) const
{
    // A row of -1 (field not found) reads as an empty string without touching the grid.
    return FTable && aRow >= 0 ? FTable->GetCellOrEmpty(FTable->FColText, aRow) : QString();
}

void TKVProjectSheetFields::SetNoChange(int aRow, const QString &aText)
{
    if (FTable && aRow >= 0)
        FTable->SetCellNoChange(FTable->FColText, aRow, aText);
}

QString TKVProjectSheetFields::FileName() const { return Get(FRowFileName); }
QString TKVProjectSheetFields::LastChange() const { return Get(FRowLastChange); }
QString TKVProjectSheetFields::Checksum() const { return Get(FRowChecksum); }

QString TKVProjectSheetFields::GetInitFileNameNoChange()
{
    const QString v = FileName();
    SetNoChange(FRowFileName, QString());
    return v;
}

QString TKVProjectSheetFields::GetInitLastChangeNoChange()
{
    const QString v = LastChange();
    SetNoChange(FRowLastChange, QString());
    return v;
}

QString TKVProjectSheetFields::GetInitChecksumNoChange()
{
    const QString v = Checksum();
    SetNoChange(FRowChecksum, QString());
    return v;
}

void TKVProjectSheetFields::SetFileNameNoChange(const QString &aText) { SetNoChange(FRowFileName, aText); }
void TKVProjectSheetFields::SetLastChangeNoChange(const QString &aText) { SetNoChange(FRowLastChange, aText); }
void TKVProjectSheetFields::SetChecksumNoChange(const QString &aText) { SetNoChange(FRowChecksum, aText); }

void TKVProjectSheetFields::SetFileName(const QString &aPath)
{
    if (FTable && FRowFileName >= 0)
        FTable->SetCell(FTable->FColText, FRowFileName, aPath);
}

bool TKVProjectSheetFields::ChecksumCell(int &aCol, int &aRow) const
{
    if (!Exists())
        return false;
    aCol = FTable->FColText;
    aRow = FRowChecksum;
    return true;
}

// ----- Verification and renewal --------------------------------------------------

TKVChecksumCheck gCompareChecksum(const QString &aStored, const QString &aTableCrcText, const QString &aPersonsCrcText)
{
    TKVChecksumCheck check;
    // Example: stored "abcd1234ef567890" becomes "ABCD1234EF567890". Its first 8 characters are
    // checked against the tables CRC below, and characters 9 to 16, "EF567890", against the
    // persons part. A shorter stored text yields a shorter or empty persons part.
    const QString stored = aStored.trimmed().toUpper();
    const QString personsPart = stored.mid(8, 8);
    // Projects saved while the program had no persons window sealed the
    // persons part over an empty stream. They keep the prompt flag they were
    // saved with; the next save seals the persons table itself.
    const QString emptyCrcText = gCrcText(QByteArray());
    // The plain hash means no password prompt and the twice-hashed one means prompt; PersonsMatch
    // keeps its default true in both cases.
    if (gPersonsHashPart(aPersonsCrcText, false) == personsPart) {
        check.PasswordPrompt = false;
    } else if (gPersonsHashPart(aPersonsCrcText, true) == personsPart) {
        check.PasswordPrompt = true;
    } else if (gPersonsHashPart(emptyCrcText, false) == personsPart) {
        check.PasswordPrompt = false;
    } else {
        // Not matching either way: the safer assumption is that passwords
        // are asked for.
        check.PasswordPrompt = true;
        // Only an empty-stream seal with the prompt flag on still counts as a persons match here;
        // every other text leads to warning 70.
        check.PersonsMatch = gPersonsHashPart(emptyCrcText, true) == personsPart;
    }
    // The tables CRC text is compared as given with the upper-cased stored text.
    check.TablesMatch = aTableCrcText == stored.left(8);
    return check;
}

namespace {

// The streams with the three fields blanked; the fields are put back
// unchanged afterwards, also when making a stream fails.
struct TStreams {
    QString Stored, TableCrc, PersonsCrc;
};

TStreams MakeStreams(TKVProjectSheetFields &aFields)
{
    TStreams s;
    // The checksum cell is blanked first, then file name and last change, so all three are empty
    // while both streams are made and none of them enters the checksum.
    s.Stored = aFields.GetInitChecksumNoChange();
    const QString fileName = aFields.GetInitFileNameNoChange();
    const QString lastChange = aFields.GetInitLastChangeNoChange();
    auto restore = [&] {
        aFields.SetFileNameNoChange(fileName);
        aFields.SetLastChangeNoChange(lastChange);
    };
    try {
        s.TableCrc = gCrcText(gProjectTableStream());
        s.PersonsCrc = gCrcText(gProjectPersonsStream());
    } catch (...) {
        restore();
        aFields.SetChecksumNoChange(s.Stored);
        throw;
    }
    // On success the checksum cell stays blank; each caller decides what goes into it.
    restore();
    return s;
}

} // namespace

void gVerifyProjectChecksum()
{
    TKVProjectSheetFields fields(gProject().ProjectTable());
    if (!fields.Exists())
        return;
    // Only the stream making is timed, and the result is shown only when the configuration asks
    // for it.
    QElapsedTimer timer;
    timer.start();
    const TStreams s = MakeStreams(fields);
    fields.SetChecksumNoChange(s.Stored);
    if (gCfgMgr().EnableTimeRecortForLoadingSavingXLS)
        gShowInfo(QStringLiteral("TimeRecord: Loading XLS file = %1 ms.").arg(timer.elapsed()));

    const TKVChecksumCheck check = gCompareChecksum(s.Stored, s.TableCrc, s.PersonsCrc);
    // The prompt flag is taken from the comparison even when warnings follow; neither warning
    // stops the open.
    gProject().State().PasswordPrompt = check.PasswordPrompt;
    if (!check.PersonsMatch)
        gShowWarning(gLoadMessage(70, 30000));
    if (!check.TablesMatch)
        gShowWarning(gLoadMessage(46, 30000, {gProjectFileName()}));
}

QString gComputeProjectChecksum()
{
    TKVProjectSheetFields fields(gProject().ProjectTable());
    if (!fields.Exists())
        return QString();
    const TStreams s = MakeStreams(fields);
    // The stored value is put back, so this computation leaves the sheet as it found it.
    fields.SetChecksumNoChange(s.Stored);
    return gProjectChecksum(s.TableCrc, s.PersonsCrc, gProject().State().PasswordPrompt);
}

bool gRenewProjectChecksum()
{
    TKVProjectSheetFields fields(gProject().ProjectTable());
    if (!fields.Exists())
        return false;
    QElapsedTimer timer;
    timer.start();
    const TStreams s = MakeStreams(fields);
    // The new checksum replaces the stored one without a change mark; P2 and P4 were already
    // restored by MakeStreams.
    fields.SetChecksumNoChange(gProjectChecksum(s.TableCrc, s.PersonsCrc, gProject().State().PasswordPrompt));
    if (gCfgMgr().EnableTimeRecortForLoadingSavingXLS)
        gShowInfo(QStringLiteral("TimeRecord: Saving XLS file = %1 ms.").arg(timer.elapsed()));
    return true;
}
