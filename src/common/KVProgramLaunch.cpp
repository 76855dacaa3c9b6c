/*
 * Checks that a program file exists and is executable, then starts it detached through QProcess.
 * The check runs first, so a missing or non-executable file yields a fixed reason rather than
 * QProcess's own error text.
 */
#include "src/common/KVProgramLaunch.h"

#include <QFileInfo>
#include <QProcess>

QString gProgramFileProblem(const QString &aProgram)
{
    const QFileInfo info(aProgram);
    if (!info.exists())
        return QStringLiteral("The file does not exist.");
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("The file is not an executable program.");
    return {};
}

bool gStartProgramDetached(const QString &aProgram, const QStringList &aArguments, const QString &aWorkingFolder,
                           QString &aError)
{
    aError = gProgramFileProblem(aProgram);
    if (!aError.isEmpty())
        return false;
    QProcess process;
    process.setProgram(aProgram);
    process.setArguments(aArguments);
    process.setWorkingDirectory(aWorkingFolder);
    if (process.startDetached())
        return true;
    // Reached only for a file that passed the check, so this reason comes from the start itself.
    aError = process.errorString();
    return false;
}
