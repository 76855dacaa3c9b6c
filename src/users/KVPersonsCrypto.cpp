/*
 * Keeps the persons table's cell forms. Text goes to and from Windows-1252, and the reversible
 * form runs gToWindows1252, then Cfb8, then Base64, with decryption taking those steps backwards.
 * Secrets are hashed and checked with libsodium's crypto_pwhash string functions. Generated
 * passwords and login-token MACs also use libsodium. Each libsodium entry point calls InitSodium
 * first, so the library is ready before its first use.
 */
#include "src/users/KVPersonsCrypto.h"

#include "src/common/KVGlobalFunc.h"
#include "src/common/KVInstallSettings.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <memory>

namespace {

// Windows-1252 in 0x80..0x9F; the undefined code points map to themselves,
// as Windows does when it converts them.
constexpr char16_t cCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void InitSodium()
{
    // The static is set once, on the first call, so sodium_init runs only once. Its result is
    // kept, so a failed initialisation throws on that call and on every later one.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw EKVError(QStringLiteral("Error, the password library cannot be initialised."));
}

// The 10-character key as the cipher library uses a short key: its bytes,
// zero-padded to 16.
QByteArray AesKey(const QString &aKey)
{
    // A key longer than 16 bytes is cut to 16. A 10-character key gives 10 bytes plus 6 zero
    // bytes. Characters outside Windows-1252 have already become '?' here.
    QByteArray key = gToWindows1252(aKey).left(16);
    key.append(QByteArray(16 - key.size(), '\0'));
    return key;
}

// Runs AES-128-CFB8 in the direction aEncrypt selects. It returns false for an empty key or any
// OpenSSL failure, and then aOut's contents are undefined.
bool Cfb8(const QByteArray &aIn, const QString &aKey, bool aEncrypt, QByteArray &aOut)
{
    if (aKey.isEmpty())
        return false;
    const QByteArray key = AesKey(aKey);
    const unsigned char iv[16] = {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cfb8(), nullptr,
                                  reinterpret_cast<const unsigned char *>(key.constData()), iv, aEncrypt ? 1 : 0) != 1)
        return false;
    // Room for the input plus one block. CFB8 writes one byte per byte read, so n + tail ends up
    // equal to the input size.
    aOut.resize(aIn.size() + 16);
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(aOut.data()), &n,
                         reinterpret_cast<const unsigned char *>(aIn.constData()), int(aIn.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(aOut.data()) + n, &tail) != 1)
        return false;
    aOut.resize(n + tail);
    return true;
}

constexpr char cPasswordAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";

} // namespace

// ----- Windows-1252 ---------------------------------------------------------------------

QByteArray gToWindows1252(const QString &aText)
{
    QByteArray out;
    out.reserve(aText.size());
    // Iterates UTF-16 code units, so a character outside the Basic Multilingual Plane gives two
    // '?' bytes.
    for (const QChar c : aText) {
        const char16_t u = c.unicode();
        // Below 0x80 and from 0xA0 to 0xFF, Unicode and Windows-1252 agree, so the code unit is
        // the byte.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char b = '?';
        // Linear search of the 32 high entries: table index i gives byte 0x80 + i. Undefined
        // points such as U+0081 are in the table as themselves, so they survive a round trip.
        for (int i = 0; i < 32; ++i)
            if (cCp1252High[i] == u) {
                b = char(0x80 + i);
                break;
            }
        out.append(b);
    }
    return out;
}

QString gFromWindows1252(const QByteArray &aBytes)
{
    QString out;
    out.reserve(aBytes.size());
    for (const char b : aBytes) {
        const auto u = static_cast<unsigned char>(b);
        // Only bytes 0x80 to 0x9F go through the table. Every other byte is the code point of the
        // same value, so decoding never fails.
        out.append(u >= 0x80 && u < 0xA0 ? QChar(cCp1252High[u - 0x80]) : QChar(u));
    }
    return out;
}

// ----- Reversible cell form -----------------------------------------------------------------

QString gPersonsCipherKey() { return gInstallSecret(QStringLiteral("PersonsCipherKey")); }

QString gEncryptPersonsCell(const QString &aPlain, const QString &aKey)
{
    QByteArray cipher;
    // Cfb8 fails only for a missing key or an OpenSSL error, and both are reported with the
    // missing-key text.
    if (!Cfb8(gToWindows1252(aPlain), aKey, true, cipher))
        throw EKVError(gMissingPersonsCipherKeyText());
    return QString::fromLatin1(cipher.toBase64());
}

QString gEncryptPersonsCell(const QString &aPlain) { return gEncryptPersonsCell(aPlain, gPersonsCipherKey()); }

bool gDecryptPersonsCell(const QString &aCell, const QString &aKey, QString &aPlain)
{
    aPlain.clear();
    if (aKey.isEmpty())
        return false;
    QByteArray text;
    text.reserve(aCell.size());
    // CR, LF and spaces are dropped before decoding. A single non-ASCII character rejects the
    // whole cell.
    for (const QChar c : aCell) {
        if (c.unicode() > 0x7F)
            return false; // Base64 is ASCII
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char(' '))
            text.append(char(c.unicode()));
    }
    // A blank cell, empty or whitespace only, decodes to empty text with true, which is not the
    // same as a failure.
    if (text.isEmpty())
        return true;
    // AbortOnBase64DecodingErrors makes invalid Base64 a failure instead of skipping the bad
    // characters.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    QByteArray plain;
    if (!decoded || !Cfb8(*decoded, aKey, false, plain))
        return false;
    aPlain = gFromWindows1252(plain);
    return true;
}

