#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// The project settings file "KALVORA.ini" beside the project workbook: the
// choice lists of the project, the switches of the formal checks, length
// limits, display switches, the protocol switch and the name of the print
// settings file. TKVIniMgr keeps the values of the open project in memory.

inline constexpr const char *cKVIniFileName = "KALVORA.ini";
inline constexpr const char *cKVDefaultPrintSettingsFile = "KALVORAPrintSettings.ini";
inline constexpr int cKVMaxLengthLimit = 99999;
// Larger files are refused: a settings file holds a few dozen short lines.
inline constexpr qint64 cKVIniMaxBytes = 4 * 1024 * 1024;

// The list rule of the settings file: items separated by ";" only (spaces
// belong to the items), duplicates and order kept. An item holding ";" or a
// double quote is written in double quotes with inner quotes doubled; so is
// a first item starting or a last item ending with white space, which the
// file format would otherwise lose, and the one item of a list holding only
// an empty item (written bare it would read as an empty list).
QStringList gSplitKVIniList(const QString &aValue);
QString gJoinKVIniList(const QStringList &aItems);
// "True" exactly when the trimmed value, upper-cased, is "TRUE".
bool gKVIniValueIsTrue(const QString &aValue);

// An ini file read into memory (sections in square brackets, lines of key,
// "=" and value; section and key names compare case-insensitively; ";" or
// "#" at the start of a line begins a comment). Values keep inner and
// trailing blanks except those around the "=".
class TKALVORAIniFile {
public:
    // Reads aFileName when it exists; a missing file is an empty one. Raises
    // EKVError when an existing file cannot be read, EKVFileRefused when it
    // is no regular file of its folder (gProjectFolderFile).
    explicit TKALVORAIniFile(const QString &aFileName);

    bool FileOpened = false;
    bool FileNotFound = true;
    QString FileFullName;
    QString FileShortName;
    void CloseFile();

    bool ValueExists(const QString &aSection, const QString &aKey) const;
    QString ReadString(const QString &aSection, const QString &aKey, const QString &aDefault) const;
    QString ReadStringToString(const QString &aSection, const QString &aKey, const QString &aDefault) const
    {
        return ReadString(aSection, aKey, aDefault);
    }
    bool ReadBool(const QString &aSection, const QString &aKey, bool aDefault) const;
    // A value that is not a whole number raises EKVError.
    int ReadInteger(const QString &aSection, const QString &aKey, int aDefault) const;
    // Fills aList (cleared first) by the list rule; without a list raises
    // "Error, list not assigned!".
    void ReadCSVStringToList(const QString &aSection, const QString &aKey, const QString &aDefault,
                             QStringList *aList) const;

    void WriteString(const QString &aSection, const QString &aKey, const QString &aValue);
    void WriteBool(const QString &aSection, const QString &aKey, bool aValue);
    void WriteInteger(const QString &aSection, const QString &aKey, int aValue);
    void WriteList(const QString &aSection, const QString &aKey, const QStringList &aList);

    // The whole file as text (sections and keys in first-seen order, comments
    // and unknown keys of the read file kept).
    QString Text() const;
    // Where the file is read and written: FileFullName, or the target of
    // the link of that name inside the same folder.
    QString RealFileName() const { return FRealFileName; }
    // Writes the file so that the old one stays intact until the new one is
    // complete. Raises EKVError with the reason on failure.
    void UpdateFile() const;

private:
    struct TLine {
        QString Key;   // empty: comment or blank line kept as it is
        QString Value;
        QString Raw;
    };
    struct TSection {
        QString Name;
        std::vector<TLine> Lines;
    };
    const TLine *Find(const QString &aSection, const QString &aKey) const;
    TLine *Find(const QString &aSection, const QString &aKey)
    {
        return const_cast<TLine *>(std::as_const(*this).Find(aSection, aKey));
    }
    QString FRealFileName;
    std::vector<TSection> FSections; // the first one (nameless) holds lines before any section
};

class TKVIniMgr {
public:
    TKVIniMgr();

    // Notifications; the main window answers them.
    std::function<void()> FOnChange;
    std::function<void()> FOnBeforeLoggingChange;
    std::function<void(bool aOldValue, bool aNewValue)> FOnLoggingSaved;

