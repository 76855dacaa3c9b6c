/*
 * Reads and writes the program's INI settings file, keeping every line so that foreign keys,
 * comments and layout survive a rewrite. TKALVORAIniFile parses the file into sections of lines,
 * each holding a key, a value and the original raw text. Reads search those lines without regard
 * to case; writes change a value in place or append a line; Text and UpdateFile render and replace
 * the file. TKVIniMgr holds the settings, loads them through ReadValues and saves them through
 * WriteValues. It reports changes to callbacks unless notification is suspended during a read or
 * write, and a singleton gives access to the manager.
 */
#include "src/settings/KVIniMgr.h"

#include "src/common/KVFileReplace.h"
#include "src/common/KVProjectFolderFiles.h"
#include "src/common/KVGlobalFunc.h"
#include "src/common/KVSingleton.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// These section names are used by both ReadValues and WriteValues; lookups compare them without
// regard to case.
const QString cSecProject = QStringLiteral("Project");
const QString cSecSF = QStringLiteral("SafetyFunctions");
const QString cSecIO = QStringLiteral("IOList");
const QString cSecModules = QStringLiteral("Modules");
const QString cSecLogic = QStringLiteral("LogicEditor");
const QString cSecCE = QStringLiteral("CEMatrix");
const QString cSecProtocol = QStringLiteral("Protocol");
const QString cSecGeneral = QStringLiteral("General");

// Decides whether gJoinKVIniList quotes an item. A separator or quote always needs quotes. Leading
// blanks on the first item would be lost because the reader skips blanks after '=', and trailing
// blanks on the last item are quoted as well.
bool NeedsQuotes(const QString &aItem, bool aFirst, bool aLast)
{
    if (aItem.contains(QLatin1Char(';')) || aItem.contains(QLatin1Char('"')))
        return true;
    // A list of one empty item written bare would read as no list at all.
    if (aItem.isEmpty())
        return aFirst && aLast;
    return (aFirst && aItem.front().isSpace()) || (aLast && aItem.back().isSpace());
}

// Whether another process holds the file open for writing. A read lease can
// only be taken while nobody has the file open for writing.
bool OpenedForWritingElsewhere(const QString &aFileName)
{
#ifdef Q_OS_WIN
    // Opening without sharing fails with a sharing violation while another handle has the file
    // open. Only that error counts as busy, so a missing or unreadable file gives false.
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(aFileName.utf16()), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(h);
    return false;
#else
    const QByteArray path = QFile::encodeName(aFileName);
    // Not through a link and without waiting: a pipe would block the open.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A file that cannot be opened here is reported as not busy.
    if (fd < 0)
        return false;
    bool busy = false;
    // A granted lease is released at once; EAGAIN means someone else holds the file open for
    // writing.
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    else
        busy = errno == EAGAIN; // other failures (file system without leases) say nothing
    ::close(fd);
    return busy;
#endif
}

} // namespace

// ----- List and boolean rules ------------------------------------------------

QStringList gSplitKVIniList(const QString &aValue)
{
    // An empty value is an empty list. Anything else gives one more item than it has unquoted ';'
    // characters, so ";" gives two empty items.
    QStringList items;
    if (aValue.isEmpty())
        return items;
    QString item;
    bool quoted = false;     // inside a quoted item
    bool wasQuoted = false;  // the current item began with a quote
    for (qsizetype i = 0; i < aValue.size(); ++i) {
        const QChar c = aValue.at(i);
        // Inside quotes, a doubled quote stands for one quote and a single quote ends the quoting.
        // Text after the closing quote joins the same item, so "\"a;b\"c" gives "a;bc".
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < aValue.size() && aValue.at(i + 1) == QLatin1Char('"')) {
                    item += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                item += c;
            }
        } else if (c == QLatin1Char(';')) {
            items << item;
            item.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('"') && item.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else {
            item += c;
        }
    }
    // The last item is added even when empty, so "a;" gives "a" and "".
    items << item;
    return items;
}

QString gJoinKVIniList(const QStringList &aItems)
{
    QStringList parts;
    for (qsizetype i = 0; i < aItems.size(); ++i) {
        QString item = aItems.at(i);
        // For example, ["a;b", "c"] gives "\"a;b\";c", and [""] gives "\"\"", which splits back
        // into one empty item rather than no list.
        if (NeedsQuotes(item, i == 0, i == aItems.size() - 1))
            item = QLatin1Char('"') + item.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        parts << item;
    }
    return parts.join(QLatin1Char(';'));
}

