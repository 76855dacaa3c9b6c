// kalvora-cli: the checks of KALVORA without a screen, for build pipelines.
//
//   kalvora-cli [--lang de|en] check [--json] [--all-checks] FILE
//   kalvora-cli [--lang de|en] checksum [--update] FILE
//   kalvora-cli --lang de|en setup --workdir FOLDER [--datafiles]
//
// check and checksum never read nor change the user's program settings;
// setup is the one command that writes them.
//
// Exit status: 0 nothing found (checksums match, checksum renewed), 1
// findings (checksums differ, or the checksum was renewed but the save
// warned, e.g. that it made no backup, or the lock and owner files of the
// renewal stayed behind), 2 the file cannot be opened or the
// command was refused, 3 wrong command line.
#include "src/cli/KVHeapPages.h"
#include "src/cli/KVProjectCheck.h"
#include "src/cli/KVSetupCommand.h"

#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/project/KVProject.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVLibraryNames.h"
#include "src/settings/KVMessages.h"
#include "src/tables/KVTableWindows.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace {

enum : int { cExitClean = 0, cExitFindings = 1, cExitNotOpened = 2, cExitUsage = 3 };

void Print(FILE *aStream, const QString &aText)
{
    const QByteArray bytes = aText.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), aStream);
    std::fflush(aStream);
}

void PrintLine(FILE *aStream, const QString &aText) { Print(aStream, aText + QLatin1Char('\n')); }

int Usage(const QString &aProblem)
{
    if (!aProblem.isEmpty())
        PrintLine(stderr, gLoadMessage(7914, 30000, {aProblem}));
    Print(stderr, gLoadMessage(7900, 30000));
    return cExitUsage;
}

int RunCheck(const QString &aFile, bool aJson, bool aAllChecks)
{
    const TKVCheckResult result = gCheckProject(aFile, aAllChecks);
    if (aJson)
        Print(stdout, QString::fromUtf8(gFindingsAsJson(result, aFile)));
    else
        Print(stdout, gFindingsAsText(result.Findings, aFile));
    if (!result.Opened) {
        PrintLine(stderr, result.FailureReason);
        return cExitNotOpened;
    }
    return result.HasFindings() ? cExitFindings : cExitClean;
}

int RunChecksum(const QString &aFile, bool aUpdate)
{
    const TKVChecksumResult result = aUpdate ? gUpdateProjectChecksum(aFile) : gReadProjectChecksum(aFile);
    if (!result.Opened) {
        PrintLine(stderr, result.FailureReason);
        return cExitNotOpened;
    }
    auto shown = [](const QString &aValue) {
        return aValue.trimmed().isEmpty() ? gLoadMessage(7910, 30000) : aValue.trimmed();
    };
    PrintLine(stdout, gLoadMessage(7906, 30000, {shown(result.Stored)}));
    PrintLine(stdout, gLoadMessage(7907, 30000, {shown(result.Computed)}));
    if (aUpdate) {
        // Saved, but not as promised (7913 names the backup): the save's own
        // words say what is missing.
        for (const QString &warning : result.SaveWarnings)
            PrintLine(stderr, warning);
        if (!result.CloseFailure.isEmpty())
            PrintLine(stderr, result.CloseFailure);
        if (!result.SaveWarnings.isEmpty() || !result.CloseFailure.isEmpty())
            return cExitFindings;
        PrintLine(stdout, gLoadMessage(7913, 30000, {QFileInfo(aFile).absoluteFilePath()}));
        return cExitClean;
    }
    PrintLine(stdout, gLoadMessage(result.Matches() ? 7908 : 7909, 30000));
    return result.Matches() ? cExitClean : cExitFindings;
}

// Only what the program itself reports reaches the streams; Qt's notes on
// the environment (no runtime folder, offscreen platform) do not.
void QuietQtMessages(QtMsgType aType, const QMessageLogContext &, const QString &aMessage)
{
    if (aType == QtCriticalMsg || aType == QtFatalMsg)
        PrintLine(stderr, aMessage);
}

} // namespace