    // The folder the settings file lies in (the project folder).
    void SetProjectFolder(const QString &aFolder);
    QString ProjectFolder() const { return FProjectFolder; }

    void ReadKVIniFile();
    void WriteKVIniFile();

    QString GetIniFullFilename() const;
    QString GetIniFilename() const { return FIniFilename; }
    bool GetIsIniFileExists() const;
    // True when the file exists but another process holds it open for
    // writing: writing now would clobber what that process is about to save.
    bool GetIsIniFileOpened() const;

    bool IsChanged() const { return FIsChanged; }
    bool IsReadingError() const { return FIsReadingError; }
    bool IsWriteError() const { return FIsWriteError; }
    // List edits mark the settings changed while this is on.
    bool ObserverListItems() const { return FObserverListItems; }
    void SetObserverListItems(bool aOn) { FObserverListItems = aOn; }

    // The lists; edits through the setters mark the settings changed.
    const QStringList &ProjectStates() const { return FSlProjectStates; }
    const QStringList &SafetyFunctionsOpModes() const { return FSlSafetyFunctionsOpModes; }
    const QStringList &SafetyFunctionsActions() const { return FSlSafetyFunctionsActions; }
    void SetProjectStates(const QStringList &aList) { SetList(FSlProjectStates, aList); }
    void SetSafetyFunctionsOpModes(const QStringList &aList) { SetList(FSlSafetyFunctionsOpModes, aList); }
    void SetSafetyFunctionsActions(const QStringList &aList) { SetList(FSlSafetyFunctionsActions, aList); }

    QString IniFile_PrintSettings() const { return FIniFile_PrintSettings; }
    bool Check_SF_OnlyOneResetElementPerSF() const { return FCheck_SF_OnlyOneResetElementPerSF; }
    bool Check_SF_PropertiesComplete() const { return FCheck_SF_PropertiesComplete; }
    bool Check_SF_ProperResetElementsPerColumn() const { return FCheck_SF_ProperResetElementsPerColumn; }
    bool Check_SF_ProperControlOfActuator() const { return FCheck_SF_ProperControlOfActuator; }
    bool Check_SF_ProperResetElementsPerSF() const { return FCheck_SF_ProperResetElementsPerSF; }
    bool Check_IO_NoDuplicatesInVariables() const { return FCheck_IO_NoDuplicatesInVariables; }
    bool Check_IO_VariablesWithNameAddress() const { return FCheck_IO_VariablesWithNameAddress; }
    bool Check_IO_VariablesWithDataType() const { return FCheck_IO_VariablesWithDataType; }
    int MaxLengthOfIOSymbol() const { return FMaxLengthOfIOSymbol; }
    int MaxLengthOfFBInstanceName() const { return FMaxLengthOfFBInstanceName; }
    bool AddInstanceNameToOutput() const { return FAddInstanceNameToOutput; }
    bool ShowInputSignals() const { return FShowInputSignals; }
    bool ShowOutputSignals() const { return FShowOutputSignals; }
    bool ShowOutputModules() const { return FShowOutputModules; }
    bool ShowInputModules() const { return FShowInputModules; }
    bool CEMatrix_ShowInputRows() const { return FCEMatrix_ShowInputRows; }
    bool CEMatrix_UseNewInputRowsStyle() const { return FCEMatrix_UseNewInputRowsStyle; }
    bool LogAllChanges() const { return FLogAllChanges; }

