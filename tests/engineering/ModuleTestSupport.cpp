/*
 * Test folders for module library files. TLibraryFolder writes and reads KALVORA_FB.ini in a
 * temporary folder and lists what else is there. TRefusingFolder makes a folder refuse new files,
 * first through owner permissions and, on Linux, through the immutable flag when permissions alone
 * do not stop writing. Its destructor clears both again.
 */
#include "tests/engineering/ModuleTestSupport.h"

#include "src/engineering/ModuleLibraryFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace kvtest {

TLibraryFolder::TLibraryFolder() { EXPECT_TRUE(FDir.isValid()); }

QString TLibraryFolder::Library() const { return gModuleLibraryFileName(FDir.path()); }

void TLibraryFolder::Write(const QByteArray &aBytes) const
{
    QFile f(Library());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(aBytes);
}

// Each line ends in a line feed, the last included: ["a","b"] gives "a\nb\n".
void TLibraryFolder::WriteLines(const QStringList &aLines) const { Write((aLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()); }

QByteArray TLibraryFolder::Bytes() const
{
    QFile f(Library());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Drops the final line feed and splits: "a\nb\n" gives ["a","b"], and an empty or missing file
// gives an empty list.
QStringList TLibraryFolder::Lines() const
{
    QString text = QString::fromUtf8(Bytes());
    EXPECT_TRUE(text.isEmpty() || text.endsWith(QLatin1Char('\n')));
    text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList TLibraryFolder::Files() const
{
    return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

#ifdef __linux__
namespace {
// Reads the folder's inode flags, sets or clears FS_IMMUTABLE_FL, and writes them back. Returns
// false if the open or either ioctl fails.
bool SetImmutable(const QString &aFolder, bool aOn)
{
    const int fd = ::open(QFile::encodeName(aFolder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = aOn ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
} // namespace
#endif

TRefusingFolder::TRefusingFolder(const QString &aFolder) : FFolder(aFolder)
{
    QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    FWorks = Probe();
#ifdef __linux__
    if (!FWorks) {
        FImmutable = SetImmutable(FFolder, true);
        FWorks = FImmutable && Probe();
    }
#endif
}

// The immutable flag is cleared first, because an immutable folder's permissions cannot be
// changed.
TRefusingFolder::~TRefusingFolder()
{
#ifdef __linux__
    if (FImmutable)
        SetImmutable(FFolder, false);
#endif
    QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Returns true when no file can be created. A probe file that could be made is removed, and false
// is returned.
bool TRefusingFolder::Probe() const
{
    QFile probe(FFolder + QStringLiteral("/probe.tmp"));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.close();
    probe.remove();
    return false;
}

} // namespace kvtest
