// libFuzzer target: the project settings file "KALVORA.ini". The settings
// manager reads it as the program does; the file object's text, written
// and read again, must give the same text, and every value read as a list
// must come back unchanged through the list rule.
#include "KVFuzzSupport.h"
#include "src/settings/KVIniMgr.h"

#include <cstddef>
#include <cstdint>

namespace {

const char *const cListKeys[][2] = {{"Project", "States"}, {"SafetyFunctions", "OpModes"},
                                    {"SafetyFunctions", "Actions"}};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gFuzzAnswerMessageBoxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *aData, std::size_t aSize)
{
    const QString name =
        gFuzzFile(cKVIniFileName, QByteArray(reinterpret_cast<const char *>(aData), qsizetype(aSize)));
    TKVIniMgr &settings = gKVIniMgr();
    settings.SetProjectFolder(gFuzzFolder());
    settings.ReadKVIniFile();
    (void)settings.MaxLengthOfIOSymbol();

    QString text;
    try {
        TKALVORAIniFile file(name);
        for (const auto &key : cListKeys) {
            const QString section = QLatin1String(key[0]), ident = QLatin1String(key[1]);
            QStringList items;
            file.ReadCSVStringToList(section, ident, QString(), &items);
            if (gSplitKVIniList(gJoinKVIniList(items)) != items)
                std::abort(); // the list rule lost or changed an item
            file.WriteList(section, ident, items);
            QStringList again;
            file.ReadCSVStringToList(section, ident, QString(), &again);
            // Writing turns line breaks inside a value into blanks.
            QStringList expected = items;
            expected.replaceInStrings(QStringLiteral("\r"), QStringLiteral(" "));
            expected.replaceInStrings(QStringLiteral("\n"), QStringLiteral(" "));
            if (again != expected)
                std::abort(); // what was written is not what is read
        }
        try {
            (void)file.ReadInteger(QStringLiteral("IOList"), QStringLiteral("MaxLengthOfIOSymbol"), 0);
        } catch (const std::exception &) {
            // a value that is not a whole number: the reader's own error
        }
        text = file.Text();
    } catch (const std::exception &) {
        return 0;
    }
    gFuzzFile(cKVIniFileName, text.toUtf8());
    if (TKALVORAIniFile(name).Text() != text)
        std::abort(); // the written file reads back differently
    return 0;
}
