#pragma once

#include "src/logic/LogicEditorOptions.h"

#include <QStringList>

// The signal entries the logic editor offers: the IO list's input and output
// signals and the module outputs, each section under its heading line
// ("(* … *)"). An entry the expression already uses carries a leading "*".
//
// Module outputs read with or without the instance name in front, as the
// display options say; the list keeps the other reading beside each entry,
// so that an expression written under the other setting still marks its
// outputs as used.
class TLogicInputList {
public:
    // Fills the list from the open project's IO list and module
    // architecture. Returns 0, or the message number (2802 inputs, 2803
    // outputs) when the IO list could not deliver its signals; the list then
    // holds what was gathered before. Raises EKVError when the two readings
    // of the module outputs differ in length.
    int Build(const TLogicEditorDisplayOptions &aOptions);
    // The two readings directly (raises EKVError when they differ in length).
    void Assign(const QStringList &aShown, const QStringList &aOtherReading);

    // Marks with "*" every entry an expression line (after line 0, "not "
    // removed, trimmed) names in either reading; the others lose their mark.
    void MarkUsed(const QStringList &aLines);

    const QStringList &Entries() const { return FShown; }
    // The entries that contain aSearch, ignoring case; all for an empty one.
    QStringList Filtered(const QString &aSearch) const;
    // The position of the entry that reads aEntry (either with or without
    // its mark); -1 when there is none.
    int IndexOf(const QString &aEntry) const;
    void SetUsed(int aIndex, bool aUsed);

    static bool IsHeading(const QString &aEntry);
    static bool IsUsedMark(const QString &aEntry);
    static QString WithoutMark(const QString &aEntry);

private:
    QStringList FShown;
    QStringList FOther;
};
