// The shipped text tables (language/*.kvt), GUI language files and start
// pages: format rules, the numbers the program looks up, and the German and
// English tables kept in step.
#include "tests/support/KVTestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTextDocument>

#include <map>
#include <set>
#include <vector>

namespace {

using TTable = std::map<quint32, QString>;

QString LanguageFile(const QString& aName)
{
    return kvtest::SourceDir() + "resources/language/" + aName;
}

// Reads a text table and checks its format; every violation is a test failure.
TTable LoadTable(const QString& aName)
{
    TTable table;
    QFile f(LanguageFile(aName));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << aName.toStdString();
        return table;
    }
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << aName.toStdString() << ": has a BOM";
    EXPECT_TRUE(bytes.endsWith('\n')) << aName.toStdString() << ": last line has no line feed";
    EXPECT_FALSE(bytes.contains('\r')) << aName.toStdString() << ": carriage return in file";
    const QString text = QString::fromUtf8(bytes);
    EXPECT_EQ(text.toUtf8(), bytes) << aName.toStdString() << ": not valid UTF-8";
    const QStringList lines = text.split('\n');
    EXPECT_EQ(lines.value(0), "KVTEXTTABLE 1") << aName.toStdString();

    static const QRegularExpression badEscape(R"(\\[^nrt\\])");
    static const QRegularExpression badPercent(R"(%(?!%|s|d))");
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        const std::string where = aName.toStdString() + " line " + std::to_string(i + 1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int eq = line.indexOf('=');
        if (eq <= 0) {
            ADD_FAILURE() << where << ": no identifier";
            continue;
        }
        bool ok = false;
        const quint32 id = line.left(eq).toUInt(&ok);
        EXPECT_TRUE(ok && QString::number(id) == line.left(eq)) << where << ": bad identifier";
        EXPECT_FALSE(table.count(id)) << where << ": identifier " << id << " twice";
        QString value = line.mid(eq + 1);
        // "%%" and "\\" first, so that "%%s" or "\\n" are not misread.
        QString probe = value;
        probe.replace("\\\\", "").replace("%%", "");
        EXPECT_FALSE(badEscape.match(probe).hasMatch()) << where << ": unknown escape";
        EXPECT_FALSE(badPercent.match(probe).hasMatch()) << where << ": lone percent sign";
        EXPECT_FALSE(value.isEmpty()) << where << ": empty text";
        table[id] = value;
    }
    return table;
}

QStringList Placeholders(const QString& aText)
{
    static const QRegularExpression re("%%|%[sd]");
    QStringList out;
    for (auto it = re.globalMatch(aText); it.hasNext();) {
        const QString m = it.next().captured();
        if (m != "%%")
            out << m;
    }
    return out;
}

QString Unescaped(QString aText)
{
    return aText.replace("\\n", "\n");
}

struct TRange {
    quint32 base, first, last;
};

// Numbers the program looks up in the message library.
const std::vector<TRange> kMessageNumbers = {
    {0, 3, 4}, {0, 17010, 17013},
    {28000, 0, 0}, {28000, 100, 101}, {28000, 132, 134}, {28000, 200, 201}, {28000, 500, 500},
    {29000, 100, 112}, {29000, 900, 905},
    {30000, 1, 1}, {30000, 6, 7}, {30000, 11, 11}, {30000, 15, 16}, {30000, 20, 22}, {30000, 25, 25},
    {30000, 33, 40}, {30000, 42, 43}, {30000, 54, 54}, {30000, 63, 66}, {30000, 140, 140},
    {30000, 800, 822}, {30000, 900, 926}, {30000, 1000, 1082}, {30000, 1100, 1107},
    {30000, 7400, 7401}, {30000, 7404, 7404}, {30000, 7410, 7410}, {30000, 7412, 7412}, {30000, 7415, 7415},
    {30000, 7420, 7421}, {30000, 7720, 7728}, {30000, 7731, 7737},
    {37300, 0, 2}, {60000, 1, 1}, {60000, 30, 30},
    {90000, 1, 6}, {100000, 1, 9}, {110000, 1, 18},
};

