/*
 * Captures one table's grid into a history state and writes it back into the grid. Capture reads
 * the fixed counts, view state and filter into a small uncompressed header stream, and reads the
 * cells into a block image that shares unchanged row blocks with an earlier state. Selection and
 * scroll position are kept as plain fields. Restore reads the header back, switches off every grid
 * and view event through the event guard, restores the image, then reapplies the fixed counts,
 * folding, suppression, hiding and filter, and clamps selection and scroll to the restored size.
 * WriteHeader and ReadHeader must keep the same field order.
 */
#include "src/history/GridHistoryState.h"

#include "platform/grid/TKVGridBytes.h"
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"

#include <algorithm>

using namespace KVGridBytes;

// ----- Event guard ------------------------------------------------------------

struct TGridEventGuard::TSaved {
    TSaved(TKVGridStore &aGrid, TKVGridView *aView) : Grid(aGrid), View(aView) {}
    TKVGridStore &Grid;
    TKVGridView *View;
    // Every saved handler starts default-constructed, so the first swap leaves the grid with these
    // empty handlers and keeps the live ones here.
    decltype(TKVGridStore::OnNodeContracting) NodeContracting, NodeExpanding;
    decltype(TKVGridStore::OnNodeContracted) NodeContracted, NodeExpanded;
    decltype(TKVGridView::OnGetEditorType) GetEditorType;
    decltype(TKVGridView::OnGetEditorProp) GetEditorProp;
    decltype(TKVGridView::OnCanEditCell) CanEditCell;
    decltype(TKVGridView::OnCellValidate) CellValidate;
    decltype(TKVGridView::OnCellsChanged) CellsChanged;
    decltype(TKVGridView::OnClickCell) ClickCell, DblClickCell, RightClickCell, FixedCellClick, ComboDropDown,
        ComboCloseUp;
    decltype(TKVGridView::OnComboChange) ComboChange;
    decltype(TKVGridView::OnEditChange) EditChange;
    decltype(TKVGridView::OnMemoWordWrapChanged) MemoWordWrapChanged;
    decltype(TKVGridView::OnKeyDown) KeyDown;
    decltype(TKVGridView::OnMouseDown) MouseDown;
    decltype(TKVGridView::OnMouseMove) MouseMove, MouseUp;
    decltype(TKVGridView::OnColumnSized) ColumnSized, RowSized;
    decltype(TKVGridView::OnScroll) Scroll;
};

namespace {
// Moves every event handler between the grid and the saved set (a swap each
// way, so the same list serves switching off and putting back).
template <typename S>
void SwapEvents(S &s)
{
    std::swap(s.NodeContracting, s.Grid.OnNodeContracting);
    std::swap(s.NodeExpanding, s.Grid.OnNodeExpanding);
    std::swap(s.NodeContracted, s.Grid.OnNodeContracted);
    std::swap(s.NodeExpanded, s.Grid.OnNodeExpanded);
    // Without a view only the store's four node events are switched, and the view fields stay
    // untouched.
    if (!s.View)
        return;
    TKVGridView &v = *s.View;
    std::swap(s.GetEditorType, v.OnGetEditorType);
    std::swap(s.GetEditorProp, v.OnGetEditorProp);
    std::swap(s.CanEditCell, v.OnCanEditCell);
    std::swap(s.CellValidate, v.OnCellValidate);
    std::swap(s.CellsChanged, v.OnCellsChanged);
    std::swap(s.ClickCell, v.OnClickCell);
    std::swap(s.DblClickCell, v.OnDblClickCell);
    std::swap(s.RightClickCell, v.OnRightClickCell);
    std::swap(s.FixedCellClick, v.OnFixedCellClick);
    std::swap(s.ComboDropDown, v.OnComboDropDown);
    std::swap(s.ComboCloseUp, v.OnComboCloseUp);
    std::swap(s.ComboChange, v.OnComboChange);
    std::swap(s.EditChange, v.OnEditChange);
    std::swap(s.MemoWordWrapChanged, v.OnMemoWordWrapChanged);
    std::swap(s.KeyDown, v.OnKeyDown);
    std::swap(s.MouseDown, v.OnMouseDown);
    std::swap(s.MouseMove, v.OnMouseMove);
    std::swap(s.MouseUp, v.OnMouseUp);
    std::swap(s.ColumnSized, v.OnColumnSized);
    std::swap(s.RowSized, v.OnRowSized);
    std::swap(s.Scroll, v.OnScroll);
}
}  // namespace

