#pragma once

// A project of the test's own folder opened through the main window into the
// program's real table windows, the way a user opens one; the login windows
// are the main window's own and are driven through its commands.

#include "src/shell/FKALVORAMain.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class TfrmPersons;
class TfrmLoginLogout;
class TfrmAdmin;

class UserProjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The shipped example (64) or template (65) copied into the folder, with
    // a settings file and a module library beside it; returns its path.
    QString CopyShipped(int aNameMessage, const QString &aName = QStringLiteral("Presse.xlsx"));
    QString Path(const QString &aName) const { return FDir.path() + QLatin1Char('/') + aName; }
    // Opens the file through the main window.
    void Open(const QString &aFile) { FMain->FileOpen(aFile); }
    TfrmPersons &Persons() const;
    TfrmLoginLogout &Login() const { return *FMain->LoginWindow(); }
    TfrmAdmin &Admin() const { return *FMain->AdminWindow(); }
    // Triggers the command and runs aInside while the modal window it opens
    // is on screen; a window still open afterwards is closed as the user
    // closes it. Without aInside the command must open no window.
    void Run(const char *aCommand, const std::function<void()> &aInside);
    // Logs in through the login window: user, role and password as typed.
    void LogIn(const QString &aUser, const QString &aPassword = QString(), const QString &aRole = QString());
    // The settings file of the test (the registry stand-in), as bytes.
    static QByteArray SettingsBytes();

    TInstalledProgram FProgram;
    QTemporaryDir FDir;
    std::unique_ptr<TfrmKALVORAMain> FMain;
};
