// The table definitions against the shipped project texts and message
// libraries: every title exists in both project languages, titles are unique
// per table, German titles keep the forms older workbooks carry, and the
// labels the program finds by text are the same in every GUI language.
#include "TemplateTestSupport.h"

#include "src/table/KVTableDefinitions.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <set>

namespace {

using kvtpl::ProjectText;
using kvtpl::SourceLibrary;

TEST(TableDefinitions, FourteenTablesInTabOrderThenPersonsAndDocuments)
{
    const auto &defs = gTableDefinitions();
    ASSERT_EQ(defs.size(), 14u);
    // Column counts of the title blocks 100-105, 200-217, ... 1400-1406.
    const int titleCounts[14] = {5, 17, 14, 6, 8, 14, 12, 8, 6, 6, 10, 8, 12, 6};
    std::set<QString> keys;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const TKVTableDef &d = defs[i];
        EXPECT_EQ(d.SheetNumber, int(i + 1) * 100) << d.Key;
        EXPECT_EQ(d.OnTab, d.SheetNumber < 1300) << d.Key;
        EXPECT_TRUE(keys.insert(QLatin1String(d.Key)).second) << d.Key;
        // The titles are exactly the block's numbers B + 1 .. B + n.
        std::set<int> numbers;
        for (int n : d.TitleNumbers())
            EXPECT_TRUE(numbers.insert(n).second) << d.Key << " title " << n << " twice";
        ASSERT_EQ(int(numbers.size()), titleCounts[i]) << d.Key;
        EXPECT_EQ(*numbers.begin(), d.SheetNumber + 1) << d.Key;
        EXPECT_EQ(*numbers.rbegin(), d.SheetNumber + titleCounts[i]) << d.Key;
        // The identifier column is the first, mandatory column; roles are unique.
        EXPECT_STREQ(d.Columns.front().Role, "FColNr") << d.Key;
        EXPECT_TRUE(d.Columns.front().Mandatory) << d.Key;
        std::set<std::string> roles;
        for (const TKVColumnDef &c : d.Columns)
            EXPECT_TRUE(roles.insert(c.Role).second) << d.Key << " role " << c.Role;
        EXPECT_GE(d.LastXIndex, 0) << d.Key;
        EXPECT_LT(d.LastXIndex, int(d.Columns.size())) << d.Key;
        EXPECT_FALSE(d.RowPrefixes.isEmpty()) << d.Key;
        EXPECT_LE(d.FirstDataRow, d.FirstContentRow) << d.Key;
    }
    // The proof columns and the footer belong together.
    for (const TKVTableDef &d : defs) {
        const bool proofs = d.HasRole("FColVeri") || d.HasRole("FColVali") || d.HasRole("FColDiag");
        EXPECT_EQ(d.HasRowSum, proofs) << d.Key;
    }
    // Only the persons sheet is protected, with its role and password cells locked.
    for (const TKVTableDef &d : defs) {
        EXPECT_EQ(d.Protected, d.SheetNumber == 1300) << d.Key;
        for (const TKVColumnDef &c : d.Columns)
            EXPECT_EQ(c.LockedWhenProtected, d.Protected && (std::string(c.Role) == "FColRole"
                                                             || std::string(c.Role) == "FColPassword"))
                << d.Key << " " << c.Role;
    }
}

TEST(TableDefinitions, LookupByKeyWindowClassAndSheet)
{
    ASSERT_NE(gFindTableDefinition("TfrmIOList"), nullptr);
    EXPECT_EQ(gFindTableDefinition("TfrmIOList")->SheetNumber, 300);
    EXPECT_EQ(gFindTableDefinition("iolist"), gFindTableDefinition("TfrmIOList"));
    EXPECT_EQ(gFindTableDefinition("TfrmDynamicTab"), nullptr);
    EXPECT_EQ(gFindTableDefinition(""), nullptr);
    ASSERT_NE(gFindTableDefinitionBySheet(1300), nullptr);
    EXPECT_STREQ(gFindTableDefinitionBySheet(1300)->WindowClass, "TfrmPersons");
    EXPECT_EQ(gFindTableDefinitionBySheet(1500), nullptr);
    const TKVTableDef *sf = gFindTableDefinition("TfrmSFTable");
    ASSERT_NE(sf, nullptr);
    // The short name was declared third; the data area ends with the operating mode.
    EXPECT_EQ(sf->ColumnOfRole("FColSFName"), 2);
    EXPECT_EQ(sf->Columns[std::size_t(sf->ColumnOfRole("FColSFName"))].TitleNumber, 217);
    EXPECT_STREQ(sf->Columns[std::size_t(sf->LastXIndex)].Role, "FColOpMode");
    EXPECT_EQ(sf->ColumnOfRole("FColVeri"), -1);
    EXPECT_EQ(gFindTableDefinition("project")->RowOfRole("FRowP3"), 3);
}

