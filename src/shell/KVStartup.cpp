/*
 * Runs the program's start and end. gRunKALVORA creates the application object and stops with exit
 * code 1 when installation files or settings are missing. It then applies the option fonts,
 * registers the table windows, runs the configurator on a first start and sets up the language,
 * all before the main window is built. After the event loop ends, gFinalizeProgram marks dialogs
 * as shutting down and frees the project, ini manager, libraries and configuration manager in that
 * order.
 */
#include "src/shell/KVStartup.h"

#include "src/tables/KVTableWindows.h"

#include "qelcomponents/src/QELGlobalFont.h"
#include "qelcomponents/src/QELProxyStyle.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/Configurator/FConfigurator.h"
#include "src/Configurator/KVRegistry.h"
#include "src/Configurator/KVStartupSettings.h"
#include "src/common/KVGlobalFunc.h"
#include "src/common/KVInstallSettings.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVLibraryNames.h"
#include "src/settings/KVMessages.h"
#include "src/shell/FKALVORAMain.h"
#include "src/project/KVProject.h"
#include "src/shell/KVApplication.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {
const QString cOptionDataFile = QStringLiteral("KV_ConfigOptions.dat");

// The file name as the user finds it below the program folder.
QString Displayed(const QString &aFile)
{
    const QString program = gGetProgramFolder();
    QString f = aFile;
    // Strips the program folder so the box shows a short relative path; e.g. folder "/opt/kv/" and
    // "/opt/kv/lang/msg.lib" give "lang/msg.lib". Paths outside the folder are shown in full.
    if (f.startsWith(program))
        f = f.mid(program.size());
    return QDir::toNativeSeparators(f);
}
} // namespace

QString gStartErrorText()
{
    return QStringLiteral("Error Starting KALVORA!\r\n\r\nNot all relevant files were found.\r\n"
                          "Please check, if all necessary files are installed in the directory where "
                          "KALVORA.exe is located:\r\n\r\n");
}

QStringList gMissingInstallationFiles()
{
    QStringList missing;
    // The message library is the one named in the registry key lang/LngDLL, with the built-in
    // default name when no value is given.
    const QString messageLibrary = gTextLibraryFile(
        gReadRegString(QStringLiteral("lang"), QStringLiteral("LngDLL"), gDefaultMessageLibraryName(), true));
    if (!QFileInfo::exists(messageLibrary))
        missing << Displayed(messageLibrary);
    if (!QFileInfo::exists(gGetProgramFolder() + cOptionDataFile))
        missing << cOptionDataFile;
    return missing;
}

namespace {
// The start error box listing what is missing; false when anything is.
bool ReportMissing(const QStringList &aMissing)
{
    // Nothing missing means no box at all and true.
    if (aMissing.isEmpty())
        return true;
    QString text = gStartErrorText();
    for (const QString &m : aMissing)
        text += m + QStringLiteral("\r\n");
    gShowError(text);
    return false;
}
} // namespace

bool gCheckInstallation() { return ReportMissing(gMissingInstallationFiles()); }

// Without its settings the installation would protect the persons sheet with
// an empty password, which anyone could lift.
bool gCheckInstallSettings() { return ReportMissing(gMissingInstallSettings()); }

void gApplyOptionFonts()
{
    TQELGlobalFontSettings &g = gGlobalFontSettings();
    const TKVConfigMgr &cfg = gCfgMgr();
    g.FontName = cfg.DefaultFont;
    g.ContentFontName = cfg.DefaultContentFont;
    g.FontSize = cfg.DefaultFontSize;
    g.ContentFontSize = cfg.DefaultFontContentSize;
    g.FontOffset = cfg.DefaultFontOffset;
    g.ContentFontOffset = cfg.DefaultFontContentOffset;
}

bool gReadFirstStartFlag() { return gReadFirstStart(); }

void gRunFirstStartConfigurator()
{
    if (gReadFirstStartFlag())
        gShowConfigurator(nullptr);
}

void gSetupLanguage()
{
    gUnloadLibraries();
    gReadRegString(QStringLiteral("lang"), QStringLiteral("LngFile"), QStringLiteral("language\\Lang_DE.Lng"), true);
    gSetMessageLibraryName(
        gReadRegString(QStringLiteral("lang"), QStringLiteral("LngDLL"), gDefaultMessageLibraryName(), true));
}

bool gLoadProjectTexts()
{
    // Both steps must succeed: the file must exist and the library must load. Either failure shows
    // the same message.
    if (QFileInfo::exists(gTextLibraryFile(gProjectLibraryName())) && gLoadProjectTextLibrary())
        return true;
    gShowError(QStringLiteral("Language File could not be loaded!"));
    return false;
}

void gFinalizeProgram()
{
    // The shutdown flag is set first, before the singletons are freed.
    gSetDialogShutdown(true);
    gFinalizeProject();
    gFinalizeKVIniMgr();
    gUnloadLibraries();
    gFinalizeCfgMgr();
}

int gRunKALVORA(int argc, char **argv)
{
    TKVApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QEL"));
    QApplication::setApplicationName(QStringLiteral("KALVORA"));
    QApplication::setApplicationVersion(gGetFullVersion());

    // The checks short-circuit: the settings are only checked when the files are all present, and
    // the program ends before any window or font is set up.
    if (!gCheckInstallation() || !gCheckInstallSettings())
        return 1;
    gApplyOptionFonts();
    gRegisterTableWindows();
    gRunFirstStartConfigurator();
    gSetupLanguage();

    int result = 0;
    {
        // The block scope destroys the main window before gFinalizeProgram frees the singletons at
        // the end.
        std::unique_ptr<TfrmKALVORAMain> main;
        try {
            main = std::make_unique<TfrmKALVORAMain>();
        } catch (const std::exception &e) {
            gShowError(QString::fromUtf8(e.what()));
            gFinalizeProgram();
            return 1;
        }
        gSetupApplicationHints();
        gLoadProjectTexts();
        main->show();
        result = app.exec();
    }
    gFinalizeProgram();
    return result;
}
