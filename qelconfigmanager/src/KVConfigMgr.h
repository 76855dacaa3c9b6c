#pragma once

#include <QString>

// Program-wide options, read by the code as plain fields of gCfgMgr().
// The fields start with the shipped defaults; reading them from and writing
// them to the registry, their metadata and the options dialog belong to the
// options store proper, which builds on this class.
class TKVConfigMgr {
public:
    TKVConfigMgr() = default;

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

    // Registry path of the options: "Software\QEL\KALVORA\" + version pair + "\".
    static QString RootPath();
};

// The options singleton; raises after program finalisation.
TKVConfigMgr &gCfgMgr();
// Writes nothing yet; frees the options object at program end.
void gFinalizeCfgMgr();
