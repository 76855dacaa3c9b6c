// The change protocol below its window: what a table snapshot holds, how two
// snapshots compare into changes, the view's filters and how values are
// rendered, on a real (small) table window.
#include "platform/grid/TKVGridStore.h"
#include "src/history/ProjectChangeProtocol.h"
#include "src/history/ProtocolHistoryEffect.h"
#include "src/history/ProtocolRendering.h"
#include "src/history/ProtocolView.h"
#include "src/settings/KVLibraryNames.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/table/KVProbeTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Column of the text cells: the sheet rows below hold their texts here ("Plausibilität" in row
// R1), and row 0 of it holds the column title that changes report.
constexpr int cName = 1;

// The program's message library of a language, in effect from the next lookup.
void UseMessageLanguage(const char *aCode)
{
    // Unloading after setting the name drops the library already loaded, so the next message
    // lookup reads the newly named one.
    gSetMessageLibraryName(gMessageLibraryName(QString::fromLatin1(aCode)));
    gUnloadLibraries();
}

// Each test starts from three data rows and one comment row, with the third row renamed so that
// two rows carry "R2".
class ChangeProtocol : public ::testing::Test {
protected:
    // Declared before FTable, so it is constructed before the table and destroyed after it.
    TInstalledProgram FProgram;
    TfrmProbeTable FTable;
    void SetUp() override
    {
        FTable.SetSheet(gProbeSheet({{"R1", "Plausibilität", "o", "", "", ""},
                                     {"R2", "Diagnose", "x", "OK", "", ""},
                                     {"R3", "Doppelt", "x", "", "", ""},
                                     {"#Hinweis", "frei", "", "", "", ""}}));
        FTable.OpenTable(&FTable);
        // Two rows with one identifier, as a paste can leave them.
        FTable.SetCellNoChange(FTable.FColNr, RowOf("R3"), QStringLiteral("R2"));
    }
    // Searches the data rows FRowFirstX..FRowLastX for the aNth (0-based) row whose identifier is
    // aNr, or -1. aNth is only decremented on a match, because && skips it otherwise: after SetUp,
    // RowOf("R2", 1) is the former R3 row.
    int RowOf(const QString &aNr, int aNth = 0) const
    {
        for (int r = FTable.FRowFirstX; r <= FTable.FRowLastX; ++r)
            if (FTable.GetCell(FTable.FColNr, r) == aNr && aNth-- == 0)
                return r;
        return -1;
    }
    // Passing &before lets the new snapshot reuse the row objects of the rows the edit did not
    // touch.
    std::vector<TProtocolChange> Step(const std::function<void()> &aEdit)
    {
        const TProtocolSnapshot before = FTable.CaptureProtocolSnapshot();
        aEdit();
        return gCompareProtocolSnapshots(before, FTable.CaptureProtocolSnapshot(&before));
    }
};

TEST_F(ChangeProtocol, OneCellEditGivesOneValueChangeAndRebuildsOnlyItsRow)
{
    const TProtocolSnapshot before = FTable.CaptureProtocolSnapshot();
    FTable.SetCell(cName, RowOf("R1"), QStringLiteral("Plausibilitätsprüfung"));
    const TProtocolSnapshot after = FTable.CaptureProtocolSnapshot(&before);

    const std::vector<TProtocolChange> changes = gCompareProtocolSnapshots(before, after);
    ASSERT_EQ(changes.size(), 1u);
    // Fields in order: kind, table name, row identifier, column title (row 0 of the column), old
    // value, new value.
    EXPECT_EQ(changes[0], (TProtocolChange{CellValue, QStringLiteral("A3 Maßnahmen"), QStringLiteral("R1"),
                                            FTable.GetCell(cName, 0), QStringLiteral("Plausibilität"),
                                            QStringLiteral("Plausibilitätsprüfung")}));
    // Only the edited row was read again; the others are the same objects and
    // count where they were built.
    int own = 0;
    // OwnRows[i] marks a row this snapshot built itself; every other row must be the very object
    // of the earlier snapshot.
    for (std::size_t i = 0; i < after.Rows.size(); ++i) {
        own += after.OwnRows[i] ? 1 : 0;
        if (!after.OwnRows[i])
            EXPECT_EQ(after.Rows[i].get(), before.Rows[i].get());
    }
    EXPECT_EQ(own, 1);
    // A chain of snapshots counts each row once: the new snapshot counts its
    // columns, its row list and the one row it built, no other row.
    qint64 expected = before.ByteCount();
    // before shares nothing, so its count holds all its rows. Take them all off, then add back
    // only the rows after built: with four rows and one edit, that is before minus four rows plus
    // one.
    for (std::size_t i = 0; i < after.Rows.size(); ++i) {
        expected -= TProtocolSnapshot::RowByteCount(*before.Rows[i]);
        if (after.OwnRows[i])
            expected += TProtocolSnapshot::RowByteCount(*after.Rows[i]);
    }
    EXPECT_EQ(after.ByteCount(), expected);
}

