// IO list: columns, the two sections, protected rows, editing rules, the
// tool panel, the notice on the Symbol title and the context menu.
#include "src/engineering/FIOList.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/project/KVAccessMatrix.h"
#include "src/project/KVAccessRights.h"
#include "src/settings/FIniConfigManager.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableDefinitions.h"
#include "src/table/KVTableSetup.h"

#include <QAction>
#include <QCollator>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <string>

namespace {

// Tooltip of the info icon on the Symbol column title; CreateWindowControls reads it with
// QString::fromUtf8, so its characters must stay UTF-8 in the source.
const char *const cSymbolNoticeHint =
    "Hinweis: Die Spalte _Symbol sollte normalerweise vollständig ausgefüllt werden. Duplikate oder auch eine "
    "leere Zelle können mithilfe der „Formalen Checks“ aufgedeckt werden. Für den Fall, dass kein Symbol vergeben "
    "werden soll, nutzen Sie das Zeichen „-“. Dieses Zeichen ist von der formalen Prüfung ausgeschlossen.";

// Design sizes at 96 dpi.
constexpr int cTextButtonPaddingX = 24;
// Added to the font height to give the button height; each size is multiplied by logicalDpiY()/96,
// so at 144 dpi 8 becomes 12 pixels.
constexpr int cTextButtonPaddingY = 8;
constexpr int cTextButtonSpacing = 10;
// Edge length of the info icon; at 120 dpi it becomes int(16 * 1.25) = 20 pixels.
constexpr int cNoticeSize = 16;
// Offset of the icon from the left edge of the Symbol title cell's rectangle, scaled like the
// other sizes.
constexpr int cNoticeLeft = 62;
constexpr int cNoticeTop = 4;

} // namespace

// CRLF is replaced before lone CR, so "a\r\nb" gives two lines and not an empty one between them.
QStringList gCellLines(const QString &aText)
{
    QString text = aText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Empty parts are kept: "a\n" gives "a" and "", and an empty text gives one empty line.
    return text.split(QLatin1Char('\n'));
}

