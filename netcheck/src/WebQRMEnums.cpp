/*
 * Converts the version and error classifications between their enum values and the texts the
 * update service sends. Both directions use name tables whose positions are the enum ordinals, and
 * one template parses either kind.
 */
#include "netcheck/src/WebQRMEnums.h"

#include "src/settings/KVDialogs.h"

#include <QRegularExpression>

namespace {

// Positions must match the ordinals of TAppVersionType and TAppErrorType, because a matching index
// is cast straight to the enum.
const char *const cVersionTypeNames[] = {"normal", "recommended", "defective", "unknown"};
const char *const cErrorTypeNames[] = {"uncritical", "relevant", "critical"};

template <size_t N>
quint8 ClassificationOf(const QString &aText, const char *const (&aNames)[N], const char *aErrorPrefix)
{
    if (aText.isEmpty())
        return 0;
    // The integer test runs before the name lookup, so "2" gives ordinal 2 although no name reads
    // "2".
    static const QRegularExpression cInteger(QStringLiteral("^[+-]?\\d+$"));
    if (cInteger.match(aText).hasMatch()) {
        bool ok = false;
        const qint32 value = aText.toInt(&ok);
        if (!ok) {
            gMessageDlg(QLatin1String(aErrorPrefix) + aText, mtError, gBtn(mbOK));
            return 0;
        }
        // Negative numbers wrap through the unsigned cast: "-1" gives 255 and "258" gives 2.
        return quint8(quint32(value) & 0xFF);
    }
    for (size_t i = 0; i < N; ++i)
        if (aText.compare(QLatin1String(aNames[i]), Qt::CaseInsensitive) == 0)
            return quint8(i);
    return cUnknownClassification;
}

} // namespace

QString gAppVersionTypeName(TAppVersionType aType)
{
    const auto i = size_t(aType);
    // An ordinal outside the table, such as 255, is shown as its number.
    return i < std::size(cVersionTypeNames) ? QLatin1String(cVersionTypeNames[i]) : QString::number(i);
}

QString gAppErrorTypeName(TAppErrorType aType)
{
    const auto i = size_t(aType);
    return i < std::size(cErrorTypeNames) ? QLatin1String(cErrorTypeNames[i]) : QString::number(i);
}

TAppVersionType gStrToAppVersionType(const QString &aText)
{
    return TAppVersionType(ClassificationOf(aText, cVersionTypeNames, "Error, invalid WebVersionType-String! | "));
}

TAppErrorType gStrToAppErrorType(const QString &aText)
{
    return TAppErrorType(ClassificationOf(aText, cErrorTypeNames, "Error, invalid WebErrorType-String! | "));
}