TEST_F(ChangeProtocol, RowsWithTheSameIdentifierAreToldApart)
{
    // Removing the second "R2" reports that row, not a change of the first.
    const std::vector<TProtocolChange> changes = Step([&] {
        // The row is removed in the grid directly, so the table's last data row is moved back by
        // hand to match.
        FTable.Grid().RemoveRows(FTable.RealRow(RowOf("R2", 1)));
        --FTable.FRowLastX;
    });
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Kind, RowStructure);
    EXPECT_EQ(changes[0].Row, QStringLiteral("R2"));
    // The removed row is reported by its own content ("Doppelt"), not by that of the first "R2"
    // ("Diagnose").
    EXPECT_TRUE(changes[0].OldValue.startsWith(QStringLiteral("R2\r\n")));
    EXPECT_TRUE(changes[0].OldValue.contains(QStringLiteral(": Doppelt"))) << changes[0].OldValue.toStdString();
    EXPECT_TRUE(changes[0].NewValue.isEmpty());
}

TEST_F(ChangeProtocol, MarksFontsAndMandatoryTitles)
{
    const int r1 = RowOf("R1");
    std::vector<TProtocolChange> changes = Step([&] { FTable.SetCellColor(cName, r1, clYellow); });
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Kind, CellMark);
    // Colours are compared as the eight-digit texts the snapshot records, new first, then the old
    // one of the unmarked cell.
    EXPECT_EQ(changes[0].NewValue, QStringLiteral("0000FFFF"));
    EXPECT_EQ(changes[0].OldValue, QStringLiteral("00FFFFFF"));

    changes = Step([&] { FTable.SetFontStyle(cName, r1, efsBold); });
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Kind, CellFormat);
    EXPECT_TRUE(changes[0].NewValue.endsWith(QStringLiteral("style=01"))) << changes[0].NewValue.toStdString();

    // Underlining a title makes the column mandatory: no format change.
    const TGridFontStyles title = FTable.Grid().FontStyles(FTable.RealCol(cName), FTable.RealRow(0));
    // XOR toggles the underline whatever the title had, so the expected True/False pair is chosen
    // from the title's starting style.
    changes = Step([&] { FTable.SetFontStyle(cName, 0, title ^ efsUnderline); });
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Kind, ColumnRequirement);
    EXPECT_EQ(changes[0].OldValue, (title & efsUnderline) ? QStringLiteral("True") : QStringLiteral("False"));
    EXPECT_EQ(changes[0].NewValue, (title & efsUnderline) ? QStringLiteral("False") : QStringLiteral("True"));
}

