// Table engine: finding the table in its sheet, checking it, identifiers and
// numbering.
#include "src/table/FKALVORATableAbs.h"

#include "platform/grid/TKVGridStore.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/project/KVProject.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QHash>
#include <algorithm>
#include <QSet>

namespace {

// A cell marks the frame only when its text equals one of the two marker strings exactly;
// surrounding blanks make it an ordinary cell.
bool IsFrameMarker(const QString &aText) { return aText == cFrameMarkerEuro || aText == cFrameMarkerDollar; }

// Number part of an identifier after aPrefix: the rest cut at the first
// colon, trailing blanks removed.
bool NumberAfterPrefix(const QString &aIdentifier, const QString &aPrefix, int &aNumber)
{
    // An empty prefix is refused, because every identifier would start with it.
    if (aPrefix.isEmpty() || !aIdentifier.startsWith(aPrefix))
        return false;
    // A view, not a copy: every sum and every new row parses all identifiers.
    QStringView rest = QStringView(aIdentifier).mid(aPrefix.size());
    // Only the text before the first colon counts: with prefix "A", the identifier "A12: pump"
    // leaves "12: pump", cut to "12", and gives 12.
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        rest.truncate(colon);
    while (rest.endsWith(QLatin1Char(' ')))
        rest.chop(1);
    bool ok = false;
    aNumber = rest.toInt(&ok);
    // The rest must be a whole integer that is neither empty nor led by a blank, so "A" and "A 12"
    // fail, and so does "A12x".
    return ok && !rest.isEmpty() && !rest.at(0).isSpace();
}

} // namespace

// ----- Frame and layout ----------------------------------------------------------

void TFormKALVORATableAbs::ScanAndCheckTable(QObject *aSender)
{
    // ScanStartEndString has already reported a missing marker, so the fatal call carries no text
    // of its own. The frame's FRowStart and FRowLastX must exist before the rows are hidden and
    // the footer rows are placed.
    if (!ScanStartEndString(aSender, FColNr))
        TableFatal(QString());
    SuppressColsRows();
    AdjustRows(aSender);
    AdjustCols(aSender);
    CheckAllProofs(aSender);
    if (gCfgMgr().CheckTableIdentifierOnLoad)
        CheckTableIdentifier(aSender);
}

// Returns the first grid row at or below aFromRow whose cell in aCol is a frame marker, or -1. A
// negative start is read as 0, and a column outside the grid gives -1.
int TFormKALVORATableAbs::FindFrameMarker(const TKVGridStore &aGrid, int aCol, int aFromRow)
{
    if (aCol < 0 || aCol >= aGrid.AllColCount())
        return -1;
    for (int r = std::max(aFromRow, 0); r < aGrid.AllRowCount(); ++r)
        if (IsFrameMarker(aGrid.GetCellsEx(aCol, r)))
            return r;
    return -1;
}

bool TFormKALVORATableAbs::ScanStartEndString(QObject *, int aSCol)
{
    // Example: a start marker at grid row 4 and an end marker at grid row 20 give FRowStart 5 and
    // FRowLastX 20 - 5 - 1 = 14. The last row inside the frame, grid row 19, is 14 rows below
    // FRowStart. The end search starts below the start marker, so that marker cannot also count as
    // the end.
    const int start = FindFrameMarker(*FGrid, aSCol, 0);
    if (start < 0) {
        FRowStart = -1;
        FRowLastX = -1;
        // The error is shown only for a sheet that has a name; the caller stops in any case.
        if (!WorksheetName().isEmpty())
            gShowError(gLoadMessage(8, 50000) + WorksheetName());
        return false;
    }
    FRowStart = start + 1;
    if (const int end = FindFrameMarker(*FGrid, aSCol, FRowStart); end >= 0) {
        FRowLastX = end - FRowStart - 1;
        return true;
    }
    FRowLastX = -1;
    if (!WorksheetName().isEmpty())
        gShowError(gLoadMessage(9, 50000) + WorksheetName());
    return false;
}

