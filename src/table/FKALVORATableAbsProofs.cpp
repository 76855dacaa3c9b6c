// Table engine: the proof, lock, active and mark columns — their values and
// colours, the sums of the footer, the commands and clicks that change them,
// and the pick lists of the cells.
#include "src/table/FKALVORATableAbs.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/project/KVRoleLists.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableListSources.h"

#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <cmath>

// Called after every active-state change made through SetActiveState. An empty function means
// nobody listens.
std::function<void(TFormKALVORATableAbs *)> TFormKALVORATableAbs::gOnActiveColumnChanged;

TKVTableListSources &gTableListSources()
{
    // Built on first use and then shared by every table.
    static TKVTableListSources sources;
    return sources;
}

namespace {
QString ActiveText() { return gLoadProjectText(4001); }

// A source that is not set gives an empty list, so the pick lists below keep only their fixed
// entries.
QStringList FromSource(const std::function<QStringList()> &aSource) { return aSource ? aSource() : QStringList(); }
} // namespace

// ----- Values and colours ----------------------------------------------------------

void TFormKALVORATableAbs::InitLock(int aRow)
{
    // Written without registering a change: a new row starts as unlocked on yellow.
    SetCellNoChange(FColLock, aRow, cUnlockedMark);
    SetCellColor(FColLock, aRow, clYellow);
}

void TFormKALVORATableAbs::InitActive(int aRow) { InitActiveByDisplCol(FColActive, aRow); }
void TFormKALVORATableAbs::InitActiveInCE(int aRow) { InitActiveByDisplCol(FColActiveInCEMatrix, aRow); }

void TFormKALVORATableAbs::InitActiveByDisplCol(int aColActive, int aRow)
{
    // Written without registering a change: the active text on lime.
    SetCellNoChange(aColActive, aRow, ActiveText());
    SetCellColor(aColActive, aRow, clLime);
}

void TFormKALVORATableAbs::InitProof(int aCol, int aRow)
{
    SetCellNoChange(aCol, aRow, QString());
    SetCellColor(aCol, aRow, clNone);
}

// Only the columns the table has are filled: the active columns, then the lock, then verification,
// validation and diagnosis.
void TFormKALVORATableAbs::InitProofColumnsOfRow(int aRow)
{
    if (FHasActive)
        InitActive(aRow);
    if (FHasActiveInCE)
        InitActiveInCE(aRow);
    if (FHasLock)
        InitLock(aRow);
    for (const auto &[has, col] : {std::pair{FHasVeri, FColVeri}, {FHasVali, FColVali}, {FHasDiag, FColDiag}})
        if (has)
            InitProof(col, aRow);
}

void TFormKALVORATableAbs::WithdrawProofs(int aRow)
{
    for (const auto &[has, col] : {std::pair{FHasVeri, FColVeri}, {FHasVali, FColVali}, {FHasDiag, FColDiag}})
        if (has) {
            // Uses the registering setter, where InitProof and SetEmpty write with the no-change
            // one.
            SetCellRegisterChange(col, aRow, QString());
            SetCellColor(col, aRow, clNone);
        }
}

void TFormKALVORATableAbs::SetActiveState(int aRow, bool aActive)
{
    // The changed cell is registered, and the hook runs after every call, active or not.
    SetCellRegisterChange(FColActive, aRow, aActive ? ActiveText() : cInactiveMark);
    SetCellColor(FColActive, aRow, aActive ? clLime : clSilver);
    if (gOnActiveColumnChanged)
        gOnActiveColumnChanged(this);
}

void TFormKALVORATableAbs::SetActive(int aRow) { SetActiveState(aRow, true); }
void TFormKALVORATableAbs::SetNotActive(int aRow) { SetActiveState(aRow, false); }

void TFormKALVORATableAbs::SetLockState(int aRow, bool aLocked)
{
    SetCellRegisterChange(FColLock, aRow, aLocked ? cLockedMark : cUnlockedMark);
    SetCellColor(FColLock, aRow, aLocked ? clLime : clYellow);
}

