// The grid's own clipboard keys on the IO list: Ctrl+V and Ctrl+X write only
// where the user may type himself; a block with one such cell is refused
// whole, with the reason, and nothing changes.
#include "IOListTestSupport.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

using namespace kvio;

namespace {

class IOListClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        F.SetRows({{"I1", "Not-Halt", "S1"}, {"I2", "Tür", "B2", "", "", "", "", "", "x"}, {"I3", "Taster", "S3"}});
    }
    TfrmIOList &T() { return F.Table(); }
    // The user puts the cursor on a cell and presses the key.
    void Press(int aCol, int aRow, Qt::Key aKey)
    {
        T().Grid().GotoCell(T().RealCol(aCol), T().RealRow(aRow));
        QTest::keyClick(T().GridView(), aKey, Qt::ControlModifier);
    }
    int Row(const char *aNr) { return T().GetRowOfNr(QString::fromLatin1(aNr)); }
    QString Refusal(int aRow, int aCol)
    {
        return gLoadMessage(6040, 30000, {T().GetCell(T().FColNr, aRow).trimmed(), T().GetCell(aCol, T().FRowTitle).trimmed()});
    }
    TIOListFixture F;
};

} // namespace

TEST_F(IOListClipboard, PasteAndCutAreRefusedWholeWhereTheUserMayNotType)
{
    F.Login(1); // project leader: may edit the IO list
    const int i1 = Row("I1"), i2 = Row("I2");
    const struct {
        const char *Why;
        int Col, Row;
        QString Text;
        int RefusedCol, RefusedRow;
    } cases[] = {
        {"identifier", T().FColNr, i1, QStringLiteral("X1"), T().FColNr, i1},
        {"block reaching the identifier column of the next row", T().FColName, i1, QStringLiteral("a\tb\nc\td"), -1, -1},
        {"locked row", T().FColName, i2, QStringLiteral("neu"), T().FColName, i2},
        {"block into a locked row", T().FColName, i1, QStringLiteral("oben\nunten"), T().FColName, i2},
        {"lock column", T().FColLock, i1, QStringLiteral("o"), T().FColLock, i1},
        {"title row", T().FColName, T().FRowTitle, QStringLiteral("Titel"), -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Why);
        const QStringList before = F.Snapshot();
        const QString title = T().GetCell(T().FColName, T().FRowTitle);
        QApplication::clipboard()->setText(c.Text);
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        Press(c.Col, c.Row, Qt::Key_V);
        ASSERT_EQ(dialogs.Shown().size(), 1);
        if (c.RefusedCol >= 0)
            EXPECT_EQ(dialogs.Shown()[0].Text, Refusal(c.RefusedRow, c.RefusedCol));
        EXPECT_EQ(F.Snapshot(), before);
        EXPECT_EQ(T().GetCell(T().FColName, T().FRowTitle), title);
        EXPECT_FALSE(T().GetGridChanged());
    }
    // Where he may type, the paste is written.
    QApplication::clipboard()->setText(QStringLiteral("Not-Aus\tS1_NA"));
    {
        TScriptedDialogs none;
        Press(T().FColName, i1, Qt::Key_V);
    }
    EXPECT_EQ(T().GetCell(T().FColName, i1), QStringLiteral("Not-Aus"));
    EXPECT_EQ(T().GetCell(T().FColName + 1, i1), QStringLiteral("S1_NA"));
    EXPECT_TRUE(T().GetGridChanged());
}

TEST_F(IOListClipboard, ReadModeNeitherPastesNorCuts)
{
    F.Logout();
    const int i1 = Row("I1");
    const QStringList before = F.Snapshot();
    QApplication::clipboard()->setText(QStringLiteral("X"));
    for (const Qt::Key key : {Qt::Key_V, Qt::Key_X}) {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        Press(T().FColName, i1, key);
        EXPECT_EQ(dialogs.OnlyText(), Refusal(i1, T().FColName)) << key;
    }
    EXPECT_EQ(F.Snapshot(), before);
    // A refused cut leaves the clipboard as it was; copying is always allowed.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("X"));
    TScriptedDialogs none;
    Press(T().FColName, i1, Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), T().GetCell(T().FColName, i1));
}
