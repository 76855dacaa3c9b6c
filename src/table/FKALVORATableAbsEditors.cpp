// Table engine: which editor a cell gets, what it lists, keys, clicks, the
// context menu and the jump to a referenced table.
#include "src/table/FKALVORATableAbs.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/project/KVRoleLists.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

namespace {

bool IsDateEditor(TGridEditorType aType) { return aType == eedDatePicker || aType == eedDateTimePicker; }

// Document columns get no editor, and a kind value outside the switch also falls through to
// eedNone.
TGridEditorType EditorOfUserColKind(TUserColKind aKind)
{
    switch (aKind) {
    case eucPlain: return eedNormal;
    case eucComment: return eedMemoDropDown;
    case eucDocument: return eedNone;
    case eucName: return eedComboEdit;
    case eucRole: return eedComboList;
    case eucNameRole: return eedComboEdit;
    case eucDate: return eedDatePicker;
    case eucDateTime: return eedDateTimePicker;
    }
    return eedNone;
}

} // namespace

void TFormKALVORATableAbs::EditorTypeForNumberedRow(int aCol, int aRow, TGridEditorType &aType) const
{
    // Role number 8 blocks both comment columns below regardless of rights; it does not affect the
    // proof columns.
    const bool readOnlyRole = gCurrentRoleNumber() == 8;
    // The lock column of a numbered row never gets an editor; locking goes through DblClickLock on
    // double-click instead.
    if (FHasLock && aCol == FColLock) {
        aType = eedNone;
        return;
    }
    // The main comment column opens with right 17, or when neither right 12 nor 13 is held.
    // Returning without a match leaves aType as the caller set it, which is eedNone for numbered
    // rows.
    if (FColComment > 0 && aCol == FColComment) {
        if (!readOnlyRole && (gHasRight(17) || (!gHasRight(12) && !gHasRight(13))))
            aType = eedMemoDropDown;
        return;
    }
    // The tester comment column uses the opposite test: right 17, 12 or 13 opens it.
    if (FColCommentTester > 0 && aCol == FColCommentTester) {
        if (!readOnlyRole && (gHasRight(17) || gHasRight(12) || gHasRight(13)))
            aType = eedMemoDropDown;
        return;
    }
    // Verification and diagnosis columns need right 10, the validation column right 11; every
    // other column returns here unchanged.
    const bool proofColumn = ((FHasVeri && aCol == FColVeri) || (FHasDiag && aCol == FColDiag)) ? gHasRight(10)
                             : (FHasVali && aCol == FColVali)                                  ? gHasRight(11)
                                                                                               : false;
    if (!proofColumn)
        return;
    if (MyGridIsSuppressedRow(aRow))
        return;
    // A proof can only be given on a locked (and active) row.
    const bool locked = IsRowLocked(aRow);
    const bool active = IsRowActive(aRow);
    // With only a lock column, an unlocked row gets no editor; with only an active column, an
    // inactive row gets none; with both, the row must be active and locked. With neither column
    // the proof combo is always offered.
    if ((FHasLock && !FHasActive && !locked) || (FHasActive && !active) || (active && FHasLock && !locked))
        aType = eedNone;
    else
        aType = eedComboList;
}

// The numbered steps run in order and later ones overwrite earlier ones, so user rows (step 6)
// override everything and user columns (step 5) override role columns.
void TFormKALVORATableAbs::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    const int col = v.X, row = v.Y;
    aType = eedNone;

    // 1. Free rows of the data area.
    if (IsRowX(row) && !IsANr(row) && gHasRight(7) && IsColX(col))
        aType = eedNormal;

    // 2. The role columns of a numbered row.
    const bool numbered = IsRowX(row) && IsANr(row);
    // Step 1 applies only to non-numbered rows, so a numbered row starts from eedNone here.
    if (numbered)
        EditorTypeForNumberedRow(col, row, aType);

    const bool veriOrDiag = (FHasVeri && col == FColVeri) || (FHasDiag && col == FColDiag);
    const bool vali = FHasVali && col == FColVali;
    // Footer cells are examined only when the table has a sum row and the row lies below the data
    // area.
    if (FHasRowSum && row > FRowLastX) {
        // 3. The footer's date, name and signature cells of the proof columns.
        if ((veriOrDiag && gHasRight(10)) || (vali && gHasRight(11))) {
            if (row == FRowValidatorDate)
                aType = eedDatePicker;
            else if (row == FRowValidatorName)
                aType = eedComboEdit;
            else if (row == FRowSignature)
                aType = eedNormal;
        }
        // Tester entries need the column to be a proof column plus right 12 or 13; rights 10 and
        // 11 are not required.
        if (veriOrDiag || vali) {
            if (FHasTester1 && gHasRight(12) && (row == FRowTester1Date || row == FRowTester1Name))
                aType = row == FRowTester1Date ? eedDatePicker : eedComboEdit;
            if (FHasTester2 && gHasRight(13) && (row == FRowTester2Date || row == FRowTester2Name))
                aType = row == FRowTester2Date ? eedDatePicker : eedComboEdit;
        }
        // 4. Comments beside the footer entries.
        const bool testerRows1 = FHasTester1 && (row == FRowTester1Date || row == FRowTester1Name);
        const bool testerRows2 = FHasTester2 && (row == FRowTester2Date || row == FRowTester2Name);
        if (FColCommentTester > 0 && col == FColCommentTester &&
            ((testerRows1 && gHasRight(12)) || (testerRows2 && gHasRight(13))))
            aType = eedMemoDropDown;
        const bool validatorRows = row == FRowValidatorDate || row == FRowValidatorName || row == FRowSignature;
        // Validator-row comments require at least one proof column in the table; right 10 or 11
        // opens the main comment column, right 12 or 13 the tester one.
        if ((FHasVeri || FHasVali || FHasDiag) && validatorRows) {
            if (FColComment > 0 && col == FColComment && (gHasRight(10) || gHasRight(11)))
                aType = eedMemoDropDown;
            if (FColCommentTester > 0 && col == FColCommentTester && (gHasRight(12) || gHasRight(13)))
                aType = eedMemoDropDown;
        }
    }

    // 5. User columns of numbered rows.
    if (numbered && IsAUserCol(col) &&
        ((gHasRight(7) && !IsRowLocked(row)) ||
         ((gHasRight(10) || gHasRight(11)) && (!FHasLock || col > FColLock))))
        aType = EditorOfUserColKind(UserColKind(col));

    // 6. User rows are always free text.
    if (IsAUserRow(row))
        aType = eedNormal;
}

