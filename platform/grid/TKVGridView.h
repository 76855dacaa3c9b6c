// The grid's Qt view: draws a TKVGridStore (fixed rows and columns stay in
// place while the rest scrolls; suppressed rows and columns take no space;
// node buttons for groups; per-cell colours, fonts, alignment, wrap and
// rotation; merged cells; pictures anchored to cells, scaled to their size;
// a text too long for its cell runs on over empty neighbours)
// and turns input into store operations and owner events. Painting walks
// only the visible rows and columns, and only the pictures that can reach them.
//
// In-place editing: the owner chooses the editor of each cell through
// OnGetEditorType and fills its combo list through OnGetEditorProp (calling
// ClearComboString/AddComboString). Fixed cells are not edited unless
// OnCanEditCell allows it; read-only cells are never edited (the owner's
// events are not asked for them). A committed value is registered in the bound
// undo list, written to the store and reported through OnCellsChanged.
//
// All cell coordinates in the events are real indices.
#pragma once

#include "platform/grid/KVGridTypes.h"
#include "platform/grid/TKVGridSearchFooter.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QFontMetrics;
class QKeyEvent;
class QMouseEvent;
class TKVGridClipboard;
class TKVGridEditor;
class TKVGridFilterDropDown;
class TKVGridStore;
class TKVGridUndoList;

class TKVGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A view with a store of its own.
    explicit TKVGridView(QWidget* aParent = nullptr);
    // A view of a store owned elsewhere (which must outlive the view).
    explicit TKVGridView(TKVGridStore& aStore, QWidget* aParent = nullptr);
    ~TKVGridView() override;

    TKVGridStore& Store() { return *FStore; }
    const TKVGridStore& Store() const { return *FStore; }
    TKVGridClipboard& Clipboard() { return *FClipboard; }
    TKVGridSearchFooter& SearchFooter() { return *FSearchFooter; }
    void SetUndoList(TKVGridUndoList* aUndoList);
    TKVGridUndoList* UndoList() const { return FUndoList; }

    // ---- geometry ------------------------------------------------------------
    // The cell under a viewport point; false outside the cells.
    bool MouseToCell(const QPoint& aPos, int& aCol, int& aRow) const;
    // The viewport rectangle of a cell (empty when not visible).
    QRect CellRect(int aCol, int aRow) const;
    // The fold button of a group head drawn in that head's cell rectangle.
    QRect NodeButtonRect(const QRect& aCell) const;
    int TopRow() const;        // first scrollable row shown (real)
    int LeftCol() const;       // first scrollable column shown (real)
    void SetTopRow(int aRow);
    void SetLeftCol(int aCol);
    void ScrollToCell(int aCol, int aRow);
    // Real rows/columns drawn by the last paint (for tests of the drawing cost).
    int LastPaintedCellCount() const { return FLastPaintedCells; }
    // Pictures drawn by the last paint.
    int LastPaintedPictureCount() const { return FLastPaintedPictures; }

    // ---- editing ---------------------------------------------------------------
    void ClearComboString();
    void AddComboString(const QString& aText);
    const QStringList& ComboStrings() const { return FComboItems; }
    // Open the editor the owner chooses for the cell; false when none.
    bool EditCell(int aCol, int aRow, const QString& aTypedText = QString());
    bool IsEditing() const { return FEditor != nullptr; }
    TGridEditorType EditorType() const;
    QWidget* InplaceEditor() const;         // the widget over the cell, or null
    int EditCol() const { return FEditCol; }
    int EditRow() const { return FEditRow; }
    void CommitEditor();                    // write the value and close
    void CancelEditor();                    // close without writing

    // Enter commits an edit and then moves the current cell this way; Tab
    // always commits and moves to the next cell of the row.
    TGridAdvance AdvanceOnEnter() const { return FAdvanceOnEnter; }
    void SetAdvanceOnEnter(TGridAdvance aAdvance) { FAdvanceOnEnter = aAdvance; }

    TGridEditorType DefaultEditor() const { return FDefaultEditor; }
    void SetDefaultEditor(TGridEditorType aType) { FDefaultEditor = aType; }
    QString DateFormat() const { return FDateFormat; }
    void SetDateFormat(const QString& aFormat) { FDateFormat = aFormat; }
    QString DateTimeFormat() const { return FDateTimeFormat; }
    void SetDateTimeFormat(const QString& aFormat) { FDateTimeFormat = aFormat; }
    // The memo drop-down: width, word wrap state (the footer's check box) and caption.
    int MemoWidth() const { return FMemoWidth; }
    void SetMemoWidth(int aWidth) { FMemoWidth = aWidth; }
    bool MemoWordWrap() const { return FMemoWordWrap; }
    void SetMemoWordWrap(bool aOn) { FMemoWordWrap = aOn; }
    void SetMemoWordWrapCaption(const QString& aCaption) { FMemoWordWrapCaption = aCaption; }

    // ---- search footer ----------------------------------------------------------
    void ShowSearchFooter();
    void HideSearchFooter();

    // ---- filter drop-downs and sort mark (TKVGridViewFilter.cpp) -------------------
    // Every cell of the real row aRow (-1: none) gets a filter button; the
    // store's sort mark is drawn in the same row. A click on a button opens
    // the column's drop-down, filled by OnFilterDropDown (nothing opens when
    // it offers no entry).
    void SetFilterDropDownRow(int aRow);
    int FilterDropDownRow() const { return FFilterRow; }
    void SetFilterDropDownSize(int aWidth, int aHeight) { FFilterDropDownSize = QSize(aWidth, aHeight); }
    QRect FilterButtonRect(const QRect& aCell) const;
    bool OpenFilterDropDown(int aCol);
    TKVGridFilterDropDown* FilterDropDown() const;  // the open one, or null
    void CloseFilterDropDown();
    std::function<void(int aCol, QStringList& aItems, std::vector<bool>& aChecked)> OnFilterDropDown;
    std::function<void(int aCol, int aIndex, std::vector<bool>& aChecked)> OnFilterCheckClick;
    std::function<void(int aCol)> OnFilterDropDownClosed;

    // ---- owner events ---------------------------------------------------------------
    std::function<void(int aCol, int aRow, TGridEditorType& aType)> OnGetEditorType;
    std::function<void(int aCol, int aRow)> OnGetEditorProp;
    std::function<void(int aCol, int aRow, bool& aCanEdit)> OnCanEditCell;
    std::function<void(int aCol, int aRow, QString& aValue, bool& aValid)> OnCellValidate;
    std::function<void(const TGridRect& aCells)> OnCellsChanged;
    std::function<void(int aCol, int aRow)> OnClickCell;
    std::function<void(int aCol, int aRow)> OnDblClickCell;
    std::function<void(int aCol, int aRow)> OnRightClickCell;
    std::function<void(int aCol, int aRow)> OnFixedCellClick;
    std::function<void(int aCol, int aRow, int aIndex, const QString& aText)> OnComboChange;
    std::function<void(int aCol, int aRow)> OnComboDropDown;
    std::function<void(int aCol, int aRow)> OnComboCloseUp;
    std::function<void(int aCol, int aRow, const QString& aText)> OnEditChange;
    std::function<void(bool aOn)> OnMemoWordWrapChanged;
    // Keys reach the owner first; setting aHandled stops the grid's own handling.
    std::function<void(QKeyEvent* aEvent, bool& aHandled)> OnKeyDown;
    std::function<void(QMouseEvent* aEvent, int aCol, int aRow, bool& aHandled)> OnMouseDown;
    std::function<void(QMouseEvent* aEvent, int aCol, int aRow)> OnMouseMove;
    std::function<void(QMouseEvent* aEvent, int aCol, int aRow)> OnMouseUp;
    std::function<void(int aCol)> OnColumnSized;
    std::function<void(int aRow)> OnRowSized;
    std::function<void()> OnScroll;

    // The handlers input reaches (public so that owners and tests can drive
    // the grid exactly as the mouse and keyboard do).
    void HandleMousePress(QMouseEvent* aEvent);
    void HandleMouseMove(QMouseEvent* aEvent);
    void HandleMouseRelease(QMouseEvent* aEvent);
    void HandleDoubleClick(QMouseEvent* aEvent);
    void HandleKeyPress(QKeyEvent* aEvent);

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
    void scrollContentsBy(int aDx, int aDy) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    bool focusNextPrevChild(bool aNext) override;

