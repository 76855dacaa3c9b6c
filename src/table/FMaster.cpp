/*
 * Builds the context menu shared by the project tables from a static list of headings and
 * commands, and binds the commands that have virtual slots. Every command becomes a disabled
 * QAction owned directly by the form under its object name; that is how Action and BindAction find
 * it, and how a derived table rebinds it. Before each popup, PopupMenuHandler makes every command
 * visible and disabled, calls the virtual RefreshActions, then lets RefreshPopupMenu hide disabled
 * commands and headings left without enabled commands. The full constructor also makes the grid's
 * clipboard refuse a write block that contains a cell the user may not type into.
 */
#include "src/table/FMaster.h"

#include "platform/grid/TKVGridClipboard.h"
#include "platform/grid/TKVGridView.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVMessages.h"
#include "src/table/FMasterReorderDrag.h"

#include <QAction>
#include <QMenu>

namespace {

// One command of the menu: its QAction object name and its design caption.
struct TMenuCommand {
    const char *Name;
    const char *Caption; // design caption (German); may be replaced by the GUI language
};

// A submenu heading and its commands in menu order.
struct TMenuHeading {
    const char *Name;    // object name of the submenu; empty: commands at the top level
    const char *Caption; // design caption (German)
    std::initializer_list<TMenuCommand> Commands;
};

// The context menu of every table, in menu order.
const TMenuHeading cMenu[] = {
    {"mnuSetMark", "Markierung setzen",
     {{"actSetMark", "Markierung setzen"}, {"actSetMarkSelection", "Markierung in Selektion setzen"}}},
    {"mnuDeleteMark", "Markierung löschen",
     {{"actDeleteMark", "Markierung löschen"},
      {"actDeleteMarkColumn", "Markierung in Spalte löschen"},
      {"actDeleteMarkRow", "Markierung in Zeile löschen"},
      {"actDeleteMarkSelection", "Markierung in Selektion löschen"}}},
    // Captions of the user-column commands come from the message catalog.
    {"", "", {{"actAddUserColumn", ""}, {"actEditUserColumn", ""}, {"actDeleteUserColumn", ""}}},
    {"mnuInsertRow", "Zeile einfügen",
     {{"actInsertCommentRowAbove", "Kommentarzeile oberhalb einfügen"},
      {"actInsertTestCaseBelow", "Testzeile unterhalb einfügen"},
      {"actInsertRowBelow", "Zeile unterhalb einfügen"},
      {"actInsertMultipleRowBelow", "Mehrfach Zeilen unterhalb einfügen"},
      {"actDuplicateRowAppend", "Zeile duplizieren und anhängen"}}},
    {"mnuDeleteRow", "Zeile(n) löschen", {{"actDeleteRow", "Zeile(n) löschen"}}},
    {"mnuSetRow", "Zeile setzen",
     {{"actSetORowToON", "Zeile auf ON setzen"},
      {"actSetORowToOFF", "Zeile auf OFF setzen"},
      {"actSetORowToNOP", "Zeile auf NOP setzen"}}},
    {"mnuInsertColumn", "Spalte einfügen",
     {{"actInsertCommentColumnLeft", "Kommentarspalte links einfügen"},
      {"actInsertQColumn", "Q-Spalte rechts einfügen"},
      {"actInsertBColumn", "B-Spalte rechts einfügen"}}},
    {"mnuDeleteColumn", "Spalte löschen",
     {{"actDeleteColumn", "Spalte löschen"},
      {"actDeleteIOColumn", "IO-Spalte löschen"},
      {"actDeleteBAColumn", "BA-Spalte löschen"}}},
    {"mnuSetColumn", "Spalte setzen",
     {{"actSetOColumnToON", "Spalte auf ON setzen"},
      {"actSetOColumnToOFF", "Spalte auf OFF setzen"},
      {"actSetOColumnToNOP", "Spalte auf NOP setzen"},
      {"actSetIColumnToOne", "Spalte auf 1 setzen"},
      {"actSetIColumnToNil", "Spalte auf 0 setzen"},
      {"actSetVColumnToOK", "Spalte auf OK setzen"},
      {"actSetVColumnToNotOK", "Spalte auf nicht OK setzen"},
      {"actSetVColumnToEmpty", "Spalte leeren"},
      {"actSetAColumnToActive", "Spalte auf aktiv setzen"},
      {"actSetAColumnToNotActive", "Spalte auf inaktiv setzen"},
      {"actSetLColumnToLocked", "Spalte auf gesperrt setzen"},
      {"actSetLColumnToNotLocked", "Spalte auf entsperrt setzen"}}},
    {"mnuSetSelection", "Selektion setzen", {{"actSetSelectionTo", "Selektion setzen mit ..."}}},
    {"mnuChanges", "Änderungen", {{"actCloseChange", "Änderung unwiderruflich abschließen"}}},
    {"mnuDocuments", "Dokumente",
     {{"actCreateDocument", "Dokument eintragen"},
      {"actOpenDocument", "Dokument öffnen"},
      {"actDeleteDocument", "Dokument entfernen"}}},
    {"mnuSafetyFunctions", "Sicherheitsfunktionen", {{"actGenerateSafetyFunctionName", "SF-Namen generieren"}}},
    {"mnuCells", "Zelle(n) ...",
     {{"actFormatCell", "Zelle(n) formatieren"},
      {"actClearCell", "Zelle(n) löschen"},
      {"actSetCell", "Zelle(n) setzen auf ..."},
      {"actReplaceCell", "Zelle(n) Text ersetzen ..."}}},
    {"mnuGrouping", "Gruppierung",
     {{"actAddNode", "Gruppieren..."},
      {"actRemoveNode", "Gruppierung aufheben"},
      {"actRemoveAllNodes", "Alle Gruppierungen aufheben"},
      {"actExpandAllNodes", "Alle Aufklappen"},
      {"actContractAllNodes", "Alle Einklappen"}}},
    {"mnuClipboard", "KALVORA-Zwischenablage",
     {{"actCopyToClipboard", "Zeile(n) in Zwischenablage kopieren"},
      {"actCutToClipboard", "Zeile(n) in Zwischenablage ausschneiden"},
      {"actPasteFromClipboard", "Zeile(n) aus Zwischenablage einfügen"},
      {"actShowClipBoard", "Zwischenablage anzeigen"}}},
    {"mnuLock", "Sperre ...",
     {{"actUnLockAllRows", "Alle Zeilen entsperren"},
      {"actLockAllRows", "Alle Zeilen sperren"},
      {"actUnLockSelectedRows", "Ausgewählte Zeilen entsperren"},
      {"actLockSelectedRows", "Ausgewählte Zeilen sperren"}}},
};

} // namespace

