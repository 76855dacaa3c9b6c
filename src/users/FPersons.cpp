/*
 * Manages the project's persons table: one numbered row per user, with name, company, an encrypted
 * role mask, a hashed password and an optional forgotten-password question and answer. The login
 * dialog and the table lists reach it through gPersonsWindow and a persons source registered when
 * the window is built. FindUser locates a row by trimmed name and company, and nearly every user
 * operation starts with it; changes end with HistoryBarrier. Older sheets are converted by
 * IntitiateUsermanagement (merging duplicate users and adding an Admin row) and UpgradeStoredForm
 * (hashing reversible secrets). Editing is limited to the logged-in user's own row, and tooltips
 * show each row's roles.
 */
#include "src/users/FPersons.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/common/KVEnums.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVPersonsSource.h"
#include "src/project/KVProject.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableSetup.h"
#include "src/users/KVPersonsCrypto.h"

#include <QCryptographicHash>
#include <QEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

#include <algorithm>

namespace {

// The persons window that feeds the team lists of the tables.
TfrmPersons *gSourceWindow = nullptr;

// Bit 8 of a role mask marks an administrator. RolesText shows only the administrator role when
// this bit is set.
constexpr int cRoleBitAdmin = 8;

} // namespace

// Returns null when the project's persons table is missing or is not a TfrmPersons.
TfrmPersons *gPersonsWindow() { return qobject_cast<TfrmPersons *>(gProject().PersonsTable()); }

bool gPasswordAccepted(TfrmPersons::TPasswordCheck aCheck, TMsgDlgType aWrongType, QWidget *aOwner)
{
    // Maps a password check result to its message. Only epcOk returns true. epcEmpty shows nothing
    // here; CheckPassword warns about it itself when asked to. aWrongType sets the kind of dialog
    // shown for a wrong password.
    switch (aCheck) {
    case TfrmPersons::epcNoUser:
        gShowError(gLoadMessage(82, 30000), aOwner);
        return false;
    case TfrmPersons::epcEmpty:
        return false;
    case TfrmPersons::epcWrong:
        gMessageDlg(gLoadMessage(81, 30000), aWrongType, gBtn(mbOK), aOwner);
        return false;
    case TfrmPersons::epcOk:
        break;
    }
    return true;
}

TfrmPersons::TfrmPersons(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TfrmConfiguredTable(aSender, aSheet, aPanel, "persons", etwPersons)
{
    ConnectStandardEvents(false, false, false);
    Configure();
    // An older persons sheet being brought up to date starts user management here.
    gOnStartUserManagement = [](TFormKALVORATableAbs *aTable, int aRole, int aPassword, int aName, int aCompany) {
        if (auto *persons = qobject_cast<TfrmPersons *>(aTable))
            if (!persons->IntitiateUsermanagement(aName, aRole, aCompany, aPassword))
                gFatalProjectError(gLoadMessage(10, 50000));
    };
    // The source lambda reads gSourceWindow each time it is called, so it always uses the most
    // recently built persons window and returns an empty team once none is left.
    gSourceWindow = this;
    gSetPersonsSource([] {
        QList<TKVPersonEntry> team;
        if (!gSourceWindow)
            return team;
        QStringList nrs, names, roles, companies;
        gSourceWindow->GetMA(nrs, names, roles, companies);
        for (qsizetype i = 0; i < names.size(); ++i)
            team.append({names[i], companies[i], roles[i]});
        return team;
    });
    // The viewport filter delivers tooltip events to eventFilter.
    if (GridView())
        GridView()->viewport()->installEventFilter(this);
}

TfrmPersons::~TfrmPersons()
{
    // The registration is dropped only if this window still owns it. Destroying an older window
    // leaves a newer one's registration in place.
    if (gSourceWindow == this) {
        gSourceWindow = nullptr;
        gSetPersonsSource(nullptr);
    }
}

bool TfrmPersons::IsAdminAccount(const QString &aName)
{
    const QString name = aName.trimmed();
    // An account counts as administrator if it is exactly "Admin" after trimming, or if its name
    // ends with the admin suffix.
    return name == QLatin1String("Admin") || name.endsWith(AdminSuffix());
}

QString TfrmPersons::AdminAccountName(const QString &aName)
{
    const QString name = aName.trimmed();
    // Idempotent: a name that already ends with the suffix is returned trimmed but otherwise
    // unchanged.
    return name.endsWith(AdminSuffix()) ? name : name + AdminSuffix();
}

// ----- Users -----------------------------------------------------------------------------

bool TfrmPersons::GetMA(QStringList &aNrs, QStringList &aNames, QStringList &aRoles, QStringList &aCompanies) const
{
    // The four lists stay parallel, one entry per numbered row and in table order. This method
    // always returns true. A row whose roles cannot be decoded gets the role read error text
    // instead of role names.
    aNrs.clear();
    aNames.clear();
    aRoles.clear();
    aCompanies.clear();
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        if (!IsANr(r))
            continue;
        QString roles;
        GetUserRolesAsString(r, QString(), roles);
        aNrs << CellOf(FColNr, r);
        aNames << CellOf(FColName, r);
        aRoles << roles.trimmed();
        aCompanies << CellOf(FColCompany, r);
    }
    return true;
}