TGridEventGuard::TGridEventGuard(TKVGridStore &aGrid, TKVGridView *aView)
    : FSaved(new TSaved(aGrid, aView))
{
    // The destructor swaps once more to put the handlers back, so a guard swaps exactly twice; the
    // header deletes copying to keep it that way.
    SwapEvents(*FSaved);
}

TGridEventGuard::~TGridEventGuard() { SwapEvents(*FSaved); }

// ----- Header stream ------------------------------------------------------------

namespace {

// Written as its 32-bit unsigned pattern; ReadI32 turns it back through qint32, so -1 goes out as
// 0xFFFFFFFF and comes back as -1.
void I32(TWriter &w, int aValue) { w.U32(quint32(aValue)); }
void Bool(TWriter &w, bool aValue) { w.Byte(aValue ? 1 : 0); }
// The UTF-8 byte length comes first, then the bytes with no terminator; "é" is written as length 2
// and two bytes.
void Text(TWriter &w, const QString &aText)
{
    const QByteArray utf8 = aText.toUtf8();
    w.Var(quint64(utf8.size()));
    w.Raw(utf8.constData(), utf8.size());
}
// The count comes first, then the values, which is the shape ReadInts expects.
void Ints(TWriter &w, const std::vector<int> &aValues)
{
    I32(w, int(aValues.size()));
    for (int v : aValues)
        I32(w, v);
}

int ReadI32(TReader &r) { return int(qint32(r.U32())); }
QString ReadText(TReader &r) { return QString::fromUtf8(r.Bytes(r.Int(r.Left()))); }
// Each element of an index array takes at least 4 bytes, so a count above a quarter of the stream
// cannot fit in it. For a 100-byte stream at most 25 are accepted, and a damaged count is rejected
// before any vector is sized from it.
int ReadCount(TReader &r, std::size_t aStreamSize, const char *aError)
{
    const int n = ReadI32(r);
    if (n < 0 || std::size_t(n) > aStreamSize / 4)
        throw EKVGridImage(aError);
    return n;
}
std::vector<int> ReadInts(TReader &r, std::size_t aStreamSize)
{
    std::vector<int> values(std::size_t(ReadCount(r, aStreamSize, "Invalid grid history index count.")));
    for (int &v : values)
        v = ReadI32(r);
    return values;
}

// When the range is empty it returns the low end rather than calling std::clamp, which requires
// low not above high. With 3 fixed rows and 3 rows in all, Clamp(7, 3, 2) gives 3.
int Clamp(int aValue, int aLow, int aHigh) { return aHigh < aLow ? aLow : std::clamp(aValue, aLow, aHigh); }

}  // namespace

QByteArray TGridHistoryState::WriteHeader(const THeader &h)
{
    TWriter w(256);
    I32(w, h.FixedRows);
    I32(w, h.FixedCols);
    Ints(w, h.View.HiddenRows);
    Ints(w, h.View.HiddenCols);
    Ints(w, h.View.SuppressedRows);
    Ints(w, h.View.SuppressedCols);
    Ints(w, h.View.ClosedNodes);
    Bool(w, h.FilterActive);
    I32(w, h.FilterType);
    I32(w, int(h.Filter.size()));
    // Each condition's fields are written in the order ReadHeader reads them, so a field added
    // here must be added there at the same place.
    for (const TGridFilterCondition &c : h.Filter) {
        I32(w, c.FColumn);
        Text(w, c.FCondition);
        Bool(w, c.FCaseSensitive);
        I32(w, c.FData);
        Bool(w, c.FEnabled);
        Text(w, c.FPrefix);
        Text(w, c.FSuffix);
        I32(w, c.FOperation);
        I32(w, c.FMethod);
        Bool(w, c.FRemoveAccents);
        I32(w, c.FFilterType);
        Text(w, c.FFriendlyName);
    }
    QByteArray bytes = w.Finish();
    bytes.chop(4);  // the writer's check sum: the header is compared, not stored on disk
    bytes.squeeze();  // the writer's spare room would stay with every state
    return bytes;
}

