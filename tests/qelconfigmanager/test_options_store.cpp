// The options store as a program run meets it: the first start fills the
// registry, later starts read it back, values that do not fit never reach the
// program, the option data file's faults are told once, and a second
// instance's settings survive the first one's end.
#include "OptionsTestSupport.h"

#include "src/settings/FMessageDlg.h"
#include "src/settings/KVDialogs.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTempProgram.h"
#include "tests/support/KVTestEnv.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kvopt;

namespace {

// The shipped options in declaration order with their defaults as the
// registry holds them after a first start (booleans as 0/1).
const struct {
    const char *Name;
    const char *Stored;
} cShownDefaults[] = {
    {"ChangeMarksWhenLocked", "0"}, {"CheckTableIdentifierOnLoad", "1"}, {"EnableWebCheckOnStartup", "1"},
    {"EnableHeadingProtection", "1"}, {"EnableFixTopValueRow", "1"}, {"EnableGenerationSafetyFunctions", "1"},
    {"AllowInsertQColBMColWithButton", "1"}, {"SaveAndRestoreFormProperty", "1"},
    {"RestoreDefaultFormProperty", "0"}, {"AutoSizeRows", "0"}, {"TitleLineSize", "33"}, {"DefaultFont", "Arial"},
    {"DefaultContentFont", "Arial"}, {"DefaultFontSize", "10"}, {"DefaultFontContentSize", "10"},
    {"DefaultFontOffset", "0"}, {"DefaultFontContentOffset", "0"}, {"InlineEditorDefaultWidth", "600"},
    {"InlineEditorAutoOpenClose", "1"}, {"InlineEditorEnableDirectEditOnClick", "0"},
    {"ResetFixedCellColorOnLoad", "1"}, {"EnableModulManager", "1"}, {"AutoCreateKVIniFile", "1"},
    {"UseCustomMessageDgl", "1"}, {"MessageBoxMaximumWidth", "-1"}, {"MessageBoxMaximumHeight", "-1"},
};

// Shows whatever the code under test shows for real (no scripted answers):
// every modal box is recorded and closed with its default button.
class TRealBoxes {
public:
    // Removes any scripted responder for its own lifetime, so boxes are shown for real, and keeps
    // the previous responder for the destructor.
    TRealBoxes() : FPrevious(gSetMessageDlgResponder(nullptr))
    {
        // A zero-interval timer also fires inside the nested event loop of a modal box, so each
        // box is handled as soon as it becomes the active modal widget.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            // Standard boxes are recorded with their text, styled dialogs only by kind; any other
            // modal widget is left open.
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                FShown << QStringLiteral("standard: ") + box->text();
                box->done(QMessageBox::Ok);
            } else if (auto *dlg = qobject_cast<TfrmMessageDlg *>(w)) {
                FShown << QStringLiteral("styled");
                dlg->done(mrOk);
            }
        });
        FTimer.start(0);
    }
    ~TRealBoxes() { gSetMessageDlgResponder(FPrevious); }
    const QStringList &Shown() const { return FShown; }

private:
    IMessageDlgResponder *FPrevious;
    QTimer FTimer;
    QStringList FShown;
};

} // namespace

TEST(OptionsStore, AFirstStartWritesEveryShownOptionWithItsDefault)
{
    TInstalledProgram program;
    TScriptedDialogs dialogs; // no box
    TKVConfigMgr store;
    store.Load();
    for (const auto &o : cShownDefaults) {
        SCOPED_TRACE(o.Name);
        EXPECT_EQ(Stored(QLatin1String(o.Name)), QLatin1String(o.Stored));
    }
    EXPECT_FALSE(IsStored(QStringLiteral("EnableTimeRecortForLoadingSavingXLS")));
    EXPECT_FALSE(IsStored(QStringLiteral("HideStartupSplash"), QStringLiteral("Startup")));
    // The count of non-secret records must equal this table's 26 entries, so a new shown option
    // needs a new row here.
    EXPECT_EQ(store.GetPropDataListNoneSecret().size(), std::size(cShownDefaults));
}

