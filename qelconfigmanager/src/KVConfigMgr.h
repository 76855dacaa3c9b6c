#pragma once

#include "qelconfigmanager/src/QELConfigMgrAbs.h"

#include <QString>

// Program-wide options of KALVORA, read by the code as plain fields of
// gCfgMgr(). A default-constructed object holds the shipped defaults and
// touches neither the registry nor the option data file; the first use of
// gCfgMgr() in the program builds the store (metadata, then every option from
// the registry under the options key + "Options").
class TKVConfigMgr : public TQELConfigMgrAbs {
    Q_GADGET
    Q_PROPERTY(bool ChangeMarksWhenLocked MEMBER ChangeMarksWhenLocked)
    Q_PROPERTY(bool CheckTableIdentifierOnLoad MEMBER CheckTableIdentifierOnLoad)
    Q_PROPERTY(bool EnableWebCheckOnStartup MEMBER EnableWebCheckOnStartup)
    Q_PROPERTY(bool EnableHeadingProtection MEMBER EnableHeadingProtection)
    Q_PROPERTY(bool EnableFixTopValueRow MEMBER EnableFixTopValueRow)
    Q_PROPERTY(bool EnableGenerationSafetyFunctions MEMBER EnableGenerationSafetyFunctions)
    Q_PROPERTY(bool AllowInsertQColBMColWithButton MEMBER AllowInsertQColBMColWithButton)
    Q_PROPERTY(bool SaveAndRestoreFormProperty MEMBER SaveAndRestoreFormProperty)
    Q_PROPERTY(bool RestoreDefaultFormProperty MEMBER RestoreDefaultFormProperty)
    Q_PROPERTY(bool AutoSizeRows MEMBER AutoSizeRows)
    Q_PROPERTY(int TitleLineSize MEMBER TitleLineSize)
    Q_PROPERTY(QString DefaultFont MEMBER DefaultFont)
    Q_PROPERTY(QString DefaultContentFont MEMBER DefaultContentFont)
    Q_PROPERTY(int DefaultFontSize MEMBER DefaultFontSize)
    Q_PROPERTY(int DefaultFontContentSize MEMBER DefaultFontContentSize)
    Q_PROPERTY(int DefaultFontOffset MEMBER DefaultFontOffset)
    Q_PROPERTY(int DefaultFontContentOffset MEMBER DefaultFontContentOffset)
    Q_PROPERTY(int InlineEditorDefaultWidth MEMBER InlineEditorDefaultWidth)
    Q_PROPERTY(bool InlineEditorAutoOpenClose MEMBER InlineEditorAutoOpenClose)
    Q_PROPERTY(bool InlineEditorEnableDirectEditOnClick MEMBER InlineEditorEnableDirectEditOnClick)
    Q_PROPERTY(bool ResetFixedCellColorOnLoad MEMBER ResetFixedCellColorOnLoad)
    Q_PROPERTY(bool EnableModulManager MEMBER EnableModulManager)
    Q_PROPERTY(bool AutoCreateKVIniFile MEMBER AutoCreateKVIniFile)
    Q_PROPERTY(bool UseCustomMessageDgl MEMBER UseCustomMessageDgl)
    Q_PROPERTY(int MessageBoxMaximumWidth MEMBER MessageBoxMaximumWidth)
    Q_PROPERTY(int MessageBoxMaximumHeight MEMBER MessageBoxMaximumHeight)
    Q_PROPERTY(bool EnableTimeRecortForLoadingSavingXLS MEMBER EnableTimeRecortForLoadingSavingXLS)
public:
    TKVConfigMgr();

    bool ChangeMarksWhenLocked = false;
    bool CheckTableIdentifierOnLoad = true;
    bool EnableWebCheckOnStartup = true;
    bool EnableHeadingProtection = true;
    bool EnableFixTopValueRow = true;
    bool EnableGenerationSafetyFunctions = true;
    bool AllowInsertQColBMColWithButton = true;
    bool SaveAndRestoreFormProperty = true;
    bool RestoreDefaultFormProperty = false;
    bool AutoSizeRows = false;
    int TitleLineSize = 33;
    QString DefaultFont = QStringLiteral("Arial");
    QString DefaultContentFont = QStringLiteral("Arial");
    int DefaultFontSize = 10;
    int DefaultFontContentSize = 10;
    int DefaultFontOffset = 0;
    int DefaultFontContentOffset = 0;
    int InlineEditorDefaultWidth = 600;
    bool InlineEditorAutoOpenClose = true;
    bool InlineEditorEnableDirectEditOnClick = false;
    bool ResetFixedCellColorOnLoad = true;
    bool EnableModulManager = true;
    bool AutoCreateKVIniFile = true;
    bool UseCustomMessageDgl = true;
    int MessageBoxMaximumWidth = -1;
    int MessageBoxMaximumHeight = -1;
    bool EnableTimeRecortForLoadingSavingXLS = false;

    // Not an option of the dialog: "do not show the splash again", kept in
    // the sub-key "Startup" of the options key; default false, never written
    // back on reading.
    bool GetHideStartupSplash() const;
    void SetHideStartupSplash(bool aValue);

    QString GetResourceString(int aNumber, const QVariantList &aArgs = {}) const override;

    // Registry path of the options: "Software\QEL\KALVORA\" + version pair + "\".
    static QString RootPath();

protected:
    void InitConfigNames() override;
    void InitDefaultValues() override;
    std::string OptionFileKey() const override;
    const QMetaObject &PropertyMeta() const override { return staticMetaObject; }
    void *PropertyGadget() override { return this; }
};

// The options singleton; its first use builds the store. Raises after
// program finalisation.
TKVConfigMgr &gCfgMgr();
// The options once the store is built; nullptr before and while it is being
// built (a message box shown during the build must not start a second one).
const TKVConfigMgr *gCfgMgrIfReady();
// gCfgMgr() holds the shipped defaults from now on, without reading or ever
// writing the registry: for processes that must not see the user's options
// (the command-line checker, tests).
void gUseDefaultOptions();
// Forgets the options object without writing it, so that the next gCfgMgr()
// builds the store anew, as at a program start.
void gForgetCfgMgr();
// Program end: writes the options this run changed, frees the object.
void gFinalizeCfgMgr();
