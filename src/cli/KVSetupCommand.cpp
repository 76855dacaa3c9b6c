/*
 * Runs the configurator's setup without a dialog, driven by the command-line arguments. It first
 * reads the first-start flag, the language file and the working folder, then writes the absolute
 * form of the folder given after --workdir. The folder is checked through TStreamReport, which
 * puts notes in Output and warnings and errors in Errors. With --datafiles, the data files are
 * then provided. The language and the first-start flag are written only after those steps succeed;
 * a refusal returns exit code 2 with nothing more stored.
 */
#include "src/cli/KVSetupCommand.h"

#include "src/Configurator/KVDataFiles.h"
#include "src/Configurator/KVLanguageFiles.h"
#include "src/Configurator/KVStartupSettings.h"
#include "src/Configurator/KVWorkingFolder.h"
#include "src/settings/KVMessages.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Notes go to standard output, failures to standard error; the one
// question (create the folder?) is answered by the command itself.
class TStreamReport : public IKVSetupReport {
public:
    explicit TStreamReport(TKVSetupResult &aResult) : FResult(aResult) {}
    void Info(const QString &aText) override { FResult.Output << aText; }
    void Warning(const QString &aText) override { FResult.Errors << aText; }
    void Error(const QString &aText) override { FResult.Errors << aText; }
    // Any question gets yes, so the folder check goes on wherever it would ask.
    bool AskYesNo(const QString &) override { return true; }

private:
    TKVSetupResult &FResult;
};

enum : int { cExitDone = 0, cExitRefused = 2 };

} // namespace

TKVSetupResult gRunSetup(const QString &aLanguageCode, const QStringList &aArgs)
{
    TKVSetupResult result;
    TStreamReport report(result);
    // Without --workdir, indexOf gives -1 and value(0) takes the first argument; with --workdir
    // last, value returns an empty string.
    const QString folder = aArgs.value(aArgs.indexOf(QStringLiteral("--workdir")) + 1);
    const bool dataFiles = aArgs.contains(QStringLiteral("--datafiles"));

    // The configuration texts in the language being set up.
    int offset = 0;
    // No matching code leaves offset 0; with several matches, the last one wins.
    for (const TKVLanguageFile &f : gFindLanguageFiles())
        if (f.Code.compare(aLanguageCode, Qt::CaseInsensitive) == 0)
            offset = f.Offset;

    // Read as the configurator reads them when it opens, so that the same
    // values are written back where they are missing.
    const bool firstStart = gReadFirstStart();
    gDefaultWorkingFolder();
    const QString previousLanguage = gReadLanguageFile(QString());
    const QString initial = gReadWorkingFolder();
    const QString absolute = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
    gWriteWorkingFolder(absolute);
    const QString stored = gReadWorkingFolder();
    bool exists = QFileInfo(stored).isDir();
    // This amounts to: first start, a changed folder or a missing one. Only an unchanged, existing
    // folder after first start skips the check.
    if ((gSameFolder(stored, initial) && firstStart) || !gSameFolder(stored, initial) || !exists) {
        const TKVFolderCheck check = gCheckWorkingFolder(stored, efaYes, firstStart, offset, report);
        if (check == efcFailed) {
            result.ExitCode = cExitRefused;
            return result;
        }
        // A passed check counts the folder as present, so the data files can be provided.
        exists = true;
    }
    result.Output << gLoadMessage(7950, 30000, {stored});
    if (dataFiles && exists) {
        QStringList written;
        if (!gProvideDataFiles(stored, offset, report, &written)) {
            result.ExitCode = cExitRefused;
            return result;
        }
        for (const QString &w : written)
            result.Output << gLoadMessage(7951, 30000, {QDir::toNativeSeparators(w)});
    }
    const QString code = aLanguageCode.toUpper();
    gStoreLanguage(code);
    gWriteFirstStart(false);
    result.Output << gLoadMessage(7952, 30000, {gLanguageFileValue(code)});
    // The language-change note needs a stored earlier language that differs from the new one,
    // outside first start.
    if (!firstStart && !previousLanguage.isEmpty()
        && previousLanguage.compare(gLanguageFileValue(code), Qt::CaseInsensitive) != 0)
        result.Output << gLoadMessage(30, 60000);
    return result;
}