void TFormKALVORATableAbs::SuppressColsRows()
{
    // Rows are hidden and the fixed area is set while cell-change handling is switched off, and it
    // is switched on again at the end.
    DisableCellsChanged();
    // Every grid row above the first frame row becomes a hidden start row; no columns are hidden.
    FNrHiddenStartRows = FNrUnhiddenStartRows = FRowStart;
    FNrHiddenStartCols = FNrUnhiddenStartCols = 0;
    // The fixed rows reach down to the first data row, plus FNrFixedRowsCstm more, and the fixed
    // columns run up to and include the identifier column.
    FNrFixedRows = FRowFirstX + FRowStart + FNrFixedRowsCstm;
    FNrFixedCols = FColNr + 1;
    for (int r = 0; r < FRowStart && r < FGrid->AllRowCount(); ++r)
        FGrid->SuppressRow(r);
    // Both counts are limited to the grid's size, so a small grid never gets more fixed rows or
    // columns than it has.
    FGrid->SetFixedRows(std::min(FNrFixedRows, FGrid->AllRowCount()));
    FGrid->SetFixedCols(std::min(FNrFixedCols, FGrid->AllColCount()));
    EnableCellsChanged();
}

void TFormKALVORATableAbs::AdjustRows(QObject *aSender)
{
    if (FHasRowSum) {
        // The footer rows sit at fixed distances below the last data row. With FRowLastX 14: sum
        // 16, validator date 17, validator name 18, signature 19, tester 1 at 21/22, tester 2 at
        // 24/25. Rows 15, 20 and 23 are left unassigned. Without a row sum the previous values are
        // kept.
        FRowSum = FRowLastX + 2;
        FRowValidatorDate = FRowLastX + 3;
        FRowValidatorName = FRowLastX + 4;
        FRowSignature = FRowLastX + 5;
        FRowTester1Date = FRowLastX + 7;
        FRowTester1Name = FRowLastX + 8;
        FRowTester2Date = FRowLastX + 10;
        FRowTester2Name = FRowLastX + 11;
    }
    if (!FRowArr.empty())
        ScanTableRows(aSender, FRowArr);
}

void TFormKALVORATableAbs::AdjustCols(QObject *aSender) { ScanTableColumns(aSender, FColumnArr); }

namespace {

// Two definitions of one title, or of one field, are programming errors of
// the table; so is a definition without field.
template <class TDef>
void ValidateDefinitions(const std::vector<TDef> &aDefs, const QString &aSheetTitle)
{
    // Names must be unique, and each definition needs its own target field. Two definitions that
    // write to the same int are rejected as well as a null field.
    QSet<QString> names;
    QSet<int *> fields;
    for (const TDef &d : aDefs) {
        if (names.contains(d.Name))
            gFatalProjectError(gLoadMessage(3, 50000, {aSheetTitle, d.Name}));
        names.insert(d.Name);
        if (!d.Index || fields.contains(d.Index))
            gFatalProjectError(gLoadMessage(4, 50000, {aSheetTitle, d.Name}));
        fields.insert(d.Index);
    }
}

} // namespace

