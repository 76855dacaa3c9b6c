// The project checksum: its parts against values computed independently
// (Python's zlib and hashlib), and what opening a project makes of them.
#include "ProjectFileFixture.h"

#include "src/project/KVProject.h"
#include "src/project/KVProjectChecksum.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVDefinedTable.h"
#include "tests/support/KVPython.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(ProjectChecksum, PartsMatchIndependentlyComputedValues)
{
    EXPECT_EQ(gCrcText(QByteArray()), QStringLiteral("00000000"));
    EXPECT_EQ(gCrcText(QByteArrayLiteral("123456789")), QStringLiteral("CBF43926"));
    // md5("00000000") = dd4b21e9ef71e12911..., md5 of that hex = 7b9a5e072236e4...
    EXPECT_EQ(gPersonsHashPart(QStringLiteral("00000000"), false), QStringLiteral("4B21E9EF"));
    EXPECT_EQ(gPersonsHashPart(QStringLiteral("00000000"), true), QStringLiteral("9A5E0722"));
    EXPECT_EQ(gProjectChecksum(QStringLiteral("CBF43926"), QStringLiteral("CBF43926"), false),
              QStringLiteral("CBF439268CB691FA"));
}

TEST(ProjectChecksum, ComparisonDecidesThePasswordPromptFlagAndTheWarnings)
{
    const QString persons = QStringLiteral("00000000");
    struct {
        const char *Stored;
        bool Prompt, PersonsMatch, TablesMatch;
    } cases[] = {
        {"CBF439264B21E9EF", false, true, true},
        {"CBF439269A5E0722", true, true, true},
        {"cbf439269a5e0722", true, true, true},   // lower case as typed by hand
        {"CBF4392612345678", true, false, true},  // neither: prompt on, warning 70
        {"0000000A4B21E9EF", false, true, false}, // tables changed: warning 46
    };
    for (const auto &c : cases) {
        const TKVChecksumCheck check = gCompareChecksum(QString::fromLatin1(c.Stored), QStringLiteral("CBF43926"), persons);
        EXPECT_EQ(check.PasswordPrompt, c.Prompt) << c.Stored;
        EXPECT_EQ(check.PersonsMatch, c.PersonsMatch) << c.Stored;
        EXPECT_EQ(check.TablesMatch, c.TablesMatch) << c.Stored;
    }
}

class Checksum : public ProjectFileTest {};

TEST_F(Checksum, SavedProjectReopensWithoutWarningAndKeepsThePasswordPromptFlag)
{
    const QString file = CopyExample();
    {
        TScriptedDialogs dialogs;
        Open(file);
        EXPECT_TRUE(dialogs.Shown().isEmpty());
    }
    LogInAsProjectLeader();
    gProject().State().PasswordPrompt = true;
    {
        TScriptedDialogs dialogs;
        ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false));
        EXPECT_TRUE(dialogs.Shown().isEmpty());
    }
    // Characters 9-16: the persons part hashed twice (no persons table yet:
    // the stream of an empty persons table).
    const QString stored = StoredChecksum();
    ASSERT_EQ(stored.size(), 16);
    EXPECT_EQ(stored.mid(8), gPersonsHashPart(gCrcText(gProjectPersonsStream()), true));
    EXPECT_EQ(stored, stored.toUpper());
    gProject().Discard();

    TScriptedDialogs dialogs;
    Open(file);
    EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
    EXPECT_TRUE(gProject().State().PasswordPrompt);
    EXPECT_EQ(StoredChecksum(), stored);
    EXPECT_FALSE(gProject().ProjectTable()->GetGridChanged()) << "verifying marks nothing changed";
}

// One cell changed by another program (openpyxl): a content cell gives 46 at
// the next open; the file name, last change and checksum cells are no part
// of the checksum.
TEST_F(Checksum, CellChangedOutsideGivesWarning46UnlessItIsABookkeepingCell)
{
    if (!kvtest::HaveOpenpyxl())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    const QString file = CopyExample();
    {
        TScriptedDialogs dialogs;
        Open(file);
        LogInAsProjectLeader();
        ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false));
        gProject().Discard();
    }
    const QByteArray saved = ReadAll(file);
    const QString script = QStringLiteral(R"(
import sys, openpyxl
path, sheet_index, ident, offset, text = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5]
wb = openpyxl.load_workbook(path)
ws = wb.worksheets[sheet_index]
for row in ws.iter_rows():
    for cell in row:
        if cell.value == ident:
            ws.cell(row=cell.row, column=cell.column + offset).value = text
            wb.save(path)
            sys.exit(0)
sys.exit('identifier not found')
)");
    struct {
        int Sheet;
        const char *Ident;
        int Offset; // columns right of the identifier
        bool Warn;
    } cases[] = {
        {3, "R2", 1, true},   // A3 measures: the text of a measure
        {1, "SF3", 13, true}, // A1: a cell further right in a safety function row
        {0, "P1", 2, true},   // project name
        {0, "P2", 2, false},  // file name
        {0, "P4", 2, false},  // last change
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Ident);
        QFile::remove(file);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(saved);
        }
        kvtest::RunPythonWithOpenpyxl(script, {file, QString::number(c.Sheet), QString::fromLatin1(c.Ident),
                                               QString::number(c.Offset), QStringLiteral("von außen geändert")});
        TScriptedDialogs dialogs;
        if (c.Warn)
            dialogs.Answer(mrOk);
        Open(file);
        if (c.Warn)
            EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(46, 30000, {QDir::toNativeSeparators(file)}));
        else
            EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
        gProject().Discard();
    }
}

// An emptied checksum cell is a mismatch like any other: both warnings, and
// passwords are asked for, as when the stored value matches neither way.
TEST_F(Checksum, AnEmptyChecksumWarnsAndSwitchesThePasswordPromptOn)
{
    if (!kvtest::HaveOpenpyxl())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    const QString file = CopyExample();
    kvtest::ClearStoredChecksum(file);
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk).Answer(mrOk);
    Open(file);
    ASSERT_EQ(dialogs.Shown().size(), 2);
    EXPECT_EQ(dialogs.Shown()[0].Text, gLoadMessage(70, 30000));
    EXPECT_EQ(dialogs.Shown()[1].Text, gLoadMessage(46, 30000, {QDir::toNativeSeparators(file)}));
    EXPECT_TRUE(gProject().State().PasswordPrompt);
    EXPECT_TRUE(StoredChecksum().isEmpty());
}

} // namespace