private:
    void Init();
    void StoreChanged(unsigned aChanges);
    void EnsureLayout() const;
    void UpdateScrollBars();
    int RowAt(int aY) const;
    int ColAt(int aX) const;
    int RowTop(int aRow) const;     // viewport y of the row's top
    int ColLeft(int aCol) const;
    bool NodeButtonHit(int aCol, int aRow, const QPoint& aPos) const;
    static void PaintBorders(QPainter& aPainter, const TGridBorders& aBorders, const QRect& aRect);
    void PaintCell(QPainter& aPainter, int aCol, int aRow, const QRect& aRect, bool aFixed);
    void PaintPictures(QPainter& aPainter, int aFirstRow, int aLastRow);
    QRect SpillRect(int aCol, int aRow, const QRect& aRect, const QRect& aTextRect, TGridHAlign aAlign,
                    const QFontMetrics& aMetrics, const QString& aText) const;
    void PaintSpills(QPainter& aPainter);
    void EnsurePictureIndex() const;
    void PositionEditor();
    void CloseEditor(bool aCommit);
    void MoveCurrent(int aDCol, int aDRow);
    void MoveTo(int aCol, int aRow, bool aExtend);
    int PageRow(int aRow, int aStep) const;
    void LeaveFixedArea();
    int NextShownRow(int aRow, int aStep) const;
    int NextShownCol(int aCol, int aStep) const;

    std::unique_ptr<TKVGridStore> FOwnStore;
    TKVGridStore* FStore;
    std::unique_ptr<TKVGridClipboard> FClipboard;
    TKVGridSearchFooter* FSearchFooter = nullptr;
    TKVGridUndoList* FUndoList = nullptr;
    int FSubscription = 0;

    // Offsets of every row/column edge (size = count + 1), rebuilt lazily
    // after a layout change; sizes of suppressed/hidden ones are 0.
    mutable std::vector<int> FRowEdges;
    mutable std::vector<int> FColEdges;
    mutable bool FLayoutValid = false;

    std::unique_ptr<TKVGridEditor> FEditor;
    QObject* FComboPopup = nullptr;         // list of an open combo editor
    int FEditCol = -1;
    int FEditRow = -1;
    QString FEditOriginal;
    QStringList FComboItems;
    TGridEditorType FDefaultEditor = eedNormal;
    TGridAdvance FAdvanceOnEnter = egaNone;
    QString FDateFormat = QStringLiteral("dd.MM.yyyy");
    QString FDateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm");
    int FMemoWidth = 300;
    bool FMemoWordWrap = true;
    QString FMemoWordWrapCaption;

    // Sizing by dragging a border in the fixed area.
    int FSizingCol = -1;
    int FSizingRow = -1;
    int FSizingStart = 0;
    int FSizingOrigin = 0;

    // Texts running on over empty neighbours, drawn after their pass.
    struct TSpill {
        QRect FClip;
        QRect FTextRect;
        int FFlags;
        QFont FFont;
        QColor FColor;
        QString FText;
    };
    std::vector<TSpill> FSpills;

    int FFilterRow = -1;
    QSize FFilterDropDownSize{340, 240};
    QPointer<TKVGridFilterDropDown> FFilterDropDown;
    void PaintHeaderMarks(QPainter& aPainter, int aCol, int aRow, const QRect& aRect);

    int FLastPaintedCells = 0;
    int FLastPaintedPictures = 0;

    // Pictures by anchor row (row, index into the store's list), the farthest
    // any picture reaches below its anchor row's top, and the decoded images;
    // rebuilt when the store's picture generation moves on.
    mutable std::vector<std::pair<int, int>> FPictureIndex;
    mutable int FPictureReach = 0;
    mutable unsigned FPictureIndexGeneration = 0;
    mutable bool FPictureIndexValid = false;
    mutable std::unordered_map<int, QImage> FPictureImages;
};
