#pragma once

#include "src/common/FKALVORAAbs.h"

#include <QStringList>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The pages of the settings dialog, in tab order.
enum TKVIniPageID { pgGeneral, pgProject, pgSafetyFunctions, pgIOList, pgModules, pgLogicEditor, pgCEMatrix, pgProtocol };

// The dialog "KALVORA.ini-Manager": edits the project settings of gKVIniMgr
// and writes them into the settings file. OK (or Return) writes what was
// changed and closes; Cancel (or Escape) closes and forgets the edits; the
// window's close button asks whether to write them. In read mode the dialog
// only shows the settings: nothing can be changed or written.
class TfrmIniConfigManager : public TFormKALVORAAbs {
    Q_OBJECT
public:
    TfrmIniConfigManager(QWidget *aOwner, TKVIniPageID aStartPage, bool aReadMode = false);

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
    QDialogButtonBox *btnBox = nullptr;

    TKVIniPageID StartPage() const { return FStartPage; }
    bool ReadMode() const { return FReadMode; }
    // OK: writes changed settings and closes (stays open on a write error).
    void btnOKClick();
    // Cancel: closes without writing; the settings stay as the file has them.
    void btnCancelClick();
    // Fills the controls from gKVIniMgr.
    void FillControls();
    // Whether a print settings file name may be used.
    static bool IsValidPrintSettingsName(const QString &aName);
    // What closing the window does: copy, ask, write. False keeps it open.
    bool CloseQuery();

protected:
    void showEvent(QShowEvent *aEvent) override;
    void closeEvent(QCloseEvent *aEvent) override;
    void FormKeyDown(QKeyEvent *aEvent) override;

private:
    enum TCloseAction { ecaAsk, ecaWrite, ecaDiscard };
    void ApplyReadMode();
    // Copies the controls and writes changed settings; false (dialog stays
    // open) when the file could not be written.
    bool WriteChanges();
    void BuildProtocolPage();
    void UpdateFileNameState();
    void ValidatePrintSettingsName();
    void CopyControlsToSettings();
    static QStringList ListOf(const QPlainTextEdit *aBox);

    TKVIniPageID FStartPage;
    bool FReadMode = false;
    TCloseAction FCloseAction = ecaAsk;
    bool FLogAllChangesAtStart = true;
};

// Opens the settings dialog modally on aPage (the one entry point of the
// tables); aReadMode when the user may not change the project. The protocol
// page belongs to the main window and is centred on it.
void gShowIniConfigManager(TKVIniPageID aPage, QWidget *aOwner = nullptr, bool aReadMode = false);
