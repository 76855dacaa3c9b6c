/*
 * Reads and rewrites a worksheet's auto filter and sort state, and the workbook's hidden
 * _xlnm._FilterDatabase name for that sheet. Both entry points first resolve the sheet's part
 * through the workbook relationships, and fail before anything is read or changed when the sheet
 * or its part is missing. Reading makes the sheet active for a moment to load its shell XML, then
 * maps filter columns into table columns. Writing checks the range, edits the sheet through
 * EditActiveSheet, replaces the defined name and reports the workbook change. An empty value list
 * is written and read back as one fixed custom-filter pair, so a filter that selects nothing
 * survives a round trip.
 */
#include "platform/workbook/KVXlsAutoFilter.h"

#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsFile.h"
#include "platform/workbook/KVXlsPackageParts.h"
#include "platform/workbook/KVXlsWorksheet.h"
#include "platform/workbook/KVXlsXml.h"

#include <charconv>
#include <cstring>

using namespace xlsxml;

namespace {

constexpr const char *cRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Case-insensitive only for ASCII letters; other bytes must match exactly. "Sheet1" and "SHEET1"
// match.
bool SameNameAZ(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// The whole text must be an integer: "12" gives 12, while "", " 12", "+12", "12x" and values
// outside int give aDefault.
int IntOr(const char *aText, int aDefault)
{
    int v = 0;
    const char *end = aText + std::strlen(aText);
    const auto r = std::from_chars(aText, end, v);
    return r.ec == std::errc() && r.ptr == end && r.ptr != aText ? v : aDefault;
}

// The relationship id of the named sheet in the workbook's sheet list, or ""
// when it is not listed; the sheet's 0-based position in aIndex.
std::string SheetRelId(const TXlsFile &aBook, const std::string &aSheet, int *aIndex = nullptr)
{
    const pugi::xml_node sheets = Child(aBook.WorkbookDocument().document_element(), "sheets");
    if (!sheets)
        throw EXlsError("Workbook has no worksheet list.");
    // index counts element children only, giving the sheet's position as later used for
    // localSheetId.
    int index = 0;
    for (pugi::xml_node s : sheets.children()) {
        if (s.type() != pugi::node_element)
            continue;
        if (SameNameAZ(s.attribute("name").value(), aSheet)) {
            if (aIndex)
                *aIndex = index;
            // The relationship id in the relationships namespace, whatever its prefix.
            for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute()) {
                const std::string name = a.name();
                const std::size_t colon = name.find(':');
                if (colon == std::string::npos || name.compare(colon + 1, std::string::npos, "id") != 0)
                    continue;
                const std::string ns = "xmlns:" + name.substr(0, colon);
                // The prefix's nearest declaration, on the sheet element or an ancestor, decides.
                // If it is not the relationships namespace, the search moves on to the next
                // attribute instead of looking further up.
                for (pugi::xml_node n = s; n; n = n.parent())
                    if (pugi::xml_attribute d = n.attribute(ns.c_str()); d) {
                        if (std::strcmp(d.value(), cRelNs) == 0)
                            return a.value();
                        break;
                    }
            }
            // A listed sheet without such an id still returns "", but aIndex is set.
            return std::string();
        }
        ++index;
    }
    if (aIndex)
        *aIndex = -1;
    return std::string();
}

// Makes aSheet the active sheet for the guard's lifetime.
class TActiveSheet {
public:
    // Remembers the active sheet before switching, so the destructor can restore it.
    TActiveSheet(TXlsFile &aBook, const std::string &aSheet) : FBook(aBook), FPrevious(aBook.ActiveSheet())
    {
        FBook.SetActiveSheetByName(aSheet);
    }
    ~TActiveSheet() { FBook.SetActiveSheet(FPrevious); }

private:
    TXlsFile &FBook;
    int FPrevious;
};

void RemoveChildren(pugi::xml_node aParent, const char *aLocal)
{
    // Walks backwards and takes the previous sibling before removing, so a removal does not cut
    // the walk short.
    for (pugi::xml_node c = aParent.last_child(); c;) {
        pugi::xml_node previous = c.previous_sibling();
        if (c.type() == pugi::node_element && Is(c, aLocal))
            aParent.remove_child(c);
        c = previous;
    }
}

pugi::xml_node Append(pugi::xml_node aParent, const pugi::xml_node &aRoot, const char *aLocal)
{
    // New elements take aRoot's prefix so they sit in the same namespace as the document element.
    return aParent.append_child((Prefix(aRoot) + aLocal).c_str());
}

// Column numbers and rows are 1-based: Range(1, 1, 3, 10) is "A1:C10".
std::string Range(int aCol1, int aRow1, int aCol2, int aRow2)
{
    return gXlsColumnLetters(aCol1) + std::to_string(aRow1) + ":" + gXlsColumnLetters(aCol2) + std::to_string(aRow2);
}

} // namespace