TEST(OptionsStore, ADefaultObjectTouchesNeitherRegistryNorFile)
{
    TTempProgram program; // no data file: reading it would show a box
    TScriptedDialogs dialogs;
    TKVConfigMgr store;
    // Changing a field of a store that was never loaded and writing its changes leaves the
    // registry untouched.
    store.TitleLineSize = 50;
    store.WriteChangedProperties();
    EXPECT_FALSE(IsStored(QStringLiteral("TitleLineSize")));
    EXPECT_FALSE(store.IsLoaded());
}

TEST(OptionsStore, StoredValuesAreReadBack)
{
    TInstalledProgram program;
    // The values are in the registry before the store is built, so Load has to read them instead
    // of writing defaults.
    Store(QStringLiteral("TitleLineSize"), QStringLiteral("40"));
    Store(QStringLiteral("AutoSizeRows"), QStringLiteral("1"));
    Store(QStringLiteral("DefaultFont"), QStringLiteral("DejaVu Sans"));
    TScriptedDialogs dialogs;
    TKVConfigMgr store;
    store.Load();
    EXPECT_EQ(store.TitleLineSize, 40);
    EXPECT_TRUE(store.AutoSizeRows);
    EXPECT_EQ(store.DefaultFont, QStringLiteral("DejaVu Sans"));
    // Stored as 1, a boolean reads back by name as True.
    EXPECT_EQ(store.GetPropertyByName(QStringLiteral("AutoSizeRows")), QStringLiteral("True"));
}

TEST(OptionsStore, AValueThatDoesNotFitIsReplacedByTheDefaultAndWrittenBack)
{
    TInstalledProgram program;
    // 5000 lies above 200, 15 lies below 16, and abc and the empty text are no numbers; each case
    // shows one error box quoting the stored text.
    for (const char *bad : {"5000", "abc", "15", ""}) {
        SCOPED_TRACE(bad);
        Store(QStringLiteral("TitleLineSize"), QLatin1String(bad));
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        TKVConfigMgr store;
        store.TitleLineSize = 99; // proves the default comes from the data file
        store.Load();
        EXPECT_EQ(store.TitleLineSize, 33);
        // The registry text is replaced by the default too, not only the field.
        EXPECT_EQ(Stored(QStringLiteral("TitleLineSize")), QStringLiteral("33"));
        // Only the start is compared, because the box text goes on after the quoted value.
        EXPECT_TRUE(dialogs.OnlyText().startsWith(
            QStringLiteral("Error reading Property, ClassName: TKVConfigMgr, PropertyName TitleLineSize ErrorMsg: \"%1\"")
                .arg(QLatin1String(bad))));
    }
}

TEST(OptionsStore, SetPropertyByNameWritesAtOnceAndRefusesWhatDoesNotFit)
{
    TInstalledProgram program;
    TScriptedDialogs dialogs;
    TKVConfigMgr store;
    store.Load();
    // A valid value is written at once, without a separate save.
    store.SetPropertyByName(QStringLiteral("TitleLineSize"), QStringLiteral("48"));
    EXPECT_EQ(Stored(QStringLiteral("TitleLineSize")), QStringLiteral("48"));
    const struct {
        const char *Name;
        const char *Value;
        int Hint;
    } refused[] = {
        {"TitleLineSize", "-", 160}, {"TitleLineSize", "201", 162}, {"TitleLineSize", "4.5", 160},
        {"AutoSizeRows", "yes", 163}, {"DefaultFontOffset", "-11", 162},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.Value);
        const QString before = Stored(QLatin1String(c.Name));
        try {
            // A refused value throws EKVError instead of returning a status.
            store.SetPropertyByName(QLatin1String(c.Name), QLatin1String(c.Value));
            ADD_FAILURE() << "taken";
        } catch (const EKVError &e) {
            // The thrown message is matched to its expected text number on its first 20
            // characters.
            EXPECT_EQ(e.Message().left(20), gLoadMessage(c.Hint, 60000, {QStringLiteral("x"), QStringLiteral("y")}).left(20));
        }
        // A refused value leaves the registry text as it was.
        EXPECT_EQ(Stored(QLatin1String(c.Name)), before);
    }
    EXPECT_EQ(store.TitleLineSize, 48);
}

