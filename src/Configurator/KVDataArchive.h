#pragma once

#include <QString>
#include <QStringList>

// Unpacking the shipped data archive (example and template workbooks,
// module library, settings files) into a working folder. The archive is
// outside input like any other: it is checked whole before a single file is
// written, and one unfit entry refuses all of it.

// Why an archive, or one of its entries, was refused or could not be
// unpacked. The configuration text describing it is 410 + the value.
enum TKVArchiveRule {
    earOk = -1,
    earNotAnArchive = 0,   // unreadable or no ZIP archive
    earTooManyEntries,
    earTooLarge,           // beyond the total inflated size
    earCompressionRatio,
    earDamaged,            // check sum or size wrong
    earAbsolute,
    earDrive,
    earParentStep,
    earBackslash,
    earEmptySegment,
    earDeviceName,
    earBadCharacter,
    earSymbolicLink,
    earSameNameOtherCase,  // two names equal without regard to case
    earFileAndFolder,      // one name used as a file and as a folder
    earNoSpace,            // not enough free space in the working folder
    earWriteFailed         // writing or moving a file failed
};

struct TKVArchiveLimits {
    int MaxEntries = 1000;
    qint64 MaxTotalSize = qint64(256) << 20;    // inflated bytes of all entries
    int MaxCompressionRatio = 100;              // for entries above 1 MiB
};

struct TKVUnpackResult {
    bool Unpacked = false;
    TKVArchiveRule Rule = earOk;
    QString Entry;        // the entry concerned ("" for the archive as a whole)
    QString Detail;       // the system's reason, where there is one
    QStringList Written;  // files added to the folder, relative, '/' separated
    QStringList Kept;     // files of the archive that the folder already has with other content
};

// Unpacks aArchive into aFolder (which must exist). Files the folder
// already has are never touched: with equal content they count as done,
// with other content they are the user's work and are listed in Kept. The
// missing files are written to a staging folder inside aFolder, verified,
// then moved into place; after any failure aFolder is as it was before.
TKVUnpackResult gUnpackDataArchive(const QString &aArchive, const QString &aFolder, const TKVArchiveLimits &aLimits = {});

// The reason as the user reads it, in the language of configuration text
// offset aOffset.
QString gArchiveRuleText(TKVArchiveRule aRule, int aOffset);