TEST(TableDefinitions, TitlesExistInBothLanguagesAndAreUniquePerTable)
{
    const TKVTextLibrary lib = SourceLibrary("KV_Template.kvt");
    static const QRegularExpression titleForm(QStringLiteral("^_[^\\s_][^\\s]*$"));
    for (int offset : {10000, 20000}) {
        std::set<QString> sheetNames;
        for (const TKVTableDef &d : gTableDefinitions()) {
            const QString sheet = ProjectText(lib, offset, d.SheetNumber);
            EXPECT_FALSE(sheet.isEmpty()) << offset + d.SheetNumber;
            EXPECT_TRUE(sheetNames.insert(sheet).second) << "sheet name " << sheet.toStdString() << " twice";
            std::set<QString> names{sheet};
            for (const TKVColumnDef &c : d.Columns) {
                const QString title = ProjectText(lib, offset, c.TitleNumber);
                EXPECT_TRUE(titleForm.match(title).hasMatch())
                    << offset + c.TitleNumber << " \"" << title.toStdString() << "\"";
                EXPECT_EQ(title, title.trimmed()) << offset + c.TitleNumber;
                EXPECT_FALSE(title.startsWith('#')) << "a defined title must not look like a user column";
                EXPECT_TRUE(names.insert(title).second)
                    << d.Key << ": \"" << title.toStdString() << "\" twice in language block " << offset;
            }
        }
        EXPECT_FALSE(ProjectText(lib, offset, 1500).isEmpty());
    }
}

// The titles the update steps of older German workbooks look for, by the
// column they belong to. A German workbook updated step by step must end up
// with exactly the titles of today's definition.
TEST(TableDefinitions, GermanTitlesKeepTheFormsOfOlderWorkbooks)
{
    struct TCase {
        const char *Table, *Role, *Title;
    };
    const TCase cases[] = {
        {"project", "FColNr", "_Nr"},           {"project", "FColName", "_Bezeichnung"},
        {"project", "FColText", "_Text"},       {"sftable", "FColNr", "_Nr"},
        {"sftable", "FColSFK", "_SFK"},         {"sftable", "FColLock", "_Sperre"},
        {"sftable", "FColActive", "_Aktiv"},    {"iolist", "FColLock", "_Sperre"},
        {"iolist", "FColActive", "_Aktiv"},     {"iolist", "FColActiveInCEMatrix", "_Aktiv_in_C+E"},
        {"iolist", "FColAddress", "_Adresse"},  {"iolist", "FColDataType", "_Datentyp"},
        {"iolist", "FColModule", "_Modul"},     {"iolist", "FColSymbol", "_Symbol"},
        {"requirements", "FColPLr", "_PLr"},    {"requirements", "FColFulfillment", "_Erfüllung"},
        {"module", "FColLock", "_Sperre"},      {"module", "FColActive", "_Aktiv"},
        {"module", "FColOutputParam", "_Ausgang"},
        {"cematrix", "FColSFNr", "_SF-Nr"},     {"cematrix", "FColSFK", "_SFK"},
        {"cematrix", "FColSFPrio", "_Prio"},    {"changes", "FColReference", "_Referenz"},
        {"changes", "FColOldValue", "_Alter_Wert"}, {"changes", "FColNewValue", "_Neuer_Wert"},
        {"protocol", "FColOldValue", "_Alter_Wert"}, {"protocol", "FColNewValue", "_Neuer_Wert"},
        {"persons", "FColName", "_Name"},       {"persons", "FColPhone", "_Telefon"},
        {"persons", "FColEmail", "_E-Mail"},    {"persons", "FColRoom", "_Raum"},
        {"persons", "FColCompany", "_Firma"},   {"persons", "FColRole", "_Rolle"},
        {"persons", "FColPassword", "_Passwort"},
        {"persons", "FColAuthenticationLostPWQuestion", "_Sicherheitsfrage"},
        {"persons", "FColAthenticationLostPWAnswer", "_Sicherheitsantwort"},
    };
    const TKVTextLibrary lib = SourceLibrary("KV_Template.kvt");
    for (const TCase &c : cases) {
        const TKVTableDef *d = gFindTableDefinition(c.Table);
        ASSERT_NE(d, nullptr) << c.Table;
        const int col = d->ColumnOfRole(c.Role);
        ASSERT_GE(col, 0) << c.Table << " " << c.Role;
        EXPECT_EQ(ProjectText(lib, 10000, d->Columns[std::size_t(col)].TitleNumber), QString::fromUtf8(c.Title))
            << c.Table << " " << c.Role;
    }
    // Titles that older workbooks had and that later steps renamed are gone.
    for (const TKVTableDef &d : gTableDefinitions())
        for (const TKVColumnDef &c : d.Columns)
            for (const char *old : {"_Wert", "_SF_(Prio)", "_Ausgänge"})
                EXPECT_NE(ProjectText(lib, 10000, c.TitleNumber), QString::fromUtf8(old)) << d.Key;
}

