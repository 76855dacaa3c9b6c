#pragma once

#include "src/common/FKALVORAAbs.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The pages of the settings dialog, in tab order.
enum TKVIniPageID { pgGeneral, pgProject, pgSafetyFunctions, pgIOList, pgModules, pgLogicEditor, pgCEMatrix, pgProtocol };

// The dialog "KALVORA.ini-Manager": edits the project settings of gKVIniMgr
// and writes them into the settings file when the user confirms on closing.
class TfrmIniConfigManager : public TFormKALVORAAbs {
    Q_OBJECT
public:
    TfrmIniConfigManager(QWidget *aOwner, TKVIniPageID aStartPage);

    // Controls, public for the window's tests.
    QLineEdit *edtIniFileName = nullptr;
    QPushButton *btnEditor = nullptr;
    QTabWidget *pcIniConfig = nullptr;
    QLineEdit *edtPrintSettings = nullptr;
    QPlainTextEdit *lbProjectStates = nullptr;
    QPlainTextEdit *lbSFOpModes = nullptr;
    QPlainTextEdit *lbSFActions = nullptr;
    QCheckBox *cbSF_OnlyOneResetElementPerSF = nullptr;
    QCheckBox *cbSF_PropertiesComplete = nullptr;
    QCheckBox *cbSF_ProperResetElementsPerColumn = nullptr;
    QCheckBox *cbSF_ProperControlOfActuator = nullptr;
    QCheckBox *cbSF_ProperResetElementsPerSF = nullptr;
    QLineEdit *edtMaxLengthOfIOSymbol = nullptr;
    QCheckBox *cbIO_NoDuplicatesInVariables = nullptr;
    QCheckBox *cbIO_VariablesWithNameAddress = nullptr;
    QCheckBox *cbIO_VariablesWithDataType = nullptr;
    QLineEdit *edtMaxLengthOfFBInstanceName = nullptr;
    QCheckBox *cbCEMatrix_ShowInputRows = nullptr;
    QCheckBox *cbCEMatrix_UseNewInputRowsStyle = nullptr;
    QCheckBox *cbAddInstanceNameToOutput = nullptr;
    QCheckBox *cbShowInputSignals = nullptr;
    QCheckBox *cbShowOutputSignals = nullptr;
    QCheckBox *cbShowOutputModules = nullptr;
    QCheckBox *cbShowInputModules = nullptr;
    QCheckBox *cbProtocolLogAllChanges = nullptr;
    QPlainTextEdit *memoInfo = nullptr;

    TKVIniPageID StartPage() const { return FStartPage; }
    // Fills the controls from gKVIniMgr.
    void FillControls();
    // Whether a print settings file name may be used.
    static bool IsValidPrintSettingsName(const QString &aName);
    // What closing the window does: copy, ask, write. False keeps it open.
    bool CloseQuery();

protected:
    void showEvent(QShowEvent *aEvent) override;
    void closeEvent(QCloseEvent *aEvent) override;

private:
    void BuildProtocolPage();
    void UpdateFileNameState();
    void ValidatePrintSettingsName();
    void CopyControlsToSettings();
    static QStringList ListOf(const QPlainTextEdit *aBox);

    TKVIniPageID FStartPage;
    bool FLogAllChangesAtStart = true;
};

// Opens the settings dialog modally on aPage (the one entry point of the
// tables). The protocol page belongs to the main window and is centred on it.
void gShowIniConfigManager(TKVIniPageID aPage, QWidget *aOwner = nullptr);