int TfrmPersons::FindUser(const QString &aName, const QString &aCompany) const
{
    // The name and company are trimmed before comparing with the cells. The first matching
    // numbered row wins, and -1 means there is none.
    const QString name = aName.trimmed(), company = aCompany.trimmed();
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (IsANr(r) && CellOf(FColName, r) == name && CellOf(FColCompany, r) == company)
            return r;
    return -1;
}

TfrmPersons::TPasswordCheck TfrmPersons::CheckPassword(const QString &aName, const QString &aCompany,
                                                       const QString &aPassword, bool aShowEmpty) const
{
    // The three non-ok outcomes are checked in order: no such user, no stored password (with an
    // optional warning), then a hash mismatch.
    const int row = FindUser(aName, aCompany);
    if (row < 0)
        return epcNoUser;
    const QString stored = CellOf(FColPassword, row);
    if (stored.isEmpty()) {
        if (aShowEmpty)
            gShowWarning(gLoadMessage(74, 30000));
        return epcEmpty;
    }
    // Only a hash is ever compared; a cell in an older form was hashed when
    // the project was opened, and one that could not be read lets nobody in.
    return gVerifySecret(stored, aPassword) ? epcOk : epcWrong;
}

QString TfrmPersons::StoredPasswordHash(const QString &aName, const QString &aCompany) const
{
    const int row = FindUser(aName, aCompany);
    const QString stored = row < 0 ? QString() : CellOf(FColPassword, row);
    // Only a value that really is a hash is returned. A missing user, an empty cell or a cell that
    // is not a hash all give an empty string.
    return gIsSecretHash(stored) ? stored : QString();
}

bool TfrmPersons::SetPassword(const QString &aName, const QString &aCompany, const QString &aPassword)
{
    const int row = FindUser(aName, aCompany);
    if (row < 0)
        return false;
    // An empty password clears the cell rather than storing the hash of an empty string.
    SetCell(FColPassword, row, aPassword.isEmpty() ? QString() : gHashSecret(aPassword));
    HistoryBarrier();
    return true;
}

bool TfrmPersons::GetRolesOfUser(const QString &aName, const QString &aCompany, int &aMask) const
{
    const int row = FindUser(aName, aCompany);
    // The mask is zeroed first, so it reads 0 for a missing user as well as for an undecodable
    // role cell.
    aMask = 0;
    return row >= 0 && DeCodeRolesOfUser(CellOf(FColRole, row), aMask);
}

bool TfrmPersons::GetUserRoles(const QString &aName, const QString &aCompany, int &aMask) const
{
    return GetRolesOfUser(aName, aCompany, aMask);
}

bool TfrmPersons::SetUserRoles(const QString &aName, const QString &aCompany, int aMask)
{
    const int row = FindUser(aName, aCompany);
    if (row < 0)
        return false;
    SetCell(FColRole, row, CodeRolesOfUser(aMask));
    HistoryBarrier();
    return true;
}