// The program finds these by text, and the GUI language need not be the
// project language: they must read the same in every message library, and the
// version column's title must be the project sheet's value column in both
// project languages.
TEST(TableDefinitions, LabelsAndTheVersionTitleAreTheSameInEveryLanguage)
{
    const TKVTextLibrary de = SourceLibrary("KV_Language_DE.kvt");
    const TKVTextLibrary en = SourceLibrary("KV_Language_EN.kvt");
    const TKVTextLibrary texts = SourceLibrary("KV_Template.kvt");
    for (const TKVTableDef &d : gTableDefinitions()) {
        std::set<QString> labels;
        for (const TKVLabelledRowDef &r : d.Rows) {
            const quint32 id = quint32(r.LabelNumber + r.Base);
            const QString label = de.Text(id, 32768);
            EXPECT_FALSE(label.isEmpty()) << id;
            EXPECT_EQ(label, en.Text(id, 32768)) << id;
            EXPECT_TRUE(labels.insert(label).second) << d.Key << " label " << label.toStdString() << " twice";
            // A labelled row is a numbered row of its table.
            bool fits = false;
            for (const QString &p : d.RowPrefixes)
                fits = fits || QRegularExpression("^" + p + (d.IdentifierZeroAllowed ? "(0|[1-9][0-9]*)$" : "[1-9][0-9]*$"))
                                   .match(label).hasMatch();
            EXPECT_TRUE(fits) << d.Key << " " << label.toStdString();
        }
    }
    EXPECT_EQ(de.Text(2952, 32768), QStringLiteral("P3"));
    EXPECT_EQ(de.Text(2949, 32768), QStringLiteral("P0"));
    EXPECT_EQ(de.Text(2968, 32768), QStringLiteral("P19"));
    for (const TKVTextLibrary *messages : {&de, &en})
        for (int offset : {10000, 20000})
            EXPECT_EQ(messages->Text(2902, 32768), ProjectText(texts, offset, 103)) << offset;
}

TEST(TableDefinitions, MarksPhrasesAndListHeadersExistInBothLanguages)
{
    const TKVTextLibrary lib = SourceLibrary("KV_Template.kvt");
    for (int offset : {10000, 20000}) {
        for (int n = 3001; n <= 3012; ++n)
            EXPECT_FALSE(ProjectText(lib, offset, n).isEmpty()) << offset + n;
        for (int n = 4001; n <= 4007; ++n)
            EXPECT_FALSE(ProjectText(lib, offset, n).isEmpty()) << offset + n;
        // The active text must not read as the inactive mark.
        EXPECT_NE(ProjectText(lib, offset, 4001).trimmed(), QStringLiteral("-"));
        EXPECT_NE(ProjectText(lib, offset, 4001), ProjectText(lib, offset, 4007));
        // The logic editor skips list header lines by their closing "*)".
        for (int n = 4003; n <= 4006; ++n)
            EXPECT_TRUE(ProjectText(lib, offset, n).endsWith(QStringLiteral("*)"))) << offset + n;
    }
}

} // namespace
