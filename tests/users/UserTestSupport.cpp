/*
 * Sets up and drives the user-test fixture. SetUp checks the temporary folder, switches off the
 * startup web check and splash screen, registers the table windows and loads the project texts,
 * and only then builds the main window. TearDown passes that window to the shared end-of-test
 * routine. Run triggers a main-window command and uses a zero-delay timer to reach code inside the
 * modal window the command opens; LogIn is built on Run. SettingsBytes joins the contents of every
 * file under the settings root.
 */
#include "UserTestSupport.h"

#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/tables/KVTableWindows.h"
#include "src/users/FAdmin.h"
#include "src/users/FLoginLogout.h"
#include "src/users/FPersons.h"
#include "tests/support/KVProjectFolder.h"
#include "tests/support/KVTestEnv.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

void UserProjectTest::SetUp()
{
    ASSERT_TRUE(FDir.isValid());
    gCfgMgr().EnableWebCheckOnStartup = false;
    gCfgMgr().SetHideStartupSplash(true);
    gRegisterTableWindows();
    ASSERT_TRUE(gLoadProjectTextLibrary());
    FMain = std::make_unique<TfrmKALVORAMain>();
}

void UserProjectTest::TearDown() { kvtest::EndMainWindowTest(FMain); }

QString UserProjectTest::CopyShipped(int aNameMessage, const QString &aName)
{
    return kvtest::CopyShippedProject(aNameMessage, FDir.path(), aName);
}

TfrmPersons &UserProjectTest::Persons() const
{
    TfrmPersons *persons = gPersonsWindow();
    if (!persons)
        throw std::logic_error("no persons window");
    return *persons;
}

void UserProjectTest::Run(const char *aCommand, const std::function<void()> &aInside)
{
    QAction *command = FMain->Command(QString::fromLatin1(aCommand));
    ASSERT_TRUE(command);
    ASSERT_TRUE(command->isEnabled()) << aCommand;
    // Fires inside the modal window's loop; gone with this call when the
    // command opened no window.
    QTimer inside;
    inside.setSingleShot(true);
    bool ran = false;
    // Captures by reference. ran and aInside belong to this stack frame, and the timer is
    // destroyed when Run returns, so it can never fire after them.
    QObject::connect(&inside, &QTimer::timeout, [&] {
        ran = true;
        if (aInside)
            aInside();
        for (QWidget *w : {static_cast<QWidget *>(&Login()), static_cast<QWidget *>(&Admin()),
                           static_cast<QWidget *>(gPersonsWindow())})
            if (w && w->isVisible())
                w->close();
    });
    // A zero-delay single shot fires at the first event-loop pass. If trigger starts a modal loop,
    // that pass happens inside it. A command that returns at once leaves the timer unfired, so ran
    // stays false.
    inside.start(0);
    command->trigger();
    if (!aInside)
        EXPECT_FALSE(ran) << aCommand << " opened a window";
}

void UserProjectTest::LogIn(const QString &aUser, const QString &aPassword, const QString &aRole)
{
    Run("actExtrasLogin", [&] {
        TfrmLoginLogout &w = Login();
        w.cbUser->setCurrentIndex(w.cbUser->findText(aUser));
        if (!aRole.isEmpty())
            w.cbRole->setCurrentIndex(w.cbRole->findText(aRole));
        w.edPassword->setText(aPassword);
        w.btnLogin->click();
    });
}

QByteArray UserProjectTest::SettingsBytes()
{
    QByteArray all;
    QDirIterator it(kvtest::SettingsRoot(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}
