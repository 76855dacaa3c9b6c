// Module architecture: columns, the two sections, protected rows, editing
// rules, the choice of a function block from the module library, the tool
// panel and the module manager.
#include "src/engineering/FModules.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/engineering/FIOList.h"
#include "src/engineering/FModuleManager.h"
#include "src/engineering/ModuleLibraryFile.h"
#include "src/project/KVAccessMatrix.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/project/KVRoleLists.h"
#include "src/settings/FIniConfigManager.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVFindTable.h"
#include "src/table/KVTableDefinitions.h"
#include "src/table/KVTableListSources.h"
#include "src/table/KVTableSetup.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const char *const cModulManagerHint =
    "Verwalten der Vorlagen-Funktionsbaustein, die in der Datei 'KALVORA_FB.ini' gespeichert werden.";

// The window whose lists the IO list and the drop-down read now.
TfrmModule *gProviderOwner = nullptr;

// The fields of a library line, in file order.
enum TLibraryField { lfName, lfVersion, lfManufacturer, lfDescription, lfInstance, lfOutput, lfParameters, lfCount };

} // namespace

// Columns are set up before the grid events are connected and the tool panel is built. The flags
// switch on the engine events that this class overrides. Installing the providers last makes the
// newest module window the one that the IO list and the drop-down read.
TfrmModule::TfrmModule(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TfrmMasterTable(aSender, aSheet, aPanel)
{
    SetupColumns();
    FCanGetEditorType = FCanGetEditorProp = FCanKeyDown = FCanCellsChanged = true;
    FCanUndo = FCanRedo = FCanDblClickCell = FCanMouseUp = FCanRightClickCell = FCanComboChange = true;
    ConnectGridEvents();
    CreateWindowControls();
    InstallProviders();
}

// The providers are cleared only while this window still owns them, so a module window created
// later keeps the providers it installed.
TfrmModule::~TfrmModule()
{
    // Without this window there is no module architecture: the IO list finds
    // no bindings.
    if (gProviderOwner == this) {
        gModuleSignalProvider() = {};
        gTableListSources().Modules = nullptr;
        gProviderOwner = nullptr;
    }
}

// Replaces whatever an earlier window installed. The Modules source calls gProject() on each use,
// so it always reads the project's current module definitions.
void TfrmModule::InstallProviders()
{
    gProviderOwner = this;
    gModuleSignalProvider().ModuleArchitectureExists = [] { return true; };
    gModuleSignalProvider().GetModuleSignalBindings = [this] { return GetModuleSignalBindings(); };
    gTableListSources().Modules = [] { return gProject().ModuleDefinitions(); };
}

void TfrmModule::SetupColumns() { gSetupTableFromDefinition(*this, gTableDefinitionOf("module")); }

// ----- Engine --------------------------------------------------------------------------

void TfrmModule::OpenTable(QObject *aSender)
{
    // The titles are texts of the project's language, known only now.
    SetupColumns();
    // Importing comes before scanning and checking. FShownOnce is reset so that the next show
    // jumps to the first FBName cell; when the window is already visible, no show event follows,
    // so the jump is made here.
    ImportTable(aSender);
    ScanAndCheckTable(aSender);
    FShownOnce = false;
    if (isVisible())
        SelectFirstFBName();
    RefreshToolButtons();
}

bool TfrmModule::IsTableInPhase(int aPhase) { return gIsWindowInPhase(etwModule, aPhase); }

void TfrmModule::SetUserAccessRights(int aUserRole)
{
    gSetCurrentRights(gAccessRightsOf(etwModule, aUserRole));
    RefreshToolButtons();
}

QString TfrmModule::WorksheetName() const { return gDefinedWorksheetName(gTableDefinitionOf("module")); }

// The classifier maps each row to 1 for an input module, 2 for an output module and 0 for anything
// else. The two first-row fields are those that IsProtectedRow reads for the section headings.
void TfrmModule::AdjustRows(QObject *aSender)
{
    TfrmMasterTable::AdjustRows(aSender);
    AdjustTwoSections([this](int aRow) { return IsInputModuleRow(aRow) ? 1 : IsOutputModuleRow(aRow) ? 2 : 0; },
                      FRowFirstInputModule, FRowFirstOutputModule);
}

bool TfrmModule::IsProtectedRow(int aRow) const
{
    if (!IsRowX(aRow))
        return false;
    // The Nr cell, trimmed, decides the section tests below.
    const QString id = GetCellOrEmpty(FColNr, aRow).trimmed();
    if (IsSectionHeadingRow(aRow, FRowFirstInputModule, FRowFirstOutputModule))
        return true;
    // The last row of a section may not go (or move away from it).
    auto filledRows = [this](int aFirst, int aLast) {
        int count = 0;
        // Counts at most two filled Nr cells, because only "exactly one" matters. A section whose
        // first row is not positive counts 0 and so protects nothing. For example, an input
        // section holding only IM1 counts 1, so IM1 is protected; with IM1 and IM2 it counts 2, so
        // neither is protected.
        for (int r = aFirst; aFirst > 0 && r <= aLast && count < 2; ++r)
            if (!GetCellOrEmpty(FColNr, r).trimmed().isEmpty())
                ++count;
        return count;
    };
    if (id.contains(QLatin1String("IM")) && filledRows(FRowFirstIN, FRowLastIN) == 1)
        return true;
    if (id.contains(QLatin1String("OM")) && filledRows(FRowFirstOUT, FRowLastOUT) == 1)
        return true;
    return false;
}

void TfrmModule::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    // The base type stays in force for rows that are not module rows and for columns that are not
    // positive.
    TfrmMasterTable::GridGetEditorType(aRealCol, aRealRow, aType);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (!IsModuleRow(v.Y) || v.X <= 0)
        return;
    if (IsSignalCell(v.X, v.Y)) {
        aType = eedNone; // edited through the module signal dialog
        return;
    }
    // Editing needs right 7 and a row that is not locked.
    const bool mayEdit = gHasRight(7) && !IsRowLocked(v.Y);
    if (v.X == FColFBName) {
        const bool haveLibrary = !gProject().ModuleDefinitions().isEmpty();
        // With a non-empty module library the FBName cell offers the library lines as a combo box;
        // without one it is plain text.
        aType = !mayEdit ? eedNone : haveLibrary ? eedComboEdit : eedNormal;
        return;
    }
    const bool textColumn = v.X == FColName || v.X == FColInstanceName || v.X == FColInputParam ||
                            v.X == FColOutputParam || v.X == FColParameter || v.X == FColManufacturer ||
                            v.X == FColVersion;
    // Columns not named here keep the type the base class chose.
    if (textColumn)
        aType = mayEdit ? eedNormal : eedNone;
}