void TfrmPersons::AppendUserRow(const QString &aName, const QString &aCompany)
{
    // The new row's number is one above the highest number found among the existing identifiers.
    // For example, if the highest is 7, the new row is numbered FCharRow[0] followed by 8.
    int highest = 0;
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        QString prefix;
        int number = 0;
        if (IsANr(r) && SplitIdentifier(CellOf(FColNr, r), prefix, number))
            highest = std::max(highest, number);
    }
    // With no data rows yet, FRowLastX is below the title row, so the new row goes directly under
    // the title.
    const int below = std::max(FRowLastX, FRowTitle);
    InsertRowBelow(this, below, below, FColNr, FCharRow[0] + QString::number(highest + 1), clNone, eschNone);
    const int row = below + 1;
    SetCell(FColName, row, aName.trimmed());
    SetCell(FColCompany, row, aCompany.trimmed());
}

bool TfrmPersons::CreateUserName(const QString &aName, const QString &aCompany, const QString &aPassword)
{
    // A second entry with the same name and company is refused. After appending, the row is looked
    // up again, and the new user starts with the read-only role mask; SetUserRoles also sets the
    // history barrier.
    if (FindUser(aName, aCompany) >= 0)
        return false;
    AppendUserRow(aName, aCompany);
    const int row = FindUser(aName, aCompany);
    SetCell(FColPassword, row, aPassword.isEmpty() ? QString() : gHashSecret(aPassword));
    return SetUserRoles(aName, aCompany, cRoleMaskReadOnly);
}

bool TfrmPersons::ChangeUserName(const QString &aOldName, const QString &aNewName, const QString &aCompany)
{
    const int row = FindUser(aOldName, aCompany);
    // A name that is empty after trimming is refused. The company may be set to empty.
    if (row < 0 || aNewName.trimmed().isEmpty())
        return false;
    SetCell(FColName, row, aNewName.trimmed());
    HistoryBarrier();
    return true;
}

bool TfrmPersons::ChangeCompanyName(const QString &aName, const QString &aOldCompany, const QString &aNewCompany)
{
    const int row = FindUser(aName, aOldCompany);
    if (row < 0)
        return false;
    SetCell(FColCompany, row, aNewCompany.trimmed());
    HistoryBarrier();
    return true;
}

bool TfrmPersons::DeleteUserName(const QString &aName, const QString &aCompany)
{
    const int row = FindUser(aName, aCompany);
    // Nothing changes and no history barrier is set when the user is missing or the row cannot be
    // deleted.
    if (row < 0 || !DeleteRow(row))
        return false;
    HistoryBarrier();
    return true;
}

// ----- Forgotten password ----------------------------------------------------------------

bool TfrmPersons::GetLostPWAuthentificationQuestion(const QString &aName, const QString &aCompany, QString &aQuestion,
                                                    bool aShowMessage) const
{
    // Returns false only for an unknown user. In every other case it returns true, and the
    // question stays empty unless one could be decrypted.
    aQuestion.clear();
    const int row = FindUser(aName, aCompany);
    if (row < 0)
        return false;
    const QString question = CellOf(FColAuthenticationLostPWQuestion, row);
    const QString answer = CellOf(FColAthenticationLostPWAnswer, row);
    // An account still on the default administrator password, with no question yet, gets an empty
    // question and no warning.
    if (question.isEmpty() && CheckPassword(aName, aCompany, gDefaultAdminPassword(), false) == epcOk)
        return true; // an account nobody has taken over yet has no question
    QString plain;
    if (question.isEmpty() || answer.isEmpty() || !gDecryptPersonsCell(question, plain)) {
        if (aShowMessage)
            gShowWarning(gLoadMessage(75, 30000));
        return true;
    }
    aQuestion = plain;
    return true;
}

bool TfrmPersons::HasLostPWAuthentification(const QString &aName, const QString &aCompany) const
{
    const int row = FindUser(aName, aCompany);
    return row >= 0 && !CellOf(FColAuthenticationLostPWQuestion, row).isEmpty() &&
           !CellOf(FColAthenticationLostPWAnswer, row).isEmpty();
}

bool TfrmPersons::CheckLostPWAuthentificationAnswer(const QString &aName, const QString &aCompany,
                                                    const QString &aAnswer) const
{
    const int row = FindUser(aName, aCompany);
    return row >= 0 && gVerifySecret(CellOf(FColAthenticationLostPWAnswer, row), aAnswer);
}

