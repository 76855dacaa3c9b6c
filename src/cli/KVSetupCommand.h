#pragma once

#include <QString>
#include <QStringList>

// kalvora-cli setup: the configurator's OK button without a dialog, for
// setting up many engineers' machines unattended. The only command that
// writes the user's settings: the language, the working folder and, with
// --datafiles, the example and template files unpacked into it by the same
// rules as the configurator. Every question is answered by the options.
struct TKVSetupResult {
    int ExitCode = 0;     // 0 done, 2 refused or failed (reason in Errors)
    QStringList Output;   // what was done, one line each
    QStringList Errors;
};

// aLanguageCode "DE" or "EN"; aArgs the arguments after "setup".
TKVSetupResult gRunSetup(const QString &aLanguageCode, const QStringList &aArgs);
