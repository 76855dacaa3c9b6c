/*
 * Keeps working folder texts in one form, compares them, and makes sure the chosen folder exists.
 * On a first start it moves the default folder aside, then reports through IKVSetupReport, asking
 * before it creates a missing folder. Creating a folder clears the first-start flag.
 */
#include "src/Configurator/KVWorkingFolder.h"

#include "src/Configurator/KVStartupSettings.h"
#include "src/settings/KVMessages.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

bool EndsWithSeparator(const QString &aText)
{
    // Both '/' and the native separator count, so "C:\x\" and "C:/x/" both end in a separator.
    return aText.endsWith(QLatin1Char('/')) || aText.endsWith(QDir::separator());
}

QString Comparable(const QString &aFolder)
{
    // Used only for comparison: "C:\A\.\B\" and "C:/A/B" come out equal.
    return QDir::cleanPath(QDir::fromNativeSeparators(aFolder.trimmed()));
}

// Creates aFolder with its parents; the reason of a failure in aReason.
bool CreateFolder(const QString &aFolder, QString &aReason)
{
    std::error_code ec;
    // Built from UTF-16 so that non-ASCII folder names survive.
    const std::filesystem::path path(QDir::fromNativeSeparators(aFolder).toStdU16String());
    std::filesystem::create_directories(path, ec);
    // Success needs both no error code and a folder afterwards; without an error code, the reason
    // given is "not a folder".
    if (!ec && QFileInfo(aFolder).isDir())
        return true;
    aReason = ec ? QString::fromLocal8Bit(ec.message().c_str()) : QStringLiteral("not a folder");
    return false;
}

} // namespace

QString gWorkingFolderEditText(const QString &aText)
{
    const QString text = aText.trimmed();
    if (text.isEmpty() || EndsWithSeparator(text) || text.compare(QLatin1String("empty"), Qt::CaseInsensitive) == 0)
        return text;
    return text + QDir::separator();
}

QString gWithoutTrailingSeparator(const QString &aFolder)
{
    QString folder = aFolder;
    // Stops at one character and at drive roots: "/" and "C:\" stay, "C:\x\\" becomes "C:\x".
    while (folder.size() > 1 && EndsWithSeparator(folder) && !folder.endsWith(QLatin1String(":\\"))
           && !folder.endsWith(QLatin1String(":/")))
        folder.chop(1);
    return folder;
}

bool gSameFolder(const QString &aFirst, const QString &aSecond)
{
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return Comparable(aFirst).compare(Comparable(aSecond), cs) == 0;
}

TKVFolderCheck gCheckWorkingFolder(const QString &aFolder, TKVFolderAnswer aAnswer, bool aFirstStart, int aOffset,
                                   IKVSetupReport &aReport)
{
    const QString folder = gWithoutTrailingSeparator(aFolder.trimmed());
    const QString shown = QDir::toNativeSeparators(folder);
    // A new program version must not fill a folder an earlier one left
    // behind: that folder is moved aside, with a time stamp in its name.
    if (QFileInfo(folder).isDir() && aFirstStart && gSameFolder(folder, gDefaultWorkingFolder())) {
        const QString renamed = folder + QStringLiteral("__")
                                + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
        // A failed rename is only reported; the folder then still exists, and the check returns
        // efcExisted.
        if (QDir().rename(folder, renamed))
            aReport.Info(gLoadConfigText(401, aOffset, {shown, QDir::toNativeSeparators(renamed)}));
        else
            aReport.Info(gLoadConfigText(402, aOffset, {shown}));
    }
    if (QFileInfo(folder).isDir())
        return efcExisted;
    // efaAsk asks the user; otherwise efaYes creates the folder and efaNo declines.
    const bool create = aAnswer == efaAsk ? aReport.AskYesNo(gLoadConfigText(403, aOffset, {shown})) : aAnswer == efaYes;
    if (!create)
        return efcDeclined;
    QString reason;
    if (!CreateFolder(folder, reason)) {
        aReport.Error(gLoadConfigText(407, aOffset, {shown, reason}));
        return efcFailed;
    }
    // Cleared so that the next start does not move the newly created folder aside as if an older
    // version had left it.
    gWriteFirstStart(false);
    return efcCreated;
}