bool gKVIniValueIsTrue(const QString &aValue)
{
    // Only "true" in any case, with surrounding blanks ignored, counts as true; "1" or "yes" read
    // as false.
    return aValue.trimmed().toUpper() == QLatin1String("TRUE");
}

// ----- TKALVORAIniFile ---------------------------------------------------------------

TKALVORAIniFile::TKALVORAIniFile(const QString &aFileName)
{
    // Slot 0 holds the lines before the first header. It has no name, and Text writes no header
    // for it.
    FSections.push_back({});
    FileFullName = aFileName;
    FileShortName = QFileInfo(aFileName).fileName();
    // Lines are read from and written to FRealFileName, which can differ from the name given.
    FRealFileName = gProjectFolderFileOrRaise(aFileName, QFileInfo(aFileName).absolutePath());
    // A missing file is not an error: the object keeps just the empty leading section.
    FileNotFound = !QFileInfo::exists(FRealFileName);
    if (FileNotFound)
        return;
    QByteArray bytes;
    QString reason;
    // Reading is capped at cKVIniMaxBytes, and a refused read throws with the reason.
    if (!gReadRegularFile(FRealFileName, cKVIniMaxBytes, bytes, reason))
        throw EKVError(reason);
    FileOpened = true;
    const QString text = gDecodeUtf8OrCp1252(bytes);
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Byte order marks at the start of a line (files joined) are no part
        // of it: kept, one hides the section header behind it, or, written
        // first, becomes the file's own mark and is gone on the next read.
        while (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        // A file whose line breaks were converted twice ends its lines in
        // CR CR LF; no line keeps a carriage return at its end.
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // A header is any trimmed line in brackets, and its name is trimmed too, so "[ IOList ]"
        // opens section "IOList".
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            FSections.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Blank lines, comments, and lines with no '=' or with '=' first are kept only as raw text
        // with an empty key. Find skips them and Text writes them back unchanged.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')) ||
            eq <= 0) {
            FSections.back().Lines.push_back({QString(), QString(), line});
            continue;
        }
        // Blanks around "=" separate; a value keeps its own trailing blanks
        // ("TRUE " is a value the reader has to cope with).
        QString value = line.mid(eq + 1);
        qsizetype lead = 0;
        while (lead < value.size() && (value.at(lead) == QLatin1Char(' ') || value.at(lead) == QLatin1Char('\t')))
            ++lead;
        // Keys are trimmed, but values lose only their leading blanks and tabs: "Key = TRUE "
        // stores key "Key" and value "TRUE ".
        FSections.back().Lines.push_back({line.left(eq).trimmed(), value.mid(lead), line});
    }
    // A final line break does not start another line.
    if (!FSections.back().Lines.empty() && FSections.back().Lines.back().Key.isEmpty() &&
        FSections.back().Lines.back().Raw.isEmpty())
        FSections.back().Lines.pop_back();
}

void TKALVORAIniFile::CloseFile()
{
    // Only the flags and names are cleared. The parsed sections and FRealFileName remain, so Text
    // and UpdateFile still work afterwards.
    FileOpened = false;
    FileNotFound = false;
    FileFullName.clear();
    FileShortName.clear();
}

const TKALVORAIniFile::TLine *TKALVORAIniFile::Find(const QString &aSection, const QString &aKey) const
{
    // The first matching key in file order wins, even across several sections of the same name.
    // Lines with an empty key are never matched.
    for (const TSection &s : FSections)
        if (s.Name.compare(aSection, Qt::CaseInsensitive) == 0)
            for (const TLine &l : s.Lines)
                if (!l.Key.isEmpty() && l.Key.compare(aKey, Qt::CaseInsensitive) == 0)
                    return &l;
    return nullptr;
}

bool TKALVORAIniFile::ValueExists(const QString &aSection, const QString &aKey) const
{
    return Find(aSection, aKey) != nullptr;
}

QString TKALVORAIniFile::ReadString(const QString &aSection, const QString &aKey, const QString &aDefault) const
{
    const TLine *l = Find(aSection, aKey);
    // The stored value is returned as it is, trailing blanks included.
    return l ? l->Value : aDefault;
}

