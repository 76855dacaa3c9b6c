#include "src/logic/CodeVisualisation.h"

#include "src/common/KVGlobalFunc.h"
#include "src/common/KVProgramLaunch.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectFile.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QDir>
#include <QFileInfo>

QString gCodeVisualisationProgram()
{
#ifdef Q_OS_WIN
    return gResolveProgramPath(QStringLiteral("grafolux/Grafolux.exe"));
#else
    return gResolveProgramPath(QStringLiteral("grafolux/Grafolux"));
#endif
}

QStringList gCodeVisualisationArguments(const QString &aProjectFile)
{
    return {QDir::toNativeSeparators(aProjectFile), QFileInfo(aProjectFile).fileName()};
}

namespace {

void ShowNotStarted(const QString &aProgram, const QString &aReason, QWidget *aOwner)
{
    gShowError(gLoadMessage(4025, 30000, {QDir::toNativeSeparators(aProgram), aReason}), aOwner);
}

} // namespace

bool gStartCodeVisualisation(QWidget *aOwner)
{
    const QString projectFile = gProject().FileName();
    if (projectFile.isEmpty())
        return false;
    const QString program = gCodeVisualisationProgram();
    // Asking and saving would be in vain when there is nothing to start.
    if (const QString problem = gProgramFileProblem(program); !problem.isEmpty()) {
        ShowNotStarted(program, problem, aOwner);
        return false;
    }
    // The program reads the file, so what the user changed must be in it.
    // Whoever cannot change the project has nothing to save, and a file
    // opened read-only belongs to someone else's session: it is not written.
    if (gMayChangeProject()) {
        if (!gAskOkAbort(gLoadMessage(29906, 0), aOwner, mbAbort))
            return false;
        if (!gSaveAllTablesToXLSFile(false))
            return false;
    }
    QString reason;
    if (gStartProgramDetached(program, gCodeVisualisationArguments(projectFile), QFileInfo(program).absolutePath(),
                              reason))
        return true;
    ShowNotStarted(program, reason, aOwner);
    return false;
}
