#pragma once

#include <QHash>
#include <QString>

// One text library: a string table addressed by 32-bit identifiers.
//
// On disk it is a UTF-8 file of our own format:
//   first line  "KVTEXTTABLE 1"
//   entries     "<identifier>=<text>", one per line, every line ending in a
//               line feed; "\n", "\r", "\t" and "\\" are escapes in the text
//   '#' lines and blank lines are ignored.
// A line that is not valid UTF-8, has no identifier, or lacks its final line
// feed (a truncated file) is skipped: that text reads as empty, the rest of the
// library stays usable.
class TKVTextLibrary {
public:
    // Loads the file; false when it is missing, unreadable or not a text table.
    bool Load(const QString &aFileName);
    // Parses an in-memory table (same rules as Load).
    bool LoadFromBytes(const QByteArray &aBytes);
    void Unload();
    bool IsLoaded() const { return FLoaded; }

    // The text with this identifier, cut to aMaxLength - 1 characters as a
    // fixed read buffer would; empty when absent.
    QString Text(quint32 aIdent, int aMaxLength) const;
    int Count() const { return FTexts.size(); }
    QList<quint32> Identifiers() const { return FTexts.keys(); }

private:
    QHash<quint32, QString> FTexts;
    bool FLoaded = false;
};
