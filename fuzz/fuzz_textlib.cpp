// libFuzzer target: a text library (.kvt). Every text it yields is also put
// through what a message box does with it: the catalog's preparation and
// the placeholder formatting with arguments of each kind.
#include "src/settings/KVFormat.h"
#include "src/settings/KVMessages.h"
#include "src/settings/KVTextLibrary.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *aData, std::size_t aSize)
{
    TKVTextLibrary library;
    if (!library.LoadFromBytes(QByteArray(reinterpret_cast<const char *>(aData), qsizetype(aSize))))
        return 0;
    const TKVArgs args{QStringLiteral("text"), 42, -7, 3.25, QStringLiteral("%s%d")};
    int n = 0;
    for (const quint32 ident : library.Identifiers()) {
        if (++n > 256)
            break;
        const QString text = library.Text(ident, 32768);
        (void)library.Text(ident, 8);
        (void)gPrepareCatalogText(text, args);
        QString formatted;
        (void)gTryFormat(text, {}, formatted);
    }
    return 0;
}