int main(int argc, char **argv)
{
    gUseHugePagesForHeap();
    // No display is needed: the table windows are never shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQtMessages);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kalvora-cli"));
    QApplication::setApplicationVersion(gGetFullVersion());
    QStringList args = QApplication::arguments().mid(1);
    QString lang = QLocale::system().language() == QLocale::German ? QStringLiteral("DE") : QStringLiteral("EN");
    bool langGiven = false;
    if (const qsizetype i = args.indexOf(QStringLiteral("--lang")); i >= 0) {
        lang = args.value(i + 1).toUpper();
        args.remove(i, std::min<qsizetype>(2, args.size() - i));
        langGiven = true;
    }
    for (qsizetype i = 0; i < args.size(); ++i)
        if (args[i].startsWith(QLatin1String("--lang="))) {
            lang = args[i].mid(7).toUpper();
            args.remove(i--);
            langGiven = true;
        }
    // The checks neither read nor change the user's program settings: the
    // same file gives the same answer on every machine. Only setup, which
    // is there to write them, works on the user's own.
    const bool setup = args.value(0) == QLatin1String("setup");
    QTemporaryDir settings;
    if (!setup) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    }
    // The shipped option defaults, never the user's options: neither read
    // nor written.
    gUseDefaultOptions();
    const bool knownLang = lang == QLatin1String("DE") || lang == QLatin1String("EN");
    gSetMessageLibraryName(gMessageLibraryName(knownLang ? lang : QStringLiteral("EN")));
    if (!knownLang)
        return Usage(QStringLiteral("--lang ") + lang);
    if (!gLoadProjectTextLibrary()) {
        PrintLine(stderr, QStringLiteral("Language File could not be loaded!"));
        return cExitNotOpened;
    }

    int result = cExitUsage;
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        Print(stdout, gLoadMessage(7900, 30000));
        result = cExitClean;
    } else if (args.contains(QStringLiteral("--version"))) {
        PrintLine(stdout, QStringLiteral("kalvora-cli ") + gGetFullVersion());
        result = cExitClean;
    } else if (setup) {
        args.removeFirst();
        const qsizetype workdir = args.indexOf(QStringLiteral("--workdir"));
        QStringList unknown = args;
        if (workdir >= 0)
            unknown.remove(workdir, std::min<qsizetype>(2, unknown.size() - workdir));
        unknown.removeAll(QStringLiteral("--datafiles"));
        // No default for what setup writes: the language and the folder are said.
        auto missing = [](const QString &aOption) {
            PrintLine(stderr, gLoadMessage(7953, 30000, {aOption}));
            return Usage(QString());
        };
        if (!langGiven)
            result = missing(QStringLiteral("--lang de|en"));
        else if (workdir < 0 || args.value(workdir + 1).isEmpty() || args.value(workdir + 1).startsWith(QLatin1String("--")))
            result = missing(QStringLiteral("--workdir"));
        else if (!unknown.isEmpty())
            result = Usage(unknown.join(QLatin1Char(' ')));
        else {
            const TKVSetupResult done = gRunSetup(lang, args);
            for (const QString &line : done.Output)
                PrintLine(stdout, line);
            for (const QString &line : done.Errors)
                PrintLine(stderr, line);
            result = done.ExitCode;
        }
    } else {
        const QString command = args.value(0);
        if (!args.isEmpty())
            args.removeFirst();
        const bool check = command == QLatin1String("check");
        const bool flag = args.removeAll(check ? QStringLiteral("--json") : QStringLiteral("--update")) > 0;
        const bool allChecks = check && args.removeAll(QStringLiteral("--all-checks")) > 0;
        if (!check && command != QLatin1String("checksum"))
            result = Usage(command);
        else if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
            result = Usage(args.join(QLatin1Char(' ')));
        else {
            gRegisterTableWindows();
            result = check ? RunCheck(args.first(), flag, allChecks) : RunChecksum(args.first(), flag);
        }
    }
    gSetDialogShutdown(true);
    gFinalizeProject();
    gFinalizeKVIniMgr();
    gUnloadLibraries();
    gFinalizeCfgMgr();
    return result;
}