void TFormKALVORATableAbs::ScanTableColumns(QObject *, std::vector<TColumn> &aColumns)
{
    ValidateDefinitions(aColumns, SheetTitle());
    const int titleRow = RealRow(FRowTitle);
    const int cols = FGrid->AllColCount();
    // Index the title row once: titles compare trimmed and case-sensitively.
    QHash<QString, QList<int>> titles;
    // Titles are indexed by their trimmed text, with columns counted after the hidden start
    // columns. A repeated title collects several columns, which makes it ambiguous below. Without
    // a title row, no definition is found.
    if (ExistsGridRow(titleRow))
        for (int c = FNrHiddenStartCols; c < cols; ++c)
            titles[FGrid->GetCellsEx(c, titleRow).trimmed()].append(c - FNrHiddenStartCols);
    for (TColumn &def : aColumns) {
        const QList<int> found = titles.value(def.Name.trimmed());
        if (found.isEmpty())
            TableFatal(gLoadMessage(1, 50000, {gProjectFileName(), SheetTitle(), def.Name}));
        if (found.size() > 1)
            TableFatal(gLoadMessage(2, 50000, {gProjectFileName(), SheetTitle(), def.Name}));
        *def.Index = found.first();
        // The title's underline is rewritten from the definition on every scan.
        // CaptureProtocolSnapshot reads that underline back as the column's mandatory flag.
        const int real = RealCol(found.first());
        TGridFontStyles style = FGrid->FontStyles(real, titleRow);
        style = def.Mand ? TGridFontStyles(style | efsUnderline) : TGridFontStyles(style & ~efsUnderline);
        FGrid->SetFontStyles(real, titleRow, style);
    }
    FColFirstX = 0;
    // FColumnArrLastXIndex 0 is rejected as a table error.
    if (FColumnArrLastXIndex == 0)
        TableFatal(gLoadMessage(23, 50000, {SheetTitle()}));
    FColLastX = 0;
    // FColLastX is the highest column among the first FColumnArrLastXIndex + 1 definitions.
    // Example: indices 0, 3 and 2 with FColumnArrLastXIndex 1 give 3.
    for (int i = 0; i <= FColumnArrLastXIndex && i < int(aColumns.size()); ++i)
        FColLastX = std::max(FColLastX, *aColumns[i].Index);
}

void TFormKALVORATableAbs::ScanTableRows(QObject *, std::vector<TRow> &aRows)
{
    ValidateDefinitions(aRows, SheetTitle());
    QHash<QString, QList<int>> labels;
    // Row labels come from the first visible column, trimmed, and are counted from the first row
    // below the hidden start rows.
    for (int r = FNrHiddenStartRows; r < FGrid->AllRowCount(); ++r)
        labels[FGrid->GetCellsEx(RealCol(0), r).trimmed()].append(r - FNrHiddenStartRows);
    for (TRow &def : aRows) {
        const QList<int> found = labels.value(def.Name.trimmed());
        if (found.isEmpty())
            TableFatal(gLoadMessage(1, 50000, {gProjectFileName(), SheetTitle(), def.Name}));
        if (found.size() > 1)
            TableFatal(gLoadMessage(2, 50000, {gProjectFileName(), SheetTitle(), def.Name}));
        *def.Index = found.first();
    }
}

void TFormKALVORATableAbs::CheckTableIdentifier(QObject *)
{
    const QString sheet = WorksheetName();
    // Every row between the title and the first data row must have an empty identifier cell. The
    // message gives 1-based sheet rows.
    for (int r = FRowTitle + 1; r < FRowFirstX; ++r)
        if (!IsCellEmpty(FColNr, r))
            TableFatal(gLoadMessage(52, 50000, {sheet, RealRow(FRowTitle) + 1, RealRow(FRowFirstX) + 1}));

    // A table without row prefixes has no identifiers to check.
    if (FCharRow[0].isEmpty())
        return;
    // Only the part before a colon identifies a row, so "A3: in" and "A3: out" count as
    // duplicates.
    QHash<QString, int> seen; // identifier -> sheet row of its first occurrence
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        const QString id = GetCellOrEmpty(FColNr, r).trimmed();
        // User rows carry free identifiers of their own.
        if (id.isEmpty() || id.startsWith(QLatin1Char('#')))
            continue;
        bool valid = false;
        // The prefixes are tried in order, and the first empty entry ends the list.
        for (const QString &prefix : FCharRow) {
            if (prefix.isEmpty())
                break;
            int number = 0;
            // The number must be positive. "A0" passes only where IdentifierZeroAllowed holds.
            if (NumberAfterPrefix(id, prefix, number) && (number > 0 || (number == 0 && IdentifierZeroAllowed()))) {
                valid = true;
                break;
            }
        }
        if (!valid) {
            // Accepted foreign identifiers skip the duplicate check as well.
            if (AcceptsForeignIdentifiers())
                continue;
            TableFatal(gLoadMessage(15, 50000, {sheet, id, RealRow(r) + 1}));
        }
        QString key = id;
        if (const qsizetype colon = key.indexOf(QLatin1Char(':')); colon >= 0)
            key = key.left(colon).trimmed();
        if (seen.contains(key))
            TableFatal(gLoadMessage(16, 50000, {sheet, key, seen.value(key), RealRow(r) + 1}));
        seen.insert(key, RealRow(r) + 1);
    }
}

