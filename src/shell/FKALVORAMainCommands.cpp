// The main window's commands: their table, menus, tool bar and the
// command-state transitions.
#include "src/shell/FKALVORAMain.h"

#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Bit flags for a command's design state; several can be combined, as in cfHidden | cfDisabled |
// cfCheckable, which CreateCommands tests one bit at a time.
enum TCommandFlag : unsigned {
    cfNone = 0,
    cfDisabled = 1,   // design state: disabled
    cfHidden = 2,     // design state: hidden
    cfCheckable = 4,
    cfChecked = 8,
};

// One row of the command table: the object name that Command() looks up, the design caption, a
// shortcut text that is empty when there is none, and TCommandFlag bits.
struct TCommandDef {
    const char *Name;
    const char *Caption; // design caption (German); may be replaced by the GUI language
    const char *Shortcut;
    unsigned Flags;
};

// Every command of the main window, with its design caption and shortcut.
const TCommandDef cCommands[] = {
    {"actRecentFiles", "&Zuletzt verwendet", "", cfNone},
    {"actDirRecentFiles", "&Zuletzt verwendet", "", cfNone},
    {"actFileOpen", "Ö&ffnen...", "Ctrl+O", cfNone},
    {"actFileSave", "S&peichern", "Ctrl+S", cfNone},
    {"actFileSaveAs", "Speichern &unter...", "", cfNone},
    {"actFileClose", "&Schließen...", "Ctrl+W", cfNone},
    {"actDirRestore", "&Wiederherstellen", "", cfNone},
    {"actRestoreExampleFile", "", "", cfNone},
    {"actRestoreTemplateFile", "", "", cfNone},
    {"actZip", "&Archivieren", "", cfHidden},
    {"actUnZip", "D&earchivieren", "", cfHidden},
    {"actFilePrintSetup", "&Druckeinrichtung...", "", cfNone},
    {"actTranslateProjectFile", "Translate Project File", "", cfNone},
    {"actFileExit", "&Beenden", "", cfNone},
    {"actUndo", "&Undo", "Ctrl+Z", cfNone},
    {"actRedo", "&Redo", "Ctrl+Y", cfNone},
    {"actEditCut", "&Ausschneiden", "Ctrl+X", cfNone},
    {"actEditCopy", "&Kopieren", "Ctrl+C", cfNone},
    {"actEditPaste", "&Einfügen", "Ctrl+V", cfNone},
    {"actSearch", "&Suchen", "Ctrl+F", cfNone},
    {"actReplace", "Erse&tzen", "Ctrl+R", cfNone},
    {"actChangeToLastPage", "&Vorherige Seite", "", cfNone},
    {"actPrintTable", "&Tabelle drucken", "", cfNone},
    {"actPrintReport", "&Zusammenfassung", "", cfNone},
    {"actPrintAllTables", "Alle Tabellen drucken", "", cfNone},
    {"actShowHiddenRows", "&Zeileneditor", "", cfNone},
    {"actShowHiddenColumns", "S&palteneditor", "", cfNone},
    {"actToolBar", "&Werkzeugleiste", "", cfCheckable | cfChecked},
    {"actStatusBar", "S&tatuszeile", "", cfCheckable | cfChecked},
    {"actSearchFooter", "&Suchleiste", "", cfCheckable},
    {"actAutoFilters", "&Filtern", "", cfHidden | cfDisabled | cfCheckable},
    {"actOnlyMandatoryColumns", "&Nur PflichtSpalten", "Ctrl+M", cfCheckable},
    {"actExtrasLogin", "&Login", "", cfNone},
    {"actExtrasPersons", "P&rojektteam", "", cfNone},
    {"actExtrasDocuments", "&Dokumente verwalten", "", cfDisabled},
    {"actExtrasAcountManagement", "&Benutzerverwaltung", "", cfDisabled},
    {"actExtrasCustomize", "A&npassen...", "", cfHidden | cfDisabled},
    {"actExtrasOptions", "&Optionen", "", cfNone},
    {"actShowConfigurator", "KALVORA &Konfigurator", "", cfNone},
    {"actSaveGuiLanguage", "S&ave Gui-Language", "", cfNone},
    {"actLoadGuiLanguage", "&Load Gui-Language", "", cfNone},
    {"actRoleReadOnly", "&Lesemodus", "", cfCheckable},
    {"actRoleProjectLeader", "&Projektleiten", "", cfCheckable},
    {"actRoleProjectEngineer", "P&rojektieren", "", cfCheckable},
    {"actRoleCommissioningEngineer", "&Inbetriebnehmen", "", cfCheckable},
    {"actRoleValidator", "&Validieren", "", cfCheckable},
    {"actRoleTester1", "Prü&fen1", "", cfCheckable},
    {"actRoleTester2", "Prüf&en2", "", cfCheckable},
    {"actRoleSuperuser", "&Superuser", "", cfCheckable},
    {"actPhaseRequirements", "&Anforderungen", "", cfCheckable},
    {"actPhaseSpecification", "&Spezifikationen", "", cfCheckable},
    {"actPhaseVeriVali", "&Verifikation/Validierung", "", cfCheckable},
    {"actPhaseProof", "&Prüfung", "", cfCheckable},
    {"actPhaseAll", "A&lle Phasen", "", cfCheckable},
    {"actPhaseUserDefined", "&Benutzerdefiniert...", "", cfCheckable},
    {"actHelpKALVORAHomepage", "KALVORA-&Homepage", "", cfNone},
    {"actHelpReadme", "&Readme", "", cfNone},
    {"actHelpGettingStarted", "&Erste Schritte", "", cfNone},
    {"actHelpWizard", "&Hilfe-Wizard", "", cfNone},
    {"actHelpVersionCheck", "&Versionsüberprüfung", "", cfNone},
    {"actHelpNewsletter", "Ne&wsletter", "", cfNone},
    {"actHelpKALVORACookbook1", "KALVORA-Kochbuch &1", "", cfNone},
    {"actHelpKALVORACookbook2", "KALVORA-Kochbuch &2", "", cfNone},
    {"actHelpKALVORAFAQ", "&FAQ (PDF)", "", cfNone},
    {"actHelpKALVORABugList", "&Liste bekannter Fehler", "", cfNone},
    {"actHelp13849Portal", "ISO-13849-&Portal", "", cfNone},
    {"actHelpInfo", "I&nfo", "", cfNone},
};

