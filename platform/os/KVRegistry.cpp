/*
 * Maps registry-style key paths onto user-scope QSettings opened with fixed organisation and
 * application names. The company root is stripped from a key, the section appended and backslashes
 * turned into group separators. Reads go through ReadRaw and a type check, fall back to the
 * default and report a bad type or store. Writes and deletes sync at once and report a failing
 * status. The functions without "At" forward to the "At" variants with the program key built from
 * the version triple.
 */
#include "platform/os/KVRegistry.h"

#include "platform/os/KVProgramInfo.h"
#include "platform/os/KVUserNotice.h"

#include <QDir>
#include <QSettings>
#include <optional>

namespace {

const QString cCompanyRoot = QStringLiteral("Software\\QEL\\KALVORA\\");

// QSettings already roots itself at "Software\QEL\KALVORA" through the
// organisation and application names; the group is the rest of the key.
QString GroupOf(const QString &aKey, const QString &aSection)
{
    // The root is stripped case-insensitively. For example, the program key for triple 1.5.0 with
    // section "Forms\Main" becomes "1.5.0/Forms/Main".
    QString key = aKey;
    if (key.startsWith(cCompanyRoot, Qt::CaseInsensitive))
        key = key.mid(cCompanyRoot.size());
    QString path = key;
    if (!aSection.isEmpty()) {
        // A separator is added only when missing, so a key ending in '\', such as the options key,
        // does not produce an empty group level.
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('\\')))
            path += QLatin1Char('\\');
        path += aSection;
    }
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Trailing separators are dropped; the options key for pair 1.5 with no section gives "1.5",
    // not "1.5/".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QSettings OpenSettings()
{
    // Returned by value through C++17 guaranteed copy elision, since QSettings cannot be copied.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QEL"),
                     QStringLiteral("KALVORA"));
}

QString StatusText(QSettings::Status aStatus)
{
    switch (aStatus) {
    case QSettings::AccessError:
        return QStringLiteral("access to the settings store was denied");
    case QSettings::FormatError:
        return QStringLiteral("the settings store is damaged");
    default:
        // Any other status yields an empty text.
        return {};
    }
}

void ReportRead(const QString &aError) { gNoticeError(gNoticeText(100, 28000, {aError})); }
void ReportWrite(const QString &aError) { gNoticeError(gNoticeText(101, 28000, {aError})); }

// Reads the raw value; nullopt when absent. Reports a damaged store.
std::optional<QVariant> ReadRaw(const QString &aKey, const QString &aSection, const QString &aName)
{
    QSettings s = OpenSettings();
    // A store in an error state is reported and treated as holding no value, so callers keep their
    // default.
    if (s.status() != QSettings::NoError) {
        ReportRead(StatusText(s.status()));
        return std::nullopt;
    }
    s.beginGroup(GroupOf(aKey, aSection));
    // A missing name gives nullopt without an error box.
    if (!s.contains(aName))
        return std::nullopt;
    return s.value(aName);
}

bool WriteRaw(const QString &aKey, const QString &aSection, const QString &aName, const QVariant &aValue)
{
    QSettings s = OpenSettings();
    s.beginGroup(GroupOf(aKey, aSection));
    s.setValue(aName, aValue);
    s.endGroup();
    // The sync makes the status reflect a failed write straight away.
    s.sync();
    if (s.status() != QSettings::NoError) {
        ReportWrite(StatusText(s.status()));
        return false;
    }
    return true;
}

// An integer value as stored; nullopt (and an error box) when the stored
// value is not an integer.
std::optional<int> AsInt(const QVariant &aValue, const QString &aName)
{
    bool ok = false;
    // Any value whose text, trimmed, parses as an integer is accepted, e.g. " 12 "; "yes" fails
    // and is reported.
    const int v = aValue.toString().trimmed().toInt(&ok);
    if (!ok) {
        ReportRead(QStringLiteral("invalid data type for \"%1\"").arg(aName));
        return std::nullopt;
    }
    return v;
}

} // namespace

// The program key has no trailing '\' and the options key has one; GroupOf handles both forms.
QString gProgramKeyPath() { return cCompanyRoot + gGetVersionTriple(); }
QString gOptionsKeyPath() { return cCompanyRoot + gGetVersionPair() + QLatin1Char('\\'); }

QString gReadRegStringAt(const QString &aKey, const QString &aSection, const QString &aName, const QString &aDefault,
                         bool aWriteBack)
{
    QString result = aDefault;
    if (const auto raw = ReadRaw(aKey, aSection, aName)) {
        // String lists are refused as a wrong type even when QVariant could convert them, and the
        // default is kept.
        if (raw->canConvert<QString>() && raw->typeId() != QMetaType::QStringList)
            result = raw->toString();
        else
            ReportRead(QStringLiteral("invalid data type for \"%1\"").arg(aName));
    }
    // Write-back runs whenever the result equals the default: when the value was missing,
    // unreadable, or already stored as the default.
    if (aWriteBack && result == aDefault)
        WriteRaw(aKey, aSection, aName, aDefault);
    return result;
}

