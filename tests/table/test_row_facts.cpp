// The row facts kept between passes: whatever rows were inserted, deleted or
// changed, every pass gives the facts of the rows as they are now, and only
// rows not seen unchanged before are derived again.
#include "src/table/KVRowFacts.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Stamps 1..n in order.
std::vector<std::uint64_t> Stamps(std::uint64_t aFirst, std::uint64_t aLast)
{
    std::vector<std::uint64_t> s(std::size_t(aLast - aFirst + 1));
    std::iota(s.begin(), s.end(), aFirst);
    return s;
}

struct TPass {
    TKVRowFactsCache &Cache;
    int Derived = 0;
    // The facts record the stamp they were derived from, so a fact taken
    // over for the wrong row shows.
    std::vector<int> Run(const std::vector<std::uint64_t> &aStamps, const TKVRowFactsContext &aContext = {})
    {
        Derived = 0;
        const auto &facts = Cache.Refresh(aContext, aStamps, [&](std::size_t aIndex) {
            ++Derived;
            TKVRowFacts f;
            f.Number = int(aStamps[aIndex]);
            return f;
        });
        std::vector<int> numbers;
        for (const TKVRowFacts &f : facts)
            numbers.push_back(f.Number);
        return numbers;
    }
};

std::vector<int> AsNumbers(const std::vector<std::uint64_t> &aStamps) { return {aStamps.begin(), aStamps.end()}; }

} // namespace

TEST(RowFacts, OnlyRowsNotSeenUnchangedAreDerivedAgain)
{
    const auto base = Stamps(1, 1000);
    auto inserted = base;
    inserted.insert(inserted.begin() + 500, 5000);
    auto deleted = base;
    deleted.erase(deleted.begin() + 10, deleted.begin() + 30);
    auto changed = base;
    changed[0] = 6000;
    changed[999] = 6001;
    auto moved = base;
    std::rotate(moved.begin() + 100, moved.begin() + 101, moved.begin() + 201); // a row dragged 100 down
    auto withUnkept = base;
    withUnkept[7] = 0;
    const struct {
        std::vector<std::uint64_t> Next;
        int Derived;
        const char *Why;
    } cases[] = {
        {base, 0, "nothing changed"},
        {inserted, 1, "one row inserted"},
        {deleted, 0, "twenty rows deleted"},
        {changed, 2, "the first and the last row changed"},
        {moved, 1, "a row moved further than the look-ahead is derived once more"},
        {withUnkept, 1, "a row without stamp is always derived"},
        {{}, 0, "an empty table"},
    };
    for (const auto &c : cases) {
        TKVRowFactsCache cache;
        TPass pass{cache};
        ASSERT_EQ(pass.Run(base), AsNumbers(base));
        ASSERT_EQ(pass.Derived, 1000);
        EXPECT_EQ(pass.Run(c.Next), AsNumbers(c.Next)) << c.Why;
        EXPECT_EQ(pass.Derived, c.Derived) << c.Why;
    }
}

TEST(RowFacts, LongRunsOfRemovedRowsAndAnotherContextStillGiveTheRightFacts)
{
    TKVRowFactsCache cache;
    TPass pass{cache};
    const auto base = Stamps(1, 300);
    pass.Run(base);
    // 100 rows deleted at once: beyond the look-ahead, the rows after them
    // are derived afresh, and right.
    auto deleted = base;
    deleted.erase(deleted.begin() + 50, deleted.begin() + 150);
    EXPECT_EQ(pass.Run(deleted), AsNumbers(deleted));
    EXPECT_EQ(pass.Derived, 150);
    // ... and kept from then on.
    pass.Run(deleted);
    EXPECT_EQ(pass.Derived, 0);
    // Another identifier prefix or column: nothing is taken over.
    EXPECT_EQ(pass.Run(deleted, {{QStringLiteral("SF")}, {}}), AsNumbers(deleted));
    EXPECT_EQ(pass.Derived, 200);
    EXPECT_EQ(pass.Run(deleted, {{QStringLiteral("SF")}, {3}}), AsNumbers(deleted));
    EXPECT_EQ(pass.Derived, 200);
}
