/*
 * Clearing the cache makes the next Refresh derive every row afresh.
 */
#include "src/table/KVRowFacts.h"

void TKVRowFactsCache::Clear()
{
    FEntries.clear();
    FFacts.clear();
    FContext = {};
}
