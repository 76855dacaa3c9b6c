#pragma once

// A project folder of the test's own with a copy of the shipped example
// project, a main window, and every table definition bound to a table window
// built from its definition (the real table windows register the same way).

#include "src/shell/FKALVORAMain.h"
#include "src/settings/KVFileDialogs.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class TFormKALVORATableAbs;
class TfrmDefinedTable;

class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The example project copied into the folder under aName (with an empty
    // settings file and module library beside it); returns its path.
    QString CopyExample(const QString &aName = QStringLiteral("Presse.xlsx"));
    QString Path(const QString &aName) const { return FDir.path() + QLatin1Char('/') + aName; }
    // Opens aFile through the main window; every box is answered by aDialogs.
    void Open(const QString &aFile);
    // Role 1 with every role allowed, as after a login.
    void LogInAsProjectLeader();
    // Copies the example under the usual name, opens it and logs in; every
    // box is answered by the caller's scripted dialogs. Returns the file.
    QString OpenExampleAsProjectLeader();
    // The table on the page of this definition key ("measures", "project").
    TfrmDefinedTable *Table(const char *aKey) const;
    // Cell text of a table by identifier and column role.
    QString Cell(const char *aKey, const QString &aNr, const char *aRole) const;
    // Writes a cell as the user does (changed mark, undo).
    void SetCell(const char *aKey, const QString &aNr, const char *aRole, const QString &aText);
    // The project's stored checksum (P5) as the project sheet shows it.
    QString StoredChecksum() const;

    static QByteArray ReadAll(const QString &aFile);
    bool Triggered(const char *aCommand);

    TInstalledProgram FProgram;
    QTemporaryDir FDir;
    std::unique_ptr<TfrmKALVORAMain> FMain;
};

// Answers the file dialogs with the given files in turn and records them.
class TScriptedFileDialogs {
public:
    explicit TScriptedFileDialogs(QStringList aAnswers) : FAnswers(std::move(aAnswers))
    {
        FPrevious = gSetFileDialogResponder([this](const TKVFileDialogRequest &aRequest) {
            FRequests << aRequest;
            EXPECT_FALSE(FAnswers.isEmpty()) << "an unexpected file dialog: " << aRequest.Title.toStdString();
            return FAnswers.isEmpty() ? QString() : FAnswers.takeFirst();
        });
    }
    ~TScriptedFileDialogs()
    {
        EXPECT_TRUE(FAnswers.isEmpty()) << "a file dialog was not shown";
        gSetFileDialogResponder(FPrevious);
    }
    QList<TKVFileDialogRequest> FRequests;

private:
    QStringList FAnswers;
    TKVFileDialogResponder FPrevious;
};