void TfrmModule::GridGetEditorProp(int aRealCol, int aRealRow)
{
    TfrmMasterTable::GridGetEditorProp(aRealCol, aRealRow);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    // The combo strings are refilled each time the editor is prepared, and only for users with
    // right 7.
    if (v.X == FColFBName && IsModuleRow(v.Y) && gHasRight(7))
        AddModulesToComboStrings();
}

void TfrmModule::GridComboChange(int aCol, int aRow, int aIndex, const QString &aText)
{
    const TGridCoord v = ConvertRealToVirt(aCol, aRow);
    // Other cells, and the keep-unchanged entry, take the base path and leave the row as it is.
    if (v.X != FColFBName || !IsModuleRow(v.Y) || aText == gKeepUnchangedText()) {
        TfrmMasterTable::GridComboChange(aCol, aRow, aIndex, aText);
        return;
    }
    FillRowFromLibraryLine(v.Y, aText);
    // The editor commits what it shows: the function block's name only.
    if (auto *combo = qobject_cast<QComboBox *>(GridView()->InplaceEditor()))
        combo->setEditText(aText.section(QLatin1Char(';'), 0, 0).trimmed());
}

void TfrmModule::GridCellValidate(int aCol, int aRow, QString &aValue, bool &aValid)
{
    TfrmMasterTable::GridCellValidate(aCol, aRow, aValue, aValid);
    const TGridCoord v = ConvertRealToVirt(aCol, aRow);
    if (v.X != FColFBName || !IsModuleRow(v.Y))
        return;
    // Enter on the keep-value entry keeps the value; a library line typed or
    // chosen leaves only its name.
    if (aValue == gKeepUnchangedText())
        aValue = GetCellOrEmpty(FColFBName, v.Y);
    // Everything from the first ";" on is dropped, so "FB_A ; 2.1" becomes "FB_A".
    if (const qsizetype semicolon = aValue.indexOf(QLatin1Char(';')); semicolon >= 0)
        aValue = aValue.left(semicolon).trimmed();
}

