// How the persons table keeps its secrets: the reversible cells of older
// projects (checked against cells made by the openssl command line, not by
// our code), the password hashes, generated passwords and login tokens.
#include "src/users/KVPersonsCrypto.h"
#include "tests/support/KVInstalledProgram.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Made with the openssl command line and the installation's default key:
//   KEY=$(printf 'Kv8#pT2qLm' | xxd -p)000000000000
//   printf '%s' "$PLAIN" | iconv -f utf-8 -t windows-1252 |
//       openssl enc -aes-128-cfb8 -K $KEY -iv 00000000000000000000000000000000 -nosalt | base64
const QString cFixtureKey = QStringLiteral("Kv8#pT2qLm");
const struct {
    const char *Cell;
    const char *Plain;
} cOpensslCells[] = {
    {"J2i3V6NC1Q==", "Geheim1"},
    {"LTDmtk+c4oY=", "Müller!9"}, // ü is one byte in Windows-1252
    {"UGLZDA==", "0003"},
    {"UGPXLw==", "0100"},
    {"AWpvM+I=", "admin"},
    {"N7msk4O4ATuMNog3SDokxXsFlYpXuGCQ7owugA==", "Was ist Ihre Lieblingsfarbe?"},
};

} // namespace

TEST(PersonsCrypto, OldCellsReadAndWriteAsTheOpensslCommandLineDoes)
{
    for (const auto &c : cOpensslCells) {
        SCOPED_TRACE(c.Plain);
        QString plain;
        ASSERT_TRUE(gDecryptPersonsCell(QString::fromLatin1(c.Cell), cFixtureKey, plain));
        EXPECT_EQ(plain, QString::fromUtf8(c.Plain));
        EXPECT_EQ(gEncryptPersonsCell(QString::fromUtf8(c.Plain), cFixtureKey), QString::fromLatin1(c.Cell));
    }
    // MIME Base64 may break lines; what is no Base64 is not read at all.
    QString plain;
    EXPECT_TRUE(gDecryptPersonsCell(QStringLiteral("N7msk4O4ATuMNog3SDok\r\nxXsFlYpXuGCQ7owugA=="), cFixtureKey, plain));
    EXPECT_EQ(plain, QStringLiteral("Was ist Ihre Lieblingsfarbe?"));
    for (const char *bad : {"§$%&", "J2i3V6NC1Q=ä", "not base64!"})
        EXPECT_FALSE(gDecryptPersonsCell(QString::fromUtf8(bad), cFixtureKey, plain)) << bad;
    EXPECT_FALSE(gDecryptPersonsCell(QStringLiteral("J2i3V6NC1Q=="), QString(), plain)); // no key, no reading
}

TEST(PersonsCrypto, TheInstallationCarriesTheKeyTheFixturesWereMadeWith)
{
    TInstalledProgram program;
    EXPECT_EQ(gPersonsCipherKey(), cFixtureKey);
    QString plain;
    ASSERT_TRUE(gDecryptPersonsCell(QStringLiteral("J2i3V6NC1Q=="), plain));
    EXPECT_EQ(plain, QStringLiteral("Geheim1"));
}

TEST(PersonsCrypto, AHashVerifiesOnlyItsSecretAndIsSaltedEachTime)
{
    const QString first = gHashSecret(QStringLiteral("Geheim1")), second = gHashSecret(QStringLiteral("Geheim1"));
    EXPECT_TRUE(first.startsWith(QLatin1String("$argon2id$"))) << first.toStdString();
    EXPECT_NE(first, second); // a salt of its own
    EXPECT_TRUE(gVerifySecret(first, QStringLiteral("Geheim1")));
    EXPECT_TRUE(gVerifySecret(second, QStringLiteral("Geheim1")));
    EXPECT_FALSE(gVerifySecret(first, QStringLiteral("geheim1")));
    EXPECT_FALSE(gVerifySecret(first, QString()));
    EXPECT_FALSE(gSecretNeedsRehash(first));
    // Anything but a hash never verifies, the old cell form included.
    for (const char *cell : {"J2i3V6NC1Q==", "Geheim1", "", "$argon2id$"})
        EXPECT_FALSE(gVerifySecret(QString::fromLatin1(cell), QStringLiteral("Geheim1"))) << cell;
    EXPECT_FALSE(gIsSecretHash(QStringLiteral("J2i3V6NC1Q==")));
}

TEST(PersonsCrypto, GeneratedPasswordsCarryTheMarkerAndTwelveRandomCharacters)
{
    TInstalledProgram program;
    const QString prefix = gGeneratedPasswordPrefix();
    ASSERT_EQ(prefix.size(), 6);
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString password = gGeneratePassword();
        ASSERT_EQ(password.size(), 18);
        EXPECT_TRUE(password.startsWith(prefix));
        EXPECT_TRUE(gIsGeneratedPassword(password));
        for (const QChar c : password.mid(6))
            EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128) << password.toStdString();
        seen.insert(password);
    }
    EXPECT_EQ(seen.size(), 50);
    EXPECT_FALSE(gIsGeneratedPassword(QStringLiteral("Geheim1")));
}

TEST(PersonsCrypto, ALoginTokenHoldsForItsUserAndHashOnly)
{
    const QByteArray key = gNewLoginTokenKey();
    const QString hash = gHashSecret(QStringLiteral("Geheim1"));
    const QByteArray token = gMakeLoginToken(key, QStringLiteral("Anna"), QStringLiteral("QEL"), hash);
    EXPECT_TRUE(gCheckLoginToken(key, token, QStringLiteral("Anna"), QStringLiteral("QEL"), hash));
    // A new password, another user or company, another key: no login.
    EXPECT_FALSE(gCheckLoginToken(key, token, QStringLiteral("Anna"), QStringLiteral("QEL"),
                                  gHashSecret(QStringLiteral("Geheim1"))));
    EXPECT_FALSE(gCheckLoginToken(key, token, QStringLiteral("Ann"), QStringLiteral("aQEL"), hash));
    EXPECT_FALSE(gCheckLoginToken(gNewLoginTokenKey(), token, QStringLiteral("Anna"), QStringLiteral("QEL"), hash));
    EXPECT_FALSE(gCheckLoginToken(key, QByteArray(), QStringLiteral("Anna"), QStringLiteral("QEL"), hash));
    // Without a stored hash (no password, or one never hashed) nothing logs in.
    EXPECT_FALSE(gCheckLoginToken(key, gMakeLoginToken(key, QStringLiteral("Anna"), QStringLiteral("QEL"), QString()),
                                  QStringLiteral("Anna"), QStringLiteral("QEL"), QString()));
}