void TFormKALVORATableAbs::SetLocked(int aRow) { SetLockState(aRow, true); }
void TFormKALVORATableAbs::SetUnlocked(int aRow) { SetLockState(aRow, false); }

// The sum row's lock cell is written without registering a change, the same way as the proof sums.
void TFormKALVORATableAbs::SetSumLocked(int aRow)
{
    SetCellNoChange(FColLock, aRow, cLockedMark);
    SetCellColor(FColLock, aRow, clLime);
}

void TFormKALVORATableAbs::SetSumUnlocked(int aRow)
{
    SetCellNoChange(FColLock, aRow, cUnlockedMark);
    SetCellColor(FColLock, aRow, clYellow);
}

void TFormKALVORATableAbs::SetOK(int aCol, int aRow)
{
    SetCellNoChange(aCol, aRow, cProofOK);
    SetCellColor(aCol, aRow, clLime);
}

void TFormKALVORATableAbs::SetNotOK(int aCol, int aRow, const QString &aStrPercent)
{
    SetCellNoChange(aCol, aRow, aStrPercent);
    SetCellColor(aCol, aRow, clSilver);
}

void TFormKALVORATableAbs::SetEmpty(int aCol, int aRow) { InitProof(aCol, aRow); }

// The texts compared here match WriteProofSum's output. A share of 0 is formatted to width 3 as "
// 0 %" and gets no colour; any other share is silver.
void TFormKALVORATableAbs::SetMarkColors(int aCol, int aRow, const QString &aStrMark, bool abSetString)
{
    if (abSetString)
        SetCellNoChange(aCol, aRow, aStrMark);
    if (aStrMark == cProofOK)
        SetCellColor(aCol, aRow, clLime);
    else if (aStrMark == QLatin1String("  0 %"))
        SetCellColor(aCol, aRow, clNone);
    else
        SetCellColor(aCol, aRow, clSilver);
}

// Spaces around the text are ignored, so a padded OK still counts.
bool TFormKALVORATableAbs::IsCellOK(int aCol, int aRow) const { return GetCellOrEmpty(aCol, aRow).trimmed() == cProofOK; }

bool TFormKALVORATableAbs::IsProofCol(int aCol) const
{
    // Only columns the table has can match, so an unset column index never counts as a proof
    // column.
    return (FHasVeri && aCol == FColVeri) || (FHasVali && aCol == FColVali) || (FHasDiag && aCol == FColDiag);
}

// ----- Sums ------------------------------------------------------------------------

namespace {

// The sum cell of a proof column: "OK" when every counted row is OK, else
// the share of OK rows.
void WriteProofSum(TFormKALVORATableAbs &aTable, int aColSumme, int aRowSumme, int aCounted, int aOk)
{
    // If no row is counted, aOk == aCounted == 0 and the sum shows OK, so the division below never
    // sees zero.
    if (aOk == aCounted) {
        aTable.SetOK(aColSumme, aRowSumme);
        return;
    }
    // Halves go to the even neighbour, as the sums have always shown.
    const int percent = int(std::nearbyint(100.0 * aOk / aCounted));
    aTable.SetNotOK(aColSumme, aRowSumme, QStringLiteral("%1 %").arg(percent, 3));
}

} // namespace

void TFormKALVORATableAbs::CheckProofs(int aRowFirst, int aRowLast, int aColProof, int aColSumme, int aRowSumme)
{
    int counted = 0, ok = 0;
    for (int r = aRowFirst; r <= aRowLast; ++r) {
        // Unnumbered rows never count. With an active column, inactive rows are left out too.
        if (!IsANr(r) || (FHasActive && !IsRowActive(r)))
            continue;
        ++counted;
        if (IsCellOK(aColProof, r))
            ++ok;
    }
    WriteProofSum(*this, aColSumme, aRowSumme, counted, ok);
}

