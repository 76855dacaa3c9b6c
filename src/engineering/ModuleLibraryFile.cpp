#include "src/engineering/ModuleLibraryFile.h"

#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVFileReplace.h"
#include "src/common/KVGlobalFunc.h"
#include "src/common/KVProjectFolderFiles.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString FileError(const QString &aFileName, int aMessage, const QString &aReason)
{
    return gLoadMessage(aMessage, 0, {QDir::toNativeSeparators(aFileName), aReason});
}

constexpr int cMsgLibraryNotWritten = 70007;
constexpr int cMsgLibraryNotRead = 70010;

} // namespace

QString gModuleLibraryFileName(const QString &aProjectFolder)
{
    return QDir(aProjectFolder).filePath(QString::fromLatin1(cModuleLibraryFileName));
}

TModuleLibraryText gDecodeModuleLibrary(const QByteArray &aBytes)
{
    const QString text = gDecodeUtf8OrCp1252(aBytes);

    TModuleLibraryText result;
    const qsizetype crlf = text.indexOf(QLatin1String("\r\n"));
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    if (crlf >= 0 && crlf == cr)
        result.LineBreak = QStringLiteral("\r\n");
    else if (lf >= 0)
        result.LineBreak = QStringLiteral("\n");
    else if (cr >= 0)
        result.LineBreak = QStringLiteral("\r");
    else
        result.LineBreak = QStringLiteral("\n");

    // Byte order marks at the start of a line are what joining two library
    // files leaves behind; they are no part of the line. Kept, one would
    // either hide in a module's name or, once the lines in front of it are
    // gone, be taken for the file's own mark and vanish with its module.
    const auto line = [&text](qsizetype aStart, qsizetype aEnd) {
        while (aStart < aEnd && text.at(aStart) == QChar(0xFEFF))
            ++aStart;
        return text.mid(aStart, aEnd - aStart);
    };
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        result.Lines << line(start, i);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        result.Lines << line(start, n);
    return result;
}

TModuleLibraryText gReadModuleLibraryFile(const QString &aFileName)
{
    const QString file = gProjectFolderFileOrRaise(aFileName, QFileInfo(aFileName).absolutePath());
    QByteArray bytes;
    QString reason;
    if (!gReadRegularFile(file, cModuleLibraryMaxBytes, bytes, reason))
        throw EKVError(FileError(aFileName, cMsgLibraryNotRead, reason));
    return gDecodeModuleLibrary(bytes);
}

void gWriteModuleLibraryFile(const QString &aFileName, const QStringList &aLines, const QString &aLineBreak)
{
#ifdef Q_OS_WIN
    const QString lineBreak = aLineBreak.isEmpty() ? QStringLiteral("\r\n") : aLineBreak;
#else
    const QString lineBreak = aLineBreak.isEmpty() ? QStringLiteral("\n") : aLineBreak;
#endif
    QByteArray bytes;
    for (const QString &line : aLines) {
        bytes += line.toUtf8();
        bytes += lineBreak.toLatin1();
    }
    // The old library stays untouched until the new one is complete.
    const QString file = gProjectFolderFileOrRaise(aFileName, QFileInfo(aFileName).absolutePath());
    QString reason;
    if (!gWriteFileReplacing(file, bytes, &reason))
        throw EKVError(FileError(aFileName, cMsgLibraryNotWritten, reason));
}

QString gNormalizeModuleLine(const QString &aLine)
{
    QString line = aLine;
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    line = line.trimmed();
    QString result;
    result.reserve(line.size() + 8);
    for (qsizetype i = 0; i < line.size(); ++i) {
        result += line.at(i);
        if (line.at(i) == QLatin1Char(';') && (i + 1 >= line.size() || line.at(i + 1) != QLatin1Char(' ')))
            result += QLatin1Char(' ');
    }
    return result;
}

QStringList gReadFBIniFile(const QString &aProjectFolder, bool aWarnWhenMissing)
{
    const QString fileName = gModuleLibraryFileName(aProjectFolder);
    // Anything under the name counts as there (a link, a pipe): whether it
    // may be read, the reader decides and says.
    const QFileInfo found(fileName);
    if (!found.exists() && !found.isSymLink()) {
        if (aWarnWhenMissing) {
            const int message = gCfgMgr().EnableModulManager ? 68 : 61;
            gShowWarning(gLoadMessage(message, 30000,
                                      {QString::fromLatin1(cModuleLibraryFileName),
                                       QDir::toNativeSeparators(aProjectFolder)}));
        }
        return {};
    }
    QStringList lines;
    try {
        lines = gReadModuleLibraryFile(fileName).Lines;
    } catch (const EKVError &e) {
        gShowError(e.Message());
        return {};
    }
    QStringList modules;
    modules.reserve(lines.size());
    for (const QString &raw : std::as_const(lines)) {
        // A comment is recognised after the blanks in front of it, as the
        // manager does, so that an indented comment never shows up as a
        // module in the drop-down.
        const QString line = gNormalizeModuleLine(raw);
        if (!line.isEmpty() && !line.startsWith(QLatin1Char(';')))
            modules << line;
    }
    return modules;
}