// The columns exist before the grid events are connected and the controls that depend on them are
// created.
TfrmIOList::TfrmIOList(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TfrmMasterTable(aSender, aSheet, aPanel)
{
    SetupColumns();
    FCanGetEditorType = FCanGetEditorProp = FCanKeyDown = FCanCellsChanged = true;
    FCanUndo = FCanRedo = FCanDblClickCell = FCanMouseUp = FCanRightClickCell = FCanComboChange = true;
    ConnectGridEvents();
    CreateWindowControls();
    CreateModuleAssignmentMenu();
    // Every store change carrying the egcLayout bit moves the Symbol title icon, since the title
    // cell may have moved; the destructor drops this subscription.
    FStoreSubscription = Grid().Subscribe([this](unsigned aChanges) {
        if (aChanges & egcLayout)
            PlaceSymbolNotice();
    });
}

// Without this the store could call a lambda that captures a destroyed form.
TfrmIOList::~TfrmIOList() { Grid().Unsubscribe(FStoreSubscription); }

// Columns come from the "iolist" table definition; OpenTable calls this again because the titles
// depend on the project language.
void TfrmIOList::SetupColumns() { gSetupTableFromDefinition(*this, gTableDefinitionOf("iolist")); }

// ----- Engine --------------------------------------------------------------------------

void TfrmIOList::OpenTable(QObject *aSender)
{
    // The titles are texts of the project's language, known only now.
    SetupColumns();
    // Import must come first: the scan, the cursor placement and the notice all read the imported
    // rows.
    ImportTable(aSender);
    // After an edit Enter moves on to the next cell of the row.
    GridView()->SetAdvanceOnEnter(egaLeftToRight);
    ScanAndCheckTable(aSender);
    // Reset so the new table gets its first-name selection, either right below when already
    // visible or on the next showEvent.
    FShownOnce = false;
    if (isVisible())
        SelectFirstName();
    PlaceSymbolNotice();
    RefreshToolButtons();
}

bool TfrmIOList::IsTableInPhase(int aPhase) { return gIsWindowInPhase(etwIOList, aPhase); }

void TfrmIOList::SetUserAccessRights(int aUserRole)
{
    // Installs the rights of this window for aUserRole as the current ones; the tool buttons then
    // follow them.
    gSetCurrentRights(gAccessRightsOf(etwIOList, aUserRole));
    RefreshToolButtons();
}

// Project text 300, so the sheet name follows the project language.
QString TfrmIOList::WorksheetName() const { return gLoadProjectText(300); }

void TfrmIOList::AdjustRows(QObject *aSender)
{
    TfrmMasterTable::AdjustRows(aSender);
    // The classifier gives 1 for input rows, 2 for output rows and 0 for all others; the two row
    // fields passed here are the ones IsProtectedRow hands to IsSectionHeadingRow.
    AdjustTwoSections([this](int aRow) { return IsInputRow(aRow) ? 1 : IsOutputRow(aRow) ? 2 : 0; },
                      FRowFirstInputSignal, FRowFirstOutputSignal);
}

// Only real rows can be protected: section heading rows, and rows of a section that has just one
// signal left that is active in the matrix.
bool TfrmIOList::IsProtectedRow(int aRow) const
{
    if (!IsRowX(aRow))
        return false;
    const QString id = GetCellOrEmpty(FColNr, aRow).trimmed();
    if (IsSectionHeadingRow(aRow, FRowFirstInputSignal, FRowFirstOutputSignal))
        return true;
    // The last signal of a section that is in the matrix may not go.
    auto signalsInMatrix = [this](int aFirst, int aLast) {
        // Counting stops at 2, since only whether exactly one remains matters; aFirst > 0 makes a
        // section that does not exist count 0.
        int count = 0;
        for (int r = aFirst; aFirst > 0 && r <= aLast && count < 2; ++r)
            if (IsIORow(r) && IsRowActive(r) && IsActiveInCEMatrix(r))
                ++count;
        return count;
    };
    // Example: input section rows 10 to 12 with only row 11 active and in the matrix gives a count
    // of 1, so a row whose identifier contains "I" is protected.
    if (id.contains(QLatin1Char('I')) && signalsInMatrix(FRowFirstIN, FRowLastIN) == 1)
        return true;
    if (id.contains(QLatin1Char('O')) && signalsInMatrix(FRowFirstOUT, FRowLastOUT) == 1)
        return true;
    return false;
}

// The base decides first; on IO rows, module cells then get no editor, and the signal columns get
// one only with right 7 on an unlocked row. Other columns keep the base's choice.
void TfrmIOList::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    TfrmMasterTable::GridGetEditorType(aRealCol, aRealRow, aType);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (!IsRowX(v.Y) || !IsIORow(v.Y))
        return;
    if (IsModuleAssignmentCell(v.X, v.Y)) {
        aType = eedNone;
        return;
    }
    // Optional columns are 0 or less when absent and are skipped; FColName is compared without
    // that test, so the v.X > 0 check below stops a missing name column from matching.
    const bool signalColumn =
        v.X == FColName || (FColSymbol > 0 && v.X == FColSymbol) || (FColAddress > 0 && v.X == FColAddress) ||
        (FColDataType > 0 && v.X == FColDataType);
    if (signalColumn && v.X > 0)
        aType = gHasRight(7) && !IsRowLocked(v.Y) ? eedNormal : eedNone;
}

void TfrmIOList::GridDblClickCell(int aRealCol, int aRealRow)
{
    // On the active-in-matrix cell of an IO row, a double click toggles it and reruns every check.
    // Any other cell goes to the base.
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (FHasActiveInCE && FColActiveInCEMatrix > 0 && v.X == FColActiveInCEMatrix && IsRowX(v.Y) && IsIORow(v.Y)) {
        // Stored because RefreshActions derives the current cell from FGridCoord.
        FGridCoord = {aRealCol, aRealRow};
        DblClickActiveInCEMatrix(v.Y);
        CheckAllProofs(this);
        return;
    }
    TfrmMasterTable::GridDblClickCell(aRealCol, aRealRow);
}

void TfrmIOList::DblClickActiveInCEMatrix(int aRow)
{
    const QString value = GetCell(FColActiveInCEMatrix, aRow).trimmed();
    // Empty cells and locked rows are left untouched before the right is even checked.
    if (value.isEmpty() || IsRowLocked(aRow))
        return;
    if (!gCheckRight(5))
        return;
    // The toggle maps cInactiveMark to project text 4001 in lime; any other value becomes
    // cInactiveMark in silver.
    const bool toMatrix = value == cInactiveMark;
    SetCellRegisterChange(FColActiveInCEMatrix, aRow, toMatrix ? gLoadProjectText(4001) : cInactiveMark);
    SetCellColor(FColActiveInCEMatrix, aRow, toMatrix ? clLime : clSilver);
    // Lets the matrix side know through gOnActiveColumnChanged.
    FlagCEMatrix();
}