// Menu contents in order; "-" is a separator, "menu:<name>" a submenu whose
// head is the command of that name.
struct TMenuDef {
    // Object name of the menu, used by Menu() to find it.
    const char *Name;
    const char *Title;
    QList<const char *> Items;
};

// The menu bar in order of its menus. Every item name must match a command in cCommands, because
// CreateMenus uses the lookup result without checking it.
const TMenuDef cMenus[] = {
    {"mnuFile", "&Datei",
     {"menu:actDirRecentFiles", "actFileOpen", "actFileSave", "actFileSaveAs", "actFileClose", "-",
      "menu:actDirRestore", "actZip", "actUnZip", "-", "actFilePrintSetup", "-", "actTranslateProjectFile", "-",
      "actFileExit"}},
    {"mnuEdit", "&Bearbeiten",
     {"actUndo", "actRedo", "-", "actEditCut", "actEditCopy", "actEditPaste", "-", "actSearch", "actReplace"}},
    {"mnuPrint", "D&rucken", {"actPrintTable", "actPrintReport"}},
    {"mnuView", "&Ansicht",
     {"actShowHiddenRows", "actShowHiddenColumns", "actToolBar", "actSearchFooter", "actStatusBar", "actAutoFilters",
      "actOnlyMandatoryColumns"}},
    {"mnuExtras", "E&xtras",
     {"actExtrasLogin", "actExtrasPersons", "actExtrasDocuments", "-", "actExtrasAcountManagement", "-",
      "actExtrasCustomize", "actExtrasOptions", "-", "actShowConfigurator", "actSaveGuiLanguage",
      "actLoadGuiLanguage"}},
    {"mnuRoles", "R&ollen",
     {"actRoleReadOnly", "actRoleProjectLeader", "actRoleProjectEngineer", "actRoleCommissioningEngineer",
      "actRoleValidator", "actRoleTester1", "actRoleTester2", "actRoleSuperuser"}},
    {"mnuPhases", "&Phasen",
     {"actPhaseRequirements", "actPhaseSpecification", "actPhaseVeriVali", "actPhaseProof", "actPhaseAll",
      "actPhaseUserDefined"}},
    {"mnuHelp", "&Hilfe",
     {"actHelpKALVORAHomepage", "actHelpReadme", "actHelpGettingStarted", "actHelpWizard", "actHelpVersionCheck",
      "actHelpNewsletter", "actHelpKALVORACookbook1", "actHelpKALVORACookbook2", "actHelpKALVORAFAQ",
      "actHelpKALVORABugList", "actHelp13849Portal", "actHelpInfo"}},
};

