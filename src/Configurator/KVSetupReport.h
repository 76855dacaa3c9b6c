#pragma once

#include <QString>

// Where the set-up of a working folder tells what it did and asks its
// questions: message boxes in the configurator, the terminal for the
// unattended set-up from the command line.
class IKVSetupReport {
public:
    virtual ~IKVSetupReport() = default;
    virtual void Info(const QString &aText) = 0;
    virtual void Warning(const QString &aText) = 0;
    virtual void Error(const QString &aText) = 0;
    // A confirmation with Yes and No, Yes the default; true for Yes.
    virtual bool AskYesNo(const QString &aText) = 0;
};