bool TKALVORAIniFile::ReadBool(const QString &aSection, const QString &aKey, bool aDefault) const
{
    const TLine *l = Find(aSection, aKey);
    return l ? gKVIniValueIsTrue(l->Value) : aDefault;
}

int TKALVORAIniFile::ReadInteger(const QString &aSection, const QString &aKey, int aDefault) const
{
    const TLine *l = Find(aSection, aKey);
    if (!l)
        return aDefault;
    bool ok = false;
    // Surrounding blanks are ignored. A present but non-numeric value throws instead of falling
    // back to the default.
    const int value = l->Value.trimmed().toInt(&ok);
    if (!ok)
        throw EKVError(QStringLiteral("[%1] %2=%3").arg(aSection, aKey, l->Value));
    return value;
}

void TKALVORAIniFile::ReadCSVStringToList(const QString &aSection, const QString &aKey, const QString &aDefault,
                                          QStringList *aList) const
{
    if (!aList)
        throw EKVError(QStringLiteral("Error, list not assigned!"));
    *aList = gSplitKVIniList(ReadString(aSection, aKey, aDefault));
}

void TKALVORAIniFile::WriteString(const QString &aSection, const QString &aKey, const QString &aValue)
{
    // A line break would end the value early and make the rest a key.
    QString value = aValue;
    // Each line-break character becomes one blank, so "a\r\nb" is stored as "a  b".
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The line reading finds is the one to change: in a file with a section
    // twice, changing another one would leave the old value in force.
    if (TLine *l = Find(aSection, aKey)) {
        l->Value = value;
        // With Raw cleared, Text writes the line as Key=Value, keeping the key's spelling from the
        // file.
        l->Raw.clear();
        return;
    }
    TSection *section = nullptr;
    // A new key goes to the last section of that name. The nameless leading section is never
    // chosen, so a key for section "" gets a new "[]" section.
    for (TSection &s : FSections)
        if (!s.Name.isEmpty() && s.Name.compare(aSection, Qt::CaseInsensitive) == 0)
            section = &s;
    if (!section) {
        FSections.push_back({aSection, {}});
        section = &FSections.back();
    }
    // The empty Raw marks the line as new, so Text renders it from key and value.
    section->Lines.push_back({aKey, value, QString()});
}

void TKALVORAIniFile::WriteBool(const QString &aSection, const QString &aKey, bool aValue)
{
    // "True" and "False" are read back by gKVIniValueIsTrue without regard to case.
    WriteString(aSection, aKey, aValue ? QStringLiteral("True") : QStringLiteral("False"));
}

void TKALVORAIniFile::WriteInteger(const QString &aSection, const QString &aKey, int aValue)
{
    WriteString(aSection, aKey, QString::number(aValue));
}

void TKALVORAIniFile::WriteList(const QString &aSection, const QString &aKey, const QStringList &aList)
{
    WriteString(aSection, aKey, gJoinKVIniList(aList));
}

QString TKALVORAIniFile::Text() const
{
    QString text;
    // Every section but the leading lines has a header, also one without a
    // name ("[]"): its lines must not join the section before it.
    for (std::size_t i = 0; i < FSections.size(); ++i) {
        const TSection &s = FSections[i];
        if (i > 0)
            text += QLatin1Char('[') + s.Name + QStringLiteral("]\n");
        // A line with both a key and raw text is written exactly as it was read. A changed or new
        // line, whose raw text is empty, becomes Key=Value, and a keyless line writes its raw
        // text.
        for (const TLine &l : s.Lines)
            text += (l.Key.isEmpty() || l.Raw.isEmpty() ? (l.Key.isEmpty() ? l.Raw : l.Key + QLatin1Char('=') + l.Value)
                                                        : l.Raw) +
                    QLatin1Char('\n');
    }
    return text;
}

void TKALVORAIniFile::UpdateFile() const
{
    QString reason;
    // The whole text is written as UTF-8 to FRealFileName, and a failure throws the reason.
    if (!gWriteFileReplacing(FRealFileName, Text().toUtf8(), &reason))
        throw EKVError(reason);
}

// ----- TKVIniMgr -------------------------------------------------------------------------