QString TfrmModule::ConvertParameters(const QString &aField)
{
    QStringList lines;
    for (const QString &item : aField.split(QLatin1Char(','))) {
        // Items that do not split into exactly two parts are dropped, such as "x" or "a:b:c". For
        // example, "T: 5 , P:2" gives "T:5" and "P:2" on two lines. An empty field gives an empty
        // string.
        const QStringList pair = item.split(QLatin1Char(':'));
        if (pair.size() == 2)
            lines << pair.at(0).trimmed() + QLatin1Char(':') + pair.at(1).trimmed();
    }
    return lines.join(QStringLiteral("\r\n"));
}

void TfrmModule::FillRowFromLibraryLine(int aRow, const QString &aLine)
{
    const QStringList raw = aLine.split(QLatin1Char(';'));
    QString fields[lfCount];
    // Fields missing from a short line stay empty, and fields past the parameter field are
    // ignored.
    for (int i = 0; i < lfCount && i < raw.size(); ++i)
        fields[i] = raw.at(i).trimmed();
    // InputParam is always cleared, because the library line carries no input signals. The
    // description field goes into the Name column.
    const std::pair<int, QString> writes[] = {
        {FColFBName, fields[lfName]},
        {FColInstanceName, fields[lfInstance]},
        {FColInputParam, QString()},
        {FColOutputParam, fields[lfOutput]},
        {FColName, fields[lfDescription]},
        {FColParameter, ConvertParameters(fields[lfParameters])},
        {FColManufacturer, fields[lfManufacturer]},
        {FColVersion, fields[lfVersion]},
    };
    // Columns that do not exist (index not positive) are skipped. Cells that already hold the
    // value are not written, so they add no undo entry.
    for (const auto &[col, value] : writes)
        if (col > 0 && GetCellOrEmpty(col, aRow) != value)
            SetCellRegisterChange(col, aRow, value);
    MyGridAutoSizeRows();
    FlagCEMatrix();
}

void TfrmModule::GridDblClickCell(int aRealCol, int aRealRow)
{
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (!IsSignalCell(v.X, v.Y)) {
        TfrmMasterTable::GridDblClickCell(aRealCol, aRealRow);
        return;
    }
    // The real cell is stored in FGridCoord before the module signal dialog opens.
    FGridCoord = {aRealCol, aRealRow};
    EditSignalCell(v.Y);
}

