// The table as the change protocol sees it: its columns and rows with every
// cell's value, colour and font, read into a snapshot that takes over the
// rows of the previous snapshot the grid did not touch since.
#include "src/table/FKALVORATableAbs.h"

#include "platform/grid/TKVGridStore.h"
#include "src/history/ProjectChangeProtocol.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The protocol's colours are RGB integers with red in the lowest byte.
int MarkOf(TColorRef aColor)
{
    const TColorRef c = aColor == clNone ? clWhite : aColor;
    return gRedOf(c) | (gGreenOf(c) << 8) | (gBlueOf(c) << 16);
}

QString FontText(const TKVGridStore &aGrid, const TGridCellLook &aLook, bool aWithUnderline)
{
    const QString name = !aLook.FFontName.isEmpty()     ? aLook.FFontName
                          : !aGrid.DefaultFontName().isEmpty() ? aGrid.DefaultFontName()
                                                              : QString::fromLatin1(cGridStandardFontName);
    const int size = aLook.FFontSize > 0 ? aLook.FFontSize : aGrid.DefaultFontSize();
    const int color = MarkOf(aLook.FFontColor == clNone ? clBlack : aLook.FFontColor);
    TGridFontStyles style = aLook.FFontStyle;
    if (!aWithUnderline)
        style &= TGridFontStyles(~efsUnderline);
    return QStringLiteral("%1; %2 pt; color=%3; style=%4")
        .arg(name)
        .arg(size)
        .arg(gProtocolMarkText(color))
        .arg(QStringLiteral("%1").arg(style, 2, 16, QLatin1Char('0')).toUpper());
}

} // namespace