void TFormKALVORATableAbs::CheckLocks(int aRowFirst, int aRowLast, int aRowSumme)
{
    bool anyUnlocked = false;
    for (int r = aRowFirst; r <= aRowLast && !anyUnlocked; ++r)
        anyUnlocked = IsANr(r) && !IsRowLocked(r);
    // The sum is locked only for a non-empty range in which no numbered row is unlocked. A range
    // without numbered rows still counts as locked, while an empty range counts as unlocked. The
    // loop stops at the first unlocked row.
    if (aRowLast >= aRowFirst && !anyUnlocked)
        SetSumLocked(aRowSumme);
    else
        SetSumUnlocked(aRowSumme);
}

void TFormKALVORATableAbs::CheckAllProofs(QObject *)
{
    // The sums are written only when the table has a sum row inside the grid. Cell change events
    // are off around the writes, but the view is repainted in every case.
    if (FHasRowSum && FRowSum > 0 && ExistsGridRow(RealRow(FRowSum))) {
        DisableCellsChanged();
        // One pass for every sum over the rows' facts, which are read again
        // only for rows changed since the last count (the same counts as
        // CheckProofs and CheckLocks).
        struct TSum {
            int Col;
            // Points at the fact that marks a row OK for this sum, so one loop serves all three
            // columns.
            bool TKVRowFacts::*OK;
            int Counted = 0;
            int Ok = 0;
        };
        std::vector<TSum> sums;
        // A sum is built only for a column the table has that also exists in the grid.
        for (const auto &[has, col, ok] : {std::tuple{FHasVeri, FColVeri, &TKVRowFacts::VeriOK},
                                           {FHasDiag, FColDiag, &TKVRowFacts::DiagOK},
                                           {FHasVali, FColVali, &TKVRowFacts::ValiOK}})
            if (has && ExistsGridCol(RealCol(col)))
                sums.push_back({col, ok});
        const bool locks = FHasLock && ExistsGridCol(RealCol(FColLock));
        bool anyUnlocked = false;
        for (const TKVRowFacts &row : DataRowFacts()) {
            if (!row.IsNr)
                continue;
            // Locks are judged over every numbered row, active or not. The proof counts below skip
            // inactive rows, as CheckLocks and CheckProofs do.
            anyUnlocked = anyUnlocked || (locks && !row.Locked);
            if (FHasActive && !row.Active)
                continue;
            for (TSum &sum : sums) {
                ++sum.Counted;
                if (row.*sum.OK)
                    ++sum.Ok;
            }
        }
        for (const TSum &sum : sums)
            WriteProofSum(*this, sum.Col, FRowSum, sum.Counted, sum.Ok);
        if (locks) {
            // The empty-range test uses the data rows FRowFirstX..FRowLastX, as CheckLocks does
            // with its range.
            if (FRowLastX >= FRowFirstX && !anyUnlocked)
                SetSumLocked(FRowSum);
            else
                SetSumUnlocked(FRowSum);
        }
        EnableCellsChanged();
    }
    if (FGridView)
        FGridView->viewport()->update();
}

// ----- Proofs chosen, double clicks ---------------------------------------------------

void TFormKALVORATableAbs::ProofChosen(int aCol, int aRow)
{
    // Acts only on proof columns, in data rows that are numbered.
    if (!IsProofCol(aCol) || !IsRowX(aRow) || !IsANr(aRow))
        return;
    const QString value = GetCell(aCol, aRow).trimmed();
    // OK turns lime and the not-OK mark silver; any other text, empty included, gets no colour.
    SetCellColor(aCol, aRow, value == cProofOK ? clLime : value == cProofNotOK ? clSilver : clNone);
    // A validation needs a verification.
    const bool veriOrDiag = (FHasVeri && aCol == FColVeri) || (FHasDiag && aCol == FColDiag);
    // A verification or diagnosis that is no longer OK clears a validation that is filled in. This
    // is a registered change.
    if (veriOrDiag && FHasVali && value != cProofOK && !GetCell(FColVali, aRow).isEmpty()) {
        SetCellRegisterChange(FColVali, aRow, QString());
        SetCellColor(FColVali, aRow, clNone);
    }
    CheckAllProofs(this);
}

