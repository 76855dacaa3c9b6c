/*
 * Copies, cuts and pastes rectangular blocks of the store's cells through the system clipboard as
 * tab-separated text with CR LF row ends. BlockText writes the quoting rule and ParseText reads it
 * back. Copy and Cut work on the store's selection, while Paste starts at the store's current real
 * cell and passes the text to PasteText. Every write goes through Write and sits between
 * BeginUpdate and EndUpdate. The hooks run in a fixed order: the operation hook first, then the
 * per-cell hook (paste only), then OnClipboardWriteCells once for the whole set, and
 * OnCellsChanged after writing.
 */
#include "platform/grid/TKVGridClipboard.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"

#include <QClipboard>
#include <QGuiApplication>

TKVGridClipboard::TKVGridClipboard(TKVGridStore& aStore) : FStore(aStore) {}

// With no hook bound the operation is allowed; a hook receives the flag preset to true and can
// only veto.
bool TKVGridClipboard::Ask(const std::function<void(bool&)>& aHook) const
{
    bool allow = true;
    if (aHook)
        aHook(allow);
    return allow;
}

QString TKVGridClipboard::BlockText(const TGridRect& aRect) const
{
    QString text;
    for (int r = aRect.Top; r <= aRect.Bottom; ++r) {
        // A skipped row leaves no line at all, so rows 2..5 with row 3 hidden give three lines.
        if (FStore.IsSuppressedRow(r) || FStore.IsHiddenRow(r))
            continue;
        bool first = true;
        for (int c = aRect.Left; c <= aRect.Right; ++c) {
            if (FStore.IsSuppressedColumn(c) || FStore.IsHiddenColumn(c))
                continue;
            if (!first)
                text += QLatin1Char('\t');
            first = false;
            QString v = FStore.GetCellsEx(c, r);
            // A value holding a tab, CR or LF, or starting with a quote, is wrapped in quotes with
            // inner quotes doubled: the three characters "a" become """a""".
            if (v.contains(QLatin1Char('\t')) || v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')) ||
                v.startsWith(QLatin1Char('"')))
                v = QLatin1Char('"') + v.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
            text += v;
        }
        // Every row, the last included, ends with CR LF; ParseText reads a trailing break as the
        // end of a row and adds no empty row for it.
        text += QLatin1String("\r\n");
    }
    return text;
}

// A quote opens quoting only at the start of a cell, and inside quotes only a doubled quote stands
// for a literal one; for example a, tab, "b""c", CR LF parses to one row {a, b"c}.
std::vector<QStringList> TKVGridClipboard::ParseText(const QString& aText)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool atCellStart = true;
    const qsizetype n = aText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = aText[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < n && aText[i + 1] == QLatin1Char('"')) {
                    cell += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"') && atCellStart) {
            quoted = true;
            atCellStart = false;
        } else if (ch == QLatin1Char('\t')) {
            row << cell;
            cell.clear();
            atCellStart = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // CR LF counts as one break, while a lone CR or LF also ends a row; so a, LF, LF, b
            // gives three rows, the middle one a single empty cell.
            if (ch == QLatin1Char('\r') && i + 1 < n && aText[i + 1] == QLatin1Char('\n'))
                ++i;
            row << cell;
            cell.clear();
            rows.push_back(row);
            row.clear();
            atCellStart = true;
        } else {
            cell += ch;
            atCellStart = false;
        }
    }
    // Text without a final break still yields its last row, and a trailing tab yields a last empty
    // cell; the atCellStart test keeps a lone "" as one empty cell, while empty text yields no
    // rows.
    if (!cell.isEmpty() || !row.isEmpty() || !atCellStart)
        rows.push_back(row << cell);
    return rows;
}

// An unchanged value is skipped, so it reaches neither the undo list nor the store; the undo entry
// is registered before the cell changes.
void TKVGridClipboard::Write(int aCol, int aRow, const QString& aValue)
{
    const QString old = FStore.GetCellsEx(aCol, aRow);
    if (old == aValue)
        return;
    if (FUndoList)
        FUndoList->RegisterChange(aCol, aRow, aValue, old);
    FStore.SetCellsEx(aCol, aRow, aValue);
}

