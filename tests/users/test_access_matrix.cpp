// Which rights each role has in each table window, and in which phases each
// table is shown, written out as the user meets them.
#include "src/project/KVAccessMatrix.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// "0-10, 14-16" -> the rights set; "" -> none.
TAccessRights Rights(const char *aRanges)
{
    TAccessRights set = 0;
    // Worked example: "0-2, 5" splits at the commas into "0-2" and " 5". The first part gives from
    // 0 and to 2. The second has no dash, so first and last are both 5. The result is
    // gRight(0)|gRight(1)|gRight(2)|gRight(5). The empty string yields no parts, and the set stays
    // 0.
    for (const QString &part : QString::fromLatin1(aRanges).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        const int from = ends.first().toInt(), to = ends.last().toInt();
        for (int r = from; r <= to; ++r)
            set |= gRight(r);
    }
    return set;
}

struct TRightsRow {
    TKVTableWindow Window;
    const char *Roles[7]; // roles 1..7; read mode has nothing anywhere
};

// One row per table window. The test asserts that this table has exactly cTableWindowCount rows,
// so a window added without a row here fails before any rights are compared.
const TRightsRow cRights[] = {
    {etwProject, {"0-10, 14-16", "", "", "11, 14", "12, 14", "13, 14", "0-17"}},
    {etwProtocol, {"", "", "", "", "12, 14", "13, 14", "0-6, 8-17"}},
    {etwRequirements, {"0-10, 14-16", "", "", "11, 14", "12, 14", "13, 14", "0-17"}},
    {etwSFTable, {"0-10, 14-16", "", "", "6, 11, 14", "12, 14", "13, 14", "0-17"}},
    {etwIOList, {"0-10, 14-16", "0-10, 14-16", "0-7, 9, 11, 14-16", "6, 11, 14", "12, 14", "13, 14", "0-17"}},
    {etwMeasures, {"0-9, 14-16", "10, 14", "10, 14", "11, 14", "12, 14", "13, 14", "0-17"}},
    {etwModule, {"0-10, 14-16", "0-10, 14-16", "4, 6, 7, 9-11, 14", "6, 11, 14", "12, 14", "13, 14", "0-17"}},
    {etwCEMatrix, {"0-10, 14-16", "0-10, 14-16", "6, 11, 14", "6, 11, 14", "12, 14", "13, 14", "0-17"}},
    {etwCEcompact, {"0-10, 14-16", "0-10, 14-16", "0-4, 6, 8, 9, 11, 14", "6, 11, 14", "12, 14", "13, 14", "0-17"}},
    {etwCodeReview, {"0-6, 8-10, 14-16", "6, 10, 14", "6, 10, 14", "6, 11, 14", "12, 14", "13, 14", "0-6, 8-17"}},
    {etwValidation, {"0-6, 8-10, 14-16", "6, 10, 14", "6, 10, 14", "6, 11, 14", "12, 14", "13, 14", "0-6, 8-17"}},
    {etwPersons, {"0-10, 14-16", "7", "7", "6, 7, 11, 14", "7, 12, 14", "7, 13, 14", "0-17"}},
    {etwDocuments,
     {"0-10, 14-16", "1, 3, 6, 7, 10, 14, 16", "1, 3, 6, 7, 10, 14, 16", "6, 11, 14", "12, 14", "13, 14", "0-17"}},
    {etwChanges,
     {"0-10, 14-16", "1, 3, 4, 6, 7, 9, 10, 14, 16", "1, 3, 4, 6, 7, 9, 10, 14, 16", "1, 3, 4, 6, 7, 9, 11, 14, 16",
      "12, 14", "13, 14", "0-17"}},
    {etwLogic,
     {"0-5, 7-10, 14-16", "0-5, 7-11, 14-16", "0-5, 7-11, 14-16", "0-5, 7-11, 14-16", "0-5, 7-12, 14-16", "13, 14",
      "0-17"}},
    {etwMain,
     {"0-5, 7-10, 14-16", "0-5, 7-11, 14-16", "0-5, 7-11, 14-16", "0-5, 7-11, 14-16", "12, 14", "13, 14", "0-17"}},
    {etwDynamicTab, {"", "", "", "", "", "", ""}},
};

// The phases (1 requirements .. 6 user-defined) in which each table shows.
const struct {
    TKVTableWindow Window;
    // Digits of the phases in which the window shows. A phase whose digit is absent expects the
    // window to be hidden.
    const char *Phases;
} cPhases[] = {
    {etwProject, "123456"},  {etwProtocol, "56"},   {etwRequirements, "13456"}, {etwSFTable, "13456"},
    {etwIOList, "2356"},     {etwMeasures, "123456"}, {etwModule, "2356"},     {etwCEMatrix, "23456"},
    {etwCEcompact, "356"},   {etwCodeReview, "3456"}, {etwValidation, "3456"}, {etwPersons, "1456"},
    {etwDocuments, "123456"}, {etwChanges, "123456"}, {etwLogic, "256"},       {etwMain, "56"},
    {etwDynamicTab, "123456"},
};

} // namespace

TEST(AccessMatrix, EveryTableWindowGivesEachRoleItsRights)
{
    ASSERT_EQ(std::size(cRights), std::size_t(cTableWindowCount));
    for (const TRightsRow &row : cRights) {
        // Names the window in every failure reported for this row.
        SCOPED_TRACE(gTableWindowClassName(row.Window).toStdString());
        // Role k is read from Roles[k - 1] and compared with the whole set, so an extra right
        // fails just as a missing one does.
        for (int role = 1; role <= 7; ++role)
            EXPECT_EQ(gAccessRightsOf(row.Window, role), Rights(row.Roles[role - 1])) << "role " << role;
        // Read mode, the administrator's stored role and nonsense: nothing.
        for (int role : {8, 9, 0, -1, 10})
            EXPECT_EQ(gAccessRightsOf(row.Window, role), 0u) << "role " << role;
    }
}

TEST(AccessMatrix, EveryTableShowsInItsPhases)
{
    ASSERT_EQ(std::size(cPhases), std::size_t(cTableWindowCount));
    for (const auto &row : cPhases) {
        SCOPED_TRACE(gTableWindowClassName(row.Window).toStdString());
        // Phase p is looked up as the character '0' + p in the string. For etwCEcompact, "356"
        // expects phases 3, 5 and 6 shown and phases 1, 2 and 4 hidden.
        for (int phase = 1; phase <= 6; ++phase)
            EXPECT_EQ(gIsWindowInPhase(row.Window, phase), QByteArray(row.Phases).contains(char('0' + phase)))
                << "phase " << phase;
        // Phases 0 and 8 lie outside the range 1 to 6 and must show no table.
        EXPECT_FALSE(gIsWindowInPhase(row.Window, 0));
        EXPECT_FALSE(gIsWindowInPhase(row.Window, 8));
    }
}
