#pragma once

#include <QString>
#include <QtGlobal>

// Enumerations of the update helper: command-line settings, published
// version and error classifications. Ordinal values are part of the exchange
// with the update service and of the texts the windows show.

enum TAppLanguageType : quint8 { appDE = 0, appEN, appES, appFI, appFR, appIT, appJP };

// webKALSVORA is KALVORA (the name as it has always been spelled in the
// helper's interface).
enum TAppNameType : quint8 { webTORVALE = 0, webKALSVORA, webUnknown };

enum TAppMessageType : quint8 { webErrorList = 0, webUpdateInfo };
// A set of TAppMessageType: bit 1 known errors, bit 2 update information.
using TAppMessageTypes = quint8;
constexpr TAppMessageTypes gMessageTypeBit(TAppMessageType aType) { return TAppMessageTypes(1u << aType); }

// Classification of a published version. Stored as a raw 8-bit value: an
// unknown name from the service becomes 255, which matches none of these.
enum class TAppVersionType : quint8 { normal = 0, recommended, defective, unknown };
// Classification of a known error.
enum class TAppErrorType : quint8 { uncritical = 0, relevant, critical };

inline constexpr quint8 cUnknownClassification = 255;

QString gAppVersionTypeName(TAppVersionType aType);
QString gAppErrorTypeName(TAppErrorType aType);

// A classification text of the service: empty gives the first value, a
// decimal integer that number's low 8 bits, a value name (any letter case)
// that value, anything else 255. A number too large to read is reported with
// "Error, invalid WebVersionType-String! | <text>" and gives the first value.
TAppVersionType gStrToAppVersionType(const QString &aText);
TAppErrorType gStrToAppErrorType(const QString &aText);
