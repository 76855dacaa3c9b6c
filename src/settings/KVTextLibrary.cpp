/*
 * Parses a text table into a hash from identifier to text. Load refuses files over the size cap
 * and hands the bytes to LoadFromBytes, which checks the header, decodes each entry as UTF-8,
 * resolves escapes with Unescape and keeps the first text per identifier; Text then looks entries
 * up and cuts them as a fixed buffer would.
 */
#include "src/settings/KVTextLibrary.h"

#include <QFile>
#include <QStringDecoder>

namespace {

const QByteArray cHeader = QByteArrayLiteral("KVTEXTTABLE 1");
// A text library is a few hundred kilobytes; refuse anything absurd rather
// than reading it into memory.
constexpr qint64 cMaxLibraryBytes = 64 * 1024 * 1024;

QString Unescape(const QString &aRaw)
{
    QString out;
    out.reserve(aRaw.size());
    for (qsizetype i = 0; i < aRaw.size(); ++i) {
        const QChar c = aRaw.at(i);
        if (c == QLatin1Char('\\') && i + 1 < aRaw.size()) {
            const QChar n = aRaw.at(i + 1);
            if (n == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
            if (n == QLatin1Char('r')) { out += QLatin1Char('\r'); ++i; continue; }
            if (n == QLatin1Char('t')) { out += QLatin1Char('\t'); ++i; continue; }
            if (n == QLatin1Char('\\')) { out += QLatin1Char('\\'); ++i; continue; }
        }
        out += c;
    }
    return out;
}

} // namespace

bool TKVTextLibrary::Load(const QString &aFileName)
{
    // Unloading first means a failed load leaves an empty, not-loaded library instead of the
    // previous table.
    Unload();
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly) || f.size() > cMaxLibraryBytes)
        return false;
    return LoadFromBytes(f.readAll());
}

bool TKVTextLibrary::LoadFromBytes(const QByteArray &aBytes)
{
    Unload();
    qsizetype pos = 0;
    bool first = true;
    while (pos < aBytes.size()) {
        const qsizetype eol = aBytes.indexOf('\n', pos);
        if (eol < 0)
            break; // unterminated last line: the file was cut off
        QByteArray line = aBytes.mid(pos, eol - pos);
        pos = eol + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (first) {
            first = false;
            if (line.startsWith("\xEF\xBB\xBF"))
                line.remove(0, 3);
            if (line != cHeader)
                return false;
            continue;
        }
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        bool ok = false;
        const quint32 ident = line.left(eq).trimmed().toUInt(&ok);
        if (!ok)
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString raw = decoder.decode(line.mid(eq + 1));
        if (decoder.hasError())
            continue;
        // With a duplicate identifier the first line wins and later ones are ignored.
        if (!FTexts.contains(ident))
            FTexts.insert(ident, Unescape(raw));
    }
    // A header with no entries still loads as an empty table; only input without one complete
    // first line fails here.
    if (first)
        return false; // no header line at all
    FLoaded = true;
    return true;
}

void TKVTextLibrary::Unload()
{
    FTexts.clear();
    FLoaded = false;
}

QString TKVTextLibrary::Text(quint32 aIdent, int aMaxLength) const
{
    const auto it = FTexts.constFind(aIdent);
    if (it == FTexts.constEnd())
        return {};
    // Example: aMaxLength 8 with a text of 8 or more characters returns the first 7; aMaxLength 0
    // or less returns the whole text.
    if (aMaxLength > 0 && it->size() >= aMaxLength)
        return it->left(aMaxLength - 1);
    return *it;
}