int gReadRegIntAt(const QString &aKey, const QString &aSection, const QString &aName, int aDefault, bool aWriteBack)
{
    int result = aDefault;
    if (const auto raw = ReadRaw(aKey, aSection, aName))
        result = AsInt(*raw, aName).value_or(aDefault);
    if (aWriteBack && result == aDefault)
        WriteRaw(aKey, aSection, aName, aDefault);
    return result;
}

bool gReadRegBoolAt(const QString &aKey, const QString &aSection, const QString &aName, bool aDefault,
                    bool aWriteBack)
{
    bool result = aDefault;
    if (const auto raw = ReadRaw(aKey, aSection, aName)) {
        if (const auto v = AsInt(*raw, aName))
            result = *v != 0;
    }
    if (aWriteBack && result == aDefault)
        WriteRaw(aKey, aSection, aName, aDefault ? 1 : 0);
    return result;
}

bool gWriteRegStringAt(const QString &aKey, const QString &aSection, const QString &aName, const QString &aValue)
{
    return WriteRaw(aKey, aSection, aName, aValue);
}

bool gWriteRegBoolAt(const QString &aKey, const QString &aSection, const QString &aName, bool aValue)
{
    return WriteRaw(aKey, aSection, aName, aValue ? 1 : 0);
}

bool gWriteRegIntAt(const QString &aKey, const QString &aSection, const QString &aName, int aValue)
{
    return WriteRaw(aKey, aSection, aName, aValue);
}

void gDeleteRegKeyAt(const QString &aKey, const QString &aSection)
{
    QSettings s = OpenSettings();
    s.remove(GroupOf(aKey, aSection));
    s.sync();
    if (s.status() != QSettings::NoError)
        ReportWrite(StatusText(s.status()));
}

void gDeleteRegValueAt(const QString &aKey, const QString &aSection, const QString &aName)
{
    QSettings s = OpenSettings();
    s.beginGroup(GroupOf(aKey, aSection));
    s.remove(aName);
    s.endGroup();
    s.sync();
    if (s.status() != QSettings::NoError)
        ReportWrite(StatusText(s.status()));
}

bool gRegValueExistsAt(const QString &aKey, const QString &aSection, const QString &aName)
{
    QSettings s = OpenSettings();
    s.beginGroup(GroupOf(aKey, aSection));
    // Unlike ReadRaw, the store's status is not checked and nothing is reported.
    return s.contains(aName);
}

QString gReadRegString(const QString &aSection, const QString &aName, const QString &aDefault, bool aWriteBack)
{
    return gReadRegStringAt(gProgramKeyPath(), aSection, aName, aDefault, aWriteBack);
}

bool gReadRegBool(const QString &aSection, const QString &aName, bool aDefault, bool aWriteBack)
{
    return gReadRegBoolAt(gProgramKeyPath(), aSection, aName, aDefault, aWriteBack);
}

int gReadRegInt(const QString &aSection, const QString &aName, int aDefault, bool aWriteBack)
{
    return gReadRegIntAt(gProgramKeyPath(), aSection, aName, aDefault, aWriteBack);
}

bool gWriteRegString(const QString &aSection, const QString &aName, const QString &aValue)
{
    return gWriteRegStringAt(gProgramKeyPath(), aSection, aName, aValue);
}

void gWriteRegBool(const QString &aSection, const QString &aName, bool aValue)
{
    gWriteRegBoolAt(gProgramKeyPath(), aSection, aName, aValue);
}

void gWriteRegInt(const QString &aSection, const QString &aName, int aValue)
{
    gWriteRegIntAt(gProgramKeyPath(), aSection, aName, aValue);
}

bool gWriteRegFilePath(const QString &aSection, const QString &aName, const QString &aPath)
{
    QString value = aPath;
    // Both sides are compared in '/' form, case-insensitively. With folder "C:/App/", the path
    // "C:\App\lang\de.txt" is stored as "lang\de.txt", which gResolveProgramPath turns back into
    // the full path.
    const QString program = QDir::fromNativeSeparators(gGetProgramFolder());
    const QString path = QDir::fromNativeSeparators(aPath);
    if (path.startsWith(program, Qt::CaseInsensitive))
        value = QDir::toNativeSeparators(path.mid(program.size())).replace(QLatin1Char('/'), QLatin1Char('\\'));
    return gWriteRegString(aSection, aName, value);
}

void gDeleteRegKey(const QString &aSection) { gDeleteRegKeyAt(gProgramKeyPath(), aSection); }

void gDeleteRegValue(const QString &aSection, const QString &aName)
{
    gDeleteRegValueAt(gProgramKeyPath(), aSection, aName);
}

bool gRegValueExists(const QString &aSection, const QString &aName)
{
    return gRegValueExistsAt(gProgramKeyPath(), aSection, aName);
}
