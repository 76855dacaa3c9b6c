#pragma once

#include "src/settings/KVDialogs.h"
#include "src/table/FConfiguredTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// The project team: one numbered row ("U1", ...) per user with contact
// data, the encrypted role code, the password hash and the security
// question (encrypted) with its answer (hashed). A user is the pair of
// trimmed name and trimmed company; administrator accounts are named
// "Admin" or end with "(Admin)".
//
// Every change of user data here is a history barrier: nothing done before
// it can be undone. Nothing reads a password or an answer back: they are
// checked.
class TfrmPersons : public TfrmConfiguredTable {
    Q_OBJECT
public:
    TfrmPersons(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);
    ~TfrmPersons() override;

    // What checking a typed password found.
    enum TPasswordCheck { epcNoUser, epcEmpty, epcWrong, epcOk };

    static bool IsAdminAccount(const QString &aName);
    // The name an administrator account gets: aName + "(Admin)" unless it
    // already ends so.
    static QString AdminAccountName(const QString &aName);
    static QString AdminSuffix() { return QStringLiteral("(Admin)"); }
    // The text of a role cell that cannot be read.
    static QString RoleReadErrorText() { return QStringLiteral("Fehler beim Lesen der Rollen!"); }

    // ----- Users ----------------------------------------------------------------
    // One entry per numbered row, trimmed: identifier, name, role text, company.
    bool GetMA(QStringList &aNrs, QStringList &aNames, QStringList &aRoles, QStringList &aCompanies) const;
    // Row of the user (first numbered row of that trimmed name and company), -1 if none.
    int FindUser(const QString &aName, const QString &aCompany) const;
    // Checks aPassword against the user's stored hash; an empty password cell
    // shows warning 74 (with aShowEmpty).
    TPasswordCheck CheckPassword(const QString &aName, const QString &aCompany, const QString &aPassword,
                                 bool aShowEmpty = true) const;
    // The stored password hash (what a login token is bound to); empty when none.
    QString StoredPasswordHash(const QString &aName, const QString &aCompany) const;
    bool SetPassword(const QString &aName, const QString &aCompany, const QString &aPassword);
    bool GetRolesOfUser(const QString &aName, const QString &aCompany, int &aMask) const;
    bool GetUserRoles(const QString &aName, const QString &aCompany, int &aMask) const;
    bool SetUserRoles(const QString &aName, const QString &aCompany, int aMask);
    // Appends a user with read mode; false when he exists.
    bool CreateUserName(const QString &aName, const QString &aCompany, const QString &aPassword);
    bool ChangeUserName(const QString &aOldName, const QString &aNewName, const QString &aCompany);
    bool ChangeCompanyName(const QString &aName, const QString &aOldCompany, const QString &aNewCompany);
    bool DeleteUserName(const QString &aName, const QString &aCompany);

    // ----- Forgotten password ----------------------------------------------------------
    // The user's security question. With none, or no answer stored, the
    // result is empty and warning 75 is shown when asked for, except for an
    // account that still has the default administrator password.
    bool GetLostPWAuthentificationQuestion(const QString &aName, const QString &aCompany, QString &aQuestion,
                                           bool aShowMessage) const;
    bool HasLostPWAuthentification(const QString &aName, const QString &aCompany) const;
    // Whether aAnswer is the stored answer (exactly).
    bool CheckLostPWAuthentificationAnswer(const QString &aName, const QString &aCompany, const QString &aAnswer) const;
    bool SetLostPWAuthentification(const QString &aName, const QString &aCompany, const QString &aAnswer,
                                   const QString &aQuestion);

    // ----- Role codes ---------------------------------------------------------------------
    static QString CodeRolesOfUser(int aMask);
    // False when the cell cannot be read as a role code.
    static bool DeCodeRolesOfUser(const QString &aCode, int &aMask);
    // " -" + role name per role (administrator: role 9 only), aDivider
    // between them; the read error text for an unreadable code.
    bool GetUserRolesAsString(int aRow, const QString &aDivider, QString &aText) const;
    static QString RolesText(int aMask, const QString &aDivider);
    // Bit of an older table's role name: roles 1-6 give 0-5, role 9 gives 6, others 7.
    static int GetUserRoleFromString(const QString &aRoleName);

    // ----- Older tables ------------------------------------------------------------------
    // Brings an older persons sheet (while it is updated) to user management:
    // rows of one name merged into one user with the roles of all, empty
    // passwords, and an "Admin" account with the default password. The
    // columns are those of the sheet being updated.
    bool IntitiateUsermanagement(int aNameCol, int aRoleCol, int aCompanyCol, int aPasswordCol);
    // Password and answer cells still in the reversible form of older
    // projects (or the plain default password): virtual cells.
    QList<TGridCoord> ReversibleSecretCells() const;
    // Replaces each of them by the hash of what it holds and marks the table
    // changed; returns how many.
    void UpgradeStoredForm() override;

    // ----- Table engine ------------------------------------------------------------------
    void OpenTable(QObject *aSender) override;
    bool RefreshHistoryContext() override;
    void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType) override;
    // The team is changed in the user administration: the context menu
    // offers no row, column or cell commands, and marks only on one's own row.
    void RefreshActions() override;
    // Protects the persons worksheet (role and password cells locked).
    void ProtectWorksheet();
    // The grid hint of a row: "Rollen von <name>:" and its roles; empty for other rows.
    QString RowHint(int aRow) const;

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    QString CellOf(int aCol, int aRow) const { return GetCellOrEmpty(aCol, aRow).trimmed(); }
    // The logged-in user's own, numbered, unlocked row.
    bool IsOwnRow(int aRow) const;
    void AppendUserRow(const QString &aName, const QString &aCompany);
    QString FHistoryFingerprint;
    bool FHasFingerprint = false;
};

// The persons window of the open project, or nullptr.
TfrmPersons *gPersonsWindow();

// Whether a password check let the user in; otherwise says why (82 unknown,
// 81 wrong, as aWrongType; warning 74 was shown already for an empty one).
bool gPasswordAccepted(TfrmPersons::TPasswordCheck aCheck, TMsgDlgType aWrongType, QWidget *aOwner);