// Number of recent-file slots. CreateToolBar's drop-down takes the first five of them, so this
// must stay at least 5.
constexpr int cRecentFileCount = 20;

} // namespace

// Builds one QAction per cCommands row, then the recent-file slots. Everything goes into
// FCommands, which Command() searches by object name, so this must run before CreateMenus and
// CreateToolBar.
void TfrmKALVORAMain::CreateCommands()
{
    for (const TCommandDef &d : cCommands) {
        auto *a = new QAction(QString::fromUtf8(d.Caption), this);
        a->setObjectName(QString::fromLatin1(d.Name));
        // An empty shortcut text leaves the action without a key sequence.
        if (*d.Shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(d.Shortcut)));
        a->setCheckable(d.Flags & cfCheckable);
        a->setChecked(d.Flags & cfChecked);
        a->setVisible(!(d.Flags & cfHidden));
        // Until its handler exists a command is disabled, never a silent no-op.
        a->setEnabled(false);
        FCommands.append(a);
    }
    // These two rows have empty design captions; their text comes from messages 64 and 65, the
    // same numbers RestoreShippedFile takes.
    Command(QStringLiteral("actRestoreExampleFile"))->setText(gLoadMessage(64, 30000));
    Command(QStringLiteral("actRestoreTemplateFile"))->setText(gLoadMessage(65, 30000));
    // The recent-file commands show file paths; they stay hidden until filled.
    for (int i = 1; i <= cRecentFileCount; ++i) {
        auto *a = new QAction(this);
        a->setObjectName(QStringLiteral("actRecentFile%1").arg(i));
        a->setVisible(false);
        a->setEnabled(false);
        ListRecentFileActions.append(a);
        FCommands.append(a);
    }
}

// Fills the menu bar from cMenus. Submenus are added to FMenus next to the top-level menus, so
// Menu() finds both.
void TfrmKALVORAMain::CreateMenus()
{
    for (const TMenuDef &m : cMenus) {
        QMenu *menu = FMenuBar->addMenu(QString::fromUtf8(m.Title));
        menu->setObjectName(QString::fromLatin1(m.Name));
        FMenus.append(menu);
        for (const char *item : m.Items) {
            const QString name = QString::fromLatin1(item);
            if (name == QLatin1String("-")) {
                menu->addSeparator();
            } else if (name.startsWith(QLatin1String("menu:"))) {
                // The text after the 5-character "menu:" prefix names the head command, whose
                // caption becomes the submenu's title.
                QAction *head = Command(name.mid(5));
                QMenu *sub = menu->addMenu(head->text());
                // Skipping "menu:actDir" (5 + 6 = 11 characters) leaves the suffix:
                // "menu:actDirRecentFiles" yields "RecentFiles", so the submenu is named
                // "mnuRecentFiles".
                sub->setObjectName(QStringLiteral("mnu") + name.mid(5 + 6)); // actDirX -> mnuX
                sub->menuAction()->setObjectName(head->objectName() + QStringLiteral("Menu"));
                // The submenu follows its head command. Each later change of that command's text
                // or enabled state is copied to the submenu, so EnableControls can switch the
                // whole submenu through the head command alone.
                connect(head, &QAction::changed, sub,
                        [sub, head] { sub->menuAction()->setText(head->text()), sub->setEnabled(head->isEnabled()); });
                // QAction::changed only reports later changes, so the current enabled state is
                // copied once here. At this point it is disabled, because CreateCommands disables
                // every command.
                sub->setEnabled(head->isEnabled());
                FMenus.append(sub);
                // Only the two submenus listed in cMenus are expected: the recent-files submenu
                // takes all 20 slots, and any other takes the two restore commands.
                if (name.mid(5) == QLatin1String("actDirRecentFiles"))
                    sub->addActions(ListRecentFileActions);
                else
                    sub->addActions({Command(QStringLiteral("actRestoreExampleFile")),
                                     Command(QStringLiteral("actRestoreTemplateFile"))});
            } else {
                menu->addAction(Command(name));
            }
        }
    }
}

