// The main window's options dialog and the command that opens it.
#include "src/shell/FKALVORAMain.h"

#include "qelconfigmanager/src/FConfigMgrUI.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QAction>

void TfrmKALVORAMain::CreateOptionsDialog()
{
    // Built on its first show; a dialog with this window as parent opens
    // centred on it.
    FFormOptions = new TFormConfigMgrUI(gCfgMgr(), false, this);
    FFormOptions->resize(800, 500);
    FFormOptions->setWindowTitle(gLoadMessage(1, 60000));

    QAction *a = Command(QStringLiteral("actExtrasOptions"));
    connect(a, &QAction::triggered, this, [this] { actExtrasOptionsExecute(); });
    FCommandsWithHandler.append(a);
    a->setEnabled(true);
}

void TfrmKALVORAMain::actExtrasOptionsExecute()
{
    // What the tables show follows the options through the store's change
    // notification, during the dialog and after it.
    try {
        gCfgMgr().ReadProperties();
        FFormOptions->ShowGUI(true);
    } catch (const std::exception &e) {
        gShowError(gLoadMessage(201, 28000) + QStringLiteral("\r\n") +
                   gLoadMessage(133, 28000, {QString::fromUtf8(e.what())}));
    }
}
