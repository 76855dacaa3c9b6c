// The text libraries we ship: both languages complete and consistent.
#include "src/settings/KVTextLibrary.h"
#include "tests/support/KVTestEnv.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TKVTextLibrary Installed(const QString &aFile)
{
    TKVTextLibrary lib;
    EXPECT_TRUE(lib.Load(kvtest::InstalledProgramDir() + QStringLiteral("language/") + aFile)) << aFile.toStdString();
    return lib;
}

QStringList Placeholders(const QString &aText)
{
    static const QRegularExpression re(QStringLiteral("%(?:\\d+:)?-?\\d*(?:\\.\\d+)?[sdxufgenmSDXUFGENM]"));
    QStringList list;
    QString text = aText;
    text.remove(QStringLiteral("%%"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        list << it.next().captured();
    return list;
}

void ExpectSameIdentifiersAndPlaceholders(const TKVTextLibrary &aDe, const TKVTextLibrary &aEn)
{
    const QList<quint32> de = aDe.Identifiers();
    const QList<quint32> en = aEn.Identifiers();
    const QSet<quint32> deSet(de.begin(), de.end()), enSet(en.begin(), en.end());
    for (quint32 id : deSet - enSet)
        ADD_FAILURE() << "only German: " << id;
    for (quint32 id : enSet - deSet)
        ADD_FAILURE() << "only English: " << id;
    for (quint32 id : deSet & enSet) {
        const QString d = aDe.Text(id, 32768), e = aEn.Text(id, 32768);
        EXPECT_EQ(Placeholders(d), Placeholders(e)) << id;
        EXPECT_FALSE(d.trimmed().isEmpty()) << "empty German text " << id;
        EXPECT_FALSE(e.trimmed().isEmpty()) << "empty English text " << id;
    }
}

} // namespace

TEST(ShippedTexts, MessageLibrariesMatchInBothLanguages)
{
    const TKVTextLibrary de = Installed(QStringLiteral("KV_Language_DE.kvt"));
    const TKVTextLibrary en = Installed(QStringLiteral("KV_Language_EN.kvt"));
    ExpectSameIdentifiersAndPlaceholders(de, en);
}

TEST(ShippedTexts, EveryNumberTheShellAndTheBoxesUseIsThere)
{
    struct {
        int Base;
        QList<int> Numbers;
    } required[] = {
        {0, {3, 4, 17010, 17011, 17012, 17013}},
        {28000, {0, 100, 101, 133}},
        {30000, {1, 6, 7, 11, 20, 21, 22, 25, 35, 36, 37, 38, 39, 40, 42, 43, 64, 65, 926, 7400, 7404, 7410, 7412}},
        {30000, {7720, 7721, 7722, 7723, 7724, 7725, 7726, 7727, 7728, 7731, 7732, 7733, 7734, 7735, 7736, 7737}},
        {37300, {0, 1, 2}},
        {60000, {1, 30}},
        {90000, {1, 2, 3, 4, 5, 6}},
        {100000, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {110000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
    };
    for (const QString &file : {QStringLiteral("KV_Language_DE.kvt"), QStringLiteral("KV_Language_EN.kvt")}) {
        const TKVTextLibrary lib = Installed(file);
        for (const auto &r : required)
            for (int n : r.Numbers)
                EXPECT_FALSE(lib.Text(quint32(r.Base + n), 32768).isEmpty())
                    << file.toStdString() << ": message " << n << " of base " << r.Base;
    }
    // Arguments the callers pass.
    const TKVTextLibrary de = Installed(QStringLiteral("KV_Language_DE.kvt"));
    EXPECT_EQ(Placeholders(de.Text(28100, 32768)), QStringList{QStringLiteral("%s")});
    EXPECT_EQ(Placeholders(de.Text(28101, 32768)), QStringList{QStringLiteral("%s")});
    EXPECT_EQ(Placeholders(de.Text(37412, 32768)), QStringList{QStringLiteral("%s")});
    EXPECT_EQ(Placeholders(de.Text(30926, 32768)), QStringList{QStringLiteral("%d")});
}

TEST(ShippedTexts, ProjectTextsHaveEverySheetNameInBothLanguages)
{
    const TKVTextLibrary lib = Installed(QStringLiteral("KV_Template.kvt"));
    for (int offset : {10000, 20000}) {
        QSet<QString> names;
        for (int block = 100; block <= 1400; block += 100) {
            const QString name = lib.Text(quint32(offset + block), 32768);
            EXPECT_FALSE(name.isEmpty()) << offset + block;
            EXPECT_FALSE(names.contains(name)) << "duplicate sheet name " << name.toStdString();
            names.insert(name);
        }
    }
    EXPECT_EQ(lib.Text(10100, 32768), QStringLiteral("Projekt"));
}

TEST(ShippedTexts, ConfigurationTextsForEveryLanguageOffset)
{
    const TKVTextLibrary lib = Installed(QStringLiteral("KV_Config.kvt"));
    for (int offset : {0, 1000, 2000})
        for (int n : {1, 10, 11, 15, 16, 20, 25, 30, 35, 401, 402, 403, 404, 405, 500})
            EXPECT_FALSE(lib.Text(quint32(offset + n), 8192).isEmpty()) << offset + n;
}