void TfrmIOList::GridCellsChanged(const TGridRect &aCells)
{
    // The flag is taken before the base runs, so the decision follows its state on entry; when
    // changes were disabled, only the base handles the event.
    const bool enabled = FCellsChangedEventEnabled;
    TfrmMasterTable::GridCellsChanged(aCells);
    if (!enabled)
        return;
    const TGridCoord topLeft = ConvertRealToVirt(aCells.Left, aCells.Top);
    const TGridCoord bottomRight = ConvertRealToVirt(aCells.Right, aCells.Bottom);
    // The length warning is given only for a single edited Symbol cell on an IO row, not for a
    // pasted range.
    const bool single = aCells.Left == aCells.Right && aCells.Top == aCells.Bottom;
    if (single && FColSymbol > 0 && topLeft.X == FColSymbol && IsRowX(topLeft.Y) && IsIORow(topLeft.Y)) {
        const QString symbol = GetCell(FColSymbol, topLeft.Y);
        const int maxLength = gKVIniMgr().MaxLengthOfIOSymbol();
        // Example: with a maximum of 24, a 30-character symbol shows message 5213, and the value
        // stays as typed.
        if (symbol.size() > maxLength)
            gShowWarning(gLoadMessage(5213, 30000, {symbol, maxLength}), this);
    }
    // An identifier typed into a free row changes the sections.
    if (topLeft.X <= FColNr && bottomRight.X >= FColNr)
        AdjustRows(this);
    // Missing columns (0 or less) never count; example: a change over virtual columns 3 to 5 with
    // FColAddress 4 flags the matrix.
    auto covers = [&](int aCol) { return aCol > 0 && aCol >= topLeft.X && aCol <= bottomRight.X; };
    if (covers(FColSymbol) || covers(FColName) || covers(FColAddress))
        FlagCEMatrix();
    RefreshToolButtons();
}

// Module cells refuse every paste, whatever the base allowed; they change only through the module
// commands.
void TfrmIOList::GridClipboardBeforePasteCell(int aCol, int aRow, QString &aValue, bool &aAllow)
{
    TfrmMasterTable::GridClipboardBeforePasteCell(aCol, aRow, aValue, aAllow);
    if (IsModuleAssignmentCell(aCol, aRow))
        aAllow = false;
}

void TfrmIOList::RestoreHistoryState(const TProjectHistoryStatePtr &aState)
{
    TfrmMasterTable::RestoreHistoryState(aState);
    // Restored cells may carry other identifiers, so the sections are recomputed.
    AdjustRows(this);
}

void TfrmIOList::EnterForm(QObject *aSender)
{
    TfrmMasterTable::EnterForm(aSender);
    RefreshToolButtons();
}

void TfrmIOList::FlagCEMatrix()
{
    // Without a registered handler, nothing happens.
    if (gOnActiveColumnChanged)
        gOnActiveColumnChanged(this);
}

// ----- Rows ----------------------------------------------------------------------------

QString TfrmIOList::RowIdentifier(int aRow) const
{
    // The identifier is the text before the first colon, trimmed: " I12 : spare" gives "I12", and
    // without a colon the whole trimmed cell is used.
    QString id = GetCellOrEmpty(FColNr, aRow).trimmed();
    if (const qsizetype colon = id.indexOf(QLatin1Char(':')); colon >= 0)
        id = id.left(colon).trimmed();
    return id;
}

bool TfrmIOList::IsIORow(int aRow) const { return IsInputRow(aRow) || IsOutputRow(aRow); }

// An input row is a real row with a number whose identifier splits into the prefix exactly "I" and
// a number; IsOutputRow does the same for "O".
bool TfrmIOList::IsInputRow(int aRow) const
{
    QString prefix;
    int number = 0;
    return IsRowX(aRow) && IsANr(aRow) && SplitIdentifier(RowIdentifier(aRow), prefix, number) &&
           prefix == QLatin1String("I");
}