TfrmMasterTable::TfrmMasterTable(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TFormKALVORATableAbs(aSender, aSheet, aPanel)
{
    // The menu must exist before the commands are bound: BindAction looks each command up by name
    // and silently skips a name it cannot find.
    CreateContextMenu();
    BindSharedCommands();
    FReorderDrag = new TReorderDragController(*this);
    // The grid's own copy, cut and paste keys follow the table's rules: a
    // block with one cell the user may not type into is refused whole.
    GridView()->Clipboard().OnClipboardWriteCells = [this](const std::vector<TGridCoord> &aCells, bool &aAllow) {
        // Exceptions from the checks are reported instead of reaching the grid. The first refused
        // cell sets aAllow to false, shows message 6040 with that cell's row identifier and column
        // title (converted to virtual coordinates) and ends the check; the remaining cells are not
        // checked. When every cell passes, aAllow is left as the grid passed it.
        gRunAndReport([&] {
            for (const TGridCoord &c : aCells)
                if (!CanClipboardWriteCell(c.X, c.Y)) {
                    aAllow = false;
                    const TGridCoord v = ConvertRealToVirt(c.X, c.Y);
                    gShowInfo(gLoadMessage(6040, 30000, {GetCellOrEmpty(FColNr, v.Y).trimmed(),
                                                         GetCellOrEmpty(v.X, FRowTitle).trimmed()}),
                              this);
                    return;
                }
        });
    };
}

// This constructor builds no menu and binds nothing, so Action finds no command and BindAction
// does nothing.
TfrmMasterTable::TfrmMasterTable(QWidget *aOwner) : TFormKALVORATableAbs(aOwner) {}

void TfrmMasterTable::CreateContextMenu()
{
    // A heading with an empty Name puts its commands straight into pumenuGeneric. Commands are
    // parented to the form, not to the menu, which lets Action find them as direct children.
    for (const TMenuHeading &h : cMenu) {
        QMenu *target = pumenuGeneric;
        if (*h.Name) {
            target = pumenuGeneric->addMenu(QString::fromUtf8(h.Caption));
            target->setObjectName(QString::fromLatin1(h.Name));
        }
        for (const TMenuCommand &c : h.Commands) {
            auto *a = new QAction(QString::fromUtf8(c.Caption), this);
            a->setObjectName(QString::fromLatin1(c.Name));
            a->setEnabled(false);
            target->addAction(a);
        }
    }
    // The commands a table may carry out itself run through their virtual
    // slot, so a table overrides the slot and enables the command.
    const std::pair<const char *, void (TfrmMasterTable::*)()> handlers[] = {
        {"actDeleteRow", &TfrmMasterTable::actDeleteRowExecute},
        {"actDeleteColumn", &TfrmMasterTable::actDeleteColumnExecute},
        {"actInsertCommentRowAbove", &TfrmMasterTable::actInsertCommentRowAboveExecute},
        {"actInsertCommentColumnLeft", &TfrmMasterTable::actInsertCommentColumnLeftExecute},
        {"actInsertRowBelow", &TfrmMasterTable::actInsertRowBelowExecute},
        {"actDeleteMark", &TfrmMasterTable::actDeleteMarkExecute},
        {"actSetMark", &TfrmMasterTable::actSetMarkExecute},
        {"actDeleteMarkColumn", &TfrmMasterTable::actDeleteMarkColumnExecute},
        {"actDeleteMarkRow", &TfrmMasterTable::actDeleteMarkRowExecute},
        {"actDeleteMarkSelection", &TfrmMasterTable::actDeleteMarkSelectionExecute},
        {"actSetMarkSelection", &TfrmMasterTable::actSetMarkSelectionExecute},
        {"actCloseChange", &TfrmMasterTable::actCloseChangeExecute},
        {"actInsertTestCaseBelow", &TfrmMasterTable::actInsertTestCaseBelowExecute},
        {"actDeleteIOColumn", &TfrmMasterTable::actDeleteIOColumnExecute},
        {"actSetSelectionTo", &TfrmMasterTable::actSetSelectionToExecute},
        {"actSetOColumnToON", &TfrmMasterTable::actSetOColumnToONExecute},
        {"actSetOColumnToOFF", &TfrmMasterTable::actSetOColumnToOFFExecute},
        {"actSetOColumnToNOP", &TfrmMasterTable::actSetOColumnToNOPExecute},
        {"actSetORowToON", &TfrmMasterTable::actSetORowToONExecute},
        {"actSetORowToOFF", &TfrmMasterTable::actSetORowToOFFExecute},
        {"actSetORowToNOP", &TfrmMasterTable::actSetORowToNOPExecute},
        {"actSetIColumnToNil", &TfrmMasterTable::actSetIColumnToNilExecute},
        {"actSetIColumnToOne", &TfrmMasterTable::actSetIColumnToOneExecute},
        {"actCreateDocument", &TfrmMasterTable::actCreateDocumentExecute},
        {"actOpenDocument", &TfrmMasterTable::actOpenDocumentExecute},
        {"actDeleteDocument", &TfrmMasterTable::actDeleteDocumentExecute},
        {"actInsertBColumn", &TfrmMasterTable::actInsertBColumnExecute},
        {"actInsertQColumn", &TfrmMasterTable::actInsertQColumnExecute},
        {"actGenerateSafetyFunctionName", &TfrmMasterTable::actGenerateSafetyFunctionNameExecute},
        {"actDuplicateRowAppend", &TfrmMasterTable::actDuplicateRowAppendExecute},
    };
    // Each command calls its slot through a member pointer, so a derived table's override runs.
    // The slot is copied by an init-capture because C++17 lambdas cannot capture structured
    // bindings.
    for (const auto &[name, slot] : handlers)
        BindAction(QString::fromLatin1(name), [this, slot = slot] { (this->*slot)(); });
}

QAction *TfrmMasterTable::Action(const QString &aName) const
{
    // Only direct children of the form are searched, so submenus, which belong to the menu, are
    // never returned here.
    return findChild<QAction *>(aName, Qt::FindDirectChildrenOnly);
}

QMenu *TfrmMasterTable::Heading(const QString &aName) const
{
    // Searches all descendants of the menu; nullptr when there is no menu.
    return pumenuGeneric ? pumenuGeneric->findChild<QMenu *>(aName) : nullptr;
}

void TfrmMasterTable::BindAction(const QString &aName, std::function<void()> aHandler)
{
    QAction *a = Action(aName);
    if (!a)
        return;
    // Removes every connection from the action to this form, so binding a name again replaces the
    // earlier handler instead of adding a second one. The handler runs inside gRunAndReport, so
    // its exceptions are reported.
    a->disconnect(this);
    connect(a, &QAction::triggered, this, [handler = std::move(aHandler)] { gRunAndReport(handler); });
}

void TfrmMasterTable::PopupMenuHandler()
{
    // A hidden action cannot be enabled (Qt keeps invisible actions
    // disabled), so the commands hidden by the last menu are shown again
    // before each is re-evaluated.
    for (QAction *a : findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
        a->setVisible(true);
        a->setEnabled(false);
    }
    // RefreshActions must run first, because RefreshPopupMenu derives visibility from the enabled
    // state it leaves.
    RefreshActions();
    RefreshPopupMenu();
}

void TfrmMasterTable::RefreshPopupMenu()
{
    if (!pumenuGeneric)
        return;
    // A submenu heading is shown and enabled only when at least one of its commands is enabled,
    // and each command is visible exactly when it is enabled. Example: with actDeleteRow disabled,
    // the "Zeile(n) löschen" heading disappears.
    for (QAction *entry : pumenuGeneric->actions()) {
        if (QMenu *sub = entry->menu()) {
            bool any = false;
            for (QAction *a : sub->actions()) {
                a->setVisible(a->isEnabled());
                any = any || a->isEnabled();
            }
            entry->setVisible(any);
            entry->setEnabled(any);
        } else {
            entry->setVisible(entry->isEnabled());
        }
    }
}

bool TfrmMasterTable::ConfirmDeleteColumn(const QString &aTitle)
{
    // Yes is the preselected answer.
    return gAskYesNo(gLoadMessage(6003, 30000, {aTitle}), this, mbYes);
}

bool TfrmMasterTable::CanEditTitleCell(int aCol, int aRow) const
{
    Q_UNUSED(aCol);
    // The column is ignored; only the title row is refused.
    return aRow != FRowTitle;
}
