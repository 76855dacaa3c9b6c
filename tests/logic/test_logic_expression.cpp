// The logic expression of a matrix cell: its tokens, the editor's
// normalisation, the two bracket and syntax checks, inversion, the compact
// form and the one test for a cause.
#include "src/logic/LogicExpression.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <limits>

namespace {

QStringList Lines(std::initializer_list<const char *> aLines)
{
    QStringList lines;
    for (const char *l : aLines)
        lines << QString::fromUtf8(l);
    return lines;
}

TEST(LogicExpression, ParsesTheCommandAndTheFixedTokens)
{
    // The first line is the command; each later line is one token, and the unknown "XOR" is kept
    // as Unknown.
    const TLogicExpression e = gParseLogic(QStringLiteral(
        "OFF\r\n(*I1*) S1_NotHalt\r\n\r\nAND\r\nnot (*IM2*) ESPE_Loading.S_ESPE_Out\r\nnOR\r\nnot (\r\n)\r\nXOR"));
    EXPECT_EQ(e.Command, QStringLiteral("OFF"));
    const std::vector<TLogicTokenKind> kinds{TLogicTokenKind::Signal, TLogicTokenKind::And, TLogicTokenKind::NotSignal,
                                             TLogicTokenKind::NOr,    TLogicTokenKind::NotOpen, TLogicTokenKind::Close,
                                             TLogicTokenKind::Unknown};
    ASSERT_EQ(e.Tokens.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(e.Tokens[i].Kind, kinds[i]) << i;
    EXPECT_EQ(e.Tokens[0].Identifier, QStringLiteral("I1"));
    EXPECT_EQ(e.Tokens[0].Symbol, QStringLiteral("S1_NotHalt"));
    EXPECT_EQ(e.Tokens[2].Identifier, QStringLiteral("IM2"));
    // Line numbers are the cell's own lines counted from 0: OFF 0, I1 1, blank 2, AND 3, this
    // token 4.
    EXPECT_EQ(e.Tokens[2].Line, 4); // the blank line still counts
    EXPECT_EQ(e.Tokens.back().Text, QStringLiteral("XOR"));
    // I1 appears plain and negated but is listed once, in order of first appearance.
    EXPECT_EQ(gLogicIdentifiers(QStringLiteral("ON\n(*I1*) a\nOR\nnot (*I1*) a\nAND\n(*O2*) b")),
              (QStringList{QStringLiteral("I1"), QStringLiteral("O2")}));
}

TEST(LogicExpression, TheEditorDropsBlankLinesAfterTheCommand)
{
    // Even an empty cell keeps one line, the empty command.
    EXPECT_EQ(gNormalizeLogicLines(QString()), QStringList{QString()});
    // A first blank line stands for the empty command; later blank lines are dropped.
    EXPECT_EQ(gNormalizeLogicLines(QStringLiteral("\n\n(*I1*) S1")), (QStringList{QString(), QStringLiteral("(*I1*) S1")}));
    // Each line is trimmed and blank lines are dropped; joining uses CRLF and leaves no trailing
    // line.
    EXPECT_EQ(gJoinLogicLines(gNormalizeLogicLines(QStringLiteral(" OFF \n\n (*I1*) S1 \r\n\r\nAND\n(*I2*) S2\n"))),
              QStringLiteral("OFF\r\n(*I1*) S1\r\nAND\r\n(*I2*) S2"));
}

TEST(LogicExpression, InvertSignalAsTheOperatorNotDoes)
{
    const struct {
        const char *In, *Out;
    } cases[] = {{"nOR", "OR"},     {"nAND", "AND"},         {"AND", "nAND"},     {"OR", "nOR"},
                 {"not (", "("},    {"(", "not ("},          {")", ")"},          {"(*I1*) S1", "not (*I1*) S1"},
                 {" not (*I1*) S1 ", "(*I1*) S1"}};
    for (const auto &c : cases)
        EXPECT_EQ(InvertSignal(QString::fromLatin1(c.In)), QString::fromLatin1(c.Out)) << c.In;
}

TEST(LogicExpression, BracesBalanceByCountButTheSyntaxCheckWantsThemInOrder)
{
    // CheckBracesOK only counts: "(" and "not (" are two opens against one close, so false; ")"
    // then "(" balances by count.
    EXPECT_FALSE(CheckBracesOK(Lines({"OFF", "(", "not (", ")"})));
    EXPECT_TRUE(CheckBracesOK(Lines({"OFF", ")", "("})));
    const auto finding = CheckLogicSyntax(Lines({"OFF", ")", "("}), false);
    ASSERT_TRUE(finding.has_value());
    EXPECT_EQ(finding->Line, 1);
    EXPECT_EQ(finding->Message, 2801);
}

TEST(LogicExpression, EachMalformedConditionHasOneFinding)
{
    const struct {
        const char *Name;
        QStringList Lines;
        bool SafetyFunction;
        int Line, Message; // Message 0: sound
    } cases[] = {
        {"operator twice", Lines({"OFF", "(*I1*) S1", "AND", "AND", "(*I2*) S2"}), false, 3, 2806},
        {"two signals in a row", Lines({"OFF", "(*I1*) S1", "(*I2*) S2"}), false, 2, 2806},
        {"empty brackets", Lines({"OFF", "(", ")"}), false, 2, 2806},
        {"tokens without a command", Lines({"", "(*I1*) S1"}), false, 0, 2806},
        {"ON in a safety function row", Lines({"ON", "(*I1*) S1"}), true, 0, 2806},
        {"unknown token", Lines({"OFF", "(*I1*) S1", "XOR", "(*I2*) S2"}), false, 2, 2806},
        {"ends on an operator", Lines({"OFF", "(*I1*) S1", "OR"}), false, 2, 2806},
        {"bracket left open", Lines({"OFF", "not (", "(*I1*) S1"}), false, 2, 2801},
        {"starts with an operator", Lines({"NOP", "AND", "(*I1*) S1"}), false, 1, 2806},
        // Sound expressions.
        {"nested", Lines({"OFF", "not (", "(*I1*) S1", "nOR", "(", "not (*I2*) S2", "AND", "(*IM1*) E.Q", ")", ")"}),
         true, 0, 0},
        {"ON in a test case row", Lines({"ON", "(*I1*) S1"}), false, 0, 0},
        {"a command alone", Lines({"NOP"}), true, 0, 0},
        {"nothing chosen yet", Lines({""}), true, 0, 0},
        {"blank lines between tokens", Lines({"OFF", "", "(*I1*) S1", "", "OR", "(*I2*) S2"}), false, 0, 0},
    };
    for (const auto &c : cases) {
        const auto finding = CheckLogicSyntax(c.Lines, c.SafetyFunction);
        if (c.Message == 0) {
            // If an unexpected finding turns up, its line is printed.
            EXPECT_FALSE(finding.has_value()) << c.Name << " line " << finding.value_or(TLogicSyntaxFinding{}).Line;
            continue;
        }
        ASSERT_TRUE(finding.has_value()) << c.Name;
        EXPECT_EQ(finding->Line, c.Line) << c.Name;
        EXPECT_EQ(finding->Message, c.Message) << c.Name;
    }
}

TEST(LogicExpression, TheCompactFormOfACauseAndTheOneTestForACause)
{
    const struct {
        const char *Cell, *Compact;
        bool Cause;
    } cases[] = {
        {"OFF\r\n(*I1*) S1\r\nAND\r\nnot (*I2*) S2", "OFF: (*I1*) S1 AND not (*I2*) S2", true},
        {"ON\n(*I3*) DI[3]\nOR\n(*I4*) DI[4]", "ON: (*I3*) DI[3] OR (*I4*) DI[4]", true},
        {"OFF\n(*I1*) S1 [%I0.1]\nAND\n(*I2*)  S2   [%I0.2]", "OFF: (*I1*) S1 AND (*I2*) S2", true},
        {" OFF \n\n(*I1*) S1", "OFF: (*I1*) S1", true},
        {"ONLINE\n(*I1*) S1", "ONLINE\n(*I1*) S1", false},
        {"NOP\n(*I1*) S1", "NOP\n(*I1*) S1", false},
        {"\n(*I1*) S1 \n", "(*I1*) S1", false},
        {"", "", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(gIsLogicCause(QString::fromUtf8(c.Cell)), c.Cause) << c.Cell;
        const QString compact = gCompactLogic(QString::fromUtf8(c.Cell));
        EXPECT_EQ(compact, QString::fromUtf8(c.Compact)) << c.Cell;
        if (c.Cause) {
            // A cause compacts onto one line.
            EXPECT_FALSE(compact.contains(QLatin1Char('\n')) || compact.contains(QLatin1Char('\r')));
        }
    }
}

// A long cell costs time in proportion to its length: sixteen times the
// lines take some sixteen times as long (allocation and caches add a little),
// far from the 256 times of a quadratic routine.
TEST(LogicExpression, TimeGrowsLinearlyWithTheCell)
{
    // OFF, "(", n signal-and-AND pairs, a last signal and ")": 1000 signals give 2004 lines, 16000
    // give 32004, about sixteen times as many.
    auto cell = [](int aSignals) {
        QStringList lines{QStringLiteral("OFF"), QStringLiteral("(")};
        for (int i = 0; i < aSignals; ++i)
            lines << QStringLiteral("(*I%1*) Sensor_%1 [%I%1.0]").arg(i) << QStringLiteral("AND");
        lines << QStringLiteral("(*I0*) S") << QStringLiteral(")");
        return lines.join(QStringLiteral("\r\n"));
    };
    // The fastest of several rounds: a busy machine only ever adds time, so
    // the minimum is what the work itself costs.
    auto cost = [](const QString &aCell) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            (void)gCompactLogic(aCell);
            (void)CheckLogicSyntax(gNormalizeLogicLines(aCell), true);
            (void)gLogicIdentifiers(aCell);
            // Each round runs all three routines, so the ratio covers compacting, the syntax check
            // and the identifiers together.
            best = std::min(best, t.nsecsElapsed());
        }
        // A floor of 1 ns keeps the division below from dividing by zero.
        return std::max<qint64>(best, 1);
    };
    const QString small = cell(1000), large = cell(16000);
    // The result is discarded; the first run only warms allocations and caches.
    cost(small); // warm up
    const double ratio = double(cost(large)) / double(cost(small));
    // 100 lies between the ratio of about 16 for linear work and 256 for quadratic work.
    EXPECT_LT(ratio, 100.0) << "ratio " << ratio;
}

} // namespace