TKVIniMgr::TKVIniMgr()
{
    // The list defaults come from the same catalog texts that ReadValues falls back on when a key
    // is missing, split like stored values.
    FSlProjectStates = gSplitKVIniList(gLoadMessage(1300, 30000));
    FSlSafetyFunctionsOpModes = gSplitKVIniList(gLoadMessage(1301, 30000));
    FSlSafetyFunctionsActions = gSplitKVIniList(gLoadMessage(1302, 30000));
}

void TKVIniMgr::SetProjectFolder(const QString &aFolder) { FProjectFolder = aFolder; }

QString TKVIniMgr::GetIniFullFilename() const
{
    if (FProjectFolder.isEmpty())
        return FIniFilename;
    // The INI name is joined to the project folder. With no folder set, the bare name is used as
    // given.
    return QDir::toNativeSeparators(QDir(QDir::fromNativeSeparators(FProjectFolder)).filePath(FIniFilename));
}

bool TKVIniMgr::GetIsIniFileExists() const { return QFileInfo::exists(GetIniFullFilename()); }

bool TKVIniMgr::GetIsIniFileOpened() const
{
    // "Opened" means the file exists and another process holds it open for writing, as far as
    // OpenedForWritingElsewhere can tell.
    return GetIsIniFileExists() && OpenedForWritingElsewhere(GetIniFullFilename());
}

void TKVIniMgr::Changed()
{
    // The dirty flag is set even while notification is suspended; only the callback is held back.
    FIsChanged = true;
    FireChange();
}

void TKVIniMgr::FireChange()
{
    if (!FDisableOnChnageNotification && FOnChange)
        FOnChange();
}

void TKVIniMgr::SetList(QStringList &aField, const QStringList &aValue)
{
    // An equal list changes nothing. A different list is stored either way, but marks a change
    // only while FObserverListItems is set.
    if (aField == aValue)
        return;
    aField = aValue;
    if (FObserverListItems)
        Changed();
}

void TKVIniMgr::SetLogAllChanges(bool aValue)
{
    if (FLogAllChanges == aValue)
        return;
    // The before-callback still sees the old value; then the flag changes and Changed fires.
    if (!FDisableOnChnageNotification && FOnBeforeLoggingChange)
        FOnBeforeLoggingChange();
    FLogAllChanges = aValue;
    Changed();
}

void TKVIniMgr::NotifyLoggingSaved(bool aOldValue)
{
    // Reported only after a write without error, and only when aOldValue differs from the current
    // value.
    if (!FIsWriteError && aOldValue != FLogAllChanges && FOnLoggingSaved)
        FOnLoggingSaved(aOldValue, FLogAllChanges);
}