TProtocolSnapshot TFormKALVORATableAbs::CaptureProtocolSnapshot(const TProtocolSnapshot *aPrevious) const
{
    const TKVGridStore &grid = Grid();
    TProtocolSnapshot s;
    s.TableName = SheetTitle();

    // Columns; the persons table's password and lost-password columns never
    // reach the protocol.
    std::vector<int> cols;
    const int colCount = MyGridAllColCount() - FNrHiddenStartCols;
    const int titleRow = RealRow(FRowTitle);
    const bool hasTitle = titleRow >= 0 && titleRow < grid.AllRowCount();
    TProtocolKeyCounter colKeys;
    for (int c = 0; c < colCount; ++c) {
        if (c > 0 && (c == FColPassword || c == FColAuthenticationLostPWQuestion || c == FColAthenticationLostPWAnswer))
            continue;
        cols.push_back(c);
        TProtocolColumn col;
        const TGridCellLook look = hasTitle ? grid.CellLook(RealCol(c), titleRow) : TGridCellLook();
        col.Caption = hasTitle ? grid.GetCellsEx(RealCol(c), titleRow) : QString();
        col.Key = colKeys.Next(col.Caption.isEmpty() ? QStringLiteral("C") + QString::number(c) : col.Caption);
        col.Mandatory = (look.FFontStyle & efsUnderline) != 0;
        col.FontFormat = FontText(grid, look, false);
        col.Mark = MarkOf(look.FColor);
        s.Columns.push_back(std::move(col));
    }

    // Rows: the data area, then the footer rows below it.
    std::vector<int> rows;
    std::vector<int> footer;  // position in the footer list, -1 for other rows
    const int rowCount = MyGridAllRowCount() - FNrHiddenStartRows;
    for (int r = 0; r <= FRowLastX && r < rowCount; ++r)
        if (r != FRowTitle && RealRow(r) >= 0) {
            rows.push_back(r);
            footer.push_back(-1);
        }
    const int footerRows[] = {FRowSum, FRowValidatorDate, FRowTester1Date, FRowTester2Date,
                              FRowValidatorName, FRowTester1Name, FRowTester2Name, FRowSignature};
    for (int i = 0; i < 8; ++i) {
        const int r = footerRows[i];
        if (r > FRowLastX && r < rowCount && std::find(rows.begin(), rows.end(), r) == rows.end()) {
            rows.push_back(r);
            footer.push_back(i);
        }
    }

    s.Layout = QStringLiteral("%1;%2;%3;%4;%5;%6;")
                   .arg(grid.DefaultFontName())
                   .arg(grid.DefaultFontSize())
                   .arg(FHasRowSum ? FRowSum : -1)
                   .arg(FNrHiddenStartCols)
                   .arg(FColNr)
                   .arg(FRowTitle);
    for (int c : cols)
        s.Layout += QString::number(c) + QLatin1Char(',');
    const bool mayTakeOver = aPrevious && aPrevious->Layout == s.Layout && aPrevious->Columns == s.Columns;

    // The stamps of every grid row; a row is taken over from the previous
    // snapshot when its stamp is the same there (first looked for at the
    // same place and at the place shifted by the rows inserted or removed,
    // then through an index of the previous snapshot's stamps).
    std::vector<std::uint64_t> stamps;
    if (!rows.empty())
        grid.RowStamps(0, grid.AllRowCount(), stamps);
    std::unordered_map<std::uint64_t, std::size_t> previousIndex;
    bool indexed = false;
    const std::ptrdiff_t shift = mayTakeOver ? std::ptrdiff_t(aPrevious->Rows.size()) - std::ptrdiff_t(rows.size()) : 0;
    auto previousRow = [&](std::size_t aAt, std::uint64_t aStamp) -> const TProtocolRowPtr * {
        if (!mayTakeOver)
            return nullptr;
        const std::vector<std::uint64_t> &ps = aPrevious->RowStamps;
        for (std::ptrdiff_t at : {std::ptrdiff_t(aAt), std::ptrdiff_t(aAt) + shift})
            if (at >= 0 && std::size_t(at) < ps.size() && ps[std::size_t(at)] == aStamp)
                return &aPrevious->Rows[std::size_t(at)];
        if (!indexed) {
            previousIndex.reserve(ps.size());
            for (std::size_t i = 0; i < ps.size(); ++i)
                previousIndex.emplace(ps[i], i);
            indexed = true;
        }
        const auto it = previousIndex.find(aStamp);
        return it == previousIndex.end() ? nullptr : &aPrevious->Rows[it->second];
    };

    TProtocolKeyCounter rowKeys;
    s.Rows.reserve(rows.size());
    s.RowStamps.reserve(rows.size());
    s.OwnRows.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = rows[i];
        const int real = RealRow(r);
        const std::uint64_t stamp = stamps[std::size_t(real)];
        const QString number = grid.GetCellsEx(RealCol(FColNr), real);
        const QString caption = number.isEmpty() ? QStringLiteral("R") + QString::number(r) : number;
        const QString key = footer[i] >= 0 ? QStringLiteral("Footer") + QString::number(footer[i])
                                           : rowKeys.Next(number.isEmpty() ? QStringLiteral("R") + QString::number(r)
                                                                           : number);
        // A summary cell is computed, not entered: it stays out of the
        // comparison. Its row is read anew when its place in the table changed.
        const bool sumRow = FHasRowSum && r == FRowSum;
        if (const TProtocolRowPtr *kept = previousRow(i, stamp); kept && !sumRow) {
            if ((*kept)->Key == key) {
                s.Rows.push_back(*kept);
                s.OwnRows.push_back(false);
            } else {
                auto copy = std::make_shared<TProtocolRow>(**kept);
                copy->Key = key;
                s.Rows.push_back(std::move(copy));
                s.OwnRows.push_back(true);
            }
            s.RowStamps.push_back(stamp);
            continue;
        }
        auto row = std::make_shared<TProtocolRow>();
        row->Key = key;
        row->Caption = caption;
        row->Cells.resize(cols.size());
        for (std::size_t k = 0; k < cols.size(); ++k) {
            const int c = cols[k];
            if (IsSumCell(c, r))
                continue;
            TProtocolCell &cell = row->Cells[k];
            const TGridCellLook &look = grid.CellLook(RealCol(c), real);
            cell.Value = grid.GetCellsEx(RealCol(c), real);
            cell.Mark = MarkOf(look.FColor);
            cell.FontFormat = FontText(grid, look, true);
        }
        s.Rows.push_back(std::move(row));
        s.RowStamps.push_back(stamp);
        s.OwnRows.push_back(true);
    }
    return s;
}