// ----- Searches --------------------------------------------------------------------

void TFormKALVORATableAbs::ScanStringInCol(const QString &aText, int aCol, int aRow1, int aRow2, int &aFirst,
                                           int &aLast) const
{
    // Both sides are trimmed before comparing. aFirst and aLast are the first and last matching
    // rows, or -1 when no row matches.
    aFirst = aLast = -1;
    for (int r = aRow1; r <= aRow2; ++r)
        if (GetCellOrEmpty(aCol, r).trimmed() == aText.trimmed()) {
            if (aFirst < 0)
                aFirst = r;
            aLast = r;
        }
}

// The same search as ScanStringInCol, run along a row over columns aCol1 to aCol2.
void TFormKALVORATableAbs::ScanStringInRow(const QString &aText, int aRow, int aCol1, int aCol2, int &aFirst,
                                           int &aLast) const
{
    aFirst = aLast = -1;
    for (int c = aCol1; c <= aCol2; ++c)
        if (GetCellOrEmpty(c, aRow).trimmed() == aText.trimmed()) {
            if (aFirst < 0)
                aFirst = c;
            aLast = c;
        }
}

// Matches cells that begin with aPrefix, judged by IsCellBeginsWith, instead of equal text.
void TFormKALVORATableAbs::ScanCharInRow(const QString &aPrefix, int aRow, int aCol1, int aCol2, int &aFirst,
                                         int &aLast) const
{
    aFirst = aLast = -1;
    for (int c = aCol1; c <= aCol2; ++c)
        if (IsCellBeginsWith(c, aRow, aPrefix)) {
            if (aFirst < 0)
                aFirst = c;
            aLast = c;
        }
}

void TFormKALVORATableAbs::ScanCellByLabelNr(const QString &aLabel, int &aRow) const
{
    int last = -1;
    // Searches the label column over every row below the hidden start rows and returns only the
    // first match; the last one is dropped.
    ScanStringInCol(aLabel, 0, 0, FGrid->AllRowCount() - FNrHiddenStartRows - 1, aRow, last);
}

// ----- Identifiers and numbering -------------------------------------------------

bool TFormKALVORATableAbs::IsANr(int aRow) const
{
    // Without prefixes every row counts as numbered, even outside the data area.
    if (FCharRow[0].isEmpty())
        return true;
    if (!IsRowX(aRow))
        return false;
    // User rows ("#...") and empty cells are not numbered. Unlike CheckTableIdentifier, any parsed
    // number passes here, zero included.
    const QString id = GetCellOrEmpty(FColNr, aRow).trimmed();
    if (id.isEmpty() || id.startsWith(QLatin1Char('#')))
        return false;
    for (const QString &prefix : FCharRow) {
        if (prefix.isEmpty())
            break;
        int number = 0;
        if (NumberAfterPrefix(id, prefix, number))
            return true;
    }
    return false;
}

QString TFormKALVORATableAbs::GetNr(int aRow) const
{
    const QString id = GetCellOrEmpty(FColNr, aRow).trimmed();
    // An empty identifier is replaced by a loaded message text.
    return id.isEmpty() ? gLoadMessage(31, 50000) : id;
}

int TFormKALVORATableAbs::GetRowOfNr(const QString &aNr) const
{
    // Compares the part before the colon with the trimmed search text and returns the first
    // matching numbered data row. With no match it ends in TableFatal.
    const QString wanted = aNr.trimmed();
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        if (!IsANr(r))
            continue;
        QString id = GetCellOrEmpty(FColNr, r).trimmed();
        if (const qsizetype colon = id.indexOf(QLatin1Char(':')); colon >= 0)
            id = id.left(colon).trimmed();
        if (id == wanted)
            return r;
    }
    TableFatal(gLoadMessage(64, 50000, {aNr}));
}

