#pragma once

#include "platform/workbook/KVXlsSheetContent.h"
#include "platform/workbook/KVZipPackage.h"

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One workbook (.xlsx) held in memory: the open project's workbook object.
// Sheets are selected by name or 1-based index; the selected (active) sheet is
// the target of reading, writing and protection. Parts that are not rewritten
// are saved with their original bytes, so foreign sheets, views, defined
// names, drawings and custom parts survive a save. Every failure raises
// EXlsError with a text for the user. Texts are UTF-8.
class TXlsRelationships;

class TXlsFile {
public:
    // A new workbook with one empty sheet named aFirstSheet.
    explicit TXlsFile(const std::string &aFirstSheet = "Sheet1");
    ~TXlsFile();
    TXlsFile(const TXlsFile &) = delete;
    TXlsFile &operator=(const TXlsFile &) = delete;

    void Open(const std::string &aFileName, const TXlsLimits &aLimits = {});
    void OpenFromBytes(const std::string &aBytes, const TXlsLimits &aLimits = {});
    // Writes a complete new file beside aFileName and then replaces it, so a
    // failed save never leaves a half-written workbook behind.
    void Save(const std::string &aFileName);
    std::string SaveToBytes();

    int SheetCount() const { return int(FSheets.size()); }
    std::string SheetName(int aIndex) const;            // 1-based
    int ActiveSheet() const { return FActive + 1; }      // 1-based
    void SetActiveSheet(int aIndex);
    std::string ActiveSheetByName() const { return SheetName(FActive + 1); }
    // Sheet names compare without regard to letter case, as spreadsheets do.
    void SetActiveSheetByName(const std::string &aName);
    int FindSheet(const std::string &aName) const;       // 1-based, 0 when absent
    // Appends an empty worksheet and selects it; returns its index.
    int AddSheet(const std::string &aName);
    void RenameActiveSheet(const std::string &aNewName);

    bool IsSheetProtected() const;
    // Protects the active sheet: its contents are protected, nothing else is
    // allowed to be changed; the password check is the one spreadsheets use.
    void ProtectSheet(const std::string &aPassword);
    void UnprotectSheet();
    // Sets the Locked flag of the cells of a range (1-based, inclusive).
    void SetRangeLocked(int aFirstRow, int aFirstCol, int aLastRow, int aLastCol, bool aLocked);

    // The active sheet's cells and properties; with aPictures also the
    // pictures of its drawing (whose damage raises EXlsError then only).
    TXlsSheetContent ReadActiveSheet(bool aPictures = true) const;
    // Replaces the active sheet's cells, sizes, outlines, merges and comments;
    // views, print settings, protection and drawings of the sheet stay. The
    // content is held until the save writes the sheet; the old text of the
    // sheet is let go at once.
    void WriteActiveSheet(TXlsSheetContent aContent);

    const TXlsLimits &Limits() const { return FLimits; }
    // The package path of the active sheet's part ("xl/worksheets/sheet1.xml").
    std::string ActiveSheetPart() const;
    // The cell budget of the whole workbook (Limits().MaxCells) is shared by
    // its sheets: what the active sheet may still hold when every other
    // sheet keeps what it was read or imported with, and the charge of the
    // active sheet (the most it ever held).
    long long CellsLeftForActiveSheet() const;
    void ChargeActiveSheetCells(long long aCells) const;
    // Entries of the opened package left out because their names lead out
    // of the package's folder; a save does not write them.
    const std::vector<std::string> &DroppedParts() const;

    // Access for the writers of parts this class does not model (a sheet's
    // auto filter, the workbook's defined names, document properties). The
    // workbook part as a document tree, its package path and relationships;
    // a change to the tree must be followed by WorkbookChanged, or the save
    // keeps the part as it was read.
    pugi::xml_document &WorkbookDocument() const;
    const std::string &WorkbookPart() const;
    const TXlsRelationships &WorkbookRelationships() const;
    void WorkbookChanged();
    // The package the workbook was read from and is saved into.
    TZipPackage &Package() const;
    // The active sheet's part without its cells (a copy, as a document tree):
    // what the next save writes around the cells.
    void ReadActiveSheetShell(pugi::xml_document &aShell) const;
    // Lets aEdit change the active sheet's shell (everything but the cells)
    // and its content; the next save writes both.
    void EditActiveSheet(const std::function<void(pugi::xml_node aRoot, TXlsSheetContent &aContent)> &aEdit);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    struct TSheet;
    std::vector<std::unique_ptr<TSheet>> FSheets;
    int FActive = 0;
    TXlsLimits FLimits;

    void Load(bool aAllowNoSheets = false);
    TSheet &Active() const;
    void MakeEditable(TSheet &aSheet);
    void ReleasePartText(TSheet &aSheet);
};