void TFormKALVORATableAbs::ProofColumnRestored(int aCol, int aRow)
{
    if (!IsRowX(aRow) || !IsANr(aRow))
        return;
    const QString value = GetCell(aCol, aRow).trimmed();
    bool withdraw = false;
    // An inactive mark turns silver and any other text lime. Proofs are withdrawn only for the
    // main active column, not for the active-in-CE one.
    if ((FHasActive && aCol == FColActive) || (FHasActiveInCE && aCol == FColActiveInCEMatrix)) {
        SetCellColor(aCol, aRow, value == cInactiveMark ? clSilver : clLime);
        withdraw = aCol == FColActive && value == cInactiveMark;
    } else if (FHasLock && aCol == FColLock) {
        // An unlocked row loses its proofs through the no-change InitProof below.
        SetCellColor(aCol, aRow, IsRowLocked(aRow) ? clLime : clYellow);
        withdraw = !IsRowLocked(aRow);
    } else if (IsProofCol(aCol)) {
        SetCellColor(aCol, aRow, value == cProofOK ? clLime : value == cProofNotOK ? clSilver : clNone);
    }
    // The undo list itself holds the proofs' own steps; these writes stay
    // out of it.
    if (withdraw)
        for (const auto &[has, col] : {std::pair{FHasVeri, FColVeri}, {FHasVali, FColVali}, {FHasDiag, FColDiag}})
            if (has)
                InitProof(col, aRow);
}

bool TFormKALVORATableAbs::GroupOfRow(int aRow, int &aFirst, int &aLast) const
{
    const int real = RealRow(aRow);
    // The break relies on NodeRows listing heads in ascending order. The head row belongs to its
    // group. Example: a head at real 12 with span 4 and 2 hidden start rows gives virtual rows 10
    // to 13. On false, aFirst and aLast are left untouched.
    for (int head : FGrid->NodeRows()) {
        if (head > real)
            break;
        // The span counts the head: its members are the span - 1 rows below.
        const int last = head + FGrid->GetNodeSpan(head) - 1;
        if (real <= last) {
            aFirst = head - FNrHiddenStartRows;
            aLast = last - FNrHiddenStartRows;
            return true;
        }
    }
    return false;
}

void TFormKALVORATableAbs::DblClickActive(int aRow)
{
    // Locked rows cannot be switched, and right 5 is checked only after the cheaper tests.
    if (!FHasActive || !IsRowX(aRow) || !IsANr(aRow) || IsRowLocked(aRow))
        return;
    if (!gCheckRight(5))
        return;
    int first = 0, last = 0;
    const bool grouped = GroupOfRow(aRow, first, last);
    auto forGroup = [&](bool aActive) {
        // The group is expanded first, so every member changed is visible. Only numbered rows are
        // switched.
        if (MyGridIsNode(first))
            FGrid->ExpandNode(RealRow(first));
        for (int r = first; r <= last; ++r)
            if (IsANr(r)) {
                SetActiveState(r, aActive);
                if (!aActive)
                    WithdrawProofs(r);
            }
    };
    // An empty active cell becomes inactive without a question.
    if (GetCell(FColActive, aRow).trimmed().isEmpty()) {
        SetNotActive(aRow);
        WithdrawProofs(aRow);
    } else if (IsRowActive(aRow)) {
        // In a group the whole group is offered first. If that is declined, the single row is
        // offered.
        if (grouped && gAskYesNo(gLoadMessage(24, 50000))) {
            forGroup(false);
        } else if (gAskYesNo(gLoadMessage(6, 50000))) {
            SetNotActive(aRow);
            WithdrawProofs(aRow);
        }
    } else if (grouped && gAskYesNo(gLoadMessage(25, 50000))) {
        forGroup(true);
    } else {
        SetActive(aRow);
    }
    CheckAllProofs(this);
}