void TKVIniMgr::ReadValues(const TKALVORAIniFile &aFile)
{
    // Each missing key keeps its default. If the file is missing, every setting takes its default
    // and no error is set.
    aFile.ReadCSVStringToList(cSecProject, QStringLiteral("States"), gLoadMessage(1300, 30000), &FSlProjectStates);
    aFile.ReadCSVStringToList(cSecSF, QStringLiteral("OpModes"), gLoadMessage(1301, 30000), &FSlSafetyFunctionsOpModes);
    aFile.ReadCSVStringToList(cSecSF, QStringLiteral("Actions"), gLoadMessage(1302, 30000), &FSlSafetyFunctionsActions);
    FCheck_SF_OnlyOneResetElementPerSF = aFile.ReadBool(cSecSF, QStringLiteral("FCheck_SF_OnlyOneResetElementPerSF"), true);
    FCheck_SF_PropertiesComplete = aFile.ReadBool(cSecSF, QStringLiteral("FCheck_SF_PropertiesComplete"), true);
    FCheck_SF_ProperResetElementsPerColumn =
        aFile.ReadBool(cSecSF, QStringLiteral("FCheck_SF_ProperResetElementsPerColumn"), true);
    FCheck_SF_ProperControlOfActuator = aFile.ReadBool(cSecSF, QStringLiteral("FCheck_SF_ProperControlOfActuator"), true);
    FCheck_SF_ProperResetElementsPerSF = aFile.ReadBool(cSecSF, QStringLiteral("FCheck_SF_ProperResetElementsPerSF"), true);
    FCheck_IO_NoDuplicatesInVariables = aFile.ReadBool(cSecIO, QStringLiteral("FCheck_IO_NoDuplicatesInVariables"), true);
    FCheck_IO_VariablesWithNameAddress = aFile.ReadBool(cSecIO, QStringLiteral("FCheck_IO_VariablesWithNameAddress"), true);
    FCheck_IO_VariablesWithDataType = aFile.ReadBool(cSecIO, QStringLiteral("FCheck_IO_VariablesWithDataType"), true);
    // ReadInteger throws on a non-numeric value. ReadKVIniFile catches it, so values read before
    // that key keep their new values and later ones keep their previous values.
    FMaxLengthOfIOSymbol = aFile.ReadInteger(cSecIO, QStringLiteral("MaxLengthOfIOSymbol"), cKVMaxLengthLimit);
    FMaxLengthOfFBInstanceName = aFile.ReadInteger(cSecModules, QStringLiteral("MaxLengthOfFBInstanceName"), cKVMaxLengthLimit);
    FAddInstanceNameToOutput = aFile.ReadBool(cSecLogic, QStringLiteral("AddInstanceNameToOutput"), false);
    FShowInputSignals = aFile.ReadBool(cSecLogic, QStringLiteral("ShowInputSignals"), false);
    FShowOutputSignals = aFile.ReadBool(cSecLogic, QStringLiteral("ShowOutputSignals"), false);
    FShowOutputModules = aFile.ReadBool(cSecLogic, QStringLiteral("ShowOutputModules"), false);
    FShowInputModules = aFile.ReadBool(cSecLogic, QStringLiteral("ShowInputModules"), false);
    FCEMatrix_ShowInputRows = aFile.ReadBool(cSecCE, QStringLiteral("CEMatrix_ShowInputRows"), false);
    FCEMatrix_UseNewInputRowsStyle = aFile.ReadBool(cSecCE, QStringLiteral("CEMatrix_UseNewInputRowsStyle"), false);
    // The protocol switch compares without regard to case only.
    FLogAllChanges = aFile.ReadString(cSecProtocol, QStringLiteral("LogAllChanges"), QStringLiteral("True"))
                         .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    FIniFile_PrintSettings = aFile.ReadStringToString(cSecGeneral, QStringLiteral("IniFile_PrintSettings"),
                                                      QString::fromLatin1(cKVDefaultPrintSettingsFile));
}

void TKVIniMgr::WriteValues(TKALVORAIniFile &aFile) const
{
    // Existing keys are changed in place, so their position and the file's other lines stay as
    // they were.
    aFile.WriteList(cSecProject, QStringLiteral("States"), FSlProjectStates);
    aFile.WriteList(cSecSF, QStringLiteral("OpModes"), FSlSafetyFunctionsOpModes);
    aFile.WriteList(cSecSF, QStringLiteral("Actions"), FSlSafetyFunctionsActions);
    aFile.WriteBool(cSecSF, QStringLiteral("FCheck_SF_OnlyOneResetElementPerSF"), FCheck_SF_OnlyOneResetElementPerSF);
    aFile.WriteBool(cSecSF, QStringLiteral("FCheck_SF_PropertiesComplete"), FCheck_SF_PropertiesComplete);
    aFile.WriteBool(cSecSF, QStringLiteral("FCheck_SF_ProperResetElementsPerColumn"), FCheck_SF_ProperResetElementsPerColumn);
    aFile.WriteBool(cSecSF, QStringLiteral("FCheck_SF_ProperControlOfActuator"), FCheck_SF_ProperControlOfActuator);
    aFile.WriteBool(cSecSF, QStringLiteral("FCheck_SF_ProperResetElementsPerSF"), FCheck_SF_ProperResetElementsPerSF);
    aFile.WriteBool(cSecIO, QStringLiteral("FCheck_IO_NoDuplicatesInVariables"), FCheck_IO_NoDuplicatesInVariables);
    aFile.WriteBool(cSecIO, QStringLiteral("FCheck_IO_VariablesWithNameAddress"), FCheck_IO_VariablesWithNameAddress);
    aFile.WriteBool(cSecIO, QStringLiteral("FCheck_IO_VariablesWithDataType"), FCheck_IO_VariablesWithDataType);
    aFile.WriteInteger(cSecIO, QStringLiteral("MaxLengthOfIOSymbol"), FMaxLengthOfIOSymbol);
    aFile.WriteInteger(cSecModules, QStringLiteral("MaxLengthOfFBInstanceName"), FMaxLengthOfFBInstanceName);
    aFile.WriteBool(cSecLogic, QStringLiteral("AddInstanceNameToOutput"), FAddInstanceNameToOutput);
    aFile.WriteBool(cSecLogic, QStringLiteral("ShowInputSignals"), FShowInputSignals);
    aFile.WriteBool(cSecLogic, QStringLiteral("ShowOutputSignals"), FShowOutputSignals);
    aFile.WriteBool(cSecLogic, QStringLiteral("ShowOutputModules"), FShowOutputModules);
    aFile.WriteBool(cSecLogic, QStringLiteral("ShowInputModules"), FShowInputModules);
    aFile.WriteBool(cSecCE, QStringLiteral("CEMatrix_ShowInputRows"), FCEMatrix_ShowInputRows);
    aFile.WriteBool(cSecCE, QStringLiteral("CEMatrix_UseNewInputRowsStyle"), FCEMatrix_UseNewInputRowsStyle);
    // This is written as "True" or "False", which ReadValues compares without regard to case.
    aFile.WriteBool(cSecProtocol, QStringLiteral("LogAllChanges"), FLogAllChanges);
    aFile.WriteString(cSecGeneral, QStringLiteral("IniFile_PrintSettings"), FIniFile_PrintSettings);
}

