#pragma once

#include "src/engineering/ModuleInputSelection.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The module signal dialog: picks the signals of a module row from the IO
// list's symbols of its section, orders them, adds symbols of its own and
// asks the IO list to register new ones. Every edit goes into a
// TModuleInputSelection; nothing reaches the table unless the dialog ends
// with OK.
class TModuleInputsDialog : public QDialog {
    Q_OBJECT
public:
    // The answers of the register prompt.
    enum TRegisterAnswer { raRegister, raLocalOnly, raCancel };
    // The register prompt (aAdding: a symbol is being added, else removed)
    // and the description prompt (true and the trimmed text on OK). Both are
    // replaceable so that tests need no person.
    using TAskRegister = std::function<TRegisterAnswer(QWidget *aOwner, const QString &aSymbol, const QString &aSection,
                                                       bool aAdding, bool aMayRegister)>;
    using TAskDescription = std::function<bool(QWidget *aOwner, const QString &aSymbol, QString &aDescription)>;
    static TAskRegister FAskRegister;
    static TAskDescription FAskDescription;

    TModuleInputsDialog(QWidget *aOwner, const QString &aModule, const QStringList &aAvailable,
                        const QString &aCellText, TModuleSignalSource aSource, bool aMayEdit, bool aMayRegister);
    ~TModuleInputsDialog() override;

    // Shows the dialog modally; true and the result when it ends with OK and
    // editing is allowed.
    static bool Execute(QWidget *aOwner, const QString &aModule, const QStringList &aAvailable, const QString &aCellText,
                        TModuleSignalSource aSource, bool aMayEdit, bool aMayRegister,
                        TModuleInputEditResult &aResult);

    const TModuleInputSelection &Selection() const { return *FSelection; }

    // The actions of the buttons (public for keyboard-free tests).
    void AddHighlighted();
    void RemoveHighlighted();
    void ClearAll();
    void MoveHighlighted(int aDirection);
    void AddCustom();

    QLineEdit *edtFilter = nullptr;
    QListWidget *lbAvailable = nullptr;
    QListWidget *lbSelected = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnMoveUp = nullptr;
    QPushButton *btnMoveDown = nullptr;
    QLabel *lblLegacy = nullptr;
    QLineEdit *edtCustom = nullptr;
    QPushButton *btnAddCustom = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    void BuildWindow();
    void Refresh();
    void UpdateControls();
    std::vector<bool> SelectedMarks() const;
    // Removes the marked lines from a copy of the selection, last first,
    // asking for each unlisted one; false when the user cancelled (the
    // selection is then unchanged).
    bool RemoveLines(const std::vector<bool> &aMarks);
    QString SectionName() const;

    std::unique_ptr<TModuleInputSelection> FSelection;
    TModuleSignalSource FSource;
    bool FMayEdit, FMayRegister;
};
