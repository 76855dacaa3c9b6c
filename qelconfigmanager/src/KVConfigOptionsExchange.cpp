/*
 * Writes the store's non-secret options as Name=Value lines under one section and reads such files
 * back. Each imported value passes the store's check before it is set.
 */
#include "qelconfigmanager/src/KVConfigOptionsExchange.h"

#include "platform/os/KVError.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QString cSection = QStringLiteral("[Options]");
// Far above what the options of any store need: a file beyond it is not ours.
constexpr qint64 cMaxFileSize = 1024 * 1024;
constexpr int cMaxLines = 10000;
// Catalog number (store resource text) of "unknown option".
constexpr int cTextUnknownOption = 168;

} // namespace

bool gExportOptions(const TQELConfigMgrAbs &aStore, const QString &aFile)
{
    // The file starts with a comment line holding the store's class name, then the section header;
    // lines end in CR LF.
    QString text = QStringLiteral("; %1\r\n%2\r\n").arg(aStore.ClassName(), cSection);
    for (const TCfgPropData &r : aStore.GetPropDataListNoneSecret())
        text += QString::fromStdString(r.PropertyName) + QLatin1Char('=') + QString::fromStdString(r.Value) +
                QStringLiteral("\r\n");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves the old file in place.
    QSaveFile f(aFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return f.commit();
}

TCfgImportResult gImportOptions(TQELConfigMgrAbs &aStore, const QString &aFile)
{
    TCfgImportResult result;
    QFile f(aFile);
    // An unreadable or oversized file leaves Opened false and nothing applied.
    if (!f.open(QIODevice::ReadOnly) || f.size() > cMaxFileSize)
        return result;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (lines.size() > cMaxLines)
        return result;
    result.Opened = true;

    QStringList shown;
    // Only names the export would write can be imported; a secret option's name counts as unknown.
    for (const TCfgPropData &r : aStore.GetPropDataListNoneSecret())
        shown << QString::fromStdString(r.PropertyName);
    bool inSection = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Any other section header stops reading until an [Options] header, matched
            // case-insensitively, starts it again. Lines before any header are skipped.
            inSection = line.compare(cSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq < 0)
            continue;
        // Splits at the first '=', so "A = x=y" gives the name A and the value x=y.
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        QString hint;
        if (!shown.contains(name))
            hint = aStore.GetResourceString(cTextUnknownOption);
        else if (aStore.CheckPropertyValue(name, value, &hint)) {
            try {
                aStore.SetPropertyByName(name, value);
                result.Applied << name;
                continue;
            } catch (const EKVError &e) {
                hint = e.Message();
            }
        }
        result.Skipped << QStringLiteral("%1 = %2: %3").arg(name, value, hint);
    }
    return result;
}
