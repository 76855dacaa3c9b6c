// Main window: the project team, login and user administration commands,
// and what the login windows may ask of the main window.
#include "src/shell/FKALVORAMain.h"

#include "src/history/ProjectHistoryController.h"
#include "src/project/KVProject.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVMessages.h"
#include "src/table/FKALVORATableAbs.h"
#include "src/tables/FProject.h"
#include "src/users/FAdmin.h"
#include "src/users/FLoginLogout.h"
#include "src/users/FPersons.h"
#include "src/users/KVUserSession.h"

#include <QAction>
#include <QLabel>

namespace {

// A window of the team commands opens over the middle of the main window;
// with aSize it takes that size first (bounded by the main window's).
void CentreOn(QWidget &aWindow, const QWidget &aMain, QSize aSize = QSize())
{
    if (aSize.isValid())
        aWindow.resize(aSize.boundedTo(aMain.size()));
    else
        aWindow.adjustSize();
    aWindow.move(aMain.geometry().center() - QPoint(aWindow.width() / 2, aWindow.height() / 2));
}

} // namespace

// The login windows reach the main window's roles and save commands here.
class TfrmKALVORAMain::TSessionHost : public IKVUserSessionHost {
public:
    explicit TSessionHost(TfrmKALVORAMain &aMain) : FMain(aMain) {}
    void ShowRolesOfUser() override { FMain.SetRolesOfUserInGUI(&FMain); }
    void SwitchRole(int aRole) override { FMain.SetUserRole(&FMain, aRole); }
    bool SaveEnabled() const override { return FMain.Command(QStringLiteral("actFileSave"))->isEnabled(); }
    bool SaveProject() override { return FMain.SaveAllTablesToXLSFile(false); }
    void SaveProjectAs() override { FMain.FileSaveAsCommand(); }
    void SetSaveCommandsEnabled(bool aSave, bool aSaveAs) override
    {
        FMain.SetCommandEnabled(FMain.Command(QStringLiteral("actFileSave")), aSave);
        FMain.SetCommandEnabled(FMain.Command(QStringLiteral("actFileSaveAs")), aSaveAs);
    }

private:
    TfrmKALVORAMain &FMain;
};

void TfrmKALVORAMain::ConnectUserCommands()
{
    FSessionHost = std::make_unique<TSessionHost>(*this);
    gSetUserSessionHost(FSessionHost.get());
    FFormLogin = new TfrmLoginLogout(this);
    FFormLogin->setWindowFlag(Qt::Dialog);
    FFormAdmin = new TfrmAdmin(this);
    FFormAdmin->setWindowFlag(Qt::Dialog);
    auto handle = [this](const char *aName, std::function<void()> aHandler) {
        QAction *a = Command(QString::fromLatin1(aName));
        connect(a, &QAction::triggered, this, [aHandler] { gRunAndReport(aHandler); });
        FCommandsWithHandler.append(a);
    };
    handle("actExtrasLogin", [this] { ExtrasLoginCommand(); });
    handle("actExtrasAcountManagement", [this] { ExtrasAccountManagementCommand(); });
    handle("actExtrasPersons", [this] { ExtrasPersonsCommand(); });
}

void TfrmKALVORAMain::DisconnectUserCommands()
{
    if (gUserSessionHost() == FSessionHost.get())
        gSetUserSessionHost(nullptr);
}

void TfrmKALVORAMain::ExtrasLoginCommand()
{
    const TKVProjectState &state = gProject().State();
    if (!state.ProjectOpen())
        return;
    if (state.ReadOnlyMode) {
        gShowInfo(gLoadMessage(71, 30000));
        return;
    }
    CentreOn(*FFormLogin, *this);
    FFormLogin->ShowModal();
    EnableControls(ectrlsOpened);
    ShowLoginState();
}

void TfrmKALVORAMain::ShowLoginState()
{
    const TKVProjectState &state = gProject().State();
    const bool readMode = state.CurrentRole == cRoleNumberReadOnly;
    if (auto *project = qobject_cast<TfrmProject *>(gProject().ProjectTable()))
        if (project->lblHintProjectSaveOnlyWithLogin)
            project->lblHintProjectSaveOnlyWithLogin->setVisible(readMode);
    Command(QStringLiteral("actExtrasLogin"))
        ->setText(gLoadMessage(readMode ? 17011 : (state.PasswordPrompt ? 17010 : 17012), 0));
    SetCaptionandPanels();
}

void TfrmKALVORAMain::ExtrasAccountManagementCommand()
{
    const TKVProjectState &state = gProject().State();
    if (!state.ProjectOpen())
        return;
    if (state.ReadOnlyMode) {
        gShowInfo(gLoadMessage(72, 30000));
        return;
    }
    if (state.LoggedIn) {
        gShowInfo(gLoadMessage(73, 30000));
        return;
    }
    TProjectHistoryController &history = gProject().History();
    history.BeginExternalChange();
    struct TEnd {
        TProjectHistoryController &History;
        ~TEnd()
        {
            // Nothing done before or in the administration can be undone.
            History.Reset();
            History.EndExternalChange(false);
        }
    } end{history};
    CentreOn(*FFormAdmin, *this);
    FFormAdmin->ShowModal();
    EnableControls(ectrlsOpened);
    ShowLoginState();
}

void TfrmKALVORAMain::ExtrasPersonsCommand()
{
    TFormKALVORATableAbs *persons = gProject().PersonsTable();
    if (!persons)
        return;
    const int role = gProject().State().CurrentRole;
    persons->SetUserAccessRights(role);
    persons->setWindowTitle(persons->WorksheetName());
    persons->SetCloseWindowsOnExcape(true);
    CentreOn(*persons, *this, QSize(width() * 9 / 10, height() * 6 / 10));
    persons->ShowModal();
    // The table under the window works with its own rights again.
    if (TFormKALVORATableAbs *table = gActiveTable())
        table->SetUserAccessRights(role);
}