bool gDecryptPersonsCell(const QString &aCell, QString &aPlain)
{
    return gDecryptPersonsCell(aCell, gPersonsCipherKey(), aPlain);
}

// ----- Hashed secrets ------------------------------------------------------------------------

bool gIsSecretHash(const QString &aCell) { return aCell.startsWith(QLatin1String(cSecretHashPrefix)); }

QString gHashSecret(const QString &aSecret)
{
    InitSodium();
    // The secret is hashed as UTF-8, unlike the Windows-1252 of the cell form. libsodium picks a
    // random salt, so hashing the same secret twice gives different texts: compare with
    // gVerifySecret, never with ==.
    const QByteArray secret = aSecret.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, secret.constData(), quint64(secret.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw EKVError(QStringLiteral("Error, a password hash cannot be made (out of memory)."));
    return QString::fromLatin1(hash);
}

bool gVerifySecret(const QString &aHash, const QString &aSecret)
{
    if (!gIsSecretHash(aHash))
        return false;
    InitSodium();
    const QByteArray hash = aHash.toLatin1();
    // The hash text and its terminating zero must fit the crypto_pwhash_STRBYTES buffer. Longer
    // texts are refused before libsodium reads them.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray secret = aSecret.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), secret.constData(), quint64(secret.size())) == 0;
}

bool gSecretNeedsRehash(const QString &aHash)
{
    InitSodium();
    // There is no prefix check here. Any non-zero result counts, so a text libsodium cannot parse
    // also needs rehashing.
    const QByteArray hash = aHash.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

// ----- Installation passwords -----------------------------------------------------------------

QString gDefaultAdminPassword() { return gInstallSecret(QStringLiteral("DefaultAdminPassword")); }

QString gGeneratedPasswordPrefix() { return gInstallSecret(QStringLiteral("GeneratedPasswordPrefix")); }

QString gGeneratePassword()
{
    InitSodium();
    QString password = gGeneratedPasswordPrefix();
    // randombytes_uniform gives an unbiased index below 57. Twelve characters thus carry about 12
    // × 5.83 ≈ 70 bits besides the prefix.
    constexpr quint32 count = sizeof(cPasswordAlphabet) - 1;
    for (int i = 0; i < 12; ++i)
        password += QLatin1Char(cPasswordAlphabet[randombytes_uniform(count)]);
    return password;
}

bool gIsGeneratedPassword(const QString &aPassword)
{
    const QString prefix = gGeneratedPasswordPrefix();
    // With an empty prefix, no password counts as generated. Otherwise every password would match
    // the empty start.
    return !prefix.isEmpty() && aPassword.startsWith(prefix);
}

// ----- Remembered login -------------------------------------------------------------------------

QByteArray gNewLoginTokenKey()
{
    InitSodium();
    QByteArray key(crypto_auth_KEYBYTES, '\0');
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

namespace {
QByteArray TokenMessage(const QString &aName, const QString &aCompany, const QString &aStoredHash)
{
    // Zero bytes separate the parts, so no shift of text between them
    // gives the same message.
    return aName.toUtf8() + '\0' + aCompany.toUtf8() + '\0' + aStoredHash.toUtf8();
}
} // namespace

QByteArray gMakeLoginToken(const QByteArray &aKey, const QString &aName, const QString &aCompany,
                           const QString &aStoredHash)
{
    InitSodium();
    // A key of the wrong length gives an empty token. gRememberLogin takes that as the sign to
    // make a new key.
    if (aKey.size() != crypto_auth_KEYBYTES)
        return QByteArray();
    const QByteArray message = TokenMessage(aName, aCompany, aStoredHash);
    QByteArray token(crypto_auth_BYTES, '\0');
    crypto_auth(reinterpret_cast<unsigned char *>(token.data()), reinterpret_cast<const unsigned char *>(message.constData()),
                quint64(message.size()), reinterpret_cast<const unsigned char *>(aKey.constData()));
    return token;
}

bool gCheckLoginToken(const QByteArray &aKey, const QByteArray &aToken, const QString &aName,
                      const QString &aCompany, const QString &aStoredHash)
{
    InitSodium();
    // A stored value that is no hash text, such as an empty password cell, fails before any MAC is
    // computed. A user without a hash can never have a remembered login. crypto_auth_verify
    // compares in constant time.
    if (aKey.size() != crypto_auth_KEYBYTES || aToken.size() != crypto_auth_BYTES || !gIsSecretHash(aStoredHash))
        return false;
    const QByteArray message = TokenMessage(aName, aCompany, aStoredHash);
    return crypto_auth_verify(reinterpret_cast<const unsigned char *>(aToken.constData()),
                              reinterpret_cast<const unsigned char *>(message.constData()), quint64(message.size()),
                              reinterpret_cast<const unsigned char *>(aKey.constData())) == 0;
}
