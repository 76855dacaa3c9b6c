// Bulk edits of the selected cells: set, replace, clear, format; and the
// small input window the table commands ask their texts and counts with.
#include "src/table/FMaster.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/project/KVAccessRights.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/table/FFormatCells.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// When set, this hook replaces the dialog: it gets the caption, the prompts and the already padded
// values and returns whether the input was accepted.
std::function<bool(const QString &, const QStringList &, QStringList &)> gOnTableInputQuery;

bool TfrmMasterTable::InputQuery(const QString &aCaption, const QStringList &aPrompts, QStringList &aValues,
                                 QWidget *aOwner)
{
    // Pads the values so each prompt has one; e.g. two prompts and an empty list give two empty
    // strings as the edits' start texts.
    while (aValues.size() < aPrompts.size())
        aValues << QString();
    if (gOnTableInputQuery)
        return gOnTableInputQuery(aCaption, aPrompts, aValues);
    QDialog dialog(aOwner);
    dialog.setWindowTitle(aCaption);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *form = new QFormLayout(&dialog);
    QList<QLineEdit *> edits;
    for (int i = 0; i < aPrompts.size(); ++i) {
        auto *label = new QLabel(aPrompts[i], &dialog);
        label->setMinimumWidth(185);
        auto *edit = new QLineEdit(aValues[i], &dialog);
        form->addRow(label, edit);
        edits << edit;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // Only Cancel takes its text from the message table; OK keeps Qt's standard text.
    buttons->button(QDialogButtonBox::Cancel)->setText(gLoadMessage(6030, 30000));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // On cancel aValues stays padded but unedited, so callers must check the result.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (int i = 0; i < edits.size(); ++i)
        aValues[i] = edits[i]->text();
    return true;
}

// ----- Which cells --------------------------------------------------------------------

bool TfrmMasterTable::CanBulkWriteCell(int aCol, int aRow) const
{
    // Set and replace touch only data rows in X columns other than the identifier column, inside
    // the grid, unlocked and not protected at this moment.
    return IsRowX(aRow) && IsColX(aCol) && aCol != FColNr && RealCol(aCol) < MyGridAllColCount() &&
           !IsRowLocked(aRow) && !IsRowProtectedNow(aRow);
}

bool TfrmMasterTable::CanBulkClearCell(int aCol, int aRow) const
{
    // Clearing reaches further than writing: in a row without identifier it covers every column
    // except FColNr, while numbered rows still need an X column and no lock.
    if (!IsRowX(aRow) || aCol == FColNr || aCol < 0 || RealCol(aCol) >= MyGridAllColCount() || IsRowProtectedNow(aRow))
        return false;
    // A row without identifier (comment, user row) is free text throughout.
    return !IsANr(aRow) || (IsColX(aCol) && !IsRowLocked(aRow));
}

bool TfrmMasterTable::CanClipboardWriteCell(int aRealCol, int aRealRow)
{
    // Takes real grid coordinates, unlike the two checks above, and converts them for the row
    // tests.
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    // A protected heading row keeps its text; a numbered row may be
    // protected against deletion only, and is written like any other.
    if (gIsProjectReadOnly() || v.X == FColNr || !IsRowX(v.Y) || (!IsANr(v.Y) && IsRowProtectedNow(v.Y)))
        return false;
    TGridEditorType type = eedNone;
    GridGetEditorType(aRealCol, aRealRow, type);
    // Both results start negative, so the cell counts as writable only when GridGetEditorType
    // reports an editor and DoIsEditableCell reports it editable.
    bool editable = false;
    DoIsEditableCell(aRealRow, aRealCol, editable);
    return type != eedNone && editable;
}

// ----- Edits ----------------------------------------------------------------------------

void TfrmMasterTable::DoSetCells(int aTop, int aBottom, int aLeft, int aRight, const QString &aText,
                                 TVerboseModus aVerbose)
{
    if (!RightFor(7, aVerbose))
        return;
    // The range is inclusive in virtual coordinates; cells failing CanBulkWriteCell are skipped
    // without a message.
    for (int r = aTop; r <= aBottom; ++r)
        for (int c = aLeft; c <= aRight; ++c)
            if (CanBulkWriteCell(c, r))
                SetCellRegisterChange(c, r, aText);
}

void TfrmMasterTable::DoReplaceCells(int aTop, int aBottom, int aLeft, int aRight, const QString &aFind,
                                     const QString &aReplace, TVerboseModus aVerbose)
{
    // An empty search text returns before the right is even checked.
    if (aFind.isEmpty() || !RightFor(7, aVerbose))
        return;
    for (int r = aTop; r <= aBottom; ++r)
        for (int c = aLeft; c <= aRight; ++c) {
            if (!CanBulkWriteCell(c, r))
                continue;
            QString text = GetCell(c, r);
            // Match and replacement ignore case, e.g. finding "ab" with "x" turns "AbcaB" into
            // "xcx"; cells without a match are not written, so they register no change.
            if (text.contains(aFind, Qt::CaseInsensitive))
                SetCellRegisterChange(c, r, text.replace(aFind, aReplace, Qt::CaseInsensitive));
        }
}

void TfrmMasterTable::DoClearCells(int aTop, int aBottom, int aLeft, int aRight, TVerboseModus aVerbose)
{
    if (!RightFor(7, aVerbose))
        return;
    // Only verbose calls ask; DoClearSelectedCells asks itself and passes evSilent, so the user
    // sees the question once.
    if (aVerbose == evVerbose && !gAskYesNo(gLoadMessage(6016, 30000), this, mbYes))
        return;
    for (int r = aTop; r <= aBottom; ++r)
        for (int c = aLeft; c <= aRight; ++c)
            if (CanBulkClearCell(c, r))
                SetCellRegisterChange(c, r, QString());
}

// ----- Commands on the selection ---------------------------------------------------------

namespace {
// The selection in virtual coordinates, which the Do...Cells methods take.
struct TVirtRect {
    int Top, Bottom, Left, Right;
};
TVirtRect SelectionOf(const TfrmMasterTable &aTable)
{
    const TGridRect s = aTable.Grid().Selection();
    // Subtracts the hidden start rows and columns, e.g. real columns 4 to 6 with
    // FNrHiddenStartCols 1 become virtual columns 3 to 5.
    return {s.Top - aTable.FNrHiddenStartRows, s.Bottom - aTable.FNrHiddenStartRows, s.Left - aTable.FNrHiddenStartCols,
            s.Right - aTable.FNrHiddenStartCols};
}
} // namespace

void TfrmMasterTable::DoSetSelectedCells()
{
    if (!gCheckRight(7))
        return;
    QStringList values{QString()};
    if (!InputQuery(gLoadMessage(6018, 30000), {gLoadMessage(6019, 30000)}, values, this))
        return;
    const TVirtRect s = SelectionOf(*this);
    // values.value(0) yields an empty string if the hook returned fewer values.
    DoSetCells(s.Top, s.Bottom, s.Left, s.Right, values.value(0), evSilent);
}

void TfrmMasterTable::DoReplaceSelectedCells()
{
    if (!gCheckRight(7))
        return;
    QStringList values{QString(), QString()};
    QString caption = Action(QStringLiteral("actReplaceCell"))->text();
    // The dialog caption is the action's text without ellipsis and mnemonic, e.g. "&Replace..."
    // becomes "Replace".
    caption.remove(QStringLiteral("...")).remove(QLatin1Char('&'));
    if (!InputQuery(caption.trimmed(), {gLoadMessage(6020, 30000), gLoadMessage(6021, 30000)}, values, this))
        return;
    const TVirtRect s = SelectionOf(*this);
    DoReplaceCells(s.Top, s.Bottom, s.Left, s.Right, values.value(0), values.value(1), evSilent);
}

void TfrmMasterTable::DoClearSelectedCells()
{
    if (!gCheckRight(7))
        return;
    if (!gAskYesNo(gLoadMessage(6016, 30000), this, mbYes))
        return;
    const TVirtRect s = SelectionOf(*this);
    DoClearCells(s.Top, s.Bottom, s.Left, s.Right, evSilent);
}

bool TfrmMasterTable::ClearSelectedCellsByKey()
{
    // Works on real grid coordinates and returns false when nothing is cleared, so GridKeyDown
    // leaves the key unhandled.
    if (!gMayChangeProject())
        return false;
    const TGridRect sel = Grid().Selection();
    std::vector<TGridCoord> cells;
    // Suppressed or hidden rows and columns, read-only cells and already empty cells are skipped,
    // so Delete on a wide selection writes only what changes.
    for (int r = sel.Top; r <= sel.Bottom; ++r) {
        if (Grid().IsSuppressedRow(r) || Grid().IsHiddenRow(r))
            continue;
        for (int c = sel.Left; c <= sel.Right; ++c)
            if (!Grid().IsSuppressedColumn(c) && !Grid().IsHiddenColumn(c) && !Grid().IsReadOnly(c, r) &&
                !Grid().GetCellsEx(c, r).isEmpty() && CanClipboardWriteCell(c, r))
                cells.push_back({c, r});
    }
    // Collecting first means an empty result leaves the cells, the change notification and the
    // repaint untouched.
    if (cells.empty())
        return false;
    for (const TGridCoord &c : cells) {
        // SetCellRegisterChange takes virtual coordinates, hence the conversion back.
        const TGridCoord v = ConvertRealToVirt(c.X, c.Y);
        SetCellRegisterChange(v.X, v.Y, QString());
    }
    // The table follows the cleared cells as it follows a cut.
    if (GridView()->OnCellsChanged)
        GridView()->OnCellsChanged(sel);
    GridView()->viewport()->update();
    return true;
}

void TfrmMasterTable::GridKeyDown(QKeyEvent *aEvent, bool &aHandled)
{
    // The base class handles the key first; only when it declines does a plain Delete clear cells.
    TFormKALVORATableAbs::GridKeyDown(aEvent, aHandled);
    // Only Shift, Control and Alt count, so a Delete that also carries e.g. the keypad modifier
    // still clears.
    const Qt::KeyboardModifiers mods =
        aEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (aHandled || aEvent->key() != Qt::Key_Delete || mods != Qt::NoModifier)
        return;
    aHandled = ClearSelectedCellsByKey();
}

void TfrmMasterTable::DoFormatSelectedCells()
{
    if (!gCheckRight(7))
        return;
    TfrmFormatCells window(*this, this);
    window.Execute();
}