bool TfrmPersons::SetLostPWAuthentification(const QString &aName, const QString &aCompany, const QString &aAnswer,
                                            const QString &aQuestion)
{
    const int row = FindUser(aName, aCompany);
    if (row < 0 || aAnswer.isEmpty() || aQuestion.isEmpty())
        return false;
    // The question is encrypted so it can be shown again later. The answer is only hashed, because
    // it is only ever compared.
    SetCell(FColAuthenticationLostPWQuestion, row, gEncryptPersonsCell(aQuestion));
    SetCell(FColAthenticationLostPWAnswer, row, gHashSecret(aAnswer));
    HistoryBarrier();
    return true;
}

// ----- Role codes ---------------------------------------------------------------------------

QString TfrmPersons::CodeRolesOfUser(int aMask)
{
    // The mask is cut to 16 bits and written as four upper-case hex digits before encryption. For
    // example, mask 0x105 becomes "0105".
    return gEncryptPersonsCell(QStringLiteral("%1").arg(aMask & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper());
}

bool TfrmPersons::DeCodeRolesOfUser(const QString &aCode, int &aMask)
{
    aMask = 0;
    QString plain;
    // Rejects an empty cell, one that cannot be decrypted, text that is not hex, and text longer
    // than four digits. In each case the mask stays 0.
    if (aCode.trimmed().isEmpty() || !gDecryptPersonsCell(aCode.trimmed(), plain))
        return false;
    bool ok = false;
    const int mask = plain.trimmed().toInt(&ok, 16);
    if (!ok || mask < 0 || mask > 0xFFFF || plain.trimmed().size() > 4)
        return false;
    aMask = mask;
    return true;
}

QString TfrmPersons::RolesText(int aMask, const QString &aDivider)
{
    QString text;
    // Each role name gets a " -" prefix, and names are separated by aDivider. For example, mask 5
    // (bits 0 and 2) gives " -" + role 1, divider, " -" + role 3.
    auto add = [&](int aRoleNumber) {
        if (!text.isEmpty())
            text += aDivider;
        text += QStringLiteral(" -") + gRoleName(aRoleNumber);
    };
    if (aMask & (1 << cRoleBitAdmin)) {
        add(cRoleCount);
        return text;
    }
    // Bits 0 to 6 stand for role numbers 1 to 7. Bits above 6 other than the administrator bit are
    // not shown.
    for (int bit = 0; bit <= 6; ++bit)
        if (aMask & (1 << bit))
            add(bit + 1);
    return text;
}

bool TfrmPersons::GetUserRolesAsString(int aRow, const QString &aDivider, QString &aText) const
{
    int mask = 0;
    if (!DeCodeRolesOfUser(CellOf(FColRole, aRow), mask)) {
        aText = RoleReadErrorText();
        return false;
    }
    aText = RolesText(mask, aDivider);
    return true;
}

int TfrmPersons::GetUserRoleFromString(const QString &aRoleName)
{
    const QString name = aRoleName.trimmed();
    for (int r = 1; r <= 6; ++r)
        if (!name.isEmpty() && name == gRoleName(r))
            return r - 1;
    if (!name.isEmpty() && name == gRoleName(cRoleCount))
        return 6;
    return 7;
}

// ----- Older tables ----------------------------------------------------------------------------

bool TfrmPersons::IntitiateUsermanagement(int aNameCol, int aRoleCol, int aCompanyCol, int aPasswordCol)
{
    try {
        TKVGridStore &grid = Grid();
        // These helpers work in virtual coordinates and read cells trimmed, straight from the grid
        // store.
        auto cell = [&](int aCol, int aRow) { return grid.GetCellsEx(RealCol(aCol), RealRow(aRow)).trimmed(); };
        auto set = [&](int aCol, int aRow, const QString &aText) { grid.SetCellsEx(RealCol(aCol), RealRow(aRow), aText); };
        std::vector<int> rows;
        for (int r = FRowFirstX; r <= FRowLastX; ++r)
            if (IsANr(r))
                rows.push_back(r);
        std::vector<bool> merged(rows.size(), false);
        // Rows with the same name are folded into the first one, and their single roles are ORed
        // into one mask. When the companies differ, the user is asked before merging; answering no
        // keeps both rows.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (merged[i])
                continue;
            const int row = rows[i];
            int mask = 1 << GetUserRoleFromString(cell(aRoleCol, row));
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                const int other = rows[j];
                if (merged[j] || cell(aNameCol, other) != cell(aNameCol, row))
                    continue;
                const QString company = cell(aCompanyCol, row), otherCompany = cell(aCompanyCol, other);
                if (company != otherCompany &&
                    !gAskYesNo(gLoadMessage(200, 30000, {cell(aNameCol, row), company, otherCompany, company}), this,
                               mbYes))
                    continue;
                merged[j] = true;
                mask |= 1 << GetUserRoleFromString(cell(aRoleCol, other));
            }
            // No password is made up from what others can guess: the
            // administrator sets one before this user can log in with a prompt.
            set(aPasswordCol, row, QString());
            set(aRoleCol, row, CodeRolesOfUser(mask));
        }
        int highest = 0;
        // The walk runs from the bottom up, so removing a merged row never shifts the rows still
        // to be visited. The highest number is taken from every row, including removed ones, so
        // the Admin row's number is not reused.
        for (std::size_t i = rows.size(); i-- > 0;) {
            QString prefix;
            int number = 0;
            if (SplitIdentifier(cell(FColNr, rows[i]), prefix, number))
                highest = std::max(highest, number);
            if (merged[i]) {
                grid.RemoveRows(RealRow(rows[i]), 1);
                --FRowLastX;
            }
        }
        const int last = std::max(FRowLastX, FRowTitle);
        // The new row copies the look of the row above with its colour cleared, then is filled in
        // as the Admin account with the default password hashed and only the administrator bit
        // set.
        grid.InsertRows(RealRow(last) + 1, 1);
        for (int c = 0; c < grid.AllColCount(); ++c) {
            TGridCellLook look = grid.CellLook(c, RealRow(last));
            look.FColor = clNone;
            grid.SetCellLook(c, RealRow(last) + 1, look);
        }
        ++FRowLastX;
        const int admin = last + 1;
        set(FColNr, admin, FCharRow[0] + QString::number(highest + 1));
        set(aNameCol, admin, QStringLiteral("Admin"));
        set(aCompanyCol, admin, gLoadMessage(2, 40400));
        set(aPasswordCol, admin, gHashSecret(gDefaultAdminPassword()));
        set(aRoleCol, admin, CodeRolesOfUser(1 << cRoleBitAdmin));
        HistoryBarrier();
        return true;
    } catch (const EAbort &) {
        throw;
    } catch (...) {
        return false;
    }
}

