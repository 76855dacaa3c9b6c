#include "src/engineering/ModuleLibraryFile.h"

#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned
// bytes keep their Latin-1 code points.
constexpr char16_t cCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString DecodeCp1252(const QByteArray &aBytes)
{
    QString text(aBytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : aBytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(cCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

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
    QByteArray bytes = aBytes;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = DecodeCp1252(bytes);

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

    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        result.Lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        result.Lines << text.mid(start);
    return result;
}

TModuleLibraryText gReadModuleLibraryFile(const QString &aFileName)
{
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EKVError(FileError(aFileName, cMsgLibraryNotRead, file.errorString()));
    if (file.size() > cModuleLibraryMaxBytes)
        throw EKVError(FileError(aFileName, cMsgLibraryNotRead,
                                 QStringLiteral("> %1 MiB").arg(cModuleLibraryMaxBytes / (1024 * 1024))));
    const QByteArray bytes = file.read(cModuleLibraryMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw EKVError(FileError(aFileName, cMsgLibraryNotRead, file.errorString()));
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
    // QSaveFile writes a temporary file in the same folder and renames it over
    // the old one only in commit(), so a failed or interrupted write never
    // touches the library the user has.
    QSaveFile file(aFileName);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw EKVError(FileError(aFileName, cMsgLibraryNotWritten, file.errorString()));
    // Without commit() the destructor discards the temporary file.
    if (file.write(bytes) != bytes.size())
        throw EKVError(FileError(aFileName, cMsgLibraryNotWritten, file.errorString()));
    if (!file.commit())
        throw EKVError(FileError(aFileName, cMsgLibraryNotWritten, file.errorString()));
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
    if (!QFileInfo(fileName).isFile()) {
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
