#pragma once

// Undo and redo of the project tables: one history per table, checkpoints
// when the application becomes idle after a change, Ctrl+Z / Ctrl+Y /
// Ctrl+Shift+Z on the active table, the tables' "changed" flags kept in step
// with their histories, automatic updates as single undoable steps, external
// changes (saving, account management) that freeze the history, and a
// memory budget across all histories.

#include "src/history/ProjectHistory.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TFormKALVORATableAbs;

// The change protocol as the history sees it: it creates the effect of a
// step and follows saving and undo.
class IProjectProtocol {
public:
    virtual ~IProjectProtocol() = default;
    virtual bool IsProtocolTable(const TFormKALVORATableAbs *aTable) const = 0;
    virtual TProjectHistoryEffectPtr CreateEffect(const std::vector<TProjectHistoryChange> &aChanges) = 0;
    virtual void MarkSaved() = 0;
    // Whether the protocol (its entries or its view) differs from the saved one.
    virtual bool IsModified() const = 0;
    // Sets the protocol table's changed mark to IsModified.
    virtual void RefreshModified() = 0;
    // The project setting that switches the protocol on or off was saved
    // with another value: recorded as a highlighted entry, not undoable.
    virtual void RecordLoggingChange(bool AOldValue, bool ANewValue) = 0;
    // Removes every entry but the highlighted ones and records the clear.
    virtual void ClearProtocol() = 0;
};

class TProjectHistoryController : public QObject {
    Q_OBJECT
public:
    static constexpr int cMaxStepsPerTable = 100;
    static constexpr qint64 cMaxTotalBytes = 134217728;  // 128 MiB over all histories

    // aCanApply: whether undo/redo may be applied now; aActiveTable: the
    // table the user works in. Either may be empty (then the project's own
    // view of both is used).
    TProjectHistoryController(QObject *aOwner, QWidget *aMainForm, std::function<bool()> aCanApply,
                              std::function<TFormKALVORATableAbs *()> aActiveTable);
    ~TProjectHistoryController() override;

    void SetMainForm(QWidget *aMainForm) { FMainForm = aMainForm; }
    void SetCanApply(std::function<bool()> aCanApply) { FCanApply = std::move(aCanApply); }
    void SetActiveTable(std::function<TFormKALVORATableAbs *()> aActiveTable)
    {
        FActiveTable = std::move(aActiveTable);
    }
    IProjectProtocol *Protocol() const { return FProtocol.get(); }
    void SetProtocol(std::shared_ptr<IProjectProtocol> aProtocol) { FProtocol = std::move(aProtocol); }

    void AddTable(TFormKALVORATableAbs *aTable);
    void Start();
    void Stop();
    void Reset();
    void Checkpoint();
    void CompletePendingChanges();
    void Undo();
    void Redo();
    void BeginExternalChange();
    void EndExternalChange(bool ASaved);

    bool CanUndo() const;
    bool CanRedo() const;
    int ActivePosition() const;
    // The history of a registered table (null otherwise).
    TProjectHistory *HistoryOf(const TFormKALVORATableAbs *aTable) const;
    int TableCount() const { return int(FTables.size()); }
    bool Suspended() const { return FSuspended > 0; }

    // What the application's idle event runs; public so that a caller that
    // knows the application is idle (a test) can run it directly.
    void ApplicationIdle();

signals:
    // Undo/redo availability or the modified flags may have changed.
    void Changed();

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    bool AllReady() const;
    bool AnyBusy() const;
    bool IsOwnWindowActive() const;
    bool AnyGridEditing() const;
    TFormKALVORATableAbs *ActiveTable() const;
    TProjectHistory *ActiveHistory() const;
    int IndexOf(const TFormKALVORATableAbs *aTable) const;
    bool RefreshContexts();
    void CommitToProtocol();
    void ResetHistories();
    void EnforceBudget();
    void ClearGridUndoBuffers();
    void RefreshModifiedFlags();
    void TableChanged(QObject *aTable);
    void TableBarrier(QObject *aTable);
    void BeforeAutomaticUpdate(QObject *aTable);
    void AfterAutomaticUpdate(QObject *aTable);
    void Unhook(TFormKALVORATableAbs *aTable);

    std::vector<std::unique_ptr<TProjectHistory>> FHistories;
    QList<QPointer<TFormKALVORATableAbs>> FTables;
    QPointer<QWidget> FMainForm;
    std::function<bool()> FCanApply;
    std::function<TFormKALVORATableAbs *()> FActiveTable;
    std::shared_ptr<IProjectProtocol> FProtocol;
    int FSuspended = 0;
    bool FResetPending = false;
    bool FPending = false;
    int FAutomaticDepth = 0;
    QList<TFormKALVORATableAbs *> FAutomaticTables, FAutomaticBarriers;
};