bool TfrmIOList::IsOutputRow(int aRow) const
{
    QString prefix;
    int number = 0;
    return IsRowX(aRow) && IsANr(aRow) && SplitIdentifier(RowIdentifier(aRow), prefix, number) &&
           prefix == QLatin1String("O");
}

bool TfrmIOList::IsActiveInCEMatrix(int aRow) const
{
    // False whenever the table has no such column; otherwise only the exact mark after trimming
    // counts as out, and an empty cell counts as in.
    return FHasActiveInCE && GetCellOrEmpty(FColActiveInCEMatrix, aRow).trimmed() != cInactiveMark;
}

bool TfrmIOList::IsInInputSection(int aRow) const
{
    // FRowLastIN > 0 tells that the section exists; only then is the range tested.
    return FRowLastIN > 0 && aRow >= FRowFirstIN && aRow <= FRowLastIN;
}

bool TfrmIOList::IsInOutputSection(int aRow) const
{
    return FRowLastOUT > 0 && aRow >= FRowFirstOUT && aRow <= FRowLastOUT;
}

int TfrmIOList::FindIORow(const QString &aIdentifier) const
{
    // Looks up by the identifier before any colon, among IO rows only.
    return IndexedRowOf(aIdentifier, [this](int aRow) { return IsIORow(aRow); },
                        [this](int aRow) { return RowIdentifier(aRow); });
}

bool TfrmIOList::IsModuleAssignmentCell(int aCol, int aRow) const
{
    return FColModule > 0 && aCol == FColModule && IsRowX(aRow) && IsIORow(aRow);
}

// ----- Window --------------------------------------------------------------------------

void TfrmIOList::CreateWindowControls()
{
    // The tool row goes in at index 0 of the form's layout, above the grid; the cast relies on
    // that layout being a QVBoxLayout.
    pnlTools = new QWidget(this);
    pnlTools->setObjectName(QStringLiteral("pnlTools"));
    auto *row = new QHBoxLayout(pnlTools);
    row->setContentsMargins(4, 4, 4, 4);

    btnIOListFormalChecks = new QPushButton(QStringLiteral("Formale Checks"), pnlTools);
    btnIOListFormalChecks->setObjectName(QStringLiteral("btnIOListFormalChecks"));
    btnIOListFormalChecks->setToolTip(QStringLiteral("Die Tabelle wird formal verifiziert. Die einzelnen "
                                                     "Verifikationen können in KALVORA.ini konfiguriert werden."));
    btnSaveIOList = new QPushButton(QStringLiteral("I/O-Liste speichern"), pnlTools);
    btnSaveIOList->setObjectName(QStringLiteral("btnSaveIOList"));
    btnSaveIOList->setToolTip(QStringLiteral("Es werden nur sichtbare Zeilen gespeichert."));
    btnModuleAssignment = new QPushButton(gLoadMessage(5220, 30000), pnlTools);
    btnModuleAssignment->setObjectName(QStringLiteral("btnModuleAssignment"));
    btnOpenKVIniManager = new QPushButton(pnlTools);
    btnOpenKVIniManager->setObjectName(QStringLiteral("btnOpenKVIniManager"));
    btnOpenKVIniManager->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnOpenKVIniManager->setToolTip(gLoadMessage(3, 80000, {QStringLiteral("KALVORA.ini")}));

    row->addWidget(btnIOListFormalChecks);
    row->addWidget(btnSaveIOList);
    row->addWidget(btnModuleAssignment);
    row->addWidget(btnOpenKVIniManager);
    row->addStretch(1);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, pnlTools);

    // Three of the click handlers run inside gRunAndReport; the module button calls its handler
    // directly.
    connect(btnIOListFormalChecks, &QPushButton::clicked, this,
            [this] { gRunAndReport([this] { btnIOListFormalChecksClick(); }); });
    connect(btnSaveIOList, &QPushButton::clicked, this, [this] { gRunAndReport([this] { btnSaveIOListClick(); }); });
    connect(btnModuleAssignment, &QPushButton::clicked, this, [this] { btnModuleAssignmentClick(); });
    connect(btnOpenKVIniManager, &QPushButton::clicked, this,
            [this] { gRunAndReport([this] { btnOpenKVIniManagerClick(); }); });

    // The icon is a child of the grid viewport and starts hidden; PlaceSymbolNotice positions it
    // from the title cell's rectangle and shows it.
    imgSymbolNotice = new QLabel(GridView()->viewport());
    imgSymbolNotice->setObjectName(QStringLiteral("imgSymbolNotice"));
    imgSymbolNotice->setToolTip(QString::fromUtf8(cSymbolNoticeHint));
    imgSymbolNotice->hide();
    // Sized once here and again on each showEvent, as the dpi scale may differ by then.
    LayoutTextButtons();
}

