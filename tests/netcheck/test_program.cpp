// The helper as a program: started with its real command line, against the
// local test server, and the shipped program with lines it must refuse.
#include "src/common/KVNetCheckSocket.h"
#include "tests/netcheck/NetCheckTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs the test host as a child process while the fixture's in-process server answers it. The
// authority is written to ca.pem, because the child reads it through KVTEST_NETCHECK_CA.
class Program : public TNetCheckFixture {
protected:
    Program()
    {
        QFile ca(FScratch.filePath(QStringLiteral("ca.pem")));
        EXPECT_TRUE(ca.open(QIODevice::WriteOnly));
        ca.write(FCertificates.Ca.toPem());
    }
    // Starts the helper and waits until it shows a window or ends.
    void Start(const QString &aLine, const QSslCertificate *aCa = nullptr)
    {
        // A different authority overwrites ca.pem, so the child no longer trusts the server.
        if (aCa) {
            QFile ca(FScratch.filePath(QStringLiteral("ca.pem")));
            ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
            ca.write(aCa->toPem());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the child create windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KVTEST_PROGRAM_DIR"), gGetProgramFolder());
        env.insert(QStringLiteral("KVTEST_NETCHECK_CA"), FScratch.filePath(QStringLiteral("ca.pem")));
        env.insert(QStringLiteral("KVTEST_NETCHECK_PROXY_PORT"), QString::number(FServer.serverPort()));
        // Keeps the child's settings inside the scratch folder.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FScratch.filePath(QStringLiteral("config")));
        // The user's own runtime folder: the close sockets live here.
        QDir(FScratch.path()).mkdir(QStringLiteral("runtime"));
        // Owner-only rights on the runtime folder; RequestClose checks that the close sockets
        // created in it are owner-only too.
        QFile::setPermissions(Runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
        // Points temporary files at the scratch folder, so RequestClose can check that no socket
        // was made there.
        env.insert(QStringLiteral("TMPDIR"), FScratch.path());
        FProcess.setProcessEnvironment(env);
        FProcess.start(QStringLiteral(KV_NETCHECK_TESTHOST), aLine.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        ASSERT_TRUE(FProcess.waitForStarted());
        // Returns after the first line or the end of the helper, so Shown() may already hold the
        // first window.
        WaitForLine();
    }
    // Serves the test server while the helper runs, until it writes a line
    // or ends.
    // False when the helper said nothing and did not end within 30 s.
    bool WaitForLine()
    {
        // A local event loop keeps the in-process server serving the child while the test waits.
        // It quits on new output, on the child's end or after 30 seconds.
        QEventLoop loop;
        bool timedOut = false;
        QObject::connect(&FProcess, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        QObject::connect(&FProcess, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        // The loop is skipped when a line is already waiting or the child has ended. Otherwise it
        // would wait the full 30 seconds for a signal that has already passed.
        if (FProcess.state() != QProcess::NotRunning && !FProcess.canReadLine())
            loop.exec();
        while (FProcess.canReadLine())
            FOutput << QString::fromUtf8(FProcess.readLine()).trimmed();
        return !timedOut;
    }
    void WaitForEnd()
    {
        // Keeps collecting output until the child has ended, and kills it if it stays silent for
        // 30 seconds.
        while (FProcess.state() != QProcess::NotRunning)
            if (!WaitForLine()) {
                ADD_FAILURE() << "the helper did not end: " << FOutput.join(QLatin1Char('|')).toStdString();
                FProcess.kill();
                FProcess.waitForFinished();
                return;
            }
        // Collects whatever was written just before the end. "ended" is written by the host only
        // after gRunNetCheck returns.
        WaitForLine();
        EXPECT_EQ(FProcess.exitCode(), 0);
        EXPECT_EQ(FOutput.last(), QStringLiteral("ended"));
    }
    QString Runtime() const { return FScratch.filePath(QStringLiteral("runtime")); }
    // Asks the helper's window of that title to close, as KALVORA does; the
    // socket is the user's alone.
    void RequestClose(const QString &aTitle)
    {
        // The socket name is derived from the window title by gNetCheckCloseSocketName, the same
        // function the helper uses.
        const QString name = QDir(Runtime()).filePath(gNetCheckCloseSocketName(aTitle));
        const QFileInfo socketFile(name);
        EXPECT_TRUE(socketFile.exists()) << name.toStdString();
        EXPECT_FALSE(socketFile.permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther))
            << "others could connect";
        EXPECT_FALSE(QFileInfo::exists(FScratch.filePath(aTitle))) << "nothing in the shared temporary folder";
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(5000)) << aTitle.toStdString();
        // The whole request is the single line "close".
        socket.write("close\n");
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    QStringList Shown() const { return FOutput.filter(QRegularExpression(QStringLiteral("^shown: "))); }

    QTemporaryDir FScratch;
    QProcess FProcess;
    QStringList FOutput;
};

// Each answer holds records before "|||" and error records after it. cNoErrors has an empty error
// part, and cNothingNew publishes only the running version.
const QByteArray cWithErrors = R"({"v":["1.5.0","1","a|b","normal","1"],"n":["1.6.0","2","neu|new","normal","2"]}|||)"
                               R"({"e":["K-7","Absturz|Crash","|","relevant"]})";
const QByteArray cNoErrors = R"({"v":["1.5.0","1","a|b","normal","1"],"n":["1.6.0","2","neu|new","normal","2"]}|||{})";
const QByteArray cNothingNew = R"({"v":["1.5.0","1","a|b","normal","1"]}|||{})";

} // namespace

// Every case ends without a window. Valid lines fetch once, and refused lines end before any
// request is made.
TEST_F(Program, NothingToShowEndsWithoutAWindow)
{
    struct {
        const char *Case;
        QByteArray Answer;
        QString Line;
        int Requests;
    } cases[] = {
        {"start-up check, no known errors", cNoErrors, "-v:1.5.0 -b:1 -l:de -o -t -e -w:700 -h:500", 1},
        {"both views, no errors but an update", cNoErrors, "-v:1.5.0 -b:1 -o -e -u", 1},
        {"update check, nothing new", cNothingNew, "-v:1.5.0 -b:1 -o -u", 1},
        {"invalid: -l without a value", cWithErrors, "-v:1.5.0 -b:1 -l -o -e -f", 0},
        {"invalid: -i and -o", cWithErrors, "-v:1.5.0 -b:1 -i -o -e -f", 0},
        {"invalid: no view", cWithErrors, "-v:1.5.0 -b:1 -o -f", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        FServer.SetAnswer(c.Answer);
        FOutput.clear();
        // The server lives across all cases, so requests are counted as a difference.
        const int before = FServer.RequestCount();
        Start(c.Line);
        WaitForEnd();
        EXPECT_TRUE(Shown().isEmpty()) << FOutput.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(FServer.RequestCount() - before, c.Requests);
    }
}

TEST_F(Program, KnownErrorsThenUpdateInformationAndCloseByTitle)
{
    FServer.SetAnswer(cWithErrors);
    Start(QStringLiteral("-v:1.5.0 -b:1 -l:de -o -t -E -x u -w:700 -h:500"));
    // The first window is the error list in German, which -l:de asks for.
    ASSERT_EQ(Shown(), QStringList{"shown: KALVORA Fehlerliste"}) << FOutput.join(QLatin1Char('|')).toStdString();
    RequestClose(QStringLiteral("KALVORA Fehlerliste"));
    // The close leads on to the update information (an update exists).
    while (FProcess.state() != QProcess::NotRunning && !FOutput.contains(QStringLiteral("now: KALVORA Versionsinformation")))
        if (!WaitForLine())
            break;
    ASSERT_TRUE(FOutput.contains(QStringLiteral("now: KALVORA Versionsinformation")))
        << FOutput.join(QLatin1Char('|')).toStdString();
    RequestClose(QStringLiteral("KALVORA Versionsinformation"));
    WaitForEnd();
    // A single fetch serves both views.
    EXPECT_EQ(FServer.RequestCount(), 1);
    EXPECT_EQ(FServer.Requests().first(), QStringLiteral("GET /kalvora/netcheck?version=1.5.0&build=1"));
}

TEST_F(Program, AnUntrustedServerIsReportedOnceUnderC)
{
    FServer.SetAnswer(cWithErrors);
    // An authority from a separate call never signed the server's certificate, so TLS verification
    // fails.
    const QSslCertificate stranger = gMakeTestCertificates(cServiceHost).Ca;
    Start(QStringLiteral("-v:1.5.0 -b:1 -o -e -c"), &stranger);
    WaitForEnd();
    EXPECT_TRUE(Shown().isEmpty());
    const QStringList boxes = FOutput.filter(QRegularExpression(QStringLiteral("^box: ")));
    ASSERT_EQ(boxes.size(), 1) << FOutput.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes[0].contains(QLatin1String("Connection error: "))) << boxes[0].toStdString();
    // The tunnel may still open, but no GET arrives, because the handshake fails first.
    EXPECT_EQ(FServer.RequestCount(), 0);
}

TEST(ShippedProgram, RefusedCommandLinesEndAtOnce)
{
    // An empty line, a malformed version and a line without -o. The installed program runs without
    // the test environment, so it must refuse each line itself, end normally with code 0 and write
    // nothing.
    for (const QString &line : {QString(), QStringLiteral("-v:1:2:3 -b:1 -o -e"), QStringLiteral("-v:1.5.0 -b:1 -e")}) {
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        helper.setProcessEnvironment(env);
        helper.start(kvtest::InstalledProgramDir() + QStringLiteral("QEL_NetCheck"),
                     line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        ASSERT_TRUE(helper.waitForFinished(20000)) << line.toStdString();
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(helper.exitCode(), 0);
        EXPECT_TRUE(helper.readAll().isEmpty());
    }
}