std::string gXlsColumnLetters(int aNumber)
{
    std::string letters;
    // Bijective base 26 with no zero digit: 26 gives "Z", 27 gives "AA" and 28 gives "AB"; 0 or a
    // negative number gives "".
    for (int n = aNumber; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

int gXlsColumnNumber(std::string_view aRef)
{
    int number = 0;
    // Reads the leading letters of a cell reference, skipping '$' and stopping at the first other
    // character: "$B$3" gives 2, "AB12" gives 28, and a reference without letters gives 0.
    for (char c : aRef) {
        if (c == '$')
            continue;
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        if (c < 'A' || c > 'Z')
            break;
        if (number > MaxCols)
            break;  // far beyond any sheet: the caller's range check refuses it
        // Stopping once past MaxCols keeps the number from overflowing on long runs of letters.
        number = number * 26 + (c - 'A' + 1);
    }
    return number;
}

std::string gXlsFindWorksheetPart(const TXlsFile &aBook, const std::string &aSheetName)
{
    const std::string id = SheetRelId(aBook, aSheetName);
    const TXlsRelationships::TRel *found = nullptr;
    if (!id.empty())
        for (const TXlsRelationships::TRel &rel : aBook.WorkbookRelationships().Rels())
            if (rel.Id == id && !rel.External) {
                found = &rel;
                break;
            }
    // An unknown sheet, or one without a relationship id, leaves the id empty and ends in this
    // error.
    if (!found)
        throw EXlsError("Protocol worksheet relationship is missing.");
    // The target is resolved relative to the workbook part, and the resolved part must exist in
    // the package.
    const std::string part = TXlsRelationships::ResolveTarget(aBook.WorkbookPart(), found->Target);
    if (!aBook.Package().Contains(part))
        throw EXlsError("Protocol worksheet part is missing.");
    return part;
}

TXlsAutoFilterView gXlsReadAutoFilter(TXlsFile &aBook, const std::string &aSheet, int aHiddenLeadingCols,
                                      int aColumnCount)
{
    TXlsAutoFilterView view;
    // Called only for its checks; the part name is not needed here.
    gXlsFindWorksheetPart(aBook, aSheet);
    pugi::xml_document shell;
    {
        // The guard restores the previous active sheet as soon as the shell has been read.
        TActiveSheet active(aBook, aSheet);
        aBook.ReadActiveSheetShell(shell);
    }
    const pugi::xml_node root = shell.document_element();
    const pugi::xml_node filter = Child(root, "autoFilter");
    if (!filter)
        return view;
    // firstCol is the 1-based sheet column where the filter range starts, colId is 0-based within
    // the range, and aHiddenLeadingCols sheet columns come before the table. Ref "C1:F9" with
    // colId 1 and two hidden columns gives table column 3 + 1 - 2 - 1 = 1.
    const int firstCol = gXlsColumnNumber(filter.attribute("ref").value());
    for (pugi::xml_node fc : filter.children()) {
        if (fc.type() != pugi::node_element || !Is(fc, "filterColumn"))
            continue;
        const int colId = IntOr(fc.attribute("colId").value(), -1);
        if (colId < 0)
            continue;
        // Computed in long long so a huge colId cannot overflow; columns outside the table are
        // skipped.
        const long long column = (long long)firstCol + colId - aHiddenLeadingCols - 1;
        if (column < 0 || column >= aColumnCount)
            continue;
        TXlsFilterColumn f;
        f.Column = int(column);
        if (const pugi::xml_node filters = Child(fc, "filters")) {
            // A blank selection reads as an empty-string value, placed first.
            if (BoolAttr(filters, "blank", false))
                f.Values.emplace_back();
            for (pugi::xml_node v : filters.children())
                if (v.type() == pugi::node_element && Is(v, "filter"))
                    f.Values.emplace_back(v.attribute("val").value());
        } else if (const pugi::xml_node custom = Child(fc, "customFilters")) {
            std::vector<pugi::xml_node> conditions;
            for (pugi::xml_node c : custom.children())
                if (c.type() == pugi::node_element)
                    conditions.push_back(c);
            // Only an equal/notEqual pair on one value, joined by and, is taken. It reads as a
            // filter with no values, which is the form gXlsWriteAutoFilter writes for an empty
            // selection; any other custom filter is ignored.
            const bool nothing = BoolAttr(custom, "and", false) && conditions.size() == 2
                                 && std::strcmp(conditions[0].attribute("operator").value(), "equal") == 0
                                 && std::strcmp(conditions[1].attribute("operator").value(), "notEqual") == 0
                                 && std::strcmp(conditions[0].attribute("val").value(),
                                                conditions[1].attribute("val").value()) == 0;
            if (!nothing)
                continue;
        } else {
            continue;
        }
        view.Filters.push_back(std::move(f));
    }
    // A sortState inside the autoFilter wins over one placed directly under the worksheet.
    pugi::xml_node sort = Child(filter, "sortState");
    if (!sort)
        sort = Child(root, "sortState");
    if (const pugi::xml_node condition = Child(sort, "sortCondition")) {
        // Unlike filter columns, the sort column comes from the sheet column itself, not from an
        // offset within the filter range.
        view.SortColumn = gXlsColumnNumber(condition.attribute("ref").value()) - aHiddenLeadingCols - 1;
        view.HasSort = view.SortColumn >= 0 && view.SortColumn < aColumnCount;
        view.Descending = view.HasSort && BoolAttr(condition, "descending", false);
        if (!view.HasSort)
            view.SortColumn = 0;  // a sort outside the table is no sort
    }
    return view;
}

void gXlsWriteAutoFilter(TXlsFile &aBook, const std::string &aSheet, const TXlsAutoFilterRange &aRange,
                         const TXlsAutoFilterView &aView, const std::vector<bool> &aRowHidden)
{
    const TXlsAutoFilterRange &r = aRange;
    // Rows and columns are 1-based. The range needs a title row above at least one data row and
    // one hidden flag per data row, so TitleRow 1 and LastRow 11 need 10 flags, for sheet rows
    // 2..11.
    if (r.TitleRow < 1 || r.FirstCol < 1 || r.LastCol < r.FirstCol || r.TitleRow >= r.LastRow
        || r.LastRow > MaxRows || r.LastCol > MaxCols || (long long)aRowHidden.size() != r.LastRow - r.TitleRow)
        throw EXlsError("Invalid protocol Excel range.");
    // Both lookups fail before the sheet is touched; sheetIndex is the sheet's list position, used
    // as localSheetId.
    gXlsFindWorksheetPart(aBook, aSheet);
    int sheetIndex = -1;
    SheetRelId(aBook, aSheet, &sheetIndex);
    if (sheetIndex < 0)
        throw EXlsError("Protocol sheet scope is missing.");
    // The largest valid 0-based table column; filter and sort columns are counted from FirstCol.
    const int lastTableCol = r.LastCol - r.FirstCol;

    TActiveSheet active(aBook, aSheet);
    aBook.EditActiveSheet([&](pugi::xml_node aRoot, TXlsSheetContent &aContent) {
        // Both old elements are removed, including a sortState directly under the worksheet, so
        // only the one written inside the new autoFilter remains.
        RemoveChildren(aRoot, "autoFilter");
        RemoveChildren(aRoot, "sortState");
        pugi::xml_node filter = gXlsWorksheetChild(aRoot, "autoFilter");
        filter.append_attribute("ref") = Range(r.FirstCol, r.TitleRow, r.LastCol, r.LastRow).c_str();
        bool anyFilter = false;
        for (const TXlsFilterColumn &f : aView.Filters) {
            if (f.Column < 0 || f.Column > lastTableCol)
                continue;
            anyFilter = true;
            pugi::xml_node fc = Append(filter, aRoot, "filterColumn");
            fc.append_attribute("colId") = f.Column;
            // An empty value list is written as equal and notEqual on the same value, joined by
            // and, which no cell can pass, so nothing is selected. The reader turns this pair back
            // into an empty list.
            if (f.Values.empty()) {
                pugi::xml_node custom = Append(fc, aRoot, "customFilters");
                custom.append_attribute("and") = "1";
                for (const char *op : {"equal", "notEqual"}) {
                    pugi::xml_node c = Append(custom, aRoot, "customFilter");
                    c.append_attribute("operator") = op;
                    c.append_attribute("val") = cXlsEmptySelection;
                }
                continue;
            }
            pugi::xml_node filters = Append(fc, aRoot, "filters");
            for (const std::string &v : f.Values) {
                // Empty strings stand for blank cells and become a single blank attribute, however
                // many there are.
                if (v.empty()) {
                    if (!filters.attribute("blank"))
                        filters.prepend_attribute("blank") = "1";
                    continue;
                }
                Append(filters, aRoot, "filter").append_attribute("val") = v.c_str();
            }
        }
        // The sort covers only the data rows below the title row.
        if (aView.HasSort && aView.SortColumn >= 0 && aView.SortColumn <= lastTableCol) {
            pugi::xml_node sort = Append(filter, aRoot, "sortState");
            sort.append_attribute("ref") = Range(r.FirstCol, r.TitleRow + 1, r.LastCol, r.LastRow).c_str();
            pugi::xml_node condition = Append(sort, aRoot, "sortCondition");
            const int col = r.FirstCol + aView.SortColumn;
            condition.append_attribute("ref") = Range(col, r.TitleRow + 1, col, r.LastRow).c_str();
            condition.append_attribute("descending") = aView.Descending ? "1" : "0";
        }
        // sheetPr is created as the first child when absent. filterMode becomes 1 only when at
        // least one filter column was written.
        pugi::xml_node sheetPr = Child(aRoot, "sheetPr");
        if (!sheetPr)
            sheetPr = aRoot.prepend_child((Prefix(aRoot) + "sheetPr").c_str());
        if (!sheetPr.attribute("filterMode"))
            sheetPr.append_attribute("filterMode");
        sheetPr.attribute("filterMode") = anyFilter ? "1" : "0";

        // Rows are 0-based in the content: sheet row n is content row n - 1.
        for (TXlsRow &row : aContent.Rows) {
            const int n = row.Row + 1;
            // Only rows with an entry in the content get a flag; data rows without one keep their
            // current state.
            if (n > r.TitleRow && n <= r.LastRow)
                row.Hidden = aRowHidden[std::size_t(n - r.TitleRow - 1)];
        }
    });

    pugi::xml_node wb = aBook.WorkbookDocument().document_element();
    pugi::xml_node names = Child(wb, "definedNames");
    // A new definedNames element goes after the last sheets or externalReferences element, or
    // first in the workbook when neither exists.
    if (!names) {
        pugi::xml_node after;
        for (pugi::xml_node c = wb.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && (Is(c, "sheets") || Is(c, "externalReferences")))
                after = c;
        const std::string name = Prefix(wb) + "definedNames";
        names = after ? wb.insert_child_after(name.c_str(), after) : wb.prepend_child(name.c_str());
    }
    // Removes any earlier filter name of this sheet, walking backwards so a removal does not cut
    // the walk short.
    for (pugi::xml_node c = names.last_child(); c;) {
        pugi::xml_node previous = c.previous_sibling();
        if (c.type() == pugi::node_element && std::strcmp(c.attribute("name").value(), "_xlnm._FilterDatabase") == 0
            && IntOr(c.attribute("localSheetId").value(), -1) == sheetIndex)
            names.remove_child(c);
        c = previous;
    }
    // Single quotes in the sheet name are doubled inside the quoted reference: A'B becomes 'A''B'.
    std::string quoted;
    for (char c : aSheet) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    pugi::xml_node name = Append(names, wb, "definedName");
    name.append_attribute("name") = "_xlnm._FilterDatabase";
    name.append_attribute("localSheetId") = sheetIndex;
    name.append_attribute("hidden") = "1";
    // An absolute reference to the whole filter range, title row included, such as
    // 'Data'!$A$1:$C$10.
    const std::string text = "'" + quoted + "'!$" + gXlsColumnLetters(r.FirstCol) + "$" + std::to_string(r.TitleRow)
                             + ":$" + gXlsColumnLetters(r.LastCol) + "$" + std::to_string(r.LastRow);
    name.text().set(text.c_str());
    // The workbook document was edited directly here, unlike the sheet, which went through
    // EditActiveSheet, so the change is reported explicitly.
    aBook.WorkbookChanged();
}