// Arguments the callers pass, in order.
const std::map<quint32, QStringList> kMessageArguments = {
    {28100, {"%s"}}, {28101, {"%s"}}, {28132, {"%s"}}, {28133, {"%s"}}, {28500, {"%s"}},
    {30015, {"%s"}}, {30016, {"%s"}}, {30063, {"%s"}}, {30020, {"%s"}}, {30021, {"%s"}}, {30022, {"%s"}}, {30033, {"%s"}},
    {30066, {"%s", "%s"}}, {30140, {"%s"}}, {30926, {"%d"}},
    {37400, {"%s", "%s", "%s"}}, {37412, {"%s"}},
};

} // namespace

TEST(KVTextTables, MessageLibrariesHoldEveryNumberWithMatchingArguments)
{
    const TTable de = LoadTable("KV_Language_DE.kvt");
    const TTable en = LoadTable("KV_Language_EN.kvt");

    for (const TRange& r : kMessageNumbers)
        for (quint32 n = r.first; n <= r.last; ++n) {
            const quint32 id = r.base + n;
            if (r.base == 30000 && n == 41)
                continue;  // unused between the help addresses
            EXPECT_TRUE(de.count(id)) << "DE lacks " << n << " of base " << r.base;
            EXPECT_TRUE(en.count(id)) << "EN lacks " << n << " of base " << r.base;
        }

    // Both languages carry the same identifiers and the same placeholders.
    std::set<quint32> deIds, enIds;
    for (const auto& [id, text] : de)
        deIds.insert(id);
    for (const auto& [id, text] : en)
        enIds.insert(id);
    EXPECT_EQ(deIds, enIds);
    for (const auto& [id, text] : de) {
        if (!en.count(id))
            continue;
        // Where the callers' arguments are listed, both languages take exactly
        // those; every other text takes the same ones in both languages.
        const auto expected = kMessageArguments.find(id);
        const QStringList args = expected == kMessageArguments.end() ? Placeholders(text) : expected->second;
        EXPECT_EQ(Placeholders(text), args) << "DE " << id;
        EXPECT_EQ(Placeholders(en.at(id)), args) << "EN " << id;
    }

    // Message boxes keep only <B>, </B> and <BR>; anything else would show as text.
    static const QRegularExpression otherTag("<(?!B>|/B>|BR>)");
    for (const TTable* t : {&de, &en})
        for (const auto& [id, text] : *t)
            EXPECT_FALSE(otherTag.match(text).hasMatch()) << id << ": " << text.toStdString();

    // The help wizard's memo holds at most 2000 characters.
    for (const TTable* t : {&de, &en})
        for (const auto& [id, text] : *t)
            if (id >= 29100 && id <= 29905) {
                EXPECT_LE(Unescaped(text).size(), 2000) << id;
            }

    // Status texts that the caller appends to must keep their separator.
    EXPECT_TRUE(de.at(30011).startsWith(' '));
    EXPECT_TRUE(de.at(30025).endsWith(' '));
    EXPECT_TRUE(de.at(37401).endsWith(' '));
    EXPECT_EQ(de.at(4), "KALVORA");
    EXPECT_EQ(de.at(100008), "Lesemodus");
    EXPECT_EQ(en.at(100001), "Project leader");
}

// The option data file's page, group and description numbers all resolve.
TEST(KVTextTables, OptionTextsExistForEveryOptionRecord)
{
    const TTable de = LoadTable("KV_Language_DE.kvt");
    const TTable en = LoadTable("KV_Language_EN.kvt");
    QFile f(kvtest::SourceDir() + "resources/config/KV_ConfigOptions.tsv");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList header;
    int records = 0;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = line.split('\t');
        if (header.isEmpty()) {
            header = fields;
            continue;
        }
        ++records;
        for (const char* col : {"GUIMainGroupMsgID", "GUISubGroupMsgID", "DescriptionMsgID"}) {
            const quint32 id = fields.value(header.indexOf(col)).toUInt() + 60000;
            EXPECT_TRUE(de.count(id) && en.count(id)) << fields[0].toStdString() << " " << col;
        }
    }
    EXPECT_EQ(records, 27);
}

// Role names are found inside a user's role text by substring, so no role
// name may contain another one.
TEST(KVTextTables, RoleNamesDoNotContainEachOther)
{
    for (const char* file : {"KV_Language_DE.kvt", "KV_Language_EN.kvt"}) {
        const TTable t = LoadTable(file);
        for (quint32 a = 1; a <= 9; ++a)
            for (quint32 b = 1; b <= 9; ++b)
                if (a != b) {
                    EXPECT_FALSE(t.at(100000 + a).contains(t.at(100000 + b)))
                        << file << ": role " << a << " contains role " << b;
                }
    }
}