TEST(OptionsStore, MetadataDefaultsOfBooleans)
{
    const struct {
        const char *Default;
        const char *Stored; // "" = refused
    } cases[] = {{"1", "1"}, {"TRUE", "1"}, {"0", "0"}, {"false", "0"}, {"yes", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Default);
        TTempProgram program;
        WriteInstallSettings(gGetProgramFolder());
        kvcfg::gWriteConfigOptionsFile((gGetProgramFolder() + QStringLiteral("KV_ConfigOptions.dat")).toStdString(),
                                       {Record("AutoSizeRows", TCfgPropValueType::cfgBool, c.Default)}, cTestKey);
        TScriptedDialogs dialogs;
        // A box is expected only for the refused default.
        if (!*c.Stored)
            dialogs.Answer(mrOk);
        TKVConfigMgr store;
        store.Load();
        EXPECT_EQ(Stored(QStringLiteral("AutoSizeRows")), QLatin1String(c.Stored));
        if (*c.Stored) {
            EXPECT_EQ(store.AutoSizeRows, c.Stored[0] == '1');
        } else {
            EXPECT_EQ(dialogs.OnlyText(), QStringLiteral("Error reading Property, ClassName: TKVConfigMgr, "
                                                         "PropertyName AutoSizeRows ErrorMsg: \"yes\" is not a Boolean."));
            EXPECT_FALSE(store.AutoSizeRows);
        }
        // Each case gets a new program folder, but the Options key is also removed, so the next
        // case's Load again starts from its own default.
        gDeleteRegKeyAt(gOptionsKeyPath(), QStringLiteral("Options"));
    }
}

TEST(OptionsStore, FaultsOfTheDataFileAreToldOnceAndTheDefaultsKept)
{
    const struct {
        const char *Case;
        std::function<QByteArray()> Bytes;
        QString Text; // %1: the file
    } cases[] = {
        {"wrong key",
         [] {
             const auto plain = kvcfg::gEncodePropRecords({Record("TitleLineSize", TCfgPropValueType::cfgInt, "40")});
             // Enciphered with a key other than cTestKey, so the store cannot read it.
             const auto c = kvcfg::gEncipherOptionData(plain, "another key");
             return QByteArray(reinterpret_cast<const char *>(c.data()), qsizetype(c.size()));
         },
         QStringLiteral("Error on reading Configfile! Filename: %1")},
        {"empty file", [] { return QByteArray(); }, QStringLiteral("Error Configfile empty, no data found? Filename: %1")},
        {"no records",
         [] {
             // Four plain bytes enciphered with the right key: the file deciphers, but the
             // expected text reports an empty stream.
             const std::vector<std::uint8_t> plain(4, 0);
             const auto c = kvcfg::gEncipherOptionData(plain, cTestKey);
             return QByteArray(reinterpret_cast<const char *>(c.data()), qsizetype(c.size()));
         },
         QStringLiteral("Error on reading Configfile. StreamRead empty!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TTempProgram program;
        WriteInstallSettings(gGetProgramFolder());
        const QString file = gGetProgramFolder() + QStringLiteral("KV_ConfigOptions.dat");
        program.Write(QStringLiteral("KV_ConfigOptions.dat"), c.Bytes());
        // The registry's 50 is not taken after a data file fault: the field keeps 33, and the
        // record list stays empty.
        Store(QStringLiteral("TitleLineSize"), QStringLiteral("50"));
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        TKVConfigMgr store;
        store.Load();
        // Only texts with a %1 get the file path filled in.
        EXPECT_EQ(dialogs.OnlyText(), c.Text.contains(QLatin1String("%1")) ? c.Text.arg(file) : c.Text);
        EXPECT_EQ(store.TitleLineSize, 33);
        EXPECT_TRUE(store.GetPropDataListAll().empty());
    }
}

TEST(OptionsStore, WithoutTheDataFileOneStandardBoxAndDummyMetadata)
{
    TTempProgram program;
    TFreshOptionsStore fresh;
    TRealBoxes boxes;
    // The box is shown while the store is being built: it must neither ask
    // the store for its dialog kind (a second build, endlessly) nor use the
    // styled dialog the store has not yet allowed.
    const TKVConfigMgr &store = gCfgMgr();
    // Exactly one box is shown, a standard one quoting the expected path; no styled dialog
    // appears.
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0], QStringLiteral("standard: Configfile not found! Filename: ") + gGetProgramFolder() +
                                    QStringLiteral("KV_ConfigOptions.dat"));
    const auto records = store.GetPropDataListAll();
    // 27 is one more than the 26 entries in cShownDefaults.
    ASSERT_EQ(records.size(), 27u);
    for (const TCfgPropData &r : records)
        EXPECT_EQ(r.Description, "DummyData");
    // Once built, the store is the object gCfgMgrIfReady returns.
    EXPECT_EQ(gCfgMgrIfReady(), &store);
    // Without limits the defaults are still the program's own.
    EXPECT_EQ(Stored(QStringLiteral("TitleLineSize")), QStringLiteral("33"));
}

