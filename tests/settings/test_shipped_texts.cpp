// The text libraries we ship: both languages complete and consistent.
#include "src/settings/KVTextLibrary.h"
#include "tests/support/KVTestEnv.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Loads a shipped text library from the installed program's language folder. A failed Load is only
// recorded as a non-fatal failure naming the file, and the library is still returned. Lookups on a
// library that did not load come back empty, so the calling test also fails on its text checks.
TKVTextLibrary Installed(const QString &aFile)
{
    TKVTextLibrary lib;
    EXPECT_TRUE(lib.Load(kvtest::InstalledProgramDir() + QStringLiteral("language/") + aFile)) << aFile.toStdString();
    return lib;
}

// Returns the printf-style specifiers of a text in the order they appear. Each is a '%', an
// optional "N:" index, an optional '-', a width, an optional precision and one conversion letter
// of either case. For example, "%1:-5.2f of %s" yields ["%1:-5.2f", "%s"].
QStringList Placeholders(const QString &aText)
{
    static const QRegularExpression re(QStringLiteral("%(?:\\d+:)?-?\\d*(?:\\.\\d+)?[sdxufgenmSDXUFGENM]"));
    QStringList list;
    QString text = aText;
    // Escaped percent signs go first, so "100%%s" becomes "100s" and yields no specifier instead
    // of a false "%s".
    text.remove(QStringLiteral("%%"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        list << it.next().captured();
    return list;
}

// A language mismatch is reported per identifier, and each one found in only one library is a
// separate failure. For identifiers in both, the specifier lists must be equal and in the same
// order, and neither text may be blank after trimming.
void ExpectSameIdentifiersAndPlaceholders(const TKVTextLibrary &aDe, const TKVTextLibrary &aEn)
{
    const QList<quint32> de = aDe.Identifiers();
    const QList<quint32> en = aEn.Identifiers();
    // The sets make duplicate identifiers irrelevant and allow difference and intersection.
    // Failures are then reported in set order, not file order.
    const QSet<quint32> deSet(de.begin(), de.end()), enSet(en.begin(), en.end());
    for (quint32 id : deSet - enSet)
        ADD_FAILURE() << "only German: " << id;
    for (quint32 id : enSet - deSet)
        ADD_FAILURE() << "only English: " << id;
    for (quint32 id : deSet & enSet) {
        // A 32768 buffer keeps these texts whole. A buffer of N returns at most N-1 characters, as
        // test_text_library shows.
        const QString d = aDe.Text(id, 32768), e = aEn.Text(id, 32768);
        // The comparison is order-sensitive, so a translation that swaps a "%s" and a "%d" fails
        // here.
        EXPECT_EQ(Placeholders(d), Placeholders(e)) << id;
        EXPECT_FALSE(d.trimmed().isEmpty()) << "empty German text " << id;
        EXPECT_FALSE(e.trimmed().isEmpty()) << "empty English text " << id;
    }
}

// A message is addressed by number plus base. The defaulted == lets EXPECT_EQ compare whole QLists
// of these.
struct TMessageNumber {
    int Number;
    int Base;
    bool operator==(const TMessageNumber &) const = default;
};

QString Describe(const TMessageNumber &aNr)
{
    return QStringLiteral("message %1 of base %2").arg(aNr.Number).arg(aNr.Base);
}

// The list of message numbers in use, kept beside the text libraries.
QList<TMessageNumber> NumbersInUse()
{
    // The list file holds one "number base" pair per line. Blank lines and lines starting with '#'
    // after trimming are skipped.
    QFile f(kvtest::SourceDir() + QStringLiteral("resources/language/KV_MessageNumbers.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << f.fileName().toStdString();
    // The pattern is anchored, with exactly one space and no sign. "12  30000" or "-1 0" are
    // reported as malformed, while surrounding whitespace is already trimmed.
    static const QRegularExpression line(QStringLiteral("^(\\d+) (\\d+)$"));
    QList<TMessageNumber> list;
    int lineNo = 0;
    while (!f.atEnd()) {
        const QString text = QString::fromUtf8(f.readLine()).trimmed();
        // The counter advances before the skip, so the line number in a report matches the file
        // even after comments and blank lines.
        ++lineNo;
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch()) {
            ADD_FAILURE() << "KV_MessageNumbers.txt line " << lineNo << " is not \"number base\": " << text.toStdString();
            // A malformed line is reported and skipped, so the remaining pairs are still checked.
            continue;
        }
        list.append({m.captured(1).toInt(), m.captured(2).toInt()});
    }
    return list;
}

// Message numbers the code passes as literals to gLoadMessage: "gLoadMessage(46, 30000" and
// "gLoadMessage(flag ? 6 : 7, 30000". Numbers computed at run time (a variable, a loop
// counter, a table of numbers handed to a helper) cannot be recognised here.
QList<TMessageNumber> LiteralMessageNumbers(const QString &aSource)
{
    static const QRegularExpression comment(QStringLiteral("//[^\\n]*"));
    // The first argument is either a bare integer (group 1) or "cond ? a : b" with integer
    // branches (groups 2 and 3). That condition may not contain a comma, parenthesis or '?'. The
    // base is group 4 and must be followed by ',' or ')'. "gLoadMessage(r + 1, 110000)" matches
    // neither form and yields nothing.
    static const QRegularExpression call(QStringLiteral(
        "\\bgLoadMessage\\s*\\(\\s*(?:(\\d+)|[^,()?]+\\?\\s*(\\d+)\\s*:\\s*(\\d+))\\s*,\\s*(\\d+)\\s*[,)]"));
    QString code = aSource;
    code.remove(comment);
    QList<TMessageNumber> list;
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int base = m.captured(4).toInt();
        // A plain call adds one entry, and a conditional adds both branches with the shared base.
        // "aChanged ? 6 : 7, 30000" gives {6,30000} and {7,30000}.
        for (int group : {1, 2, 3})
            if (!m.captured(group).isEmpty())
                list.append({m.captured(group).toInt(), base});
    }
    return list;
}

} // namespace

TEST(ShippedTexts, EveryNumberInUseHasTextsInBothLanguagesWithTheSameArguments)
{
    const QList<TMessageNumber> numbers = NumbersInUse();
    // The lower bound stops an empty or truncated list from passing trivially.
    ASSERT_GT(numbers.size(), 800);
    const TKVTextLibrary de = Installed(QStringLiteral("KV_Language_DE.kvt"));
    const TKVTextLibrary en = Installed(QStringLiteral("KV_Language_EN.kvt"));
    for (const TMessageNumber &nr : numbers) {
        // The libraries are keyed by the sum, so 46 of base 30000 is looked up as 30046.
        const quint32 id = quint32(nr.Number + nr.Base);
        const QString d = de.Text(id, 32768), e = en.Text(id, 32768);
        EXPECT_FALSE(d.trimmed().isEmpty()) << "no German text for " << Describe(nr).toStdString();
        EXPECT_FALSE(e.trimmed().isEmpty()) << "no English text for " << Describe(nr).toStdString();
        // Joined into strings so that a mismatch prints both specifier lists readably.
        EXPECT_EQ(Placeholders(d).join(u' ').toStdString(), Placeholders(e).join(u' ').toStdString()) << Describe(nr).toStdString();
    }
}

// Each snippet pins one shape the scanner must handle: spacing and line breaks between arguments,
// a trailing third argument, a conditional, computed numbers (no entry), a commented-out call, and
// two calls in one expression.
TEST(ShippedTexts, SourceScanRecognisesTheLiteralFormsOfALookup)
{
    const struct {
        const char *Code;
        QList<TMessageNumber> Expected;
    } cases[] = {
        {"gShowWarning(gLoadMessage(46, 30000, {file}));", {{46, 30000}}},
        {"gLoadMessage( 17013 , 0 )", {{17013, 0}}},
        {"gLoadMessage(\n        2403, 30000,\n        {title, prio})", {{2403, 30000}}},
        {"gLoadMessage(aChanged ? 6 : 7, 30000)", {{6, 30000}, {7, 30000}}},
        {"gLoadMessage(aNumber, 30000); gLoadMessage(r + 1, 110000)", {}},
        {"// gLoadMessage(99, 30000) retired\ngLoadMessage(1, 50000)", {{1, 50000}}},
        {"x = gLoadMessage(12, 50000) + gLoadMessage(13, 50000, {a});", {{12, 50000}, {13, 50000}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LiteralMessageNumbers(QString::fromUtf8(c.Code)), c.Expected) << c.Code;
}

TEST(ShippedTexts, EveryLiteralMessageNumberOfTheCodeIsInTheList)
{
    // The library is addressed by number + base, so 70003 of base 0 is the
    // text listed as 3 of base 70000.
    QSet<int> listed;
    // Only the sum is kept, so a call counts as listed however its number and base are split.
    for (const TMessageNumber &nr : NumbersInUse())
        listed.insert(nr.Number + nr.Base);
    int calls = 0;
    // Headers and sources under these four roots are scanned recursively.
    for (const char *dir : {"src", "qelconfigmanager", "qelcomponents", "qelutils"}) {
        const QString root = kvtest::SourceDir() + QLatin1String(dir);
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // ASSERT ends the whole test at the first unreadable file.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            for (const TMessageNumber &nr : LiteralMessageNumbers(QString::fromUtf8(f.readAll()))) {
                ++calls;
                EXPECT_TRUE(listed.contains(nr.Number + nr.Base)) << Describe(nr).toStdString() << " used in "
                                               << f.fileName().mid(kvtest::SourceDir().size()).toStdString()
                                               << " is not in KV_MessageNumbers.txt";
            }
        }
    }
    // The scan found the program's lookups at all (a moved folder would pass silently).
    EXPECT_GT(calls, 40);
}

TEST(ShippedTexts, MessageLibrariesMatchInBothLanguages)
{
    const TKVTextLibrary de = Installed(QStringLiteral("KV_Language_DE.kvt"));
    const TKVTextLibrary en = Installed(QStringLiteral("KV_Language_EN.kvt"));
    ExpectSameIdentifiersAndPlaceholders(de, en);
}

// Pins these texts to the argument types their callers pass. Each must have exactly one specifier:
// "%s" for the first three and "%d" for the last. An extra or different specifier fails.
TEST(ShippedTexts, TextsTakeTheArgumentsTheirCallersPass)
{
    const TKVTextLibrary de = Installed(QStringLiteral("KV_Language_DE.kvt"));
    EXPECT_EQ(Placeholders(de.Text(28100, 32768)), QStringList{QStringLiteral("%s")});
    EXPECT_EQ(Placeholders(de.Text(28101, 32768)), QStringList{QStringLiteral("%s")});
    EXPECT_EQ(Placeholders(de.Text(37412, 32768)), QStringList{QStringLiteral("%s")});
    EXPECT_EQ(Placeholders(de.Text(30926, 32768)), QStringList{QStringLiteral("%d")});
}

TEST(ShippedTexts, ProjectTextsHaveEverySheetNameInBothLanguages)
{
    const TKVTextLibrary lib = Installed(QStringLiteral("KV_Template.kvt"));
    // Offsets 10000 and 20000 each hold sheet names at +100 to +1400 in steps of 100, which is 14
    // names per offset.
    for (int offset : {10000, 20000}) {
        // The set is reset per offset, so a name may repeat across the two offsets but not within
        // one.
        QSet<QString> names;
        for (int block = 100; block <= 1400; block += 100) {
            const QString name = lib.Text(quint32(offset + block), 32768);
            EXPECT_FALSE(name.isEmpty()) << offset + block;
            EXPECT_FALSE(names.contains(name)) << "duplicate sheet name " << name.toStdString();
            names.insert(name);
        }
    }
    // Identifier 10100 is the first sheet of offset 10000, the same caption the main-window test
    // expects on its first tab.
    EXPECT_EQ(lib.Text(10100, 32768), QStringLiteral("Projekt"));
}

TEST(ShippedTexts, ConfigurationTextsForEveryLanguageOffset)
{
    const TKVTextLibrary lib = Installed(QStringLiteral("KV_Config.kvt"));
    // Each of the three offsets is checked for all 35 numbers, 105 lookups in all. The smaller
    // 8192 buffer only limits length, not emptiness.
    for (int offset : {0, 1000, 2000})
        for (int n : {1, 10, 11, 15, 16, 20, 25, 30, 35, 401, 402, 403, 404, 405, 406, 407, 408, 410, 411, 412, 413,
                      414, 415, 416, 417, 418, 419, 420, 421, 422, 423, 424, 425, 426, 500})
            EXPECT_FALSE(lib.Text(quint32(offset + n), 8192).isEmpty()) << offset + n;
}