QList<TGridCoord> TfrmPersons::ReversibleSecretCells() const
{
    QList<TGridCoord> cells;
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        if (!IsANr(r))
            continue;
        // Lists non-empty password and answer cells that are not yet hashes. Questions are left
        // out because they stay encrypted on purpose.
        for (const int c : {FColPassword, FColAthenticationLostPWAnswer}) {
            const QString text = CellOf(c, r);
            if (!text.isEmpty() && !gIsSecretHash(text))
                cells.append({c, r});
        }
    }
    return cells;
}

void TfrmPersons::UpgradeStoredForm()
{
    int upgraded = 0;
    const QString defaultPassword = gDefaultAdminPassword();
    for (const TGridCoord &c : ReversibleSecretCells()) {
        const QString text = CellOf(c.X, c.Y);
        QString plain;
        if (c.X == FColPassword && text == defaultPassword)
            plain = text; // the default administrator password, kept in plain text by older versions
        else if (!gDecryptPersonsCell(text, plain))
            continue;     // unreadable: nobody logs in with it, the administrator resets it
        // SetCellNoChange writes without marking each cell as changed. The grid is flagged once at
        // the end if anything was converted. A value that decrypts to empty clears the cell.
        SetCellNoChange(c.X, c.Y, plain.isEmpty() ? QString() : gHashSecret(plain));
        ++upgraded;
    }
    if (upgraded > 0)
        SetGridChanged(true);
}

// ----- Table engine ------------------------------------------------------------------------------

void TfrmPersons::OpenTable(QObject *aSender)
{
    // Clearing the fingerprint before opening means the first RefreshHistoryContext afterwards
    // reports no change.
    FHasFingerprint = false;
    TfrmConfiguredTable::OpenTable(aSender);
    // With a team, changes are tied to whoever logged in.
    bool team = false;
    for (int r = FRowFirstX; r <= FRowLastX && !team; ++r)
        team = IsANr(r);
    // User management counts as active as soon as the table has at least one numbered row.
    gProject().State().UserManagementActive = team;
}