// Returns aRow itself when it is visible; when no visible row follows it returns AllRowCount(),
// which callers treat as off the grid.
int TKVGridClipboard::NextVisibleRow(int aRow) const
{
    while (aRow < FStore.AllRowCount() && (FStore.IsSuppressedRow(aRow) || FStore.IsHiddenRow(aRow)))
        ++aRow;
    return aRow;
}

int TKVGridClipboard::NextVisibleCol(int aCol) const
{
    while (aCol < FStore.AllColCount() && (FStore.IsSuppressedColumn(aCol) || FStore.IsHiddenColumn(aCol)))
        ++aCol;
    return aCol;
}

// An empty cell list never reaches the hook and counts as allowed.
bool TKVGridClipboard::MayWrite(const std::vector<TGridCoord>& aCells) const
{
    bool allow = true;
    if (!aCells.empty() && OnClipboardWriteCells)
        OnClipboardWriteCells(aCells, allow);
    return allow;
}

int TKVGridClipboard::PasteText(int aCol, int aRow, const QString& aText)
{
    // Every value is offered first; the owner then sees the whole block and
    // may refuse it as one, so that a paste never lands half.
    std::vector<TGridCoord> cells;
    QStringList values;
    // Lines of text land on visible rows only: three lines pasted at row 4 with row 5 hidden go to
    // rows 4, 6 and 7.
    int r = NextVisibleRow(aRow);
    for (const QStringList& line : ParseText(aText)) {
        if (r >= FStore.AllRowCount())
            break;  // never grow the grid
        int c = NextVisibleCol(aCol);
        for (QString value : line) {
            if (c >= FStore.AllColCount())
                break;
            // A read-only or refused cell still uses up its column, so the next value does not
            // slide left into it.
            bool allow = !FStore.IsReadOnly(c, r);
            if (allow && OnClipboardBeforePasteCell)
                OnClipboardBeforePasteCell(c, r, value, allow);
            if (allow) {
                cells.push_back({c, r});
                values << value;
            }
            c = NextVisibleCol(c + 1);
        }
        r = NextVisibleRow(r + 1);
    }
    // Writing starts only after every cell has been collected and the whole set allowed.
    if (cells.empty() || !MayWrite(cells))
        return 0;
    FStore.BeginUpdate();
    for (std::size_t i = 0; i < cells.size(); ++i)
        Write(cells[i].X, cells[i].Y, values[qsizetype(i)]);
    FStore.EndUpdate();
    if (OnCellsChanged)
        OnCellsChanged();
    return int(cells.size());
}

bool TKVGridClipboard::Copy()
{
    if (!Ask(OnClipboardCopy))
        return false;
    QGuiApplication::clipboard()->setText(BlockText(FStore.Selection()));
    return true;
}

bool TKVGridClipboard::Cut()
{
    if (!Ask(OnClipboardCut))
        return false;
    const TGridRect sel = FStore.Selection();
    std::vector<TGridCoord> cells;
    // Unlike BlockText, only rows are tested for visibility here, so cells of hidden or suppressed
    // columns inside the selection are cleared as well.
    for (int r = sel.Top; r <= sel.Bottom; ++r)
        for (int c = sel.Left; c <= sel.Right; ++c)
            if (!FStore.IsSuppressedRow(r) && !FStore.IsHiddenRow(r) && !FStore.IsReadOnly(c, r))
                cells.push_back({c, r});
    // Refused, the cells stay as they are and the clipboard too.
    if (!MayWrite(cells))
        return false;
    // The text is taken before the cells are cleared, so the clipboard holds their old values.
    QGuiApplication::clipboard()->setText(BlockText(sel));
    FStore.BeginUpdate();
    for (const TGridCoord& cell : cells)
        Write(cell.X, cell.Y, QString());
    FStore.EndUpdate();
    if (OnCellsChanged)
        OnCellsChanged();
    return true;
}

bool TKVGridClipboard::Paste()
{
    if (!Ask(OnClipboardPaste))
        return false;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return false;
    // Reports success only when at least one cell was written.
    return PasteText(FStore.RealCol(), FStore.RealRow(), text) > 0;
}