// Puts the tool bar commands in order with a separator between neighbours, but not before the
// first. The two GUI-language commands come after them.
void TfrmKALVORAMain::CreateToolBar()
{
    static const char *const cToolBarCommands[] = {"actRecentFiles", "actFileOpen", "actFileSave",
                                                   "actFileSaveAs", "actFileClose", "actExtrasPersons",
                                                   "actExtrasLogin", "actExtrasDocuments", "actChangeToLastPage"};
    bool first = true;
    for (const char *name : cToolBarCommands) {
        if (!first)
            FToolBar->addSeparator();
        first = false;
        FToolBar->addAction(Command(QString::fromLatin1(name)));
    }
    // The recent-files button drops down the first five recent files.
    if (auto *button = qobject_cast<QToolButton *>(FToolBar->widgetForAction(Command(QStringLiteral("actRecentFiles"))))) {
        auto *drop = new QMenu(button);
        drop->setObjectName(QStringLiteral("mnuRecentFilesDropDown"));
        // Requires CreateCommands to have filled ListRecentFileActions already. The same QAction
        // objects appear both here and in the recent-files submenu, so filling a slot updates both
        // places.
        for (int i = 0; i < 5; ++i)
            drop->addAction(ListRecentFileActions.at(i));
        button->setMenu(drop);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // These two come after the last command without a separator. EnableControls hides them in the
    // default state.
    QAction *save = Command(QStringLiteral("actSaveGuiLanguage"));
    QAction *load = Command(QStringLiteral("actLoadGuiLanguage"));
    FToolBar->addAction(save);
    FToolBar->addAction(load);
}

// Linear search of FCommands by object name, returning the first match. An unknown name gives
// nullptr.
QAction *TfrmKALVORAMain::Command(const QString &aName) const
{
    for (QAction *a : FCommands)
        if (a->objectName() == aName)
            return a;
    return nullptr;
}

// Linear search of FMenus, which holds the top-level menus and the submenus, by object name. An
// unknown name gives nullptr.
QMenu *TfrmKALVORAMain::Menu(const QString &aName) const
{
    for (QMenu *m : FMenus)
        if (m->objectName() == aName)
            return m;
    return nullptr;
}

// A command is only enabled when it is also in FCommandsWithHandler, so asking for true on a
// command without a handler leaves it disabled. A null action is ignored.
void TfrmKALVORAMain::SetCommandEnabled(QAction *aAction, bool aEnabled)
{
    if (aAction)
        aAction->setEnabled(aEnabled && FCommandsWithHandler.contains(aAction));
}

// Moves the commands to the given state. Each case sets only the commands it names, and every
// other command keeps its current enabled state, so the states build on one another, for example
// ectrlsOpened followed by ectrlsTablesOpened.
void TfrmKALVORAMain::EnableControls(TCtrlsEnable aState)
{
    auto set = [this](std::initializer_list<const char *> aNames, bool aOn) {
        for (const char *n : aNames)
            SetCommandEnabled(Command(QString::fromLatin1(n)), aOn);
    };
    // The project history is updated for the new state before any command is switched.
    FollowProjectHistory(aState);
    const bool readOnly = gProject().State().ReadOnlyMode;
    // With the read-only role, Save As is also refused on open. For example, a project in
    // read-only mode but with another role gets Save As enabled and Save disabled.
    const bool role8 = gProject().State().CurrentRole == cRoleNumberReadOnly;
    const auto recentAndOpen = {"actRecentFiles", "actDirRecentFiles", "actFileOpen"};
    const auto prevPage = {"actChangeToLastPage"};
    const auto printing = {"actPrintTable", "actPrintReport", "actPrintAllTables"};
    const auto finding = {"actSearch", "actReplace"};
    const auto editors = {"actShowHiddenRows", "actShowHiddenColumns"};
    const auto team = {"actExtrasPersons", "actExtrasLogin", "actExtrasAcountManagement"};

    switch (aState) {
    case ectrlsDefault:
        set(recentAndOpen, true);
        set({"actFileClose", "actFileSaveAs", "actFileSave"}, false);
        set(prevPage, false);
        set(printing, false);
        set(finding, false);
        set(editors, false);
        set({"actTranslateProjectFile"}, false);
        set(team, false);
        set({"actHelpWizard"}, false);
        // The GUI-language commands are disabled and also hidden in the default state, which
        // removes them from the tool bar view. No other state here makes them visible again.
        for (const char *n : {"actSaveGuiLanguage", "actLoadGuiLanguage"}) {
            SetCommandEnabled(Command(QString::fromLatin1(n)), false);
            Command(QString::fromLatin1(n))->setVisible(false);
        }
        break;
    case ectrlsOpened:
        set(recentAndOpen, false);
        set({"actFileClose"}, true);
        set({"actFileSaveAs"}, !role8);
        set({"actFileSave"}, !(readOnly || role8));
        set(prevPage, true);
        set(printing, true);
        set(finding, true);
        set(editors, true);
        set({"actTranslateProjectFile"}, true);
        break;
    case ectrlsClosed:
        set(recentAndOpen, true);
        set({"actFileClose", "actFileSaveAs", "actFileSave"}, false);
        set(prevPage, false);
        set(printing, false);
        set(finding, false);
        set(editors, false);
        set({"actTranslateProjectFile"}, false);
        // Closing unchecks the mandatory-columns view, so the next project opens with it off.
        Command(QStringLiteral("actOnlyMandatoryColumns"))->setChecked(false);
        break;
    // After Save As only the file commands and the previous page are switched. Printing, search
    // and the editors stay as they were.
    case ectrlsSavedAs:
        set(recentAndOpen, false);
        set({"actFileClose"}, true);
        set({"actFileSaveAs", "actFileSave"}, !readOnly);
        set(prevPage, true);
        break;
    // Saving disables everything that could change or read the tables while they are written.
    // ectrlsEndSaving re-enables the same set, with Save again depending on read-only mode.
    case ectrlsStartSaving:
        set({"actFileClose", "actFileSaveAs", "actFileSave"}, false);
        set(prevPage, false);
        set(printing, false);
        set(finding, false);
        set(editors, false);
        set(team, false);
        set({"actExtrasDocuments"}, false);
        break;
    case ectrlsEndSaving:
        set({"actFileClose", "actFileSaveAs"}, true);
        set({"actFileSave"}, !readOnly);
        set(prevPage, true);
        set(printing, true);
        set(finding, true);
        set(editors, true);
        set(team, true);
        set({"actExtrasDocuments"}, true);
        break;
    case ectrlsTablesOpened:
        // Save is only switched off, never on, here: when the workbook version is the project's
        // own, Save keeps the state an earlier transition gave it.
        if (!gProject().State().WorkbookVersionIsOwn)
            set({"actFileSave"}, false);
        set(editors, true);
        set(team, true);
        set({"actExtrasDocuments"}, true);
        set({"actHelpWizard"}, true);
        break;
    case ectrlsTablesClosed:
        set(editors, false);
        set(team, false);
        set({"actExtrasDocuments"}, false);
        set({"actHelpWizard"}, false);
        break;
    }
    // Undo and Redo are refreshed last, after every state, because they are not part of the
    // switched sets.
    UpdateUndoRedoState();
}