void TfrmModule::GridCellsChanged(const TGridRect &aCells)
{
    // The flag is read before the base call, so the state at the time the change arrived decides
    // whether the module-specific follow-up runs.
    const bool enabled = FCellsChangedEventEnabled;
    TfrmMasterTable::GridCellsChanged(aCells);
    if (!enabled)
        return;
    const TGridCoord topLeft = ConvertRealToVirt(aCells.Left, aCells.Top);
    const TGridCoord bottomRight = ConvertRealToVirt(aCells.Right, aCells.Bottom);
    const bool single = aCells.Left == aCells.Right && aCells.Top == aCells.Bottom;
    // The length warning comes only for a single edited instance-name cell on a module row, not
    // for pastes over several cells.
    if (single && FColInstanceName > 0 && topLeft.X == FColInstanceName && IsModuleRow(topLeft.Y)) {
        const QString name = GetCell(FColInstanceName, topLeft.Y);
        const int maxLength = gKVIniMgr().MaxLengthOfFBInstanceName();
        if (name.size() > maxLength)
            gShowWarning(gLoadMessage(6600, 30000, {name, maxLength}), this);
    }
    // A change that touches the Nr column can move rows between sections, so both sections are
    // recomputed.
    if (topLeft.X <= FColNr && bottomRight.X >= FColNr)
        AdjustRows(this);
    auto covers = [&](int aCol) { return aCol > 0 && aCol >= topLeft.X && aCol <= bottomRight.X; };
    // A change to FBName, instance name or OutputParam alters what the matrix reads, so the matrix
    // is notified.
    if (covers(FColFBName) || covers(FColInstanceName) || covers(FColOutputParam))
        FlagCEMatrix();
    MyGridAutoSizeRows();
}

void TfrmModule::GridClipboardBeforePasteCell(int aCol, int aRow, QString &aValue, bool &aAllow)
{
    TfrmMasterTable::GridClipboardBeforePasteCell(aCol, aRow, aValue, aAllow);
    const TGridCoord v = ConvertRealToVirt(aCol, aRow);
    // Signal cells change only through the module signal dialog, never by pasting.
    if (IsSignalCell(v.X, v.Y))
        aAllow = false;
}

void TfrmModule::RestoreHistoryState(const TProjectHistoryStatePtr &aState)
{
    TfrmMasterTable::RestoreHistoryState(aState);
    // A restored state can hold different Nr cells, so the sections are rebuilt from them.
    AdjustRows(this);
}

void TfrmModule::EnterForm(QObject *aSender)
{
    TfrmMasterTable::EnterForm(aSender);
    MyGridAutoSizeRows();
    RefreshToolButtons();
}

void TfrmModule::RefreshActions()
{
    TfrmMasterTable::RefreshActions();
    RefreshToolButtons();
}

void TfrmModule::FlagCEMatrix()
{
    // Does nothing when no listener is installed.
    if (gOnActiveColumnChanged)
        gOnActiveColumnChanged(this);
}

// ----- Rows ----------------------------------------------------------------------------

bool TfrmModule::HasModulePrefix(int aRow, const char *aPrefix) const
{
    QString prefix;
    int number = 0;
    // The prefix must equal the given text exactly. SourceOf, by contrast, tests only how the text
    // starts.
    return IsRowX(aRow) && IsANr(aRow) &&
           SplitIdentifier(GetCellOrEmpty(FColNr, aRow).trimmed(), prefix, number) && prefix == QLatin1String(aPrefix);
}

bool TfrmModule::IsInputModuleRow(int aRow) const { return HasModulePrefix(aRow, "IM"); }

bool TfrmModule::IsOutputModuleRow(int aRow) const { return HasModulePrefix(aRow, "OM"); }

bool TfrmModule::IsModuleRow(int aRow) const { return IsInputModuleRow(aRow) || IsOutputModuleRow(aRow); }

TModuleSignalSource TfrmModule::SourceOf(int aRow) const
{
    // Any row whose Nr does not start with "OM" counts as input, including rows that are not
    // module rows. For that reason IsSignalCell tests IsModuleRow first.
    return GetCellOrEmpty(FColNr, aRow).trimmed().startsWith(QLatin1String("OM")) ? msOutput : msInput;
}

int TfrmModule::SignalColumnOf(int aRow) const { return SourceOf(aRow) == msOutput ? FColOutputParam : FColInputParam; }

bool TfrmModule::IsSignalCell(int aCol, int aRow) const
{
    // A column index that is not positive, meaning the column is absent, never matches.
    return aCol > 0 && IsModuleRow(aRow) && aCol == SignalColumnOf(aRow);
}

int TfrmModule::FindModuleRow(const QString &aIdentifier) const
{
    // Only module rows are searched, so heading rows and other rows never match.
    return IndexedRowOf(aIdentifier, [this](int aRow) { return IsModuleRow(aRow); });
}