QString TFormKALVORATableAbs::GetIdentifier(QObject *, const QString &aString) const
{
    // Returns the untrimmed text before the first colon; text without a colon is a table error.
    const qsizetype colon = aString.indexOf(QLatin1Char(':'));
    if (colon < 0)
        TableFatal(gLoadMessage(32, 50000, {aString}));
    return aString.left(colon);
}

QString TFormKALVORATableAbs::GetIdentifierWithColon(QObject *aSender, const QString &aString) const
{
    return GetIdentifier(aSender, aString) + QLatin1Char(':');
}

QString TFormKALVORATableAbs::InitRowNr(QObject *, int aIndex) const
{
    // aIndex is 1-based and clamped to the prefix list. With prefixes {"A", "B"}, index 2 gives
    // "B1", and 0 or less gives "A1".
    const int i = std::clamp(aIndex, 1, int(FCharRow.size())) - 1;
    return FCharRow[i] + QLatin1Char('1');
}

bool TFormKALVORATableAbs::SplitIdentifier(const QString &aIdentifier, QString &aPrefix, int &aNumber)
{
    QString id = aIdentifier.trimmed();
    if (const qsizetype colon = id.indexOf(QLatin1Char(':')); colon >= 0)
        id = id.left(colon).trimmed();
    if (id.size() < 2)
        return false;
    // The prefix is one character when a digit follows it, and two characters otherwise. So "AB12:
    // x" gives "AB" and 12, "A7" gives "A" and 7, and "ABC1" fails because "C1" is no number. The
    // prefix is not checked against FCharRow.
    aPrefix = id.at(1).isDigit() ? id.left(1) : id.left(2);
    bool ok = false;
    aNumber = id.mid(aPrefix.size()).toInt(&ok);
    return ok;
}

QString TFormKALVORATableAbs::IncColRowNr(QObject *, int aCol, int aRow) const
{
    const QString text = GetCellOrEmpty(aCol, aRow).trimmed();
    if (text.isEmpty())
        TableFatal(gLoadMessage(13, 50000, {WorksheetName(), RealRow(aRow) + 1}));
    // The identifier must start with an uppercase ASCII letter.
    const QChar first = text.at(0);
    if (first < QLatin1Char('A') || first > QLatin1Char('Z'))
        TableFatal(gLoadMessage(14, 50000, {WorksheetName(), text, RealRow(aRow) + 1}));
    QString prefix;
    int number = 0;
    if (!SplitIdentifier(text, prefix, number))
        TableFatal(gLoadMessage(14, 50000, {WorksheetName(), text, RealRow(aRow) + 1}));
    // Example: "A12" becomes "A13", and any text after a colon is dropped.
    return prefix + QString::number(number + 1);
}

void TFormKALVORATableAbs::GetFirstLastRowX(int aRow, int &aFirst, int &aLast, int &aPrefixIndex) const
{
    // With doubled rows, rows below FRowLastIN belong to the OUT block, which uses the second
    // prefix. All other rows use the IN block and the first prefix.
    if (!FHasDoubledRows) {
        aFirst = FRowFirstX;
        aLast = FRowLastX;
        aPrefixIndex = 1;
    } else if (aRow > FRowLastIN) {
        aFirst = FRowFirstOUT;
        aLast = FRowLastOUT;
        aPrefixIndex = 2;
    } else {
        aFirst = FRowFirstIN;
        aLast = FRowLastIN;
        aPrefixIndex = 1;
    }
    // A block given as 0..0 is unset: then only IsRowX is checked, and no range check is made.
    const bool blockEmpty = aFirst == 0 && aLast == 0;
    if (!IsRowX(aRow) || (!blockEmpty && (aRow < aFirst || aRow > aLast)))
        TableFatal(gLoadMessage(33, 50000, {aRow, aFirst, aLast}));
}

