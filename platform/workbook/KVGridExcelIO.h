#pragma once

#include "platform/workbook/KVXlsSheetContent.h"

#include <functional>

class TKVGridStore;
class TXlsFile;

// Transfer between a grid's cell store and the active sheet of a workbook.
// Grid cell (0,0) is sheet cell A1. Sizes: column widths in pixels become
// character widths of the default font, row heights in pixels become points.
// Groups become row outlines (the head row above its members); a folded group
// is written collapsed with its members hidden.

// Export options. Everything is on except what the name says is off; cells
// are always written as strings, never as formulas or numbers.
struct TExportOptions {
    bool CellSizes = true;
    bool CellFormatting = true;        // fonts, colours, alignment, rotation
    bool WordWrapped = true;           // a cell the grid wraps is written wrapped
    bool Comments = true;
    bool HiddenColumns = true;
    bool HiddenRows = true;
    bool Outlines = true;
    bool ReadonlyCellsAsLocked = true;
    bool SummaryRowsBelowDetail = false;
    // With ReadonlyCellsAsLocked: which cells are read-only (locked) besides
    // those the grid itself marks read-only. Without ReadonlyCellsAsLocked
    // every cell is written unlocked, so only ranges locked later through
    // TXlsFile::SetRangeLocked are protected by sheet protection.
    std::function<bool(int aCol, int aRow)> IsReadOnly;
};

// Import options of a project table; LoadableTable() gives those of a
// foreign sheet (images and locked cells as read-only on).
struct TImportOptions {
    bool CellFormatting = true;
    bool CellSizes = true;
    bool Comments = true;
    bool ClearCells = true;
    bool ResizeGrid = true;
    bool Outlines = true;
    bool Hyperlinks = true;            // a link shows as its text
    // The pictures of the sheet's drawing, placed at their anchor cells (the
    // grid grows to reach every anchor).
    bool Images = false;
    // Every locked cell of the used range becomes read-only in the grid.
    bool LockedCellsAsReadonly = false;
    // With LockedCellsAsReadonly: called for every locked cell of the used range.
    std::function<void(int aCol, int aRow)> OnLockedCell;

    static TImportOptions LoadableTable()
    {
        TImportOptions options;
        options.Images = true;
        options.LockedCellsAsReadonly = true;
        return options;
    }
};

class TAdvGridExcelExport {
public:
    TAdvGridExcelExport(const TKVGridStore &aGrid, TXlsFile &aWorkbook) : FGrid(aGrid), FWorkbook(aWorkbook) {}
    TExportOptions Options;

    // Export grid to active sheet: the sheet is emptied and rewritten from the whole grid.
    void ExportToActiveSheet();
    // The sheet content the export writes.
    static TXlsSheetContent GridToContent(const TKVGridStore &aGrid, const TExportOptions &aOptions);

private:
    const TKVGridStore &FGrid;
    TXlsFile &FWorkbook;
};

class TAdvGridExcelImport {
public:
    TAdvGridExcelImport(TKVGridStore &aGrid, const TXlsFile &aWorkbook) : FGrid(aGrid), FWorkbook(aWorkbook) {}
    TImportOptions Options;

    // Import active sheet into grid: the grid is cleared and resized to the used range.
    void ImportActiveSheet();
    // Fills the grid from sheet content (the import without the workbook).
    // A used range of more than aMaxCells cells raises EXlsLimitError naming
    // aPartName.
    static void ContentToGrid(const TXlsSheetContent &aContent, TKVGridStore &aGrid, const TImportOptions &aOptions,
                              long long aMaxCells, const std::string &aPartName = {});

private:
    TKVGridStore &FGrid;
    const TXlsFile &FWorkbook;
};

// Size conversions used by the transfer (pixels at 96 dpi, default font with
// 7-pixel digits).
double gXlsColWidthFromPixels(int aPixels);
int gXlsColWidthToPixels(double aChars);
double gXlsRowHeightFromPixels(int aPixels);
int gXlsRowHeightToPixels(double aPoints);
