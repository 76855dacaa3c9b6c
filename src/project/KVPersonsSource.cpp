/*
 * Keeps the installed team source in a function-local static and calls it on demand, giving an
 * empty list while none is installed.
 */
#include "src/project/KVPersonsSource.h"

namespace {
TKVPersonsSource &Source()
{
    static TKVPersonsSource source;
    return source;
}
} // namespace

void gSetPersonsSource(TKVPersonsSource aSource) { Source() = std::move(aSource); }

QList<TKVPersonEntry> gReadPersons() { return Source() ? Source()() : QList<TKVPersonEntry>(); }