TGridCoord TFormKALVORATableAbs::GetHighestRowNr(QObject *, int aCol, int aRow) const
{
    int first = 0, last = 0, index = 1;
    GetFirstLastRowX(aRow, first, last, index);
    // An unset block has no highest number and yields (0, 0).
    if (first == 0 && last == 0)
        return {0, 0};
    // The identifier column's numbers are kept with the row facts.
    const std::vector<TKVRowFacts> *facts =
        aCol == FColNr && first >= FRowFirstX && last <= FRowLastX ? &DataRowFacts() : nullptr;
    int bestRow = -1, bestNumber = 0;
    for (int r = first; r <= last; ++r) {
        int number = 0;
        bool numbered = false;
        if (facts) {
            const TKVRowFacts &row = (*facts)[std::size_t(r - FRowFirstX)];
            numbered = row.IsNr && row.HasNumber;
            number = row.Number;
        } else {
            QString prefix;
            numbered = IsANr(r) && SplitIdentifier(GetCellOrEmpty(aCol, r), prefix, number);
        }
        // Only a strictly larger number replaces the best, so on a tie the first row wins.
        if (numbered && (bestRow < 0 || number > bestNumber)) {
            bestRow = r;
            bestNumber = number;
        }
    }
    // A block without any numbered row is a table error here. NextHighestRowNr checks for this
    // before calling.
    if (bestRow < 0)
        TableFatal(gLoadMessage(17, 50000, {WorksheetName()}));
    return {aCol, bestRow};
}

QString TFormKALVORATableAbs::NextHighestRowNr(QObject *aSender, int aCol, int aRow) const
{
    int first = 0, last = 0, index = 1;
    GetFirstLastRowX(aRow, first, last, index);
    bool anyNumbered = false;
    // The search stops at the first numbered row with a non-empty cell, and is skipped for an
    // unset block.
    for (int r = first; r <= last && !anyNumbered && !(first == 0 && last == 0); ++r)
        anyNumbered = IsANr(r) && !IsCellEmpty(aCol, r);
    // A block without numbered rows (a fresh table) starts at 1.
    if (!anyNumbered)
        return InitRowNr(aSender, index);
    // Example: when the highest identifier is "B7", the next one is "B8".
    const TGridCoord highest = GetHighestRowNr(aSender, aCol, aRow);
    return IncColRowNr(aSender, highest.X, highest.Y);
}

int TFormKALVORATableAbs::IndexedRowOf(const QString &aIdentifier, const std::function<bool(int)> &aIsRow,
                                       const std::function<QString(int)> &aIdentifierOf) const
{
    const QString wanted = aIdentifier.trimmed();
    auto idOf = [&](int aRow) { return aIdentifierOf ? aIdentifierOf(aRow) : GetCellOrEmpty(FColNr, aRow).trimmed(); };
    // Inside a batch, the first call builds the index with its own aIsRow and aIdentifierOf. Later
    // calls in the same batch reuse that index, whatever predicates they pass, until the outermost
    // batch ends.
    if (FRowLookupBatchDepth > 0) {
        if (!FRowLookupIndex) {
            auto index = std::make_shared<QHash<QString, int>>();
            // The index is filled from the bottom up, so an earlier row overwrites a later
            // duplicate, just as the linear search below returns the first match.
            for (int r = FRowLastX; r >= FRowFirstX; --r) // the first row wins
                if (aIsRow(r))
                    index->insert(idOf(r), r);
            FRowLookupIndex = index;
        }
        return FRowLookupIndex->value(wanted, -1);
    }
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (aIsRow(r) && idOf(r) == wanted)
            return r;
    return -1;
}

TRowLookupBatch::TRowLookupBatch(TFormKALVORATableAbs *aTable) : FTable(aTable)
{
    // Batches nest by counting, and a null table is ignored.
    if (FTable)
        ++FTable->FRowLookupBatchDepth;
}

TRowLookupBatch::~TRowLookupBatch()
{
    // Only the end of the outermost batch drops the index, so the next batch rebuilds it from the
    // current rows.
    if (FTable && --FTable->FRowLookupBatchDepth == 0)
        FTable->FRowLookupIndex.reset();
}
