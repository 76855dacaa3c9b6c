// IO list: "I/O-Liste speichern" — the rows the user sees, written into a
// workbook of their own (for the hardware planner or the PLC programmer).
#include "src/engineering/FIOList.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsFile.h"
#include "src/common/KVFileReplace.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVMessages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

void TfrmIOList::btnSaveIOListClick()
{
    QString file;
    if (FAskSaveFileName) {
        file = FAskSaveFileName();
    } else {
        QFileDialog dialog(this, QStringLiteral("I/O-Liste als XLSX speichern"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("KALVORA I/O-Listen (*.xlsx)"), QStringLiteral("Alle Dateien (*.*)")});
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().first();
    }
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xlsx");
    SaveIOListToFile(file);
}

void TfrmIOList::SaveIOListToFile(const QString &aFileName) const
{
    const TKVGridStore &grid = Grid();
    // Rows above the table, folded group members and filtered rows are not
    // what the user sees.
    std::vector<int> rows;
    for (int r = 0; r < grid.AllRowCount(); ++r)
        if (!grid.IsSuppressedRow(r) && !grid.IsHiddenRow(r))
            rows.push_back(r);

    const int cols = grid.AllColCount();
    TKVGridStore visible(cols, std::max<int>(1, int(rows.size())));
    visible.SetDefaultFont(grid.DefaultFontName(), grid.DefaultFontSize());
    for (int c = 0; c < cols; ++c) {
        visible.SetColWidths(c, grid.SavedColWidth(c));
        if (grid.IsSuppressedColumn(c) || grid.IsHiddenColumn(c))
            visible.HideColumn(c);
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        const int r = rows[std::size_t(i)];
        visible.SetRowHeights(i, grid.SavedRowHeight(r));
        for (int c = 0; c < cols; ++c) {
            visible.SetCellsEx(c, i, grid.GetCellsEx(c, r));
            visible.SetCellLook(c, i, grid.CellLook(c, r));
        }
    }
    TXlsFile book(gLoadMessage(5211, 30000).toStdString());
    TAdvGridExcelExport exporter(visible, book);
    exporter.ExportToActiveSheet();
    // The file the user chose stays whole until the new one is complete
    // beside it; a link of that name is replaced, never written through.
    QString reason;
    if (!gWriteFileReplacing(aFileName, QByteArray::fromStdString(book.SaveToBytes()), &reason))
        throw EKVError(gLoadMessage(7473, 30000, {QDir::toNativeSeparators(aFileName), reason}));
}
