// The hints of the cause and effect matrix's cells: what a signal column
// stands for and which cause a cell belongs to.
#include "src/logic/FCEMatrix.h"

#include "platform/grid/TKVGridView.h"
#include "src/engineering/FIOList.h"
#include "src/table/KVFindTable.h"

#include <QHelpEvent>
#include <QToolTip>

namespace {

const QLatin1Char cLine('\n');

} // namespace

// Builds a row's cause label from its trimmed cells: the safety function number and SFK joined by
// ": " on the first line, and the name on the second. Empty cells still leave the ": " and the
// line break in place.
QString TfrmCEMatrix::CauseText(int aRow) const
{
    return GetCellOrEmpty(FColSFNr, aRow).trimmed() + QStringLiteral(": ") + GetCellOrEmpty(FColSFK, aRow).trimmed() +
           cLine + GetCellOrEmpty(FColSFName, aRow).trimmed();
}

// Signal columns answer the same way in the title row and the signal row: the column identifier,
// then the IO list's name, symbol and address for it. These stay empty when no IO list is open. In
// a cause row, an input cell reads signal --> cause, and an output cell reads cause --> signal
// followed by the cell text. The four cause columns show only the cause, and every other cell gets
// an empty hint.
QString TfrmCEMatrix::CellHint(int aCol, int aRow) const
{
    const bool signalColumn = IsColI(aCol) || IsColO(aCol);
    if (signalColumn && (aRow == FRowTitle || aRow == cRowSignals)) {
        const QString id = GetCellOrEmpty(aCol, FRowTitle).trimmed();
        QString name, address, symbol;
        if (const TfrmIOList *io = gFindTable<TfrmIOList>())
            io->GetIOInfo(id, name, address, symbol);
        return id + QStringLiteral(": ") + name + cLine + symbol + cLine + address;
    }
    if (!IsCauseRow(aRow))
        return QString();
    const QString signal = GetCellOrEmpty(aCol, cRowSignals).trimmed();
    if (IsColI(aCol))
        return signal + cLine + QStringLiteral("-->") + cLine + CauseText(aRow);
    if (IsColO(aCol))
        return CauseText(aRow) + cLine + QStringLiteral("--> ") + signal + cLine + GetCellOrEmpty(aCol, aRow);
    if (aCol == FColSFNr || aCol == FColSFK || aCol == FColSFPrio || aCol == FColSFName)
        return CauseText(aRow);
    return QString();
}

QString TfrmCEMatrix::GetHiddenRowCstmFixedText(int aCol, int aRow) const
{
    Q_UNUSED(aCol);
    // The column does not matter. The signal row gets this fixed label only while custom fixed
    // rows exist (FNrFixedRowsCstm > 0).
    return FNrFixedRowsCstm > 0 && aRow == cRowSignals ? QStringLiteral("Ein- und Ausgänge") : QString();
}

bool TfrmCEMatrix::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    // Tooltips are only handled on the grid's viewport; every other event and object goes to the
    // base filter.
    if (aEvent->type() == QEvent::ToolTip && GridView() && aWatched == GridView()->viewport()) {
        const auto *help = static_cast<QHelpEvent *>(aEvent);
        int col = -1, row = -1;
        if (GridView()->MouseToCell(help->pos(), col, row)) {
            // The hit cell is converted from real to virtual coordinates, because CellHint and the
            // row and column fields work in virtual ones.
            const TGridCoord v = ConvertRealToVirt(col, row);
            const QString hint = CellHint(v.X, v.Y);
            if (!hint.isEmpty()) {
                QToolTip::showText(help->globalPos(), hint, GridView()->viewport());
                // Returning true in both branches consumes the event, so the default tooltip never
                // appears.
                return true;
            }
        }
        // A point outside any cell, or a cell with an empty hint, hides any tooltip still showing.
        QToolTip::hideText();
        return true;
    }
    return TfrmMasterTable::eventFilter(aWatched, aEvent);
}