bool TfrmPersons::RefreshHistoryContext()
{
    // Each cell is written as its length, a colon and its text, so cell boundaries cannot blur.
    // For example, "ab","c" gives "2:ab1:c", which differs from "a","bc" giving "1:a2:bc". The row
    // range is included too.
    QString text = QString::number(FRowFirstX) + QLatin1Char(':') + QString::number(FRowLastX) + QLatin1Char(':');
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        for (const int c : {FColName, FColCompany, FColRole, FColPassword, FColAuthenticationLostPWQuestion,
                            FColAthenticationLostPWAnswer}) {
            const QString cell = GetCellOrEmpty(c, r);
            text += QString::number(cell.size()) + QLatin1Char(':') + cell;
        }
    const QString fingerprint =
        QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
    // Returns true only when an earlier fingerprint exists and differs from the new one.
    const bool changed = FHasFingerprint && fingerprint != FHistoryFingerprint;
    FHistoryFingerprint = fingerprint;
    FHasFingerprint = true;
    return changed;
}

bool TfrmPersons::IsOwnRow(int aRow) const
{
    const TKVProjectState &state = gProject().State();
    // Only a logged-in non-administrator owns a row. The row must be a numbered, unlocked data row
    // whose name and company match the session's user after trimming.
    return state.LoggedIn && !state.AdminLoggedIn && IsRowX(aRow) && IsANr(aRow) && !IsRowLocked(aRow) &&
           CellOf(FColName, aRow) == state.UserName.trimmed() &&
           CellOf(FColCompany, aRow) == state.UserCompany.trimmed();
}

void TfrmPersons::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    // Cells are read-only by default. Only someone with right 7, in their own row, may edit phone,
    // e-mail, room or company, and the comment gets a memo editor.
    aType = eedNone;
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (!gHasRight(7) || !IsOwnRow(v.Y))
        return;
    if (v.X == FColPhone || v.X == FColEmail || v.X == FColRoom || v.X == FColCompany)
        aType = eedNormal;
    else if (v.X == FColComment)
        aType = eedMemoDropDown;
}

void TfrmPersons::RefreshActions()
{
    TfrmConfiguredTable::RefreshActions();
    // Inserting or deleting rows and columns and the set and cell menus are always off here. Mark
    // menus stay available only in the user's own row.
    QStringList off{QStringLiteral("mnuInsertRow"),    QStringLiteral("mnuDeleteRow"),
                    QStringLiteral("mnuInsertColumn"), QStringLiteral("mnuDeleteColumn"),
                    QStringLiteral("mnuSetColumn"),    QStringLiteral("mnuSetSelection"),
                    QStringLiteral("mnuCells")};
    if (!IsOwnRow(MenuCell().Y))
        off << QStringLiteral("mnuSetMark") << QStringLiteral("mnuDeleteMark");
    gDisableHeadings(*this, off);
}

void TfrmPersons::ProtectWorksheet() { SetWorksheetProtection(WorksheetName()); }

QString TfrmPersons::RowHint(int aRow) const
{
    // Rows outside the data range and rows without a number give no hint.
    if (!IsRowX(aRow) || !IsANr(aRow))
        return QString();
    QString roles;
    GetUserRolesAsString(aRow, QStringLiteral("\n"), roles);
    return QStringLiteral("Rollen von ") + CellOf(FColName, aRow) + QStringLiteral(":\n") + roles;
}

bool TfrmPersons::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    // Every tooltip event on the viewport is consumed. Over a cell with no hint, or outside the
    // cells, an open tooltip is hidden instead of falling back to a default one.
    if (aEvent->type() == QEvent::ToolTip && GridView() && aWatched == GridView()->viewport()) {
        auto *help = static_cast<QHelpEvent *>(aEvent);
        int col = 0, row = 0;
        const QString hint = GridView()->MouseToCell(help->pos(), col, row)
                                 ? RowHint(ConvertRealToVirt(col, row).Y)
                                 : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, GridView()->viewport());
        return true;
    }
    return TfrmConfiguredTable::eventFilter(aWatched, aEvent);
}
