/*
 * Unpacks the shipped ZIP archive into a working folder in stages. The archive is read and loaded
 * under limits, CheckNames vets every name, and Plan sorts each file entry into write or keep. The
 * missing files are written to a staging folder inside the target and read back, then folders are
 * made and the files renamed into place. Every refusal is thrown as a TRefusal and caught once in
 * gUnpackDataArchive, which uses TMoved to undo whatever had already been moved. gArchiveRuleText
 * turns a rule into the user's text.
 */
#include "src/Configurator/KVDataArchive.h"

#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVZipEntryName.h"
#include "platform/workbook/KVZipPackage.h"
#include "src/common/KVProjectFolderFiles.h"
#include "src/settings/KVMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <vector>

namespace {

// The one error carried from every check to the single catch in gUnpackDataArchive; an empty Entry
// stands for the archive as a whole, and Detail carries the system's reason where there is one.
struct TRefusal {
    TKVArchiveRule Rule;
    QString Entry;
    QString Detail;
};

// An empty name is reported like an absolute one; eznOk maps to earOk.
TKVArchiveRule RuleOf(TZipNameFault aFault)
{
    switch (aFault) {
    case eznAbsolute:
    case eznEmpty:
        return earAbsolute;
    case eznDrive:
        return earDrive;
    case eznParentStep:
        return earParentStep;
    case eznBackslash:
        return earBackslash;
    case eznEmptySegment:
        return earEmptySegment;
    case eznDeviceName:
        return earDeviceName;
    case eznBadCharacter:
        return earBadCharacter;
    case eznOk:
        break;
    }
    return earOk;
}

// Entry count and compression ratio have rules of their own; every other limit reads as
// earTooLarge.
TKVArchiveRule RuleOf(const EXlsLimitError &aError)
{
    switch (aError.Limit()) {
    case EXlsLimitError::elEntries:
        return earTooManyEntries;
    case EXlsLimitError::elCompressionRatio:
        return earCompressionRatio;
    default:
        return earTooLarge;
    }
}

// Folder entries end in '/', so "Lib/" becomes "Lib" and collides with a file entry "lib" under
// the case-free key.
QString FolderPart(const QString &aName) { return aName.endsWith(QLatin1Char('/')) ? aName.chopped(1) : aName; }

// Every name fit to be a path of its own below the folder, no two alike
// but for letter case, none a file and a folder at once, no links.
void CheckNames(const TZipPackage &aPackage)
{
    // Any name the package set aside while loading refuses the archive; the first one is reported,
    // with the fault gZipNameFault finds in it.
    if (!aPackage.DroppedNames().empty()) {
        const std::string &name = aPackage.DroppedNames().front();
        throw TRefusal{RuleOf(gZipNameFault(name, true)), QString::fromStdString(name), {}};
    }
    QHash<QString, QString> seen;   // lower-case name -> name
    QSet<QString> folders;          // lower-case folders the names need
    QSet<QString> files;            // lower-case file names
    // Each name is refused for a name fault, for being a link, or for matching an earlier name
    // without regard to case.
    for (const std::string &raw : aPackage.Names()) {
        const QString name = QString::fromStdString(raw);
        if (const TZipNameFault fault = gZipNameFault(raw, true); fault != eznOk)
            throw TRefusal{RuleOf(fault), name, {}};
        if (aPackage.IsSymbolicLink(raw))
            throw TRefusal{earSymbolicLink, name, {}};
        const QString key = FolderPart(name).toLower();
        if (seen.contains(key))
            throw TRefusal{earSameNameOtherCase, name, {}};
        seen.insert(key, name);
        // Every proper prefix of the key is a folder the name needs: "a/b/c.txt" adds "a" and
        // "a/b".
        const QStringList steps = key.split(QLatin1Char('/'));
        for (int i = 1; i < steps.size(); ++i)
            folders.insert(steps.mid(0, i).join(QLatin1Char('/')));
        if (name.endsWith(QLatin1Char('/')))
            folders.insert(key);
        else
            files.insert(key);
    }
    // Checked after all names are collected, so a file "a" and an entry "a/x" are caught in either
    // order.
    for (const QString &f : files)
        if (folders.contains(f))
            throw TRefusal{earFileAndFolder, seen.value(f), {}};
}

// What unpacking would do with each file entry.
struct TPlan {
    // Write holds raw entry names to be created, Kept holds names left alone because something
    // already sits at the target or in its way, and Bytes sums the sizes in Write for the space
    // check.
    std::vector<std::string> Write;   // missing files
    QStringList Folders;              // folder entries
    QStringList Kept;
    qint64 Bytes = 0;
};

// Whether the path aRelative below aFolder can be reached through real
// folders only (a link on the way could lead anywhere).
bool ReachableThroughFolders(const QString &aFolder, const QString &aRelative)
{
    // The loop stops before the last step, so only the folders on the way are tested: "a/b/c.txt"
    // checks aFolder/a and aFolder/a/b. A step that does not exist yet counts as reachable, since
    // MakeFolders creates it later.
    const QStringList steps = aRelative.split(QLatin1Char('/'));
    QString path = aFolder;
    for (int i = 0; i + 1 < steps.size(); ++i) {
        path += QLatin1Char('/') + steps[i];
        const QFileInfo fi(path);
        if (fi.isSymLink() || (fi.exists() && !fi.isDir()))
            return false;
    }
    return true;
}

TPlan Plan(const TZipPackage &aPackage, const QString &aFolder)
{
    TPlan plan;
    for (const std::string &raw : aPackage.Names()) {
        const QString name = QString::fromStdString(raw);
        if (name.endsWith(QLatin1Char('/'))) {
            plan.Folders << name.chopped(1);
            continue;
        }
        // Inflating checks sizes, ratio and check sum of every entry now,
        // before anything is written.
        const std::string *data = aPackage.Find(raw);
        const QString target = aFolder + QLatin1Char('/') + name;
        const QFileInfo fi(target);
        // An entry behind a link or a file on its way is never written, only listed in Kept.
        if (!ReachableThroughFolders(aFolder, name)) {
            plan.Kept << name;
            continue;
        }
        // Whatever already sits at the target is never written. It counts as done only when it is
        // a plain file, not a link, with the same size and the same bytes; otherwise it is listed
        // in Kept.
        if (fi.isSymLink() || fi.exists()) {
            QByteArray existing;
            QString reason;
            const bool same = !fi.isSymLink() && fi.isFile() && fi.size() == qint64(data->size())
                              && gReadRegularFile(target, qint64(data->size()), existing, reason)
                              && existing == QByteArray::fromRawData(data->data(), qsizetype(data->size()));
            if (!same)
                plan.Kept << name;
            continue;
        }
        plan.Write.push_back(raw);
        plan.Bytes += qint64(data->size());
    }
    return plan;
}

// NewOnly makes the open fail if the file already exists, so nothing is ever overwritten, not even
// in staging.
void WriteFile(const QString &aPath, const std::string &aData, const QString &aEntry)
{
    QFile f(aPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw TRefusal{earWriteFailed, aEntry, f.errorString()};
    if (f.write(aData.data(), qint64(aData.size())) != qint64(aData.size()) || !f.flush())
        throw TRefusal{earWriteFailed, aEntry, f.errorString()};
    f.close();
    // Read back: what lies in the staging folder is what the archive holds.
    QByteArray back;
    QString reason;
    if (!gReadRegularFile(aPath, qint64(aData.size()), back, reason)
        || back != QByteArray::fromRawData(aData.data(), qsizetype(aData.size())))
        throw TRefusal{earWriteFailed, aEntry, reason};
}

// Undoes a partly done move into the folder.
struct TMoved {
    QStringList Files;
    QStringList Folders;
    void RollBack() const
    {
        // Undone in reverse order: files first, then folders deepest first, because they were
        // recorded parent before child. rmdir only removes empty folders.
        for (auto it = Files.crbegin(); it != Files.crend(); ++it)
            QFile::remove(*it);
        for (auto it = Folders.crbegin(); it != Folders.crend(); ++it)
            QDir().rmdir(*it);
    }
};

// Walks the path one step at a time. Existing real folders are skipped, and only folders this run
// creates are recorded, so RollBack removes nothing that was there before. A link on the way is
// not skipped, and the mkdir on it fails.
void MakeFolders(const QString &aFolder, const QString &aRelativeFolder, TMoved &aMoved, const QString &aEntry)
{
    QString path = aFolder;
    for (const QString &step : aRelativeFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + step;
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            continue;
        if (!QDir().mkdir(path))
            throw TRefusal{earWriteFailed, aEntry, QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(path))};
        aMoved.Folders << path;
    }
}

} // namespace

