#pragma once

#include <QString>

// The local socket on which QEL_NetCheck hears the request to close its
// window of a title. It lies in the user's own runtime folder, which no
// other user can enter: nobody else can take the name first (and so receive
// the close request) or send one. The name is a digest of the title, since
// a title may hold any character and a socket's path must stay short.
// On Windows the name is a pipe name of the user's session.

// The socket's name without folder.
QString gNetCheckCloseSocketName(const QString &aTitle);
// Where the helper listens and KALVORA connects; "" when the user has no
// runtime folder of his own (then no close request is heard).
QString gNetCheckCloseSocket(const QString &aTitle);
