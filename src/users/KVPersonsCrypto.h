#pragma once

#include <QByteArray>
#include <QString>

// The secrets of the persons table and how they are kept.
//
// Passwords and security answers are stored as Argon2id hash texts
// ("$argon2id$..."): salted, costed, checked in constant time, never turned
// back into the secret. Role codes and security questions are no secrets;
// they keep the reversible cell form other readers of the sheet decode:
// Windows-1252 text, AES-128 in CFB8 mode with a zero IV under the
// installation's persons cipher key (zero-padded to 16 bytes), Base64.
// Password and answer cells of older projects in that form are decrypted
// once, only to be hashed.

// --- Reversible cell form ------------------------------------------------------
// The installation's persons cipher key ("[Secrets] PersonsCipherKey").
QString gPersonsCipherKey();
// Encrypts with aKey (the installation's key when empty is not wanted: pass
// it). Raises EKVError when the key is missing.
QString gEncryptPersonsCell(const QString &aPlain, const QString &aKey);
QString gEncryptPersonsCell(const QString &aPlain);
// False when the cell is no Base64 text or the key is missing.
bool gDecryptPersonsCell(const QString &aCell, const QString &aKey, QString &aPlain);
bool gDecryptPersonsCell(const QString &aCell, QString &aPlain);

// Windows-1252, both ways (characters outside it become '?').
QByteArray gToWindows1252(const QString &aText);
QString gFromWindows1252(const QByteArray &aBytes);

// --- Hashed secrets ----------------------------------------------------------------
inline constexpr const char *cSecretHashPrefix = "$argon2id$";
// Whether a cell holds a hash (never true for Base64 text).
bool gIsSecretHash(const QString &aCell);
// The Argon2id hash text of aSecret (interactive limits). Raises EKVError
// when the hash cannot be made (out of memory).
QString gHashSecret(const QString &aSecret);
// Whether aSecret matches the hash text; false for anything but a hash.
bool gVerifySecret(const QString &aHash, const QString &aSecret);
// Whether the hash was made with lower limits than today's.
bool gSecretNeedsRehash(const QString &aHash);

// --- Installation passwords ------------------------------------------------------
// The default administrator password ("[Secrets] DefaultAdminPassword").
QString gDefaultAdminPassword();
// The marker prefix of generated passwords ("[Secrets] GeneratedPasswordPrefix").
QString gGeneratedPasswordPrefix();
// The marker prefix and 12 random letters and digits.
QString gGeneratePassword();
// Whether a typed (verified) password is a generated one.
bool gIsGeneratedPassword(const QString &aPassword);

// --- Remembered login ----------------------------------------------------------------
// A token for "save password": a MAC over name, company and the user's
// stored hash under a key of the user's own settings. It proves nothing once
// the stored hash changes, and cannot be made without that key.
QByteArray gNewLoginTokenKey();
QByteArray gMakeLoginToken(const QByteArray &aKey, const QString &aName, const QString &aCompany,
                           const QString &aStoredHash);
bool gCheckLoginToken(const QByteArray &aKey, const QByteArray &aToken, const QString &aName,
                      const QString &aCompany, const QString &aStoredHash);
