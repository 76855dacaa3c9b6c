/*
 * Runs the update-check helper. gRunNetCheck parses the arguments and evaluates one throwaway
 * view, and only when that view has something to show does it build the main window. The window
 * creates both views in its panel, shows one at a time, and serves a local socket on which a
 * "close" line closes it. Closing the known-errors list can lead on to the update information
 * instead of ending the run.
 */
#include "netcheck/src/FFormMain.h"

#include "netcheck/src/FormQRMErrorList.h"
#include "netcheck/src/FormQRMUpdateInfo.h"
#include "netcheck/src/WebJsonRequest.h"
#include "src/common/KVNetCheckSocket.h"
#include "src/settings/KVDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVBoxLayout>

TFMain::TFMain() : FPanelMain(new QWidget(this)), FCloseServer(new QLocalServer(this))
{
    setObjectName(QStringLiteral("FMain"));
    FPanelMain->setObjectName(QStringLiteral("PanelMain"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPanelMain);
    // EvaluationConfiguration adds the views to the panel's own layout, so that layout must exist
    // before the first call there.
    new QVBoxLayout(FPanelMain);
    FPanelMain->layout()->setContentsMargins(0, 0, 0, 0);
    setMinimumSize(400, 300);
    resize(480, 360);
    // Reads the global that gRunNetCheck sets before this window is built.
    setWindowFlag(Qt::WindowStaysOnTopHint, gStayOnTop());

    // Until the command line says otherwise.
    FParConfig.AppVersion = QStringLiteral("0.6.17");
    FParConfig.AppBuild = QStringLiteral("0.6.17");
    FParConfig.AppLanguage = appDE;
    FParConfig.AppSoftwareType = webKALSVORA;
    FParConfig.AppFormMessageTypes = gMessageTypeBit(webErrorList);
    FAppConfig.AppRegSection = gText(102);
    FAppConfig.AppRegErrorListKeyName = gText(103);

    // Each connecting socket deletes itself on disconnect. A complete first line reading "close"
    // closes the window through the event queue, after the read handler has returned.
    connect(FCloseServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = FCloseServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->canReadLine() && socket->readLine().trimmed() == "close")
                    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            });
        }
    });
}

TFMain::~TFMain() = default;

void TFMain::AssignParameterConfig(const TParameterConfig &aConfig)
{
    FParConfig = aConfig;
    EvaluationConfiguration();
}

void TFMain::EvaluationConfiguration()
{
    // The old views are deleted first, then both are built anew in the panel. Either may come back
    // null, and the loop skips it; views stay hidden until ShowView.
    delete FFormErrorList;
    delete FFormUpdateInfo;
    FFormErrorList = nullptr;
    FFormUpdateInfo = nullptr;
    FAppConfig = BuildAppConfig(FParConfig);
    FFormErrorList = CreateErrorListForm(FPanelMain, FParConfig, FAppConfig);
    FFormUpdateInfo = CreateUpdateInfoForm(FPanelMain, FParConfig, FAppConfig);
    for (QWidget *view : {static_cast<QWidget *>(FFormErrorList), static_cast<QWidget *>(FFormUpdateInfo)}) {
        if (!view)
            continue;
        view->hide();
        FPanelMain->layout()->addWidget(view);
    }
}

bool TFMain::ShowRequestedView()
{
    return FParConfig.Wants(webErrorList) ? ShowErrorListView() : ShowUpdateInfoView();
}

bool TFMain::ShowErrorListView() { return ShowView(FFormErrorList, FFormUpdateInfo); }
bool TFMain::ShowUpdateInfoView() { return ShowView(FFormUpdateInfo, FFormErrorList); }

void TFMain::CloseView(TFQRMViewAbs *aView)
{
    if (!aView || aView->isHidden())
        return;
    // Only the error list saves its hidden entries to the registry on closing; the update view is
    // just hidden.
    if (aView == FFormErrorList)
        FFormErrorList->CloseView();
    else
        aView->hide();
}

