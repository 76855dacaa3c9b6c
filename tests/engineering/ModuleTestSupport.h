#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kvtest {

// A project folder of the test's own for module library files.
class TLibraryFolder {
public:
    TLibraryFolder();
    QString Path() const { return FDir.path(); }
    // Full name of KALVORA_FB.ini in the folder.
    QString Library() const;
    void Write(const QByteArray &aBytes) const;
    // The library's lines ("\n"-separated, a final line feed expected).
    void WriteLines(const QStringList &aLines) const;
    QByteArray Bytes() const;
    QStringList Lines() const;
    // Every file of the folder (to see that no temporary file stayed behind).
    QStringList Files() const;

private:
    QTemporaryDir FDir;
};

// While it lives, the folder refuses new files (read-only, and immutable
// when the test runs with privileges that ignore permissions). Works() is
// false where neither can be had.
class TRefusingFolder {
public:
    explicit TRefusingFolder(const QString &aFolder);
    ~TRefusingFolder();
    bool Works() const { return FWorks; }

private:
    bool Probe() const;
    QString FFolder;
    bool FImmutable = false;
    bool FWorks = false;
};

} // namespace kvtest