void TFormKALVORATableAbs::DblClickLock(int aRow)
{
    if (!FHasLock || !IsRowX(aRow) || !IsANr(aRow))
        return;
    if (!gCheckRight(4))
        return;
    const QString value = GetCell(FColLock, aRow).trimmed();
    // If the cell is empty, or its text does not read as locked, a lock is set when the cell has
    // text and an unlock when it is empty. A locked row whose lock is fixed stays locked.
    if (value.isEmpty() || !IsRowLocked(aRow)) {
        // Empty becomes unlocked first; "o" (or any other text) locks.
        SetLockState(aRow, !value.isEmpty());
    } else if (!IsLockFixed(aRow)) {
        SetUnlocked(aRow);
    }
    // Every row left unlocked loses its proofs, including an empty cell that just became unlocked.
    if (!IsRowLocked(aRow))
        WithdrawProofs(aRow);
    CheckAllProofs(this);
}

// ----- Whole columns and lock commands ---------------------------------------------------

void TFormKALVORATableAbs::DoSetProofColumn(int aCol, const QString &aValue)
{
    if (!IsProofCol(aCol) || !gCheckRight(17))
        return;
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        // Only numbered rows that are locked or active get the value. Inactive, unlocked rows keep
        // theirs.
        if (!IsANr(r) || !(IsRowLocked(r) || IsRowActive(r)))
            continue;
        SetCellRegisterChange(aCol, r, aValue);
        // OK is lime, empty has no colour, and any other text is silver.
        SetCellColor(aCol, r, aValue == cProofOK ? clLime : aValue.isEmpty() ? clNone : clSilver);
    }
    CheckAllProofs(this);
}

void TFormKALVORATableAbs::DoSetActiveColumn(bool aActive)
{
    if (!FHasActive || !gCheckRight(17))
        return;
    // Every numbered data row is switched, including locked ones, unlike DblClickActive.
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (IsANr(r)) {
            SetActiveState(r, aActive);
            if (!aActive)
                WithdrawProofs(r);
        }
    CheckAllProofs(this);
}

void TFormKALVORATableAbs::DoSetLockColumn(bool aLocked)
{
    if (!FHasLock || !gCheckRight(17))
        return;
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (IsANr(r)) {
            SetLockState(r, aLocked);
            if (!aLocked)
                WithdrawProofs(r);
        }
    CheckAllProofs(this);
}

namespace {
bool Confirmed(TVerboseModus aVerbose, int aMessage)
{
    // Silent mode skips the question; otherwise Yes is the default button.
    return aVerbose == evSilent || gAskYesNo(gLoadMessage(aMessage, 30000), nullptr, mbYes);
}
} // namespace

void TFormKALVORATableAbs::ChangeLocks(TVerboseModus aVerbose, int aMessage, bool aSelection, bool aLock)
{
    if (!FHasLock || !gCheckRight(4) || !Confirmed(aVerbose, aMessage))
        return;
    int first = FRowFirstX, last = FRowLastX;
    if (aSelection) {
        // The selected rows, from top to bottom.
        const TGridRect sel = FGrid->Selection();
        // The selection is in real rows. Example: Top 8 and Bottom 10 with 2 hidden start rows
        // give virtual rows 6 to 8.
        first = sel.Top - FNrHiddenStartRows;
        last = sel.Bottom - FNrHiddenStartRows;
    }
    for (int r = first; r <= last; ++r) {
        // Rows outside the data area and unnumbered rows are skipped, and so are rows already in
        // the target state, so they register no change and keep their proofs.
        if (!IsRowX(r) || !IsANr(r) || IsRowLocked(r) == aLock)
            continue;
        SetLockState(r, aLock);
        if (!aLock)
            WithdrawProofs(r);
    }
    CheckAllProofs(this);
}

