#pragma once

#include <QString>
#include <QStringList>

// Outside launches: documents, folders and web addresses through the
// desktop's default handler, and the update helper program.

// Opens a document, folder or web address with its default handler; the
// result is not checked.
void gShellOpen(const QString &aPathOrAddress);

enum TNetCheckKind { encKnownErrors, encUpdateInfo };

// The helper's arguments, in order: -v:<triple> -b:<build> -l:de [-f] -o -t,
// then -u -w:500 (update information) or -e -w:700 (known errors), -h:500.
QStringList gNetCheckArguments(TNetCheckKind aKind, bool aShowWindow);
// Path of the helper program in the program folder.
QString gNetCheckProgram();
// Starts the helper without waiting. When it is missing or cannot be
// started, the user is told (message 67) and the result is false.
bool gStartNetCheck(TNetCheckKind aKind, bool aShowWindow);

// Titles of the helper's two windows; a close request is sent to them.
inline constexpr const char *cNetCheckErrorListTitle = "KALVORA Fehlerliste";
inline constexpr const char *cNetCheckUpdateInfoTitle = "KALVORA Versionsinformation";
// Asks the helper's window of that title to close, if it is open.
void gCloseNetCheckWindow(const QString &aTitle);
