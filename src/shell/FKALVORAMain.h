#pragma once

#include "src/common/KVEnums.h"
#include "src/common/FKALVORAAbs.h"
#include "src/users/KVUserSession.h"

#include <QList>
#include <QStringList>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QTextBrowser;
class QToolBar;
class TQELAdvTabSheet;
class TfrmAdmin;
class TfrmLoginLogout;
class TFormConfigMgrUI;

// The main window: menus, tool bar, the tab of every project table, the
// start page while no project is open, and the status bar.
class TfrmKALVORAMain : public TFormKALVORAAbs {
    Q_OBJECT
public:
    explicit TfrmKALVORAMain(QWidget *aParent = nullptr);
    ~TfrmKALVORAMain() override;

    // --- Caption, status bar, start page -----------------------------------
    QString ApplicationTitle() const;
    void SetCaptionandPanels();
    void SetWorkingDirectoryInGUI(const QString &aFolder);
    void SetClipboardInGUI(const QString &aText);
    void SetGridChangedInGUI(bool aChanged);
    void ResetGridChangedInGUI();
    QString StatusPanelText(int aPanel) const;
    // Loads the read-me page of the GUI language; raises EKVError when the
    // page cannot be read.
    void ReloadStartPage();
    // Language code of the start page: the first of "DE", "EN" that occurs
    // as "_" + code in the GUI language file name; "DE" otherwise.
    static QString StartPageLanguage(const QString &aLanguageFileName);
    void ShowAllFormsInPageControl();
    void CloseGUI();

    // --- Commands -----------------------------------------------------------
    void EnableControls(TCtrlsEnable aState);
    void UpdateUndoRedoState();
    // The history starts with a project's tables and stops when they go
    // (FKALVORAMainHistory.cpp).
    void StartProjectHistory();
    void FollowProjectHistory(TCtrlsEnable aState);
    QAction *Command(const QString &aName) const;
    QMenu *Menu(const QString &aName) const;
    QList<QAction *> RecentFileActions() const { return ListRecentFileActions; }
    // Extras > Optionen: the options read afresh from the registry, the
    // options dialog shown modally (FKALVORAMainOptions.cpp).
    void actExtrasOptionsExecute();
    TFormConfigMgrUI *OptionsDialog() const { return FFormOptions; }

    // --- Project file (FKALVORAMainFile.cpp) ----------------------------------
    // Opens aFile as the project: the whole open sequence. Warns 15 when the
    // file does not exist. Raises what the workbook or a table raises.
    void FileOpen(const QString &aFile);
    // Save question and close; with aWindowClosing the question offers
    // Cancel. A cancelled close leaves State().CloseCancelled set.
    void CloseCurrentFile(bool aWindowClosing);
    // Asks message 19: Yes/No(/Cancel), default Yes; the modal result.
    int FileCloseDialog(bool aWithCancel);
    // Saves all tables between the saving command states; false on failure.
    bool SaveAllTablesToXLSFile(bool aSetFileName);
    void FileSaveCommand();
    void FileSaveAsCommand();
    void FileOpenCommand();
    void FileCloseCommand();
    // Restores the shipped example (message 64) or template (65) workbook.
    // The copy goes where the user works (never over the shipped file), the
    // shipped module library along when that folder has none, and the user
    // is offered to open it.
    void RestoreShippedFile(int aNameMessage);
    void ApplyKVIniPropertiesToGUI();
    void ReadFBIniFile();
    void LoadRecentFiles();
    void SaveRecentFiles(const QString &aFile);
    void OpenRecentFile(int aIndex);

    // --- Roles and phases -----------------------------------------------------
    // Switches to role aNewRole (1..8): menu caption and check marks, the
    // user text, the active table's rights, caption and panels, and a fresh
    // undo buffer in every table of the open project.
    void SetUserRole(QObject *aSender, int aNewRole);
    // Checks the role command of aNewRole (1..8) only; other numbers none.
    void CheckUserRole(QObject *aSender, int aNewRole);
    // The roles menu's title names aRole: the role the project is worked in
    // now, also after a close or an open has put it back to read mode.
    void ShowRoleInMenu(int aRole);
    // Every tab's caption colour says whether the current role may edit its
    // table (the active table's rights stay installed).
    void ShowEditIndicationOfAllTables();
    // Offers read mode and every role 1..7 the project's role mask holds.
    void SetRolesOfUserInGUI(QObject *aSender);
    // Switches to phase aNewPhase (1..6): menu caption and, with a project
    // open, the tabs whose tables belong to the phase.
    void SetPhase(QObject *aSender, int aNewPhase);
    void CheckPhaseActions(QObject *aSender, int aNewPhase);

