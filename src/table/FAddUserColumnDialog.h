// The dialog that adds or edits a user column: its kind, its name and
// whether it is mandatory; and the rules that turn kind and name into the
// column's title ("#CO_Remark").
#pragma once

#include "src/table/KVTableTypes.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The title prefix of a kind: "#" for a plain column, "#CO_" … "#DT_".
QString gUserColumnPrefix(TUserColKind aKind);
// The kind a title names (the longest matching prefix); plain for any other
// title beginning with "#".
TUserColKind gUserColumnKindOfTitle(const QString &aTitle);
// Kind and name of a title; false when it is no user column title.
bool gSplitUserColumnTitle(const QString &aTitle, TUserColKind &aKind, QString &aName);
// The title of a kind and a name: blanks around the name and every leading
// "#" go; the rest must not be empty nor hold a control character, and the
// title must name the same kind again (a plain column called "CO_x" would
// read as a comment column). False when no valid title results.
bool gBuildUserColumnTitle(TUserColKind aKind, const QString &aName, QString &aTitle);
bool gIsValidUserColumnTitle(const QString &aTitle);

class TAddUserColumnDialog : public QDialog {
    Q_OBJECT
public:
    TAddUserColumnDialog(QWidget *AOwner, bool AEdit);

    // Add: the title and mandatory flag chosen; false when cancelled.
    static bool Execute(QWidget *AOwner, QString &AName, bool &AMandatory);
    // Edit: starts with the kind and name of AInitialIdentifier.
    static bool ExecuteEdit(QWidget *AOwner, const QString &AInitialIdentifier, bool AInitialMandatory,
                            QString &AIdentifier, bool &AMandatory);

    // The title built from the present choice; empty while invalid.
    QString Identifier() const;
    bool Mandatory() const;
    void Preset(const QString &AIdentifier, bool AMandatory);

    QComboBox *cbKind = nullptr;
    QLineEdit *edName = nullptr;
    QCheckBox *chkMandatory = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblExplanation = nullptr;

    // Replaces the modal loop (tests): gets the filled dialog, returns the
    // modal result.
    static std::function<int(TAddUserColumnDialog &aDialog)> gOnExec;

private:
    void UpdateOK();
    int Run();
};
