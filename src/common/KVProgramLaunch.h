#pragma once

#include <QString>
#include <QStringList>

// Starting another program of the installation (the update helper, the code
// visualisation) without waiting for it.

// Why aProgram cannot be started: "" when it is an executable file, else a
// fixed English reason (it is missing, or it is no executable program).
QString gProgramFileProblem(const QString &aProgram);

// Starts aProgram with aArguments, each handed over as it is, in aWorkingFolder
// and returns at once. No shell is involved, so no character of an argument
// (quotes, ";", "$(...)", "&") can change what runs. Returns false with the
// reason in aError when the program is missing, no executable file or could
// not be started; nothing is shown to the user.
bool gStartProgramDetached(const QString &aProgram, const QStringList &aArguments, const QString &aWorkingFolder,
                           QString &aError);
