#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A project checked without a screen: opened the way the program opens it
// (into table windows nobody sees, never written back), its checksum
// verified, every table scanned, the formal checks of the safety function
// table and the IO list run with the switches of the project folder's
// settings file (or all of them), and the title rows checked for a column
// title that occurs twice. Every box the program would show becomes a finding or a
// note; a question takes its default answer.

enum class TKVSeverity { Error, Warning, Note };

struct TKVCheckFinding {
    QString Sheet;          // worksheet name; empty: the project file as a whole
    QString Cell;           // "C17"; empty when the finding concerns no cell
    int MessageNumber = 0;  // catalog number (base 30000) of a formal-check finding; 0 otherwise
    QString Text;           // in the chosen language, on one line
    TKVSeverity Severity = TKVSeverity::Warning;

    // "A2.4 IO-Liste!C17", "A2.4 IO-Liste" or "" as a spreadsheet user writes it.
    QString Reference() const;
};

struct TKVCheckResult {
    bool Opened = false;          // false: the file is no project that can be opened
    QString FailureReason;        // why not, on one line
    QList<TKVCheckFinding> Findings; // findings and notes in the order met
    // Whether anything but notes was found.
    bool HasFindings() const;
};

// Runs the whole check of aFile. The formal checks switched off in the
// project folder's settings file are named in a note each, or with
// aAllChecks run like the others.
TKVCheckResult gCheckProject(const QString &aFile, bool aAllChecks = false);

struct TKVChecksumResult {
    bool Opened = false;
    QString FailureReason;
    QString Stored;   // as kept in the project sheet ("" when none)
    QString Computed; // over the tables as they are
    QStringList SaveWarnings; // what a renewal's save warned of (no backup made), one line each
    QString CloseFailure;     // a renewal's lock or owner file that could not be deleted afterwards, on one line
    bool Matches() const { return !Stored.trimmed().isEmpty() && Stored.trimmed().toUpper() == Computed; }
};

// Stored and computed checksum of aFile; nothing is written.
TKVChecksumResult gReadProjectChecksum(const QString &aFile);
// Renews the stored checksum through the program's save (new file synced
// and swapped in, the old one kept as backup). Refused (Opened false and a
// reason) when the project is open elsewhere: its lock or owner file
// exists, or it is read-only. Stored holds the old, Computed the new value;
// SaveWarnings what the save warned of although it wrote the file (the
// backup that could not be made); CloseFailure which of the marker files
// this renewal created stayed behind.
TKVChecksumResult gUpdateProjectChecksum(const QString &aFile);

// The findings as lines ("<reference>: <severity>: <text>") and as one JSON
// document.
QString gFindingsAsText(const QList<TKVCheckFinding> &aFindings, const QString &aFile);
QByteArray gFindingsAsJson(const TKVCheckResult &aResult, const QString &aFile);
// The word of a severity in the chosen language, and its fixed JSON key.
QString gSeverityText(TKVSeverity aSeverity);
const char *gSeverityKey(TKVSeverity aSeverity);
