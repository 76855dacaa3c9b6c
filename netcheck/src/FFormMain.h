#pragma once

#include "netcheck/src/WebQRMFunc.h"

#include <QWidget>

class QLocalServer;
class TFQRMErrorList;
class TFQRMUpdateInfo;

// The helper's main window: shows one of the two views at a time. With both
// views requested, closing the known-errors list leads on to the update
// information when there is something to show.
//
// The main program asks the window to close through a local socket named
// after the window's title ("close" and a line feed).
class TFMain : public QWidget {
    Q_OBJECT
public:
    TFMain();
    ~TFMain() override;

    // Copies the settings, then builds the views.
    void AssignParameterConfig(const TParameterConfig &aConfig);
    // Derives the configuration again and builds both views anew.
    void EvaluationConfiguration();
    const TParameterConfig &Config() const { return FParConfig; }

    // Shows the requested view (known errors first); false when it has
    // nothing to show.
    bool ShowRequestedView();
    bool ShowErrorListView();
    bool ShowUpdateInfoView();

    TFQRMErrorList *ErrorListView() const { return FFormErrorList; }
    TFQRMUpdateInfo *UpdateInfoView() const { return FFormUpdateInfo; }
    QWidget *PanelMain() const { return FPanelMain; }

protected:
    void closeEvent(QCloseEvent *aEvent) override;

private:
    bool ShowView(TFQRMViewAbs *aView, TFQRMViewAbs *aOther);
    void CloseView(TFQRMViewAbs *aView);
    void ListenForCloseRequests(const QString &aTitle);

    QWidget *FPanelMain;
    TFQRMErrorList *FFormErrorList = nullptr;
    TFQRMUpdateInfo *FFormUpdateInfo = nullptr;
    TParameterConfig FParConfig;
    TAppConfig FAppConfig;
    QLocalServer *FCloseServer;
};

// The whole run of the helper after the application object exists:
// arguments without the program name. Always 0: the caller never waits.
int gRunNetCheck(const QStringList &aArguments);
