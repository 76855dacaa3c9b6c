// The model behind the module signal dialog: what is offered, what a removal
// does to registrations, moving lines, and the cell text it gives back.
#include "src/engineering/ModuleInputSelection.h"

#include <gtest/gtest.h>

namespace {

const QStringList cListed{QStringLiteral("S1"), QStringLiteral(" S2 "), QStringLiteral("S2"), QString(),
                          QStringLiteral("bad\nline"), QStringLiteral("S3")};

TEST(ModuleInputSelection, OffersEachListedSymbolOnceAndReadsTheCellLines)
{
    TModuleInputSelection s(cListed, QStringLiteral("S3\r\n\r\n  Old_Symbol \r\n"));
    EXPECT_EQ(s.Available(), (QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}));
    EXPECT_EQ(s.Selected(), (QStringList{QStringLiteral("S3"), QStringLiteral("Old_Symbol")}));
    EXPECT_TRUE(s.HasLegacyInputs());
    EXPECT_FALSE(s.AddInput(QStringLiteral("S3")));       // already selected
    EXPECT_FALSE(s.AddInput(QStringLiteral("Unlisted"))); // not offered
    EXPECT_TRUE(s.AddInput(QStringLiteral(" S1")));
    EXPECT_FALSE(s.AddCustomInput(QStringLiteral("a\tb"))); // a control character
    EXPECT_TRUE(s.AddCustomInput(QStringLiteral("Unlisted")));
    EXPECT_EQ(s.SelectedCount(), 4);
}

TEST(ModuleInputSelection, CanMoveInputsFollowsItsRules)
{
    TModuleInputSelection s(cListed, QStringLiteral("S1\nS2\nS3"));
    struct Case {
        std::vector<bool> Marks;
        int Direction;
        bool Can;
    } const cases[] = {
        {{false, true, false}, -1, true},
        {{false, true, false}, +1, true},
        {{true, false, false}, -1, false}, // the first marked, moving up
        {{false, false, true}, +1, false}, // the last marked, moving down
        {{false, false, false}, -1, false}, // nothing marked
        {{false, true, false}, 0, false},  // no direction
        {{false, true}, -1, false},        // one mark too few
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.CanMoveInputs(c.Marks, c.Direction), c.Can) << c.Direction;
    TModuleInputSelection one(cListed, QStringLiteral("S1"));
    EXPECT_FALSE(one.CanMoveInputs({true}, 1)); // one line
}

TEST(ModuleInputSelection, MovedLinesTakeTheirMarksAndTheInitialOrderGivesTheInitialText)
{
    const QString initial = QStringLiteral("S1\r\nS2\r\nS3\r\n");
    TModuleInputSelection s(cListed, initial);
    std::vector<bool> marks{false, true, true};
    ASSERT_TRUE(s.MoveInputs(marks, -1));
    EXPECT_EQ(s.Selected(), (QStringList{QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S1")}));
    EXPECT_EQ(marks, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(s.CellText(), QStringLiteral("S2\r\nS3\r\nS1\r\n"));
    ASSERT_TRUE(s.MoveInputs(marks, +1));
    EXPECT_EQ(s.CellText(), initial); // byte for byte, the trailing break too
}

TEST(ModuleInputSelection, CellTextKeepsTheSeparatorOfTheInitialText)
{
    struct Case {
        const char *Initial, *AfterAddingS3;
    } const cases[] = {
        {"S1\r\nS2", "S1\r\nS2\r\nS3"},
        {"S1\nS2", "S1\nS2\nS3"},
        {"S1\rS2", "S1\rS2\rS3"},
        {"S1\nS2\n", "S1\nS2\nS3\n"},
        {"", "S3"},
    };
    for (const Case &c : cases) {
        TModuleInputSelection s(cListed, QString::fromLatin1(c.Initial));
        ASSERT_TRUE(s.AddInput(QStringLiteral("S3")));
        EXPECT_EQ(s.CellText(), QString::fromLatin1(c.AfterAddingS3)) << c.Initial;
    }
    TModuleInputSelection cleared(cListed, QStringLiteral("S1\r\n"));
    cleared.Clear();
    EXPECT_EQ(cleared.CellText(), QString()); // no lone separator
}

TEST(ModuleInputSelection, ARemovedRegistrationGoesUnlessItWasRegisteredOnItsOwn)
{
    TModuleInputSelection s(cListed, QStringLiteral("Legacy_A\nLegacy_B"));
    ASSERT_TRUE(s.AddCustomInput(QStringLiteral("New_C")));
    EXPECT_FALSE(s.RegisterInput(QStringLiteral("New_C"), QStringLiteral("  "))); // no description
    ASSERT_TRUE(s.RegisterInput(QStringLiteral("New_C"), QStringLiteral(" Reset C ")));
    EXPECT_TRUE(s.IsKnown(QStringLiteral("New_C")));
    EXPECT_FALSE(s.RegisterInput(QStringLiteral("New_C"), QStringLiteral("again"))); // listed now
    ASSERT_TRUE(s.RemoveAndRegisterInput(0, QStringLiteral("Door A")));
    ASSERT_EQ(s.Registrations().size(), 2u);
    EXPECT_EQ(s.Registrations()[0].Description, QStringLiteral("Reset C"));

    // Removing New_C drops its registration; Legacy_A was registered on its
    // own when it left the selection and stays.
    s.RemoveInput(int(s.Selected().indexOf(QStringLiteral("New_C"))));
    ASSERT_EQ(s.Registrations().size(), 1u);
    EXPECT_EQ(s.Registrations()[0].Symbol, QStringLiteral("Legacy_A"));
    const TModuleInputEditResult result = s.EditResult();
    EXPECT_EQ(result.CellText, QStringLiteral("Legacy_B"));
    EXPECT_EQ(result.NewSignals.size(), 1u);
}

} // namespace