TEST(OptionsStore, UseCustomMessageDglDecidesTheNextBox)
{
    const struct {
        const char *Stored;
        const char *Box;
    } cases[] = {{"0", "standard: Text"}, {"1", "styled"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Stored);
        TInstalledProgram program;
        TFreshOptionsStore fresh;
        // Stored before the first gCfgMgr, so the store's Load reads this value.
        Store(QStringLiteral("UseCustomMessageDgl"), QLatin1String(c.Stored));
        (void)gCfgMgr(); // the program's first use: the store reads the registry
        // Boxes are watched only after the store is built, so only the gShowInfo box is recorded.
        TRealBoxes boxes;
        gShowInfo(QStringLiteral("Text"));
        EXPECT_EQ(boxes.Shown(), QStringList{QLatin1String(c.Box)});
    }
}

TEST(OptionsStore, TheHiddenOptionIsWrittenOnlyOnceItExists)
{
    TInstalledProgram program;
    TScriptedDialogs dialogs;
    TKVConfigMgr store;
    store.Load();
    // Writing after setting the hidden option does not create its registry value.
    store.EnableTimeRecortForLoadingSavingXLS = true;
    store.WriteProperties();
    EXPECT_FALSE(IsStored(QStringLiteral("EnableTimeRecortForLoadingSavingXLS")));
    Store(QStringLiteral("EnableTimeRecortForLoadingSavingXLS"), QStringLiteral("0"));
    // Once the value exists, even as 0, WriteProperties overwrites it with the field's true.
    store.WriteProperties();
    EXPECT_EQ(Stored(QStringLiteral("EnableTimeRecortForLoadingSavingXLS")), QStringLiteral("1"));
}

TEST(OptionsStore, AtTheEndOnlyWhatThisRunChangedIsWritten)
{
    TInstalledProgram program;
    TScriptedDialogs dialogs;
    TKVConfigMgr first;
    first.Load();
    // Two stores over the same registry, as two running instances would have.
    TKVConfigMgr second;
    second.Load();
    // The user sets an option in the second running instance.
    second.SetPropertyByName(QStringLiteral("TitleLineSize"), QStringLiteral("50"));
    // The first changed another option in code, then ends.
    first.AutoSizeRows = true;
    // The first store writes only the field it changed itself, so the second store's 50 survives.
    first.WriteChangedProperties();
    EXPECT_EQ(Stored(QStringLiteral("TitleLineSize")), QStringLiteral("50"));
    EXPECT_EQ(Stored(QStringLiteral("AutoSizeRows")), QStringLiteral("1"));
}

TEST(OptionsStoreDeathTest, ProgramEndKeepsWhatAnotherInstanceStored)
{
    // The fast style forks without rerunning the test, so the child inherits the installed program
    // set up on the next line.
    GTEST_FLAG_SET(death_test_style, "fast");
    // In the child, the shared store changes DefaultFontSize in code while another store writes
    // TitleLineSize; exit code 0 means gFinalizeCfgMgr stored 12 and left the 50 in place.
    TInstalledProgram program;
    // In a child process, since the store stays finalised for the rest of it.
    EXPECT_EXIT(
        {
            gForgetCfgMgr();
            TKVConfigMgr &mine = gCfgMgr();
            TKVConfigMgr other;
            other.Load();
            other.SetPropertyByName(QStringLiteral("TitleLineSize"), QStringLiteral("50"));
            mine.DefaultFontSize = 12;
            gFinalizeCfgMgr();
            std::exit(Stored(QStringLiteral("TitleLineSize")) == QLatin1String("50") &&
                              Stored(QStringLiteral("DefaultFontSize")) == QLatin1String("12")
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