TEST_F(ChangeProtocol, ColumnsThatComeAndGo)
{
    TProtocolSnapshot before = FTable.CaptureProtocolSnapshot();
    // Copying a snapshot copies its row pointers, so the rows are deep-copied below before any
    // cell is appended; otherwise before would change too.
    TProtocolSnapshot after = before;
    // The literal is split because a hex escape takes every hex digit that follows, and "\x010"
    // would become one character.
    TProtocolColumn added{QStringLiteral("Neu\x01" "0"), QStringLiteral("Neu"), false, QString(), 0};
    after.Columns.push_back(added);
    std::vector<TProtocolRowPtr> rows;
    for (const TProtocolRowPtr &r : after.Rows) {
        auto copy = std::make_shared<TProtocolRow>(*r);
        // Only R1 gets a value in the new column. Empty cells yield no change, so four rows give
        // just one value change.
        copy->Cells.push_back({copy->Caption == QLatin1String("R1") ? QStringLiteral("x") : QString(), QString(), 0});
        rows.push_back(copy);
    }
    after.Rows = rows;
    // A new column: its title, then the values only (no marks or fonts).
    std::vector<TProtocolChange> changes = gCompareProtocolSnapshots(before, after);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], (TProtocolChange{ColumnStructure, before.TableName, QString(), QStringLiteral("Neu"),
                                           QString(), QStringLiteral("Neu")}));
    EXPECT_EQ(changes[1], (TProtocolChange{CellValue, before.TableName, QStringLiteral("R1"), QStringLiteral("Neu"),
                                           QString(), QStringLiteral("x")}));
    // And back: the column goes, its non-empty cells are reported emptied.
    changes = gCompareProtocolSnapshots(after, before);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Kind, ColumnStructure);
    EXPECT_EQ(changes[0].OldValue, QStringLiteral("Neu"));
    EXPECT_EQ(changes[1], (TProtocolChange{CellValue, before.TableName, QStringLiteral("R1"), QStringLiteral("Neu"),
                                           QStringLiteral("x"), QString()}));
}