// Each command differs only in its confirmation message, its range and its direction.
void TFormKALVORATableAbs::DoLockAllRows(TVerboseModus aVerbose) { ChangeLocks(aVerbose, 6022, false, true); }
void TFormKALVORATableAbs::DoUnlockAllRows(TVerboseModus aVerbose) { ChangeLocks(aVerbose, 6023, false, false); }
void TFormKALVORATableAbs::DoLockSelection(TVerboseModus aVerbose) { ChangeLocks(aVerbose, 6024, true, true); }
void TFormKALVORATableAbs::DoUnlockSelection(TVerboseModus aVerbose) { ChangeLocks(aVerbose, 6025, true, false); }

// ----- Marks ---------------------------------------------------------------------------

bool TFormKALVORATableAbs::CanChangeMarks(int aRow) const
{
    // With the setting on, marks can be changed in locked rows too.
    return gCfgMgr().ChangeMarksWhenLocked || !IsRowLocked(aRow);
}

void TFormKALVORATableAbs::DoSetMark(int aColStart, int aRowStart, int aColEnd, int aRowEnd)
{
    for (int r = aRowStart; r <= aRowEnd; ++r) {
        // A row blocked by its lock is skipped as a whole. Marks are set only in X columns, cell
        // by cell, and only inside the grid.
        if (!CanChangeMarks(r))
            continue;
        for (int c = aColStart; c <= aColEnd; ++c)
            if (IsColX(c) && ExistsGridCol(RealCol(c)) && ExistsGridRow(RealRow(r)))
                SetCellMark(c, r);
    }
    // The table is marked changed and repainted even when no cell was marked.
    SetGridChanged(true);
    FGridView->viewport()->update();
}

void TFormKALVORATableAbs::DoResetMark(int aColStart, int aRowStart, int aColEnd, int aRowEnd)
{
    for (int r = aRowStart; r <= aRowEnd; ++r) {
        if (!CanChangeMarks(r))
            continue;
        for (int c = aColStart; c <= aColEnd; ++c) {
            // Unlike DoSetMark, user columns count here too. Only cells coloured yellow or light
            // red are reset.
            if (!(IsColX(c) || IsAUserCol(c)) || !ExistsGridCol(RealCol(c)) || !ExistsGridRow(RealRow(r)))
                continue;
            const TColorRef color = GetCellColor(c, r);
            if (color == clYellow || color == clLightRed)
                ResetCellMark(c, r);
        }
    }
    SetGridChanged(true);
    FGridView->viewport()->update();
}

bool TFormKALVORATableAbs::CanSetMarkCell(int aCol, int aRow) const
{
    // The column must lie after FColFirstX, which is itself excluded, up to FColLastX. The row
    // must lie between the title row and the last data row.
    return CanChangeMarks(aRow) && aRow >= FRowTitle && aRow <= FRowLastX && aCol > FColFirstX && aCol <= FColLastX;
}

bool TFormKALVORATableAbs::CanResetMarkCell(int aCol, int aRow) const
{
    // Also in the extra header rows above the title.
    return CanChangeMarks(aRow) && ExistsGridCol(RealCol(aCol)) && ExistsGridRow(RealRow(aRow)) &&
           GetCellColor(aCol, aRow) == clYellow;
}

void TFormKALVORATableAbs::DoSetMarkCell(int aCol, int aRow)
{
    if (gCheckRight(6) && CanSetMarkCell(aCol, aRow))
        DoSetMark(aCol, aRow, aCol, aRow);
}

void TFormKALVORATableAbs::DoResetMarkCell(int aCol, int aRow)
{
    if (!gCheckRight(6) || !CanResetMarkCell(aCol, aRow))
        return;
    ResetCellMark(aCol, aRow);
    SetGridChanged(true);
    FGridView->viewport()->update();
}

void TFormKALVORATableAbs::DoResetMarkCol(int aCol)
{
    // Resets from the title row down to the last data row.
    if (gCheckRight(6))
        DoResetMark(aCol, FRowTitle, aCol, FRowLastX);
}

void TFormKALVORATableAbs::DoResetMarkRow(int aRow)
{
    if (gCheckRight(6))
        DoResetMark(0, aRow, MyGridAllColCount() - 1, aRow);
}

