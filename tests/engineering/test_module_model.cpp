// A module line read into a module and written back; the change flags the
// manager shows in blue.
#include "src/common/KVGlobalFunc.h"
#include "src/engineering/ModuleList.h"

#include <gtest/gtest.h>

namespace {

// Reads single module lines into TModule and writes them back, checking field by field which
// inputs survive and which are dropped. Each TParsed row gives a line and the fields and
// "name=value" parameters it must yield, and ParametersOf flattens a module's parameters into that
// same form for comparison. Written lines are checked for tab-separated fields, for leaving out
// removed or nameless parameters, and for reading back to the same text. The change flags are
// checked on their way from parameter to module to list, the flags the manager shows in blue.
struct TParsed {
    const char *Line;
    const char *Name, *Version, *Signatur, *Manufacturer, *Description, *Instance, *Output;
    QStringList Parameters; // "name=value"
};

// Builds "name=value" from each parameter in list order, removed ones included, so the result
// compares directly with the expected parameters in TParsed.
QStringList ParametersOf(const TModule &aModule)
{
    QStringList list;
    for (int i = 0; i < aModule.Parameters().Count(); ++i)
        list << aModule.Parameters().Items(i)->Name() + QLatin1Char('=') + aModule.Parameters().Items(i)->Value();
    return list;
}

} // namespace

TEST(ModuleLine, FieldsAreReadAsTheManagerShowsThem)
{
    // "SF_EDM;;;;;;a:b:c, T : 7 " keeps only "T : 7": "a:b:c" has two colons and is dropped, and
    // name and value are trimmed to "T" and "7".
    const TParsed cases[] = {
        {"SF_EmergencyStop", "SF_EmergencyStop", "", "", "", "", "", "", {}},
        {"SF_ESPE;\t2.1/A7;\tPLCopen;\tLichtgitter;\tESPE_1;\tS_ESPE_Out;\tDiscrepancyTime: 50,StartReset: FALSE",
         "SF_ESPE", "2.1", "A7", "PLCopen", "Lichtgitter", "ESPE_1", "S_ESPE_Out",
         {"DiscrepancyTime=50", "StartReset=FALSE"}},
        // Only a field with exactly one "/" splits; anything else leaves both empty.
        {"SF_EDM; 2.1; Pilz", "SF_EDM", "", "", "Pilz", "", "", "", {}},
        {"SF_EDM;1/2/3", "SF_EDM", "", "", "", "", "", "", {}},
        {"SF_EDM; /A7", "SF_EDM", "", "A7", "", "", "", "", {}},
        // An item without exactly one ":" is dropped.
        {"SF_EDM;;;;;;P1: 5,P2", "SF_EDM", "", "", "", "", "", "", {"P1=5"}},
        {"SF_EDM;;;;;;a:b:c, T : 7 ", "SF_EDM", "", "", "", "", "", "", {"T=7"}},
        // Tabs are blanks, fields are trimmed, fields beyond the seventh are ignored.
        {"\t SF_X \t;\t1.0 / B ;  M  ;D;I;O;P: 1;extra;more", "SF_X", "1.0", "B", "M", "D", "I", "O", {"P=1"}},
        {";;;;;;", "", "", "", "", "", "", "", {}},
        {"SF_X;;;Tür\"zu\";", "SF_X", "", "", "", "Tür\"zu\"", "", "", {}},
    };
    for (const TParsed &c : cases) {
        SCOPED_TRACE(c.Line);
        TModule m;
        // A line that starts with ";" after trimming is a comment. For such rows only the throw is
        // checked, and the expected fields in the table are not compared.
        if (QString::fromUtf8(c.Line).trimmed().startsWith(QLatin1Char(';'))) {
            EXPECT_THROW(m.SetAsINIString(QString::fromUtf8(c.Line)), EKVError);
            continue;
        }
        m.SetAsINIString(QString::fromUtf8(c.Line));
        EXPECT_EQ(m.Name(), QString::fromUtf8(c.Name));
        EXPECT_EQ(m.Version(), QString::fromUtf8(c.Version));
        EXPECT_EQ(m.Signatur(), QString::fromUtf8(c.Signatur));
        EXPECT_EQ(m.Manufacturer(), QString::fromUtf8(c.Manufacturer));
        EXPECT_EQ(m.Description(), QString::fromUtf8(c.Description));
        EXPECT_EQ(m.Instance(), QString::fromUtf8(c.Instance));
        EXPECT_EQ(m.Output(), QString::fromUtf8(c.Output));
        EXPECT_EQ(ParametersOf(m), c.Parameters);
        // Parameters read from a line are never marked new.
        for (int i = 0; i < m.Parameters().Count(); ++i)
            EXPECT_FALSE(m.Parameters().Items(i)->IsNew());
    }
}

TEST(ModuleLine, EmptyAndCommentValuesAreRefusedWithTheirTexts)
{
    // Blank and comment input are told apart by the exception's message text, not by its type.
    const struct {
        const char *Line;
        const char *Error;
    } cases[] = {
        {"", "Error in TModule.SetAsIniString! Empty Value!"},
        {" \t ", "Error in TModule.SetAsIniString! Empty Value!"},
        {"; SF_EDM;1/2", "Error in TModule.SetAsIniString! Value is a comment!"},
        {"  ;indented", "Error in TModule.SetAsIniString! Value is a comment!"},
    };
    for (const auto &c : cases) {
        TModule m;
        try {
            m.SetAsINIString(QString::fromUtf8(c.Line));
            // Reaching this line means the bad value was accepted.
            ADD_FAILURE() << "accepted: " << c.Line;
        } catch (const EKVError &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Error));
        }
    }
}