    void SetIniFile_PrintSettings(const QString &aValue) { Set(FIniFile_PrintSettings, aValue); }
    void SetCheck_SF_OnlyOneResetElementPerSF(bool a) { Set(FCheck_SF_OnlyOneResetElementPerSF, a); }
    void SetCheck_SF_PropertiesComplete(bool a) { Set(FCheck_SF_PropertiesComplete, a); }
    void SetCheck_SF_ProperResetElementsPerColumn(bool a) { Set(FCheck_SF_ProperResetElementsPerColumn, a); }
    void SetCheck_SF_ProperControlOfActuator(bool a) { Set(FCheck_SF_ProperControlOfActuator, a); }
    void SetCheck_SF_ProperResetElementsPerSF(bool a) { Set(FCheck_SF_ProperResetElementsPerSF, a); }
    void SetCheck_IO_NoDuplicatesInVariables(bool a) { Set(FCheck_IO_NoDuplicatesInVariables, a); }
    void SetCheck_IO_VariablesWithNameAddress(bool a) { Set(FCheck_IO_VariablesWithNameAddress, a); }
    void SetCheck_IO_VariablesWithDataType(bool a) { Set(FCheck_IO_VariablesWithDataType, a); }
    void SetMaxLengthOfIOSymbol(int a) { Set(FMaxLengthOfIOSymbol, a); }
    void SetMaxLengthOfFBInstanceName(int a) { Set(FMaxLengthOfFBInstanceName, a); }
    void SetAddInstanceNameToOutput(bool a) { Set(FAddInstanceNameToOutput, a); }
    void SetShowInputSignals(bool a) { Set(FShowInputSignals, a); }
    void SetShowOutputSignals(bool a) { Set(FShowOutputSignals, a); }
    void SetShowOutputModules(bool a) { Set(FShowOutputModules, a); }
    void SetShowInputModules(bool a) { Set(FShowInputModules, a); }
    void SetCEMatrix_ShowInputRows(bool a) { Set(FCEMatrix_ShowInputRows, a); }
    void SetCEMatrix_UseNewInputRowsStyle(bool a) { Set(FCEMatrix_UseNewInputRowsStyle, a); }
    // Tells the main window first, so that it can complete pending history
    // changes under the old switch.
    void SetLogAllChanges(bool aValue);
    // After a write: reports the protocol switch's change since aOldValue
    // when the write succeeded.
    void NotifyLoggingSaved(bool aOldValue);

    // Run after CEMatrix_ShowInputRows was written (the matrix takes it).
    std::function<void(bool aShowInputRows)> FOnCEMatrixShowInputRowsWritten;

private:
    template <class T>
    void Set(T &aField, const T &aValue)
    {
        if (aField == aValue)
            return;
        aField = aValue;
        Changed();
    }
    void SetList(QStringList &aField, const QStringList &aValue);
    void Changed();
    void FireChange();
    void ReadValues(const TKALVORAIniFile &aFile);
    void WriteValues(TKALVORAIniFile &aFile) const;

    QString FProjectFolder;
    QString FIniFilename = QString::fromLatin1(cKVIniFileName);
    bool FObserverListItems = true;
    bool FDisableOnChnageNotification = false;
    bool FLogAllChanges = true;
    bool FIsChanged = false;
    bool FIsReadingError = false;
    bool FIsWriteError = false;
    QStringList FSlProjectStates;
    QStringList FSlSafetyFunctionsOpModes;
    QStringList FSlSafetyFunctionsActions;
    QString FIniFile_PrintSettings = QString::fromLatin1(cKVDefaultPrintSettingsFile);
    bool FCheck_SF_OnlyOneResetElementPerSF = true;
    bool FCheck_SF_PropertiesComplete = true;
    bool FCheck_SF_ProperResetElementsPerColumn = true;
    bool FCheck_SF_ProperControlOfActuator = true;
    bool FCheck_SF_ProperResetElementsPerSF = true;
    bool FCheck_IO_NoDuplicatesInVariables = true;
    bool FCheck_IO_VariablesWithNameAddress = true;
    bool FCheck_IO_VariablesWithDataType = true;
    int FMaxLengthOfIOSymbol = cKVMaxLengthLimit;
    int FMaxLengthOfFBInstanceName = cKVMaxLengthLimit;
    bool FAddInstanceNameToOutput = false;
    bool FShowInputSignals = false;
    bool FShowOutputSignals = false;
    bool FShowOutputModules = false;
    bool FShowInputModules = false;
    bool FCEMatrix_ShowInputRows = false;
    bool FCEMatrix_UseNewInputRowsStyle = false;
};

// The project settings; created on first use, freed by gFinalizeKVIniMgr.
TKVIniMgr &gKVIniMgr();
void gFinalizeKVIniMgr();