void TfrmIOList::LayoutTextButtons()
{
    const double scale = logicalDpiY() / 96.0;
    const QFontMetrics fm(btnSaveIOList->font());
    // Height is the larger of the size hint and the font height plus padding; example at 96 dpi
    // with font height 16 and hint 23: max(23, 24) = 24.
    const int height = std::max(btnSaveIOList->sizeHint().height(), fm.height() + int(cTextButtonPaddingY * scale));
    for (QPushButton *b : {btnIOListFormalChecks, btnSaveIOList, btnModuleAssignment})
        b->setFixedSize(fm.horizontalAdvance(b->text()) + int(cTextButtonPaddingX * scale), height);
    btnOpenKVIniManager->setFixedSize(height, height);
    pnlTools->layout()->setSpacing(int(cTextButtonSpacing * scale));
}

void TfrmIOList::PlaceSymbolNotice()
{
    if (!imgSymbolNotice || !GridView())
        return;
    // A rectangle is asked for only when there is a Symbol column and the table has a start row;
    // otherwise the empty rectangle hides the icon.
    const QRect cell = FColSymbol > 0 && FRowStart >= 0 ? GridView()->CellRect(RealCol(FColSymbol), RealRow(FRowTitle))
                                                         : QRect();
    if (cell.isEmpty()) {
        imgSymbolNotice->hide();
        return;
    }
    const double scale = logicalDpiY() / 96.0;
    const int size = int(cNoticeSize * scale);
    // The pixmap is rebuilt only on first use or when the scaled size changed, since the dpi scale
    // is read on every call.
    if (imgSymbolNotice->pixmap().isNull() || imgSymbolNotice->width() != size) {
        imgSymbolNotice->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
        imgSymbolNotice->setFixedSize(size, size);
    }
    imgSymbolNotice->move(cell.left() + int(cNoticeLeft * scale), cell.top() + int(cNoticeTop * scale));
    imgSymbolNotice->show();
    // Kept above the viewport's other children so the grid does not cover it.
    imgSymbolNotice->raise();
}

void TfrmIOList::showEvent(QShowEvent *aEvent)
{
    TfrmMasterTable::showEvent(aEvent);
    LayoutTextButtons();
    PlaceSymbolNotice();
    // Only the first time: coming back to the tab keeps the user's place.
    if (!FShownOnce)
        SelectFirstName();
}

void TfrmIOList::SelectFirstName()
{
    // FShownOnce is set only after the cursor really moved, so a table without a first signal row
    // is tried again on the next showing.
    if (FRowStart < 0 || FColName <= 0 || !IsRowX(FRowFirstX))
        return;
    MyGridGotoCell(FColName, FRowFirstX);
    FShownOnce = true;
}

void TfrmIOList::resizeEvent(QResizeEvent *aEvent)
{
    TfrmMasterTable::resizeEvent(aEvent);
    // A resize can move the title cell, so the icon follows.
    PlaceSymbolNotice();
}

void TfrmIOList::btnOpenKVIniManagerClick()
{
    // The settings manager opens read-only when the project may not be changed.
    gShowIniConfigManager(pgIOList, this, !gMayChangeProject());
}

// ----- Context menu --------------------------------------------------------------------

void TfrmIOList::CreateModuleAssignmentMenu()
{
    // Each action starts disabled; RefreshActions enables the ones that fit the current cell.
    miModuleAssignment = pumenuGeneric->addMenu(gLoadMessage(5226, 30000));
    miModuleAssignment->setObjectName(QStringLiteral("miModuleAssignment"));
    auto add = [this](const char *aName, int aCaption, void (TfrmIOList::*aSlot)()) {
        auto *a = new QAction(gLoadMessage(aCaption, 30000), this);
        a->setObjectName(QString::fromLatin1(aName));
        a->setEnabled(false);
        miModuleAssignment->addAction(a);
        // Registered by object name, so it runs whichever way the named action is triggered.
        BindAction(a->objectName(), [this, aSlot] { (this->*aSlot)(); });
        return a;
    };
    actModuleAssignmentUpdate = add("actModuleAssignmentUpdate", 5221, &TfrmIOList::actModuleAssignmentUpdateExecute);
    actModuleAssignmentClear = add("actModuleAssignmentClear", 5222, &TfrmIOList::actModuleAssignmentClearExecute);
    actModuleAssignmentBlock = add("actModuleAssignmentBlock", 5223, &TfrmIOList::actModuleAssignmentBlockExecute);
    actModuleAssignmentUnblock =
        add("actModuleAssignmentUnblock", 5224, &TfrmIOList::actModuleAssignmentUnblockExecute);
}