TGridHistoryState::THeader TGridHistoryState::ReadHeader(const QByteArray &aStream)
{
    // The whole stream size is the bound every count is checked against.
    const std::size_t size = std::size_t(aStream.size());
    TReader r(reinterpret_cast<const unsigned char *>(aStream.constData()), size);
    THeader h;
    h.FixedRows = ReadI32(r);
    h.FixedCols = ReadI32(r);
    h.View.HiddenRows = ReadInts(r, size);
    h.View.HiddenCols = ReadInts(r, size);
    h.View.SuppressedRows = ReadInts(r, size);
    h.View.SuppressedCols = ReadInts(r, size);
    h.View.ClosedNodes = ReadInts(r, size);
    h.FilterActive = r.Byte() != 0;
    h.FilterType = ReadI32(r);
    // The filter count gets the same quarter-of-the-stream check, before the vector is resized.
    h.Filter.resize(std::size_t(ReadCount(r, size, "Invalid grid history filter count.")));
    for (TGridFilterCondition &c : h.Filter) {
        c.FColumn = ReadI32(r);
        c.FCondition = ReadText(r);
        c.FCaseSensitive = r.Byte() != 0;
        c.FData = ReadI32(r);
        c.FEnabled = r.Byte() != 0;
        c.FPrefix = ReadText(r);
        c.FSuffix = ReadText(r);
        c.FOperation = ReadI32(r);
        c.FMethod = ReadI32(r);
        c.FRemoveAccents = r.Byte() != 0;
        c.FFilterType = ReadI32(r);
        c.FFriendlyName = ReadText(r);
    }
    return h;
}

// ----- State ----------------------------------------------------------------------

TGridHistoryState::TGridHistoryState(const TKVGridStore &aGrid, const TKVGridView *aView,
                                     const std::vector<int> &aMetadata, const TGridHistoryState *aPrevious)
    : FMetadata(aMetadata)
{
    Capture(aGrid, aView, aPrevious);
}

TGridHistoryState::TGridHistoryState(const TKVGridStore &aGrid, const TKVGridView *aView,
                                     const std::vector<int> &aMetadata, const TProtocolSnapshot &aSnapshot,
                                     const TGridHistoryState *aPrevious)
    : FMetadata(aMetadata), FProtocolSnapshot(aSnapshot)
{
    Capture(aGrid, aView, aPrevious);
}

TGridHistoryState::TGridHistoryState(const TKVGridStore &aGrid, const TKVGridView *aView,
                                     const std::vector<int> &aMetadata, const TCaptureProtocol &aCapture,
                                     const TGridHistoryState *aPrevious)
    : FMetadata(aMetadata)
{
    // The capture function is optional; without it the snapshot stays empty and GetByteCount adds
    // nothing for it.
    if (aCapture)
        FProtocolSnapshot = aCapture();
    Capture(aGrid, aView, aPrevious);
}

void TGridHistoryState::Capture(const TKVGridStore &aGrid, const TKVGridView *aView,
                                const TGridHistoryState *aPrevious)
{
    FSelection = aGrid.Selection();
    // Without a view the scroll position falls back to the first non-fixed row and column.
    FTopRow = aView ? aView->TopRow() : aGrid.FixedRows();
    FLeftCol = aView ? aView->LeftCol() : aGrid.FixedCols();

    // The view state is read off the grid and kept beside the cells, so the
    // grid itself is never unfolded, unhidden or unfiltered for a capture.
    THeader h;
    h.FixedRows = aGrid.FixedRows();
    h.FixedCols = aGrid.FixedCols();
    h.View.HiddenRows = aGrid.HiddenRows();
    h.View.HiddenCols = aGrid.HiddenColumns();
    // Only node rows below the fixed rows whose node state is true are recorded as closed.
    for (int r : aGrid.NodeRows())
        if (r >= aGrid.FixedRows() && aGrid.GetNodeState(r))
            h.View.ClosedNodes.push_back(r);
    h.View.SuppressedRows = aGrid.SuppressedRows();
    h.View.SuppressedCols = aGrid.SuppressedColumns();
    h.FilterActive = aGrid.FilterActive();
    h.Filter = aGrid.Filter();
    FHeader = WriteHeader(h);
    // The previous state's image is handed over so that the block image can share row blocks it
    // finds unchanged.
    FImage = TKVGridBlockImage::Capture(aGrid, aPrevious ? &aPrevious->FImage : nullptr);
}

