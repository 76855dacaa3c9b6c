// The generic store with the value kinds KALVORA's own options do not use:
// floating point values (stored as "%.6f" text) and string lists.
#include "OptionsTestSupport.h"

#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTempProgram.h"

#include <gtest/gtest.h>

using namespace kvopt;

namespace {

// Store with one double and one QString gadget property, reached by the generic base through
// PropertyMeta and PropertyGadget; the fixture's data file has a record for Ratio only, none for
// Caption.
class TRatioStore : public TQELConfigMgrAbs {
    Q_GADGET
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(QString Caption MEMBER Caption)
public:
    TRatioStore()
    {
        FRegistryRootPath = gOptionsKeyPath();
        FFilenameDataConfig = QStringLiteral("KV_ConfigOptions.dat");
    }
    // 1.5 is the in-code value that the test expects to survive when the stored text cannot be
    // converted.
    double Ratio = 1.5;
    QString Caption = QStringLiteral("ignored");

protected:
    // Same key the fixture encodes the data file with; the store tests show that a file encoded
    // with another key is refused.
    std::string OptionFileKey() const override { return cTestKey; }
    const QMetaObject &PropertyMeta() const override { return staticMetaObject; }
    void *PropertyGadget() override { return this; }
};

class OptionsBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Writes a data file holding one float record for Ratio, with an empty default and the
        // bounds 0.5 and 2 (GetMaxValue reads back 2).
        WriteInstallSettings(gGetProgramFolder());
        kvcfg::gWriteConfigOptionsFile((gGetProgramFolder() + QStringLiteral("KV_ConfigOptions.dat")).toStdString(),
                                       {Record("Ratio", TCfgPropValueType::cfgFloat, "", "0.5", "2")}, cTestKey);
    }
    TTempProgram FProgram;
};

} // namespace

TEST_F(OptionsBase, FloatsAreStoredAsTextWithSixDecimalsAndCheckedLikeNumbers)
{
    TScriptedDialogs dialogs;
    TRatioStore store;
    store.Load();
    // The record gives no default, yet after a first load the registry holds the in-code 1.5 as
    // 1.500000.
    EXPECT_EQ(Stored(QStringLiteral("Ratio")), QStringLiteral("1.500000"));
    store.SetPropertyByName(QStringLiteral("Ratio"), QStringLiteral("0.75"));
    EXPECT_EQ(Stored(QStringLiteral("Ratio")), QStringLiteral("0.750000"));
    // abc is no number, 2.5 lies above the bound 2, and 0,75 uses a decimal comma, which is
    // refused as well.
    for (const char *bad : {"abc", "2.5", "0,75"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(store.CheckPropertyValue(QStringLiteral("Ratio"), QLatin1String(bad)));
    }
    // A stored text that does not convert is not taken (no fallback to 1.0).
    Store(QStringLiteral("Ratio"), QStringLiteral("x1"));
    // Loading the unconvertible x1 shows one error box naming Ratio, so one answer is queued.
    dialogs.Answer(mrOk);
    TRatioStore again;
    again.Load();
    EXPECT_EQ(again.Ratio, 1.5);
    // The unconvertible text is overwritten with the kept in-code value.
    EXPECT_EQ(Stored(QStringLiteral("Ratio")), QStringLiteral("1.500000"));
    EXPECT_TRUE(dialogs.OnlyText().contains(QLatin1String("PropertyName Ratio")));
}

TEST_F(OptionsBase, StringListsKeepAtMostTheListLimitAndReplaceTheOldItems)
{
    TRatioStore store;
    // With a limit of 3, the fourth item d is dropped on writing.
    store.FMaxListItems = 3;
    store.SetStringListToReg(QStringLiteral("Recent"), QStringLiteral("Lists"),
                             {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    EXPECT_EQ(store.GetStringListFromReg(QStringLiteral("Recent"), QStringLiteral("Lists")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Writing a shorter list leaves no stale b or c behind: reading back gives only z.
    store.SetStringListToReg(QStringLiteral("Recent"), QStringLiteral("Lists"), {QStringLiteral("z")});
    EXPECT_EQ(store.GetStringListFromReg(QStringLiteral("Recent"), QStringLiteral("Lists")),
              QStringList{QStringLiteral("z")});
    // For an absent value with the flag set, the default 0.25 is returned and also stored, as
    // 0.250000.
    EXPECT_EQ(store.GetFloatFromReg(QStringLiteral("F"), QStringLiteral("Lists"), true, 0.25), 0.25);
    EXPECT_EQ(gReadRegStringAt(gOptionsKeyPath(), QStringLiteral("Lists"), QStringLiteral("F"), QString(), false),
              QStringLiteral("0.250000"));
}

TEST_F(OptionsBase, UnknownNamesAreReportedByTheMetadataLookups)
{
    TRatioStore store;
    store.Load();
    TScriptedDialogs dialogs;
    // Each of the three lookups of the unknown name shows one error box, so three answers are
    // queued.
    dialogs.Answer(mrOk).Answer(mrOk).Answer(mrOk);
    EXPECT_EQ(store.GetDefaultValue(QStringLiteral("Nope")), QStringLiteral("-1"));
    EXPECT_TRUE(store.GetIsSecret(QStringLiteral("Nope")));
    EXPECT_EQ(store.GetPropType(QStringLiteral("Nope")), TCfgPropValueType::cfgUnknown);
    // Every recorded box has the same text, quoting the unknown name.
    for (const auto &box : dialogs.Shown())
        EXPECT_EQ(box.Text, QStringLiteral("Error, unknown propertyname: \"Nope\""));
    EXPECT_EQ(store.GetPropType(QStringLiteral("Ratio")), TCfgPropValueType::cfgFloat);
    EXPECT_EQ(store.GetMaxValue(QStringLiteral("Ratio")), QStringLiteral("2"));
}

#include "test_options_base.moc"
