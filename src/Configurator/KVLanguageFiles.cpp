/*
 * Lists the installed GUI languages by scanning the language folder for lang_XX.lng files in any
 * letter case. The display name and text offset come from each file's MetaData section. It also
 * maps the default locale's language to one of the two-letter codes.
 */
#include "src/Configurator/KVLanguageFiles.h"

#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVLibraryNames.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

QList<TKVLanguageFile> gFindLanguageFiles()
{
    QList<TKVLanguageFile> files;
    const QDir folder(gResolveProgramPath(QLatin1String(cLanguageFolder)));
    // Case-insensitive, so "LANG_de.LNG" matches, with "de" captured as written. Static, so it is
    // compiled once.
    static const QRegularExpression pattern(QStringLiteral("^lang_(..)\\.lng$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Listed without a name filter: the platform's filters match letter case
    // on some systems and not on others.
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        // A file that throws while being read is skipped; the scan goes on with the next one.
        try {
            const TKALVORAIniFile ini(folder.filePath(name));
            const QString display = ini.ReadString(QStringLiteral("MetaData"), QStringLiteral("LngName"), QString());
            if (display.trimmed().isEmpty())
                continue;
            TKVLanguageFile file;
            file.Name = display;
            file.Code = m.captured(1);
            // A missing offset reads as 0.
            file.Offset = ini.ReadInteger(QStringLiteral("MetaData"), QStringLiteral("CfgMgrOffset"), 0);
            // Rebuilt from the code rather than taken as found: "LANG_DE.LNG" gives "lang_DE.lng".
            file.FileName = QStringLiteral("lang_") + file.Code + QStringLiteral(".lng");
            files.append(file);
        } catch (const std::exception &) {
            // A language file that cannot be read offers no language.
        }
    }
    return files;
}

QString gSystemLanguageCode()
{
    // The default locale: the system's, unless the program set another.
    switch (QLocale().language()) {
    case QLocale::German:
        return QStringLiteral("DE");
    case QLocale::English:
        return QStringLiteral("EN");
    case QLocale::Spanish:
        return QStringLiteral("ES");
    case QLocale::Finnish:
        return QStringLiteral("FI");
    case QLocale::French:
        return QStringLiteral("FR");
    case QLocale::Italian:
        return QStringLiteral("IT");
    case QLocale::Japanese:
        return QStringLiteral("JP");
    // Any other language yields "", which callers must handle.
    default:
        return QString();
    }
}