TEST(KVTextTables, ConfigurationTextsExistPerLanguageOffset)
{
    const TTable cfg = LoadTable("KV_Config.kvt");
    const std::vector<quint32> numbers = {1, 10, 11, 15, 16, 20, 25, 30, 35, 401, 402, 403, 404, 405, 500};
    const std::map<quint32, QStringList> args = {
        {401, {"%s", "%s"}}, {402, {"%s"}}, {403, {"%s"}}, {404, {"%s"}}, {405, {"%s"}}, {500, {"%s"}}};
    for (quint32 offset : {0u, 1000u, 2000u})
        for (quint32 n : numbers) {
            ASSERT_TRUE(cfg.count(offset + n)) << "offset " << offset << " lacks " << n;
            const auto a = args.find(n);
            EXPECT_EQ(Placeholders(cfg.at(offset + n)), a == args.end() ? QStringList() : a->second)
                << offset + n;
        }
    // The GUI language files point at their offsets.
    for (const auto& [file, name, offset] :
         {std::tuple{"Lang_DE.Lng", "Deutsch", 1000}, std::tuple{"Lang_EN.Lng", "English", 2000}}) {
        QSettings ini(LanguageFile(file), QSettings::IniFormat);
        EXPECT_EQ(ini.value("MetaData/LngName").toString(), name) << file;
        EXPECT_EQ(ini.value("MetaData/CfgMgrOffset").toInt(), offset) << file;
    }
    EXPECT_EQ(cfg.at(1001), cfg.at(1));  // offset 0 is the German fallback
    EXPECT_NE(cfg.at(2001), cfg.at(1));
}

// German sheet names are the names older program versions wrote, so that
// their workbooks open and update; where no older name is known the sheet is
// named like its tab. The first sheet's name decides the project language.
TEST(KVTextTables, ProjectTextsNameEveryWorksheet)
{
    const TTable t = LoadTable("KV_Template.kvt");
    const std::vector<std::pair<quint32, QString>> captions = {
        {100, "Projekt"}, {200, "A1 Safety functions"}, {300, "A2.4 IO list"}, {400, "A3 Maßnahmen"},
        {500, "A4 Requirements"}, {600, "B3 Module architecture"}, {700, "B4 Matrix C+E"},
        {800, "B4 Matrix kompakt"}, {900, "C1 Codereview"}, {1000, "D1 Validierung"}, {1100, "Changes"},
        {1200, "Protocol"}, {1300, "Person"}, {1400, "Documents"}, {1500, "Tabelle laden..."}};
    for (const auto& [n, caption] : captions)
        EXPECT_EQ(t.at(10000 + n), caption) << n;
    EXPECT_EQ(t.at(20100), "Project");
    static const QRegularExpression forbidden(R"([:\\/?*\[\]])");
    for (quint32 offset : {10000u, 20000u}) {
        std::set<QString> names;
        for (quint32 n = 100; n <= 1400; n += 100) {
            ASSERT_TRUE(t.count(offset + n)) << offset + n;
            const QString name = t.at(offset + n);
            EXPECT_LE(name.size(), 31) << "worksheet names are limited to 31 characters";
            EXPECT_FALSE(forbidden.match(name).hasMatch()) << name.toStdString();
            EXPECT_TRUE(names.insert(name).second) << "duplicate sheet name " << name.toStdString();
        }
        EXPECT_TRUE(t.count(offset + 1500));
    }
}

TEST(KVTextTables, StartPagesDescribeOpeningAProject)
{
    for (const auto& [file, open] : {std::pair{"ReadMe_DE.html", "Datei › Öffnen…"},
                                     std::pair{"ReadMe_EN.html", "File › Open…"}}) {
        QFile f(kvtest::SourceDir() + "resources/" + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_FALSE(html.contains("<script", Qt::CaseInsensitive)) << file;
        QTextDocument doc;
        doc.setHtml(html);
        const QString text = doc.toPlainText();
        EXPECT_TRUE(text.contains(open)) << file;
        EXPECT_TRUE(text.contains("EN ISO 13849-1")) << file;
    }
}
