// Shared by the fuzz targets of the program's core: a folder for readers
// that take a file name, and an answer for every message box.
#pragma once

#include "src/settings/KVDialogs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <unistd.h>

// One folder per fuzz process, in memory where the system offers it,
// holding the input under the name the program looks for.
inline QString gFuzzFolder()
{
    // Never freed: the clean-up at exit still needs the name.
    static const QString *folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto *f = new QString(base + QStringLiteral("/kvfuzz-%1").arg(::getpid()));
        QDir().mkpath(*f);
        std::atexit([] { QDir(gFuzzFolder()).removeRecursively(); });
        return f;
    }();
    return *folder;
}

// Writes aBytes as aName in the fuzz folder and returns the full name.
inline QString gFuzzFile(const char *aName, const QByteArray &aBytes)
{
    const QString name = gFuzzFolder() + QLatin1Char('/') + QLatin1String(aName);
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(aBytes) != aBytes.size())
        std::abort(); // the fuzz folder itself is broken
    return name;
}

// A box a reader shows is answered with its default button, as a user
// clicking through would; no window is ever opened.
class TFuzzMessageResponder : public IMessageDlgResponder {
public:
    int Respond(const TMessageDlgRequest &aRequest) override { return gModalResultOf(aRequest.DefaultButton); }
};

inline void gFuzzAnswerMessageBoxes()
{
    static TFuzzMessageResponder responder;
    gSetMessageDlgResponder(&responder);
}