void TfrmIOList::RefreshActions()
{
    TfrmMasterTable::RefreshActions();
    // Captions again: a change of the GUI language takes effect here.
    miModuleAssignment->setTitle(gLoadMessage(5226, 30000));
    actModuleAssignmentUpdate->setText(gLoadMessage(5221, 30000));
    actModuleAssignmentClear->setText(gLoadMessage(5222, 30000));
    actModuleAssignmentBlock->setText(gLoadMessage(5223, 30000));
    actModuleAssignmentUnblock->setText(gLoadMessage(5224, 30000));
    btnModuleAssignment->setText(gLoadMessage(5220, 30000));

    // Enabling is based on the cell held in FGridCoord, converted to virtual coordinates.
    const TGridCoord v = ConvertRealToVirt(FGridCoord.X, FGridCoord.Y);
    const bool onModuleCell = IsModuleAssignmentCell(v.X, v.Y);
    const bool editable = onModuleCell && CanEditModuleAssignment(v.Y);
    const bool blocked = onModuleCell && GetCell(FColModule, v.Y).trimmed() == cInactiveMark;
    // Update also needs a module architecture; Unblock is enabled only on a blocked cell, and the
    // other three only on an unblocked one.
    actModuleAssignmentUpdate->setEnabled(editable && !blocked && gModuleArchitectureExists());
    actModuleAssignmentClear->setEnabled(editable && !blocked);
    actModuleAssignmentBlock->setEnabled(editable && !blocked);
    actModuleAssignmentUnblock->setEnabled(editable && blocked);

    // The Module cells change only through their own commands.
    if (FColModule > 0) {
        const TGridRect sel = Grid().Selection();
        // min and max are used because the converted left and right may come in either order.
        // Example: a selection over columns 2 to 6 with FColModule 4 disables Set and Replace.
        const int left = ConvertRealToVirt(sel.Left, sel.Top).X, right = ConvertRealToVirt(sel.Right, sel.Top).X;
        if (FColModule >= std::min(left, right) && FColModule <= std::max(left, right))
            for (const char *name : {"actSetCell", "actReplaceCell"})
                if (QAction *a = Action(QString::fromLatin1(name)))
                    a->setEnabled(false);
    }
    RefreshToolButtons();
}

void TfrmIOList::RefreshPopupMenu()
{
    TfrmMasterTable::RefreshPopupMenu();
    // The base fills the menu first; only then is the order fixed here.
    SortPopupMenu(pumenuGeneric);
}

void TfrmIOList::SortPopupMenu(QMenu *aMenu)
{
    // Each run of entries between separators is sorted by caption without "&" and case, and the
    // separators stay in place. Example: "Paste", "&Copy" | "Zoom" becomes "&Copy", "Paste" |
    // "Zoom".
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto key = [](const QAction *a) { return a->text().remove(QLatin1Char('&')); };
    const QList<QAction *> entries = aMenu->actions();
    QList<QAction *> sorted;
    QList<QAction *> run;
    auto flush = [&] {
        // A stable sort keeps entries with equal captions in their order.
        std::stable_sort(run.begin(), run.end(),
                         [&](const QAction *a, const QAction *b) { return collator.compare(key(a), key(b)) < 0; });
        sorted += run;
        run.clear();
    };
    for (QAction *a : entries) {
        if (a->isSeparator()) {
            flush();
            sorted << a;
        } else {
            run << a;
        }
    }
    flush();
    // When the order is already right, the menu is left alone.
    if (sorted == entries)
        return;
    // addActions appends, so every entry is removed first and then added back in the sorted order.
    for (QAction *a : entries)
        aMenu->removeAction(a);
    aMenu->addActions(sorted);
}