bool TFMain::ShowView(TFQRMViewAbs *aView, TFQRMViewAbs *aOther)
{
    CloseView(aOther);
    if (!aView)
        return false;
    // The evaluation may find nothing to show, and then the window keeps its current title and
    // size.
    aView->ProcessNetCheckEvaluation();
    if (!aView->AppReadyToShow())
        return false;
    if (FParConfig.AppSoftwareType == webTORVALE)
        aView->ShowTORVALEIcon();
    else if (FParConfig.AppSoftwareType == webKALSVORA)
        aView->ShowKALVORAIcon();
    // Listening first: whoever sees the new title can already ask to close.
    ListenForCloseRequests(aView->windowTitle());
    setWindowTitle(aView->windowTitle());
    setWindowIcon(aView->windowIcon());
    // A value of -1 keeps the view's own size. For example, with AppWidth -1 and a view 700 wide,
    // the window becomes 700 wide.
    const int width = FParConfig.AppWidth == -1 ? aView->width() : FParConfig.AppWidth;
    const int height = FParConfig.AppHeight == -1 ? aView->height() : FParConfig.AppHeight;
    resize(width, height);
    aView->show();
    return true;
}

void TFMain::ListenForCloseRequests(const QString &aTitle)
{
    // Stops the socket of any earlier title, so at most one name is served at a time.
    FCloseServer->close();
    if (aTitle.isEmpty())
        return;
    const QString name = gNetCheckCloseSocket(aTitle);
    if (name.isEmpty())
        return;
    // Only the user himself may connect.
    FCloseServer->setSocketOptions(QLocalServer::UserAccessOption);
    // If listening still fails after the retry below, no close requests are received.
    if (!FCloseServer->listen(name)) {
        // A socket left behind by a helper that did not end cleanly.
        QLocalServer::removeServer(name);
        FCloseServer->listen(name);
    }
}

void TFMain::closeEvent(QCloseEvent *aEvent)
{
    // With both views requested and the error list closing, the update view is tried at its own
    // size; when it has content the close is refused and the window stays open. The next close
    // finds the update view showing and ends.
    const bool updateShowing = FFormUpdateInfo && !FFormUpdateInfo->isHidden();
    if (!updateShowing && FParConfig.Wants(webErrorList) && FParConfig.Wants(webUpdateInfo)) {
        FParConfig.AppWidth = -1;
        FParConfig.AppHeight = -1;
        if (ShowUpdateInfoView()) {
            aEvent->ignore();
            return;
        }
    }
    // Hides both views, which saves the error list's hidden entries, and stops listening.
    CloseView(FFormErrorList);
    CloseView(FFormUpdateInfo);
    FCloseServer->close();
    aEvent->accept();
}

int gRunNetCheck(const QStringList &aArguments)
{
    TParameterConfig settings;
    if (!ParseCommandLine(aArguments, settings))
        return 0;
    const TAppConfig config = BuildAppConfig(settings);

    // The only network request of the run; every later one is answered from
    // the cache.
    bool ready = false;
    // The evaluating view has no parent and is freed at the end of its block. In the error-list
    // branch, an exception is reported in a message box and leaves ready false.
    if (settings.Wants(webErrorList)) {
        std::unique_ptr<TFQRMErrorList> check(CreateErrorListForm(nullptr, settings, config));
        if (check) {
            try {
                check->ProcessNetCheckEvaluation();
                ready = check->AppReadyToShow();
            } catch (const std::exception &e) {
                gMessageDlg(QStringLiteral("Error on ProcessNetCheckEvaluation (Message: %1)")
                                .arg(QString::fromUtf8(e.what())),
                            mtError, gBtn(mbOK));
            }
        }
    } else {
        std::unique_ptr<TFQRMUpdateInfo> check(CreateUpdateInfoForm(nullptr, settings, config));
        if (check) {
            check->ProcessNetCheckEvaluation();
            ready = check->AppReadyToShow();
        }
    }
    int result = 0;
    if (ready) {
        // This is set before TFMain exists, since its constructor reads it.
        gSetStayOnTop(settings.AppStayOnTop);
        TFMain main;
        // Dialogs opened during the run belong to this window; the owner is reset before the
        // window is destroyed.
        gSetDefaultDialogOwner(&main);
        main.AssignParameterConfig(settings);
        if (main.ShowRequestedView()) {
            main.show();
            QApplication::exec();
        }
        gSetDefaultDialogOwner(nullptr);
    }
    // This cleanup runs whether or not the window was shown, and the result stays 0.
    gFreeWebJsonRequest();
    gUnloadNetCheckLibrary();
    return result;
}