// The editor type is computed first so that lists are pushed to the view only for combo editors;
// items built for any other type are discarded.
void TFormKALVORATableAbs::GridGetEditorProp(int aRealCol, int aRealRow)
{
    TGridEditorType type = eedNone;
    GridGetEditorType(aRealCol, aRealRow, type);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    const int col = v.X, row = v.Y;
    QStringList items;
    bool fill = false;
    const TKVProjectState &state = gProject().State();
    // The name list holds the keep-unchanged text, an empty entry and the logged-in user's name,
    // or message 17013 when nobody is logged in.
    auto names = [&state] {
        return QStringList{gKeepUnchangedText(), QString(), state.LoggedIn ? state.UserName : gLoadMessage(17013, 0)};
    };

    if (IsRowX(row) && IsAUserCol(col)) {
        switch (UserColKind(col)) {
        case eucName: items = names(); fill = true; break;
        case eucNameRole: items = gNameRoleComboStrings(0); fill = true; break;
        case eucRole: items = RoleList(); fill = true; break;
        default: break;
        }
    }
    const bool veriOrDiag = (FHasVeri && col == FColVeri) || (FHasDiag && col == FColDiag);
    const bool vali = FHasVali && col == FColVali;
    // Proof columns are checked after user columns, so their lists replace any user-column list.
    // Numbered rows that are active (or in tables without an active column) get ProofList, told
    // whether the cell is empty.
    if (veriOrDiag || vali) {
        if (IsRowX(row) && IsANr(row) && (!FHasActive || IsRowActive(row))) {
            items = ProofList(IsCellEmpty(col, row));
            fill = true;
        } else if (FHasRowSum && row == FRowValidatorName && (gHasRight(10) || gHasRight(11))) {
            items = names();
            fill = true;
        } else if (FHasRowSum && ((row == FRowTester1Name && gHasRight(12)) || (row == FRowTester2Name && gHasRight(13)))) {
            items = names();
            fill = true;
        }
    }
    // When nothing was filled, the view's combo strings are left untouched.
    if (fill && (type == eedComboEdit || type == eedComboList)) {
        FGridView->ClearComboString();
        for (const QString &item : std::as_const(items))
            FGridView->AddComboString(item);
    }
}

void TFormKALVORATableAbs::GridKeyPress(QChar aChar) { FKeyPressDownChar = aChar; }

void TFormKALVORATableAbs::GridKeyDown(QKeyEvent *aEvent, bool &aHandled)
{
    // Modifiers are masked to Shift, Control and Alt so other modifier flags cannot prevent the
    // combinations below from matching.
    const Qt::KeyboardModifiers mods = aEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (aEvent->key() != Qt::Key_Delete)
        return;
    // Shift+Delete would cut the cell behind the table's back.
    if (mods == Qt::ShiftModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
        aHandled = true;
        return;
    }
    // Any other combination, such as Ctrl+Delete or Alt+Delete, is passed on unhandled.
    if (mods != Qt::NoModifier)
        return;
    // Uses the grid's current cell rather than FGridCoord; a negative index means there is no
    // current cell.
    const int realCol = FGrid->RealCol(), realRow = FGrid->RealRow();
    if (realCol < 0 || realRow < 0)
        return;
    TGridEditorType type = eedNone;
    GridGetEditorType(realCol, realRow, type);
    if (!IsDateEditor(type))
        return;
    bool editable = false;
    // DoIsEditableCell takes the row before the column.
    DoIsEditableCell(realRow, realCol, editable);
    if (!gMayChangeProject() || !editable)
        return;
    // A date picker cannot be emptied by typing; Delete does it.
    FGridView->CancelEditor();
    const TGridCoord v = ConvertRealToVirt(realCol, realRow);
    // Clearing goes through SetCellRegisterChange, so the deletion can be undone and marks the
    // table changed.
    SetCellRegisterChange(v.X, v.Y, QString());
    FGridView->setFocus();
    aHandled = true;
}