void TFormKALVORATableAbs::DoSetMarkSelection()
{
    if (!gCheckRight(6))
        return;
    const TGridRect s = FGrid->Selection();
    // The selection is in real coordinates and is shifted to virtual ones for DoSetMark.
    DoSetMark(s.Left - FNrHiddenStartCols, s.Top - FNrHiddenStartRows, s.Right - FNrHiddenStartCols,
              s.Bottom - FNrHiddenStartRows);
}

void TFormKALVORATableAbs::DoResetMarkSelection()
{
    if (!gCheckRight(6))
        return;
    const TGridRect s = FGrid->Selection();
    DoResetMark(s.Left - FNrHiddenStartCols, s.Top - FNrHiddenStartRows, s.Right - FNrHiddenStartCols,
                s.Bottom - FNrHiddenStartRows);
}

void TFormKALVORATableAbs::ClickRemovesMarks(int aRealCol, int aRealRow, bool aControl)
{
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    // A Ctrl-click on the title row resets the marks of that column. A click in real column 0
    // below the fixed rows resets the marks of the whole row, but only when column 0 is a fixed
    // column. Both branches check gHasRight, not gCheckRight.
    if (aControl && v.Y == FRowTitle && v.X >= 0) {
        if (gHasRight(6))
            DoResetMark(v.X, FRowTitle, v.X, FRowLastX);
    } else if (aRealCol == 0 && aRealRow >= FGrid->FixedRows() && aRealCol < FGrid->FixedCols()) {
        if (gHasRight(6))
            DoResetMark(0, v.Y, MyGridAllColCount() - 1, v.Y);
    }
}

// ----- Pick lists -------------------------------------------------------------------------

void TFormKALVORATableAbs::FillComboStrings(const QStringList &aItems)
{
    // The list is cleared first and then filled in order, so each call replaces the previous
    // items.
    FGridView->ClearComboString();
    for (const QString &item : aItems)
        FGridView->AddComboString(item);
}

// ProofList is told whether the cell is empty.
void TFormKALVORATableAbs::AddOKToComboStrings(int aCol, int aRow) { FillComboStrings(ProofList(IsCellEmpty(aCol, aRow))); }

void TFormKALVORATableAbs::AddNameToComboStrings()
{
    const TKVProjectState &state = gProject().State();
    // The entries are the keep-unchanged text, an empty entry, and the logged-in user's name or
    // message 17013 when nobody is logged in.
    FillComboStrings({gKeepUnchangedText(), QString(),
                      state.LoggedIn ? state.UserName : gLoadMessage(17013, 0)});
}

void TFormKALVORATableAbs::AddPrioToComboStrings() { FillComboStrings({QString(), QStringLiteral("1"), QStringLiteral("2")}); }

void TFormKALVORATableAbs::AddPLrToComboStrings()
{
    FillComboStrings({QString(), QStringLiteral("n.a."), QStringLiteral("-"), QStringLiteral("a"), QStringLiteral("b"),
                      QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
}

void TFormKALVORATableAbs::AddProjectStatesToComboStrings()
{
    // Without a source only the keep-unchanged text and the empty entry remain.
    FillComboStrings(QStringList{gKeepUnchangedText(), QString()} + FromSource(gTableListSources().ProjectStates));
}

void TFormKALVORATableAbs::AddModulesToComboStrings()
{
    FillComboStrings(QStringList{gKeepUnchangedText(), QString()} + FromSource(gTableListSources().Modules));
}

void TFormKALVORATableAbs::AddBActionsToComboStrings()
{
    FillComboStrings(QStringList{gKeepUnchangedText(), QString()} + FromSource(gTableListSources().BActions));
}

void TFormKALVORATableAbs::AddModeToComboStrings()
{
    // This list has no keep-unchanged entry, only the empty one before the modes.
    FillComboStrings(QStringList{QString()} + FromSource(gTableListSources().OperatingModes));
}

QString TFormKALVORATableAbs::GetUserRoles(const QString &AUserName) { return gGetUserRoles(AUserName); }