TfrmIOList *TfrmModule::IOList() const { return gFindTable<TfrmIOList>(); }

// ----- Window --------------------------------------------------------------------------

void TfrmModule::CreateWindowControls()
{
    pnlTools = new QWidget(this);
    pnlTools->setObjectName(QStringLiteral("pnlTools"));
    auto *row = new QHBoxLayout(pnlTools);
    row->setContentsMargins(4, 4, 4, 4);
    btnModulManager = new QPushButton(QStringLiteral("Modul-Manager"), pnlTools);
    // The button is the connection's context, so the connection ends with the button. Only a
    // change of EnableModulManager refreshes the buttons.
    connect(&gCfgMgr().Events(), &TQELConfigEvents::PropertyChanged, btnModulManager, [this](const QString &aName) {
        if (aName == QLatin1String("EnableModulManager"))
            RefreshToolButtons();
    });
    btnModulManager->setObjectName(QStringLiteral("btnModulManager"));
    btnModulManager->setToolTip(QString::fromUtf8(cModulManagerHint));
    btnOpenKVIniManager = new QPushButton(pnlTools);
    btnOpenKVIniManager->setObjectName(QStringLiteral("btnOpenKVIniManager"));
    btnOpenKVIniManager->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnOpenKVIniManager->setToolTip(gLoadMessage(3, 80000, {QStringLiteral("KALVORA.ini")}));
    row->addWidget(btnModulManager);
    row->addWidget(btnOpenKVIniManager);
    row->addStretch(1);
    // The panel goes above the window's existing content, as the first item of its vertical
    // layout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, pnlTools);
    // Both clicks run inside gRunAndReport.
    connect(btnModulManager, &QPushButton::clicked, this, [this] { gRunAndReport([this] { btnModulManagerClick(); }); });
    connect(btnOpenKVIniManager, &QPushButton::clicked, this,
            [this] { gRunAndReport([this] { btnOpenKVIniManagerClick(); }); });
}

void TfrmModule::RefreshToolButtons()
{
    // Returns early while the tool panel has not been built yet.
    if (!btnModulManager)
        return;
    // Visibility follows the configuration; being enabled also needs right 7 and an open project.
    btnModulManager->setVisible(gCfgMgr().EnableModulManager);
    btnModulManager->setEnabled(gHasRight(7) && gProject().IsOpen());
}

void TfrmModule::showEvent(QShowEvent *aEvent)
{
    TfrmMasterTable::showEvent(aEvent);
    RefreshToolButtons();
    // Only the first time: coming back to the tab keeps the user's place.
    if (!FShownOnce)
        SelectFirstFBName();
}

void TfrmModule::SelectFirstFBName()
{
    // Needs a valid start row, an FBName column and a first data row. FShownOnce is set only when
    // the jump happens, so a show with no rows tries again next time.
    if (FRowStart < 0 || FColFBName <= 0 || !IsRowX(FRowFirstX))
        return;
    MyGridGotoCell(FColFBName, FRowFirstX);
    FShownOnce = true;
}

void TfrmModule::btnModulManagerClick()
{
    if (!gCheckRight(7))
        return;
    // The folder is read once, so the dialog and the reread use the same library file.
    const QString folder = gProject().State().ProjectFolder;
    TfrmModuleManager manager(this);
    manager.SetFBIniFilename(gModuleLibraryFileName(folder));
    manager.ShowModal();
    // After the modal dialog closes, the project's definitions are reread only when the file
    // exists; otherwise the earlier definitions stay.
    if (QFileInfo(gModuleLibraryFileName(folder)).isFile())
        gProject().SetModuleDefinitions(gReadFBIniFile(folder, false));
}

// The configuration manager opens read-only when the project may not be changed.
void TfrmModule::btnOpenKVIniManagerClick() { gShowIniConfigManager(pgModules, this, !gMayChangeProject()); }
