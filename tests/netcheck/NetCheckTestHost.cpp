// The helper program as the tests start it: the very same run, with the
// test's certificate authority trusted and its local server as the way out.
// Every window the helper shows and every box it raises is written to the
// standard output; boxes are answered with OK. Only tests build this.
#include "netcheck/src/FFormMain.h"
#include "netcheck/src/WebJsonRequest.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>
#include <cstdio>

namespace {

void Say(const QString &aLine)
{
    std::fputs((aLine + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class TReportingResponder : public IMessageDlgResponder {
public:
    int Respond(const TMessageDlgRequest &aRequest) override
    {
        Say(QStringLiteral("box: ") + QString(aRequest.Text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return mrOk;
    }
};

class TShowReporter : public QObject {
public:
    bool eventFilter(QObject *aObject, QEvent *aEvent) override
    {
        if (aObject->objectName() != QLatin1String("FMain"))
            return false;
        auto *window = static_cast<QWidget *>(aObject);
        if (aEvent->type() == QEvent::Show)
            Say(QStringLiteral("shown: ") + window->windowTitle());
        else if (aEvent->type() == QEvent::WindowTitleChange && window->isVisible())
            Say(QStringLiteral("now: ") + window->windowTitle());
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    gSetProgramFolder(qEnvironmentVariable("KVTEST_PROGRAM_DIR"));
    QFile ca(qEnvironmentVariable("KVTEST_NETCHECK_CA"));
    ca.open(QIODevice::ReadOnly);
    gWebJsonRequest().SetTestTransport(
        QSslCertificate::fromData(ca.readAll()),
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                      quint16(qEnvironmentVariableIntValue("KVTEST_NETCHECK_PROXY_PORT"))));
    TReportingResponder responder;
    gSetMessageDlgResponder(&responder);
    TShowReporter reporter;
    app.installEventFilter(&reporter);
    const int result = gRunNetCheck(QApplication::arguments().mid(1));
    Say(QStringLiteral("ended"));
    return result;
}