TEST(ProtocolView, FiltersAreSortedUniqueAndInColumnOrder)
{
    TProtocolView v;
    // Stored sorted, with "a" dropped as a case-insensitive duplicate of "A".
    v.SetColumnFilter(5, {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")}, false);
    // Filters are kept ordered by column, so column 2 comes before column 5 although it was set
    // later.
    v.SetColumnFilter(2, {}, false);
    ASSERT_EQ(v.Filters.size(), 2u);
    EXPECT_EQ(v.Filters[0].Column, 2);
    EXPECT_TRUE(v.Filters[0].Values.isEmpty());
    EXPECT_EQ(v.Filters[1].Values, QStringList({QStringLiteral("A"), QStringLiteral("b")}));
    EXPECT_THROW(v.SetColumnFilter(-1, {}, false), std::out_of_range);
    // Nothing accepted hides every row; a value passes whatever the case of A-Z.
    EXPECT_FALSE(v.RowPasses({"L1", "", "", "", "", "a"}));
    v.SetColumnFilter(2, {}, true);
    EXPECT_TRUE(v.RowPasses({"L1", "", "", "", "", "a"}));
    EXPECT_FALSE(v.RowPasses({"L1", "", "", "", "", "c"}));
    // A row too short to reach column 5 fails that filter.
    EXPECT_FALSE(v.RowPasses({"L1"}));
    v.HasSort = true;
    v.SortColumn = 1;
    // After the sort part, only the column-5 filter appears: 5, its value count 2, then A and b.
    // The column-2 filter set with true is not part of it.
    EXPECT_EQ(v.PersistentViewSignature(), QStringLiteral("True:1:False:5:2:1:A:1:b"));
}

TEST(ProtocolRendering, ColoursAreNamedOnceAndOtherTextsStay)
{
    TInstalledProgram program;
    UseMessageLanguage("EN");
    // A known colour gets message 135 as its name. Another colour gets message 146, fed the last
    // three byte pairs of its text in reverse order: 56, 34, 12 for "00123456".
    EXPECT_EQ(gProtocolColourText(QStringLiteral("0000FFFF")),
              QStringLiteral("0000FFFF (") + gLoadMessage(135, 80000) + QLatin1Char(')'));
    EXPECT_EQ(gLoadMessage(135, 80000), QStringLiteral("yellow"));
    EXPECT_EQ(gProtocolColourText(QStringLiteral("00123456")),
              QStringLiteral("00123456 (") + gLoadMessage(146, 80000, {0x56, 0x34, 0x12}) + QLatin1Char(')'));
    // A text that is no colour code passes unchanged.
    EXPECT_EQ(gProtocolColourText(QStringLiteral("Schutztür")), QStringLiteral("Schutztür"));
    const QString font = QStringLiteral("Calibri; 9 pt; color=000000FF; style=01");
    // Inside a font text, only the colour part gets its name appended.
    EXPECT_EQ(gProtocolFontText(font), QStringLiteral("Calibri; 9 pt; color=000000FF (red); style=01"));
    EXPECT_TRUE(gProtocolIsRawFontText(font));
    // The raw checks tell a rendered text from a raw one, so a rendered text is not taken as raw
    // again.
    EXPECT_FALSE(gProtocolIsRawFontText(gProtocolFontText(font)));
    EXPECT_TRUE(gProtocolIsRawColour(QStringLiteral("0000FFFF")));
    EXPECT_FALSE(gProtocolIsRawColour(gProtocolColourText(QStringLiteral("0000FFFF"))));
    // The column texts begin with what an opened protocol looks for.
    EXPECT_TRUE(gProtocolColumnText({CellMark, {}, {}, QStringLiteral("Name"), {}, {}}).startsWith(QLatin1String("Marking:")));
    EXPECT_TRUE(gProtocolColumnText({CellFormat, {}, {}, QStringLiteral("Name"), {}, {}}).startsWith(QLatin1String("Formatting:")));
    // The prefixes follow the message language, checked in English and then German.
    UseMessageLanguage("DE");
    EXPECT_TRUE(gProtocolColumnText({CellMark, {}, {}, QStringLiteral("Name"), {}, {}}).startsWith(QLatin1String("Markierung:")));
    EXPECT_TRUE(gProtocolColumnText({CellFormat, {}, {}, QStringLiteral("Name"), {}, {}}).startsWith(QLatin1String("Formatierung:")));
}

TEST(ProtocolHistoryEffect, NeedsAStoreAndCountsItsTexts)
{
    // A null store is refused at construction.
    EXPECT_THROW(TProtocolHistoryEffect(nullptr, {}, QString(), QDateTime()), std::invalid_argument);
    // The fake store hands out numbers from 7 upward and records each applied entry with its
    // direction.
    struct TStore : IProtocolEntryStore {
        int Next = 7;
        std::vector<std::pair<int, bool>> Applied;
        int AllocateNumber() override { return Next++; }
        void ApplyEntries(const std::vector<TProtocolEntry> &aEntries, bool AForward) override
        {
            for (const TProtocolEntry &e : aEntries)
                Applied.emplace_back(e.Number, AForward);
        }
    };
    auto store = std::make_shared<TStore>();
    TProtocolHistoryEffect effect(store, {{CellValue, "T", "R1", "C", "a", "bc"}, {CellMark, "T", "R2", "C", "", ""}},
                                  QStringLiteral("U"), QDateTime::currentDateTime());
    ASSERT_EQ(effect.Entries().size(), 2u);
    EXPECT_EQ(effect.Entries()[0].Number, 7);
    EXPECT_EQ(effect.Entries()[1].Number, 8);
    // Each entry counts 48 plus two bytes per character of its texts, the user "U" included, and
    // empty values add nothing. That gives 48+2·8 for the first entry and 48+2·5 for the second.
    EXPECT_EQ(effect.GetByteCount(), (48 + 2 * (1 + 1 + 2 + 1 + 1 + 2)) + (48 + 2 * (1 + 1 + 2 + 1)));
    // Apply(false) hands the entries to the store in their order, each marked as not forward.
    effect.Apply(false);
    EXPECT_EQ(store->Applied, (std::vector<std::pair<int, bool>>{{7, false}, {8, false}}));
}

} // namespace
