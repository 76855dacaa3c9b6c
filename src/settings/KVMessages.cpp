#include "src/settings/KVMessages.h"

#include "src/settings/KVDialogs.h"
#include "src/settings/KVLibraryNames.h"
#include "src/settings/KVTextLibrary.h"

namespace {

// Longest text a lookup returns, per library (read buffer sizes).
constexpr int cMessageBuffer = 32768;
constexpr int cConfigBuffer = 8192;
constexpr int cProjectBuffer = 32768;

struct TLazyLibrary {
    TKVTextLibrary Library;
    bool Tried = false;

    // Loads on first use; a failed load is retried on the next lookup only
    // after an unload, so a missing library costs one file probe per run.
    bool Ensure(const QString &aFile)
    {
        if (!Tried) {
            Tried = true;
            Library.Load(aFile);
        }
        return Library.IsLoaded();
    }
    void Reset()
    {
        Library.Unload();
        Tried = false;
    }
};

struct TCatalogState {
    QString MessageLibraryName = gDefaultMessageLibraryName();
    TLazyLibrary Messages;
    TLazyLibrary Config;
    TKVTextLibrary Project;
    int ProjectOffset = -1;
};

TCatalogState &State()
{
    static TCatalogState s;
    return s;
}

QString Finish(const QString &aRaw, const TKVArgs &aArgs) { return gPrepareCatalogText(aRaw, aArgs); }

} // namespace

QString gPrepareCatalogText(const QString &aRaw, const TKVArgs &aArgs)
{
    QString text = aRaw;
    // Texts are stored with bare line feeds; boxes and labels want CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // German letters that went through a wrong 8-bit decoding on their way
    // into a library come out as two characters; put them right.
    static const struct {
        const char16_t *Broken;
        const char16_t *Fixed;
    } cRepairs[] = {
        {u"\u00C3\u00A4", u"\u00E4"}, // ä
        {u"\u00C3\u00B6", u"\u00F6"}, // ö
        {u"\u00C3\u00BC", u"\u00FC"}, // ü
        {u"\u00C3\u201E", u"\u00C4"}, // Ä
        {u"\u00C3\u2013", u"\u00D6"}, // Ö
        {u"\u00C3\u0153", u"\u00DC"}, // Ü
        {u"\u00C3\u0178", u"\u00DF"}, // ß
    };
    for (const auto &r : cRepairs)
        text.replace(QString::fromUtf16(r.Broken), QString::fromUtf16(r.Fixed));
    QString formatted;
    if (gTryFormat(text, aArgs, formatted))
        return formatted;
    return text + QLatin1String(" (%Error%)");
}

QString gLoadMessage(int aNumber, int aBase, const TKVArgs &aArgs)
{
    TCatalogState &s = State();
    if (!s.Messages.Ensure(gTextLibraryFile(s.MessageLibraryName)))
        return {};
    return Finish(s.Messages.Library.Text(quint32(aNumber + aBase), cMessageBuffer), aArgs);
}

QString gLoadConfigText(int aNumber, int aLanguageOffset, const TKVArgs &aArgs)
{
    TCatalogState &s = State();
    if (!s.Config.Ensure(gTextLibraryFile(gConfigLibraryName())))
        return {};
    return Finish(s.Config.Library.Text(quint32(aNumber + aLanguageOffset), cConfigBuffer), aArgs);
}

QString gLoadProjectText(int aNumber, int aOffset, const TKVArgs &aArgs)
{
    TCatalogState &s = State();
    const int offset = aOffset == -1 ? s.ProjectOffset : aOffset;
    // Without a known project language there is no text to pick.
    if (offset < 0 || !s.Project.IsLoaded())
        return {};
    const QString raw = s.Project.Text(quint32(aNumber + offset), cProjectBuffer);
    if (raw.isEmpty())
        return {};
    return Finish(raw, aArgs);
}

void gSetMessageLibraryName(const QString &aLibraryName)
{
    TCatalogState &s = State();
    if (aLibraryName.trimmed().isEmpty()) {
        gShowError(QStringLiteral("Error, filename is Empty (Description: %1)").arg(QStringLiteral("language dll")));
        s.MessageLibraryName = gDefaultMessageLibraryName();
    } else {
        s.MessageLibraryName = aLibraryName;
    }
    s.Messages.Reset();
}

QString gGetMessageLibraryName() { return State().MessageLibraryName; }

void gUnloadLibraries()
{
    State().Messages.Reset();
    State().Config.Reset();
}

bool gLoadProjectTextLibrary() { return State().Project.Load(gTextLibraryFile(gProjectLibraryName())); }
void gUnloadProjectTextLibrary() { State().Project.Unload(); }

void gSetProjectLanguageOffset(int aOffset) { State().ProjectOffset = aOffset; }
int gGetProjectLanguageOffset() { return State().ProjectOffset; }