TEST(ModuleLine, WrittenFormSeparatesFieldsWithTabsAndSkipsRemovedParameters)
{
    TModule m;
    // Blanks around the parameters are trimmed on reading, so " P2: 6 " is written back as "P2:
    // 6".
    m.SetAsINIString(QStringLiteral("SF_ESPE;2.1/A7;PLCopen;Lichtgitter;ESPE_1;Out;P1: 5, P2: 6 ,P3: 7"));
    EXPECT_EQ(m.AsINIString(), QStringLiteral("SF_ESPE;\t2.1/A7;\tPLCopen;\tLichtgitter;\tESPE_1;\tOut;\tP1: 5,P2: 6,P3: 7"));

    // The first parameter is marked removed and a new nameless one is added. Neither appears in
    // the second written form, which goes straight from the output field to "P2: 6".
    m.Parameters().Items(0)->SetIsDeleted(true);
    m.Parameters().AddParamterAsString(QString(), QStringLiteral("no name"), true);
    EXPECT_EQ(m.AsINIString(), QStringLiteral("SF_ESPE;\t2.1/A7;\tPLCopen;\tLichtgitter;\tESPE_1;\tOut;\tP2: 6,P3: 7"));

    TModule bare;
    bare.SetName(QStringLiteral("SF_EDM"));
    // A module with only a name still writes all six separators, with "/" standing for the empty
    // version and signature.
    EXPECT_EQ(bare.AsINIString(), QStringLiteral("SF_EDM;\t/;\t;\t;\t;\t;"));
    bare.SetName(QStringLiteral("  "));
    // A name of blanks only writes nothing at all, not even the separators.
    EXPECT_EQ(bare.AsINIString(), QString());

    // What is written reads back as the same module.
    TModule again;
    // The written line, read again and written again, gives the same text.
    again.SetAsINIString(m.AsINIString());
    EXPECT_EQ(again.AsINIString(), m.AsINIString());
}

// "2.1" has no "/", so the version reads as empty. The raw field is still kept and written back
// unchanged when another field is edited.
TEST(ModuleLine, APlainVersionSurvivesAnEditOfAnotherField)
{
    TModule m;
    m.SetAsINIString(QStringLiteral("SF_EDM; 2.1; Pilz; Schützüberwachung"));
    EXPECT_EQ(m.Version(), QString());
    m.SetDescription(QStringLiteral("Rückführkreis"));
    EXPECT_EQ(m.AsINIString(), QStringLiteral("SF_EDM;\t2.1;\tPilz;\tRückführkreis;\t;\t;"));
    // Once the user gives a version, the split form is written.
    m.SetSignatur(QStringLiteral("B2"));
    EXPECT_EQ(m.AsINIString(), QStringLiteral("SF_EDM;\t/B2;\tPilz;\tRückführkreis;\t;\t;"));
}

// Change flags pass from parameter to module to list, and each change fires the list's
// OnListItemChange callback.
TEST(ModuleFlags, ChangesOfModulesAndParametersReachTheList)
{
    TModuleList list;
    int notifications = 0;
    list.OnListItemChange = [&](TModuleList *) { ++notifications; };
    auto read = std::make_unique<TModule>();
    read->SetAsINIString(QStringLiteral("SF_EDM;1/2;M;D;I;O;P1: 5"));
    // Clearing both flags makes the module look as if it had been read from the file, so the list
    // starts unchanged.
    read->SetIsNew(false);
    read->SetIsChanged(false);
    TModule *m = list.Add(std::move(read));
    EXPECT_FALSE(list.IsChanged());

    // Setting a property to the same text is no change.
    m->SetName(QStringLiteral("SF_EDM"));
    m->Parameters().Items(0)->SetValue(QStringLiteral("5"));
    EXPECT_FALSE(m->IsChanged());
    EXPECT_FALSE(list.IsChanged());

    // A new parameter counts until it is marked removed.
    const int before = notifications;
    TModuleParameter *p = m->Parameters().AddParamterAsString(QString(), QString(), true);
    EXPECT_TRUE(m->IsChanged());
    EXPECT_TRUE(list.IsChanged());
    p->SetIsDeleted(true);
    EXPECT_FALSE(m->IsChanged());
    EXPECT_FALSE(list.IsChanged());
    // At least two callbacks: one when the parameter was added and one when it was marked removed.
    EXPECT_GE(notifications, before + 2);

    // A parameter read from the file counts once it changed.
    m->Parameters().Items(0)->SetValue(QStringLiteral("6"));
    EXPECT_TRUE(m->Parameters().Items(0)->IsChanged());
    EXPECT_TRUE(list.IsChanged());

    // A new module counts while it is not marked removed, changed or not.
    TModuleList other;
    TModule *fresh = other.Add();
    EXPECT_TRUE(fresh->IsNew());
    EXPECT_FALSE(fresh->IsChanged());
    // A new module has no place in the file yet, so its line number is -1.
    EXPECT_EQ(fresh->LineNumber(), -1);
    EXPECT_TRUE(other.IsChanged());
    fresh->SetIsDeleted(true);
    EXPECT_FALSE(other.IsChanged());
}
