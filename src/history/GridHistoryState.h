#pragma once

// The history state of one table: its grid's cells and layout as shared,
// separately compressed row blocks, the table's layout integers, the view
// state (hidden, suppressed, folded rows and columns, the filter), selection
// and scroll position, and optionally the protocol's snapshot of the table.

#include "platform/grid/KVGridTypes.h"
#include "platform/grid/TKVGridBlockImage.h"
#include "src/history/ProjectHistory.h"
#include "src/history/ProtocolSnapshot.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

class TKVGridStore;
class TKVGridView;

class IGridHistoryState : public IProjectHistoryState {
public:
    // The compressed grid bytes.
    virtual QByteArray GetData() const = 0;
    virtual const std::vector<int> &GetMetadata() const = 0;
    // Overwrites the grid (and, when given, the view's scroll position).
    virtual void RestoreGrid(TKVGridStore &aGrid, TKVGridView *aView) const = 0;
};

class IProtocolHistoryState {
public:
    virtual ~IProtocolHistoryState() = default;
    virtual const TProtocolSnapshot &GetProtocolSnapshot() const = 0;
};

// While it exists, every event of the grid (and of its view) is switched
// off, so that no table logic reacts to what capture and restore do to the
// grid; its destruction puts the handlers back.
class TGridEventGuard {
public:
    TGridEventGuard(TKVGridStore &aGrid, TKVGridView *aView);
    ~TGridEventGuard();
    TGridEventGuard(const TGridEventGuard &) = delete;
    TGridEventGuard &operator=(const TGridEventGuard &) = delete;

private:
    struct TSaved;
    std::unique_ptr<TSaved> FSaved;
};

// Rows and columns in their view state, as real indices.
struct TGridViewState {
    std::vector<int> HiddenRows, HiddenCols, SuppressedRows, SuppressedCols, ClosedNodes;
    bool operator==(const TGridViewState &) const = default;
};

class TGridHistoryState : public IGridHistoryState, public IProtocolHistoryState {
public:
    using TCaptureProtocol = std::function<TProtocolSnapshot()>;

    // aPrevious: an earlier state of the same grid whose unchanged row blocks
    // the new state shares; may be null.
    TGridHistoryState(const TKVGridStore &aGrid, const TKVGridView *aView, const std::vector<int> &aMetadata,
                      const TGridHistoryState *aPrevious = nullptr);
    TGridHistoryState(const TKVGridStore &aGrid, const TKVGridView *aView, const std::vector<int> &aMetadata,
                      const TProtocolSnapshot &aSnapshot, const TGridHistoryState *aPrevious = nullptr);
    TGridHistoryState(const TKVGridStore &aGrid, const TKVGridView *aView, const std::vector<int> &aMetadata,
                      const TCaptureProtocol &aCapture, const TGridHistoryState *aPrevious = nullptr);

    bool EqualsState(const IProjectHistoryState *AOther) const override;
    qint64 GetByteCount() const override;
    QByteArray GetData() const override;
    const std::vector<int> &GetMetadata() const override { return FMetadata; }
    void RestoreGrid(TKVGridStore &aGrid, TKVGridView *aView) const override;
    const TProtocolSnapshot &GetProtocolSnapshot() const override { return FProtocolSnapshot; }

    TGridRect Selection() const { return FSelection; }
    int TopRow() const { return FTopRow; }
    int LeftCol() const { return FLeftCol; }
    TGridViewState ViewState() const { return ReadHeader(FHeader).View; }
    const TKVGridBlockImage &Image() const { return FImage; }

    // Reads the header stream (fixed counts, the five index arrays, the
    // filter block); raises EKVGridImage "Invalid grid history index count."
    // / "Invalid grid history filter count." for a count below 0 or above a
    // quarter of the stream size.
    struct THeader {
        int FixedRows = 0, FixedCols = 0;
        TGridViewState View;
        bool FilterActive = false;
        int FilterType = 0;
        std::vector<TGridFilterCondition> Filter;
    };
    static THeader ReadHeader(const QByteArray &aStream);
    static QByteArray WriteHeader(const THeader &aHeader);

private:
    void Capture(const TKVGridStore &aGrid, const TKVGridView *aView, const TGridHistoryState *aPrevious);

    QByteArray FHeader;            // fixed counts, view state, filter (uncompressed, small)
    TKVGridBlockImage FImage;      // cells and layout
    std::vector<int> FMetadata;
    TGridRect FSelection;
    int FTopRow = 0;
    int FLeftCol = 0;
    TProtocolSnapshot FProtocolSnapshot;
};
