#pragma once

#include "src/common/FKALVORAAbs.h"

#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The start-up configurator: chooses the GUI language and the working
// folder and, on request, fills the working folder with the shipped data
// files. Its own texts come from the configuration texts at the offset of
// the language being chosen, so it speaks that language at once.
class TfrmConfigurator : public TFormKALVORAAbs {
    Q_OBJECT
public:
    explicit TfrmConfigurator(QWidget *aOwner = nullptr);

    QLineEdit *EdtAppDir;
    QLineEdit *EdtWorkdir;
    QPushButton *SBWorkdir;
    QComboBox *cbSelectLng;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    QLabel *LblAppDir;
    QLabel *LblWorkdir;
    QLabel *LblSelectLng;

    // The handlers the controls run.
    void BtnOkClick();
    void BtnCancelClick();
    void SBWorkdirClick();
    void cbSelectLngChange();
    void EdtWorkdirExit();

    int OffsetLng() const { return FOFFSET_LNG; }
    QString InitialWorkingDirectory() const { return FInitialWorkingDirectory; }
    // Parallel lists of the languages found: names, codes, offsets, files.
    const QStringList &LanguageNames() const { return FLngNames; }
    const QStringList &LanguageCodes() const { return FLngCodes; }

protected:
    void showEvent(QShowEvent *aEvent) override;
    void FormKeyDown(QKeyEvent *aEvent) override;

private:
    int FOFFSET_LNG = -1;
    QString FInitialWorkingDirectory;
    bool FFirstStart = true;
    QString FShownLanguageCode;
    bool FCloseOnOKButton = true;
    QString FAppName = QStringLiteral("KALVORA");
    QStringList FLngNames, FLngCodes, FLngOffsets, FLngFiles;

    void BuildLanguageLists();
    void SelectInitialLanguage();
    void ApplyCaptions();
    QString SelectedLanguageCode() const;
};

// Shows the configurator modally over aOwner, frees it and returns the
// first-start flag as it is afterwards. Tests may install a runner that
// stands in for the modal run (an empty one restores the dialog).
bool gShowConfigurator(QWidget *aOwner);
using TKVConfiguratorRunner = std::function<void(QWidget *aOwner)>;
TKVConfiguratorRunner gSetConfiguratorRunner(TKVConfiguratorRunner aRunner);