    // --- Project team, login, user administration (FKALVORAMainUsers.cpp) ---
    // Login window (message 71 in a read-only project), then the command
    // states of an opened project and the login state shown.
    void ExtrasLoginCommand();
    // User administration (72 read-only, 73 while logged in) as one external
    // change of the history, which is reset afterwards.
    void ExtrasAccountManagementCommand();
    // The persons window, modal.
    void ExtrasPersonsCommand();
    // The project sheet's login hint and the login command's caption.
    void ShowLoginState();
    TfrmLoginLogout *LoginWindow() const { return FFormLogin; }
    TfrmAdmin *AdminWindow() const { return FFormAdmin; }

    // --- Tabs ---------------------------------------------------------------
    QTabWidget *PageControl() const { return FPageControl; }
    TQELAdvTabSheet *TabSheet(int aIndex) const;
    int TabCount() const;
    bool StartPageVisible() const;
    QTextBrowser *StartPage() const { return FStartPage; }

    // Sends the close request to the helper program's windows.
    static void CloseNetCheckWindows();

protected:
    void AfterFormShow() override;
    QRect DefaultPlacement() const override;
    void closeEvent(QCloseEvent *aEvent) override;

private:
    void CreateCommands();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateTabs();
    void TabChanged(int aIndex);
    void ConnectHandlers();
    // Row and column editors, mandatory-columns view (FKALVORAMainSettings.cpp).
    void ConnectHidingCommands();
    // The options dialog and Extras > Optionen (FKALVORAMainOptions.cpp).
    void CreateOptionsDialog();
    void SetCommandEnabled(QAction *aAction, bool aEnabled);
    void SetStatusPanel(int aPanel, const QString &aText);
    void ConnectProject();
    void ConnectRolesAndPhases();
    class TSessionHost;
    void ConnectUserCommands();
    void DisconnectUserCommands();
    void ConnectFileCommands();
    // Ctrl+S in a project opened read-only: why it cannot save, and Save As.
    void ConnectReadOnlySaveKey();
    // The window's part of the open sequence (gOpenProjectFile) once every
    // table has read its sheet: phase tabs, command states, first page.
    class TOpenHost;
    void ShowOpenedTables();
    void FreeAndNilAllSubForms();
    // Runs the open sequence for the Open and recent-file commands: an error
    // other than a silent abort closes the project without saving.
    void OpenProjectFromCommand(const QString &aFile);
    void CopyShippedModuleLibrary(const QString &aProgramFolder, const QString &aTargetFolder);
    // Where the Open dialog starts (see FOpenDialogFolder).
    QString OpenDialogFolder() const;
    // The active table shows its edit indication afresh, without an editor.
    void RefreshActiveTable();
    // The project was discarded: back to the start page with no project.
    void ProjectDiscarded();
    void HelpShellOpen(int aMessage);

    // Fields in the order the window declares them.
    QWidget *FFormReport = nullptr;
    bool FReportIsShowing = false;
    bool FReportOnGenerate = false;
    TFormConfigMgrUI *FFormOptions = nullptr;
    QObject *FProjectHistory = nullptr;
    QList<QAction *> ListRecentFileActions;
    TQELAdvTabSheet *ExitPage = nullptr;


    QMenuBar *FMenuBar = nullptr;
    QToolBar *FToolBar = nullptr;
    QStatusBar *FStatusBar = nullptr;
    QList<QLabel *> FStatusPanels;
    QStackedWidget *FClient = nullptr;
    QTabWidget *FPageControl = nullptr;
    QTextBrowser *FStartPage = nullptr;
    QList<QAction *> FCommands;
    QList<QMenu *> FMenus;
    QList<QAction *> FCommandsWithHandler;
    TfrmLoginLogout *FFormLogin = nullptr;
    TfrmAdmin *FFormAdmin = nullptr;
    std::unique_ptr<IKVUserSessionHost> FSessionHost;
    // The folder of the project opened or saved last, or of the file last
    // chosen in the Open dialog: the dialog starts there once the project
    // is closed.
    QString FOpenDialogFolder;
};

// The main window while it exists (none before creation and after freeing).
TfrmKALVORAMain *gMainWindow();