void TKVIniMgr::ReadKVIniFile()
{
    // Notification is suspended so the reads raise no change callbacks. One FireChange follows at
    // the end with the dirty flag cleared, whether the read succeeded or failed.
    FDisableOnChnageNotification = true;
    FIsReadingError = false;
    try {
        const TKALVORAIniFile file(GetIniFullFilename());
        ReadValues(file);
    } catch (const EKVFileRefused &e) {
        // Nothing is read: the defaults stay, the user learns why.
        FIsReadingError = true;
        gShowWarning(e.Message());
    } catch (const std::exception &) {
        // Values read so far stay; the status bar shows the mark.
        FIsReadingError = true;
    }
    FDisableOnChnageNotification = false;
    FIsChanged = false;
    FireChange();
}

void TKVIniMgr::WriteKVIniFile()
{
    FDisableOnChnageNotification = true;
    FIsWriteError = false;
    // Messages name the configured path, while the busy check uses the resolved file.
    const QString fileName = GetIniFullFilename();
    try {
        // Keys of other programs and the user's comments stay in the file.
        TKALVORAIniFile file(fileName);
        // A missing file is announced but still written; the new file then holds only the
        // settings' keys.
        if (file.FileNotFound)
            gShowInfo(gLoadMessage(7, 80000, {fileName}));
        // The check uses the resolved name, the same file that UpdateFile replaces.
        if (OpenedForWritingElsewhere(file.RealFileName())) {
            // Replacing the file now would lose what the other program saves.
            gShowWarning(gLoadMessage(4, 80000, {fileName}));
            FIsWriteError = true;
        } else {
            WriteValues(file);
            // This callback runs before the file is replaced, so it also runs when UpdateFile then
            // fails.
            if (FOnCEMatrixShowInputRowsWritten)
                FOnCEMatrixShowInputRowsWritten(FCEMatrix_ShowInputRows);
            file.UpdateFile();
        }
    } catch (const EAbort &) {
        // An abort is passed on once notification is restored. FIsChanged keeps its value and no
        // change is fired.
        FDisableOnChnageNotification = false;
        throw;
    } catch (const EKVFileRefused &e) {
        FIsWriteError = true;
        gShowWarning(e.Message());
    } catch (const std::exception &) {
        // Other failures only set the error flag, with no box. In every caught case the settings
        // count as unchanged afterwards.
        FIsWriteError = true;
    }
    FDisableOnChnageNotification = false;
    FIsChanged = false;
    FireChange();
}

// ----- Singleton ------------------------------------------------------------------------------

namespace {
// The manager lives in this singleton helper: gKVIniMgr returns it and gFinalizeKVIniMgr finalizes
// it.
TKVSingleton<TKVIniMgr> gIniMgrInstance("gKVIniMgr");
}

TKVIniMgr &gKVIniMgr() { return gIniMgrInstance.Get(); }
void gFinalizeKVIniMgr() { gIniMgrInstance.Finalize(); }
