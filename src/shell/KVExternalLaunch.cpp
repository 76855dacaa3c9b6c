/*
 * Starts things outside the program. gShellOpen hands paths and addresses to the desktop. The
 * helper functions build the helper's command line, launch it detached in the program folder and
 * show an error box when that fails. A close request is sent to an open helper window over a local
 * socket.
 */
#include "src/shell/KVExternalLaunch.h"

#include "src/common/KVGlobalFunc.h"
#include "src/common/KVNetCheckSocket.h"
#include "src/common/KVProgramLaunch.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QUrl>

void gShellOpen(const QString &aPathOrAddress)
{
    const QString target = aPathOrAddress.trimmed();
    if (target.isEmpty())
        return;
    // Web addresses and mail links go as they are; anything else is a file or
    // folder, resolved against the program folder when relative.
    const QUrl url(target);
    if (url.isValid() && url.scheme().size() > 1 && !QFileInfo(target).isAbsolute()) {
        QDesktopServices::openUrl(url);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(gResolveProgramPath(target)));
}

QStringList gNetCheckArguments(TNetCheckKind aKind, bool aShowWindow)
{
    QStringList args{QStringLiteral("-v:") + gGetVersionTriple(), QStringLiteral("-b:") + gGetBuildNumber(),
                     QStringLiteral("-l:de")};
    if (aShowWindow)
        args << QStringLiteral("-f");
    args << QStringLiteral("-o") << QStringLiteral("-t");
    if (aKind == encUpdateInfo)
        args << QStringLiteral("-u") << QStringLiteral("-w:500");
    else
        args << QStringLiteral("-e") << QStringLiteral("-w:700");
    args << QStringLiteral("-h:500");
    return args;
}

QString gNetCheckProgram()
{
#ifdef Q_OS_WIN
    return gGetProgramFolder() + QStringLiteral("QEL_NetCheck.exe");
#else
    return gGetProgramFolder() + QStringLiteral("QEL_NetCheck");
#endif
}

bool gStartNetCheck(TNetCheckKind aKind, bool aShowWindow)
{
    const QString program = gNetCheckProgram();
    QString reason;
    // On failure gStartProgramDetached fills reason, and the error text shows it next to the
    // program path.
    if (gStartProgramDetached(program, gNetCheckArguments(aKind, aShowWindow), gGetProgramFolder(), reason))
        return true;
    gShowError(gLoadMessage(69, 30000, {QDir::toNativeSeparators(program), reason}));
    return false;
}

void gCloseNetCheckWindow(const QString &aTitle)
{
    // The helper listens on a local socket named after its window title.
    const QString name = gNetCheckCloseSocket(aTitle);
    // An empty socket name means there is nothing to connect to, so no request is sent.
    if (name.isEmpty())
        return;
    QLocalSocket socket;
    socket.connectToServer(name);
    // The short 200 ms waits keep the main window responsive when no helper is listening; the
    // write's outcome is not checked.
    if (!socket.waitForConnected(200))
        return;
    socket.write("close\n");
    socket.waitForBytesWritten(200);
    socket.disconnectFromServer();
}