void TFormKALVORATableAbs::GridClickCell(int aRealCol, int aRealRow)
{
    // Stores real coordinates for SetActualCell and the context menu; with Control held the click
    // also removes marks.
    FGridCoord = {aRealCol, aRealRow};
    if (QApplication::keyboardModifiers() & Qt::ControlModifier)
        ClickRemovesMarks(aRealCol, aRealRow, true);
    FGridView->viewport()->update();
}

// A right click first does everything a left click does, so the menu acts on the clicked cell.
void TFormKALVORATableAbs::GridRightClickCell(int aRealCol, int aRealRow) { GridClickCell(aRealCol, aRealRow); }

void TFormKALVORATableAbs::GridMouseUp(int aButton, int aRealCol, int aRealRow)
{
    if (aButton != int(Qt::RightButton) || !pumenuGeneric)
        return;
    // With top-row fixing enabled the menu opens anywhere, fixed cells included; otherwise it
    // opens on the title row or any non-fixed cell, and a fixed cell outside the title row gets no
    // menu.
    const bool fixTop = gCfgMgr().EnableFixTopValueRow;
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    const bool inFixed = aRealRow < FGrid->FixedRows() || aRealCol < FGrid->FixedCols();
    if (fixTop) {
        if (inFixed) {
            bool canEdit = false;
            DoIsEditableFixedCell(aRealRow, aRealCol, canEdit);
        }
        FGridCoord = {aRealCol, aRealRow};
    } else if (v.Y == FRowTitle) {
        FGridCoord = {aRealCol, aRealRow}; // the column is what the menu acts on
    } else if (inFixed) {
        return;
    } else {
        FGridCoord = {aRealCol, aRealRow};
    }
    pumenuGeneric->popup(QCursor::pos());
}

void TFormKALVORATableAbs::GridDblClickCell(int aRealCol, int aRealRow)
{
    FGridCoord = {aRealCol, aRealRow};
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    // Only numbered rows in the data area react to the special columns. The reference jump does
    // not return, so CheckAllProofs still runs after it, while the active and lock handlers return
    // early and skip it.
    if (IsANr(v.Y) && IsRowX(v.Y)) {
        if (FHasReference && v.X == FColReference)
            JumpToTab(this, v.X, v.Y);
        if (FHasActive && v.X == FColActive) {
            DblClickActive(v.Y);
            return;
        }
        if (FHasLock && v.X == FColLock) {
            DblClickLock(v.Y);
            return;
        }
    }
    CheckAllProofs(this);
}

void TFormKALVORATableAbs::JumpToTab(QObject *, int aCol, int aRow)
{
    TKVProject &project = gProject();
    const QString text = GetCellOrEmpty(aCol, aRow).trimmed();
    // An empty cell or a project without pages makes the jump do nothing.
    if (text.isEmpty() || project.PageCount() == 0)
        return;
    // The short form is the text up to the first space: "ABC Main table" gives "ABC".
    const QString shortForm = text.section(QLatin1Char(' '), 0, 0);
    auto caption = [&project](int aPage) {
        const TQELAdvTabSheet *page = project.Page(aPage);
        return page ? page->Caption().trimmed() : QString();
    };
    int target = -1;
    // An exact caption match, ignoring case, wins at the first hit. Only if none exists is the
    // short form tried as a prefix, and there the last matching page wins because that loop does
    // not break.
    for (int i = 0; i < project.PageCount(); ++i)
        if (caption(i).compare(text, Qt::CaseInsensitive) == 0) {
            target = i;
            break;
        }
    if (target < 0)
        for (int i = 0; i < project.PageCount(); ++i)
            if (!caption(i).isEmpty() && caption(i).startsWith(shortForm, Qt::CaseInsensitive))
                target = i;
    if (target >= 0) {
        // The open editor is committed and the current page is saved in PageBeforeJump before the
        // new page is requested.
        FGridView->CommitEditor();
        project.State().PageBeforeJump = project.CurrentPage();
        project.RequestPage(target);
        return;
    }
    // Not a table of its own: maybe another worksheet of the workbook, shown
    // in the loadable-table tab.
    if (!project.WorksheetNames().contains(text, Qt::CaseInsensitive)) {
        gShowError(gLoadMessage(12, 50000, {text}));
        return;
    }
    // The loadable-table tab is looked up by its object name; if it is absent, TableFatal is
    // called with message 39.
    const int loadable = project.PageIndexOfName(QStringLiteral("tbsDynamicTab"));
    if (loadable < 0)
        TableFatal(gLoadMessage(39, 50000));
    FGridView->CommitEditor();
    project.State().PageBeforeJump = project.CurrentPage();
    // The tab's caption is set to the worksheet name before the page is requested.
    project.Page(loadable)->SetCaption(text);
    project.RequestPage(loadable);
}