bool TGridHistoryState::EqualsState(const IProjectHistoryState *AOther) const
{
    // A state of another kind never equals this one.
    const auto *other = dynamic_cast<const TGridHistoryState *>(AOther);
    if (!other)
        return false;
    if (other == this)
        return true;
    // Selection, scroll position and protocol snapshot are not compared, so a step that only moved
    // the selection or scrolled is not a change.
    return FMetadata == other->FMetadata && FHeader == other->FHeader && FImage.Equals(other->FImage);
}

qint64 TGridHistoryState::GetByteCount() const
{
    // The state itself as the table creates it (std::make_shared), then what
    // it holds besides.
    return qint64(sizeof(TGridHistoryState)) + cSharedCountBytes + cHeapOverhead + HeapBytes(FHeader) +
           FImage.ByteCount() + HeapBytes(FMetadata) +
           (FProtocolSnapshot.IsEmpty() ? 0 : FProtocolSnapshot.ByteCount());
}

// The header stream followed by the image's serialized bytes.
QByteArray TGridHistoryState::GetData() const { return FHeader + FImage.Serialized(); }

void TGridHistoryState::RestoreGrid(TKVGridStore &aGrid, TKVGridView *aView) const
{
    // The header is read before the guard and BeginUpdate, so a damaged header throws before the
    // grid is touched.
    const THeader h = ReadHeader(FHeader);
    TGridEventGuard guard(aGrid, aView);
    aGrid.BeginUpdate();
    // Declared after the guard, so it is destroyed first: EndUpdate runs while the events are
    // still off, even when a step below throws.
    struct TEndUpdate {
        TKVGridStore &Grid;
        ~TEndUpdate() { Grid.EndUpdate(); }
    } endUpdate{aGrid};

    // The filter is switched off while cells and rows are rebuilt, and switched back on with the
    // stored conditions at the end.
    aGrid.SetFilterActive(false);
    // Leaves every row and column shown, unsuppressed and unfolded.
    FImage.Restore(aGrid);
    aGrid.Filter() = h.Filter;
    aGrid.SetFixedRows(h.FixedRows);
    aGrid.SetFixedCols(h.FixedCols);

    // The stored indices are checked against the restored counts, so an index that does not fit
    // the restored grid is skipped rather than passed on.
    const int rows = aGrid.AllRowCount();
    const int cols = aGrid.AllColCount();
    auto rowOk = [rows](int r) { return r >= 0 && r < rows; };
    auto colOk = [cols](int c) { return c >= 0 && c < cols; };
    // Rows that are no longer nodes are skipped.
    for (auto it = h.View.ClosedNodes.rbegin(); it != h.View.ClosedNodes.rend(); ++it)
        if (rowOk(*it) && aGrid.IsNode(*it))
            aGrid.ContractNode(*it);
    for (int c : h.View.SuppressedCols)
        if (colOk(c))
            aGrid.SuppressColumn(c);
    for (int r : h.View.SuppressedRows)
        if (rowOk(r))
            aGrid.SuppressRow(r);
    // Rows that are already hidden are skipped.
    for (auto it = h.View.HiddenRows.rbegin(); it != h.View.HiddenRows.rend(); ++it)
        if (rowOk(*it) && !aGrid.IsHiddenRow(*it))
            aGrid.HideRow(*it);
    for (int c : h.View.HiddenCols)
        if (colOk(c) && !aGrid.IsHiddenColumn(c))
            aGrid.HideColumn(c);
    aGrid.SetFilterActive(h.FilterActive);

    // An empty grid has no cell to select. Each edge is clamped on its own, so a right edge of 12
    // in a 10-column grid becomes 9.
    if (rows > 0 && cols > 0)
        aGrid.SelectCells(Clamp(FSelection.Left, 0, cols - 1), Clamp(FSelection.Top, 0, rows - 1),
                          Clamp(FSelection.Right, 0, cols - 1), Clamp(FSelection.Bottom, 0, rows - 1));
    if (aView) {
        // The top row is kept between the fixed rows and the last row. With 3 fixed rows and 3
        // rows in all, Clamp gives 3.
        aView->SetTopRow(Clamp(FTopRow, h.FixedRows, rows - 1));
        aView->SetLeftCol(Clamp(FLeftCol, h.FixedCols, cols - 1));
    }
}