TKVUnpackResult gUnpackDataArchive(const QString &aArchive, const QString &aFolder, const TKVArchiveLimits &aLimits)
{
    TKVUnpackResult result;
    // Normalised to '/' with no trailing separator, since every path below is built as folder +
    // '/' + name.
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(aFolder));
    TMoved moved;
    try {
        QByteArray bytes;
        QString reason;
        // The compressed archive is read under the same cap as the inflated total.
        if (!gReadRegularFile(aArchive, aLimits.MaxTotalSize, bytes, reason))
            throw TRefusal{earNotAnArchive, {}, reason};
        TXlsLimits limits;
        limits.MaxEntries = std::size_t(aLimits.MaxEntries);
        // One entry may use the whole inflated budget.
        limits.MaxEntrySize = std::size_t(aLimits.MaxTotalSize);
        limits.MaxTotalSize = std::size_t(aLimits.MaxTotalSize);
        limits.MaxCompressionRatio = std::size_t(aLimits.MaxCompressionRatio);
        TZipPackage package;
        TPlan plan;
        std::string current;
        try {
            package.LoadFromBytes(bytes.toStdString(), limits);
            // Frees the raw copy before planning, once the package holds the entries.
            bytes.clear();
            CheckNames(package);
            plan = Plan(package, folder);
        } catch (const EXlsLimitError &e) {
            throw TRefusal{RuleOf(e), QString::fromStdString(e.Part()), {}};
        } catch (const EXlsError &e) {
            // A damaged entry names itself in the text; the archive as a
            // whole when it is no archive at all.
            const QString text = QString::fromStdString(e.what());
            // Takes the first quoted part of the error text as the entry's name; without a pair of
            // quotes, the archive as a whole is refused.
            const qsizetype open = text.indexOf(QLatin1Char('"')), close = text.indexOf(QLatin1Char('"'), open + 1);
            if (open >= 0 && close > open)
                throw TRefusal{earDamaged, text.mid(open + 1, close - open - 1), {}};
            throw TRefusal{earNotAnArchive, {}, {}};
        }
        result.Kept = plan.Kept;
        // Nothing to write and no folder entries: success without touching the disk, with Kept
        // still reported.
        if (plan.Write.empty() && plan.Folders.isEmpty()) {
            result.Unpacked = true;
            return result;
        }
        // Room for the files, with some to spare for the file system's own needs.
        const QStorageInfo storage(folder);
        // Needs the planned bytes plus 1 MiB: 3 MiB of files need 4 MiB free. An invalid storage
        // or an unknown free space skips the check.
        if (storage.isValid() && storage.bytesAvailable() >= 0
            && storage.bytesAvailable() < plan.Bytes + (qint64(1) << 20))
            throw TRefusal{earNoSpace, {}, {}};

        // The staging folder lies inside the target folder so that the later renames stay on one
        // file system. QTemporaryDir deletes it with its contents when it leaves scope, also after
        // a refusal.
        QTemporaryDir staging(folder + QStringLiteral("/.datafiles-unpacking-XXXXXX"));
        if (!staging.isValid())
            throw TRefusal{earWriteFailed, {}, staging.errorString()};
        for (const std::string &raw : plan.Write) {
            const QString name = QString::fromStdString(raw);
            const QString path = staging.path() + QLatin1Char('/') + name;
            if (!QDir().mkpath(QFileInfo(path).path()))
                throw TRefusal{earWriteFailed, name, {}};
            WriteFile(path, *package.Find(raw), name);
        }
        // Folder entries are made first and reported under their name with the '/' restored.
        for (const QString &f : plan.Folders)
            MakeFolders(folder, f, moved, f + QLatin1Char('/'));
        for (const std::string &raw : plan.Write) {
            const QString name = QString::fromStdString(raw);
            // A top-level file has the parent ".", which needs no folder.
            MakeFolders(folder, QFileInfo(name).path() == QLatin1String(".") ? QString() : QFileInfo(name).path(),
                        moved, name);
            const QString target = folder + QLatin1Char('/') + name;
            // The rename never replaces a file that appeared in the meantime.
            if (!QFile::rename(staging.path() + QLatin1Char('/') + name, target))
                throw TRefusal{earWriteFailed, name, QStringLiteral("cannot move the file into place")};
            // Recorded only after a successful rename, so a rollback removes only files this run
            // moved.
            moved.Files << target;
            result.Written << name;
        }
        result.Unpacked = true;
    } catch (const TRefusal &r) {
        moved.RollBack();
        result.Unpacked = false;
        result.Rule = r.Rule;
        result.Entry = r.Entry;
        result.Detail = r.Detail;
        result.Written.clear();
        result.Kept.clear();
    } catch (const std::bad_alloc &) {
        moved.RollBack();
        result = TKVUnpackResult{};
        result.Rule = earTooLarge;
    }
    return result;
}

QString gArchiveRuleText(TKVArchiveRule aRule, int aOffset)
{
    // earOk has no text; other rules map to 410 + value, so earDamaged (4) gives text 414.
    return aRule == earOk ? QString() : gLoadConfigText(410 + int(aRule), aOffset);
}
