/*
 * Turns one table definition and its parsed template content into a filled grid sheet, then
 * gathers one such sheet per definition into a single workbook. gBuildTemplateSheet plans the
 * column order with PlanColumns and checks the content against the definition. It then lays out
 * free text, start marker, title row, data rows, end marker and the optional footer, and returns
 * the frame rows and column keys. gWriteTemplateWorkbook calls it for each definition in turn,
 * exports each grid into a sheet of one TXlsFile and uses the returned frame to lock columns of
 * protected sheets. Every failed check throws std::runtime_error before Save is reached, so no
 * workbook file is written.
 */
#include "KVTemplateBuilder.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsFile.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Written into column 0 at StartRow and EndRow; the title and data rows lie between the two
// markers.
const QString cStartMarker = QStringLiteral("€€€€");
const QString cEndMarker = QStringLiteral("$$$$");
// A new row's lock cell gets cUnlocked; any lock cell starting with cLocked counts as locked and
// is coloured lime, any other is coloured yellow.
const QString cUnlocked = QStringLiteral("o");
const QString cLocked = QStringLiteral("x");
// The only proof value counted as proven in the verification, validation and diagnosis columns and
// in their sums.
const QString cOK = QStringLiteral("OK");
constexpr int cActiveText = 4001;
// Width used for any column that the content's width line does not name.
constexpr int cDefaultColWidth = 100;
constexpr int cHeadingFontSize = 14;

// Footer rows below the end marker, where the tables look for them (the sum
// row directly below the marker): sum, validator date, name, signature,
// tester 1 date, name, tester 2 date, name.
constexpr int cFooterOffsets[8] = {1, 2, 3, 4, 6, 7, 9, 10};

// Prefixes the message with the table key so that a build error names its table; it never returns.
[[noreturn]] void Fail(const TKVTableDef &aDef, const QString &aWhat)
{
    throw std::runtime_error(QStringLiteral("table %1: %2").arg(QLatin1String(aDef.Key), aWhat).toStdString());
}

// Works on its own copy of the text and returns it; the simple placeholders are replaced first,
// then role codes, then the administrator password.
QString Expand(QString aText, const TKVTemplateTexts &aTexts)
{
    aText.replace(QStringLiteral("{version}"), aTexts.Version);
    aText.replace(QStringLiteral("{lang}"), aTexts.LangCode);
    aText.replace(QStringLiteral("{checksum}"), aTexts.Checksum);
    // A cell of several lines, one per signal or parameter.
    aText.replace(QStringLiteral("{br}"), QStringLiteral("\r\n"));
    // Matches exactly four upper-case hex digits, so "{rolecode:00ff}" is left in the text
    // unchanged.
    static const QRegularExpression roleCode(QStringLiteral("\\{rolecode:([0-9A-F]{4})\\}"));
    // Matches again from the start after each replacement, because the replacement shifts the
    // offsets; the loop ends when no role code placeholder remains.
    for (QRegularExpressionMatch m = roleCode.match(aText); m.hasMatch(); m = roleCode.match(aText)) {
        // Raised only when a placeholder is actually present, so content without role codes needs
        // no persons key.
        if (!aTexts.RoleCode)
            throw std::runtime_error("the content holds a role code, but no persons key was given");
        aText.replace(m.capturedStart(), m.capturedLength(), aTexts.RoleCode(m.captured(1)));
    }
    // The hash function is called once, and every occurrence of the placeholder gets that same
    // value.
    if (aText.contains(QStringLiteral("{adminpassword}"))) {
        if (!aTexts.AdminPasswordHash)
            throw std::runtime_error("the content holds the administrator password, but none was given");
        aText.replace(QStringLiteral("{adminpassword}"), aTexts.AdminPasswordHash());
    }
    return aText;
}

// True when aText is one of the table's prefixes followed by a positive number without leading
// zeros. With a prefix P, "P12" passes, while "P012" and "P" fail, and "P0" passes only when
// IdentifierZeroAllowed.
bool IsIdentifierOf(const TKVTableDef &aDef, const QString &aText)
{
    static const QRegularExpression number(QStringLiteral("^[1-9][0-9]*$"));
    // Each prefix that matches is tried, so when one prefix begins another, the longer one can
    // still succeed.
    for (const QString &prefix : aDef.RowPrefixes) {
        if (!aText.startsWith(prefix))
            continue;
        const QString digits = aText.mid(prefix.size());
        if (number.match(digits).hasMatch() || (aDef.IdentifierZeroAllowed && digits == QLatin1String("0")))
            return true;
    }
    return false;
}

// "%3d %%" of the share of proven rows, rounded half to even.
QString Percent(int aProven, int aCounted)
{
    // Rounds in the default rounding mode. For example, 1 of 8 gives 12.5, which rounds to 12 and
    // is shown right-aligned as " 12 %".
    const int percent = int(std::nearbyint(100.0 * aProven / aCounted));
    return QStringLiteral("%1 %").arg(percent, 3);
}

// One column of the sheet: a defined column, or one the content adds (its
// key is then the content's id).
struct TSheetColumn {
    // Role of a defined column or id of an added one; colOf finds sheet columns by this key.
    QString Key;
    // Exactly one of Def and Extra is set, pointing into aDef or the content table, which must
    // outlive the plan.
    const TKVColumnDef *Def = nullptr;
    const TKVTemplateColumn *Extra = nullptr;
};

// The defined columns in declaration order, with the content's columns
// inserted after the column each one names.
std::vector<TSheetColumn> PlanColumns(const TKVTableDef &aDef, const TKVTemplateTable &aTable)
{
    std::vector<TSheetColumn> plan;
    for (const TKVColumnDef &c : aDef.Columns)
        plan.push_back({QLatin1String(c.Role), &c, nullptr});
    for (const TKVTemplateColumn &extra : aTable.Columns) {
        // Searched in the plan as it grows, so an added column may name an added column that comes
        // earlier in the content; after is searched anew because insert can move elements.
        auto after = std::find_if(plan.begin(), plan.end(), [&](const TSheetColumn &c) { return c.Key == extra.After; });
        if (after == plan.end())
            Fail(aDef, QStringLiteral("column %1: no column %2 to insert it after").arg(extra.Id, extra.After));
        // Rejects an id equal to any key already planned, defined or added.
        if (std::any_of(plan.begin(), plan.end(), [&](const TSheetColumn &c) { return c.Key == extra.Id; }))
            Fail(aDef, QStringLiteral("column %1 is a defined column").arg(extra.Id));
        // Behind the columns already inserted after the same one, so that the
        // content's order is kept.
        auto pos = after + 1;
        // Example: for defined columns A, B and added columns x after A and y after A, the plan
        // becomes A, x, y, B.
        while (pos != plan.end() && pos->Extra)
            ++pos;
        plan.insert(pos, {extra.Id, nullptr, &extra});
    }
    return plan;
}

} // namespace

// Returns the frame that gWriteTemplateWorkbook needs to find the title and data rows and each
// column by role when it locks a protected sheet.
TKVTemplateFrame gBuildTemplateSheet(const TKVTableDef &aDef, const TKVTemplateContent &aContent,
                                     const TKVTemplateTexts &aTexts, TKVGridStore &aGrid)
{
    const TKVTemplateTable *table = aContent.Table(QLatin1String(aDef.Key));
    if (!table)
        Fail(aDef, QStringLiteral("no section in the template content"));
    // At least one intro line is needed, because the first becomes the heading and the frame is
    // placed below the intro lines.
    const QStringList intro = table->Intro.value(aTexts.Lang);
    if (intro.isEmpty())
        Fail(aDef, QStringLiteral("no free text for language %1").arg(aTexts.Lang));

    const std::vector<TSheetColumn> plan = PlanColumns(aDef, *table);
    const int colCount = int(plan.size());
    // Linear search over the plan; returns -1 when no column has the key.
    auto colOf = [&plan](const QString &aKey) {
        for (std::size_t c = 0; c < plan.size(); ++c)
            if (plan[c].Key == aKey)
                return int(c);
        return -1;
    };
    auto colOfRole = [&colOf](const char *aRole) { return colOf(QLatin1String(aRole)); };

    // Every content cell must name a column of the sheet, every label a
    // labelled row; every labelled row must appear exactly once.
    for (const TKVTemplateRow &row : table->Rows) {
        for (const TKVTemplateCell &cell : row.Cells)
            if (colOf(cell.Role) < 0)
                Fail(aDef, QStringLiteral("unknown column %1").arg(cell.Role));
        // A negative RowOfRole means the definition has no labelled row with that role.
        if (!row.LabelRole.isEmpty() && aDef.RowOfRole(row.LabelRole.toLatin1().constData()) < 0)
            Fail(aDef, QStringLiteral("unknown row role %1").arg(row.LabelRole));
    }
    // Each labelled row of the definition must be carried by exactly one content row; both a
    // missing row and a duplicate fail.
    for (const TKVLabelledRowDef &r : aDef.Rows) {
        int count = 0;
        for (const TKVTemplateRow &row : table->Rows)
            count += row.LabelRole == QLatin1String(r.Role);
        if (count != 1)
            Fail(aDef, QStringLiteral("labelled row %1 appears %2 times").arg(QLatin1String(r.Role)).arg(count));
    }

    // Labels, identifiers and both markers are written into column 0, so the identifier column
    // must be that column.
    const int nrCol = colOfRole("FColNr");
    if (nrCol != 0)
        Fail(aDef, QStringLiteral("the identifier column must be the first column"));

    TKVTemplateFrame frame;
    // Example: with 3 intro lines in rows 0 to 2, row 3 stays empty, StartRow is 4, TitleRow is 5
    // and data starts at 6; with 10 data rows, LastDataRow is 15 and EndRow is 16.
    frame.StartRow = int(intro.size()) + 1;
    frame.TitleRow = frame.StartRow + 1;
    const int firstDataRow = frame.TitleRow + 1;
    const int dataRows = int(table->Rows.size());
    frame.LastDataRow = frame.TitleRow + dataRows;
    frame.EndRow = frame.LastDataRow + 1;
    // With a footer, the last footer row is EndRow + 10, so the example above needs 27 rows;
    // without a footer, EndRow is the last row.
    const int rowCount = aDef.HasRowSum ? frame.EndRow + cFooterOffsets[7] + 1 : frame.EndRow + 1;

    // Opens a batch of grid changes that EndUpdate closes after the footer.
    aGrid.BeginUpdate();
    aGrid.SetDefaultFont(QStringLiteral("Calibri"), 10);
    aGrid.SetAllColCount(colCount);
    aGrid.SetAllRowCount(rowCount);
    aGrid.ClearAll();
    for (int c = 0; c < colCount; ++c)
        aGrid.SetColWidths(c, table->Widths.value(plan[std::size_t(c)].Key, cDefaultColWidth));

    // Free text above the frame; its first line is the heading.
    for (int i = 0; i < intro.size(); ++i) {
        // Intro lines are expanded like data cells, so they may hold the version, language or
        // checksum placeholders.
        aGrid.SetCellsEx(0, i, Expand(intro[i], aTexts));
        if (i == 0) {
            aGrid.SetFontStyles(0, i, efsBold);
            aGrid.SetFontSizes(0, i, cHeadingFontSize);
        }
    }
    aGrid.SetCellsEx(0, frame.StartRow, cStartMarker);
    aGrid.SetCellsEx(0, frame.EndRow, cEndMarker);

    // Title row. A title present twice would make the table unreadable for
    // the program, so it fails here.
    QStringList titles;
    for (int c = 0; c < colCount; ++c) {
        const TSheetColumn &column = plan[std::size_t(c)];
        QString title;
        bool underline = false;
        if (column.Def) {
            title = aTexts.ProjectText(column.Def->TitleNumber);
            if (title.trimmed().isEmpty())
                Fail(aDef, QStringLiteral("project text %1 is missing").arg(column.Def->TitleNumber));
            underline = column.Def->Mandatory;
        } else {
            title = column.Extra->Title.value(aTexts.Lang, column.Extra->Id);
            underline = column.Extra->Underline;
        }
        // Titles are compared after trimming, so "A" and "A " count as the same title.
        if (titles.contains(title.trimmed()))
            Fail(aDef, QStringLiteral("title \"%1\" twice").arg(title));
        titles.append(title.trimmed());
        aGrid.SetCellsEx(c, frame.TitleRow, title);
        aGrid.SetFontStyles(c, frame.TitleRow, TGridFontStyles(efsBold | (underline ? efsUnderline : 0)));
    }

    const int activeCol = colOfRole("FColActive");
    const int activeInCECol = colOfRole("FColActiveInCEMatrix");
    const int lockCol = colOfRole("FColLock");
    // Fetched even without an active column, but a missing text fails only when an active column
    // exists.
    const QString activeText = aTexts.ProjectText(cActiveText);
    if ((activeCol >= 0 || activeInCECol >= 0) && activeText.isEmpty())
        Fail(aDef, QStringLiteral("project text %1 is missing").arg(cActiveText));

    // Data rows.
    std::vector<int> numberedRows;
    for (int i = 0; i < dataRows; ++i) {
        const TKVTemplateRow &row = table->Rows[std::size_t(i)];
        const int r = firstDataRow + i;
        for (int c = 0; c < colCount; ++c) {
            const TSheetColumn &column = plan[std::size_t(c)];
            // HasCell accepts a cell for this language or one without a language, and Text prefers
            // the language-specific cell.
            if (row.HasCell(column.Key, aTexts.Lang))
                aGrid.SetCellsEx(c, r, Expand(row.Text(column.Key, aTexts.Lang), aTexts));
            // Names and identifiers of A1's Q and B columns and the signal
            // row of the matrix read upwards.
            if (column.Extra && column.Extra->RotateRows.contains(i + 1))
                aGrid.SetRotation(c, r, 90);
        }
        if (!row.LabelRole.isEmpty()) {
            // The catalog label is written over any content the identifier cell already had.
            const TKVLabelledRowDef &label = aDef.Rows[std::size_t(aDef.RowOfRole(row.LabelRole.toLatin1().constData()))];
            const QString text = aTexts.CatalogString(label.LabelNumber + label.Base);
            if (text.isEmpty())
                Fail(aDef, QStringLiteral("catalog string %1 is missing").arg(label.LabelNumber + label.Base));
            aGrid.SetCellsEx(nrCol, r, text);
        }
        // Read back from the grid after the label is written, so for a labelled row it is the
        // catalog text that must pass IsIdentifierOf.
        const QString identifier = aGrid.GetCellsEx(nrCol, r).trimmed();
        // A row without an identifier is a heading row: its non-empty cells are set bold, and it
        // gets no start values and is not counted in the sums.
        if (identifier.isEmpty()) {
            // A heading row of the data area.
            for (int c = 0; c < colCount; ++c)
                if (!aGrid.GetCellsEx(c, r).isEmpty())
                    aGrid.SetFontStyles(c, r, efsBold);
            continue;
        }
        if (!IsIdentifierOf(aDef, identifier))
            Fail(aDef, QStringLiteral("\"%1\" is no identifier of this table").arg(identifier));
        numberedRows.push_back(r);
        // Start values of a new row (active, unlocked, no proof) where the
        // content gives none; every mark gets the colour of its value.
        for (int c : {activeCol, activeInCECol}) {
            if (c < 0)
                continue;
            if (aGrid.GetCellsEx(c, r).trimmed().isEmpty())
                aGrid.SetCellsEx(c, r, activeText);
            // Only the mark "-" counts as inactive and is coloured silver; any other value,
            // including the inserted active text, is coloured lime.
            aGrid.SetColors(c, r, aGrid.GetCellsEx(c, r).trimmed() == QLatin1String("-") ? clSilver : clLime);
        }
        if (lockCol >= 0) {
            if (aGrid.GetCellsEx(lockCol, r).trimmed().isEmpty())
                aGrid.SetCellsEx(lockCol, r, cUnlocked);
            aGrid.SetColors(lockCol, r, aGrid.GetCellsEx(lockCol, r).trimmed().startsWith(cLocked) ? clLime : clYellow);
        }
        // A missing proof column yields an empty proof, so no colour is set; an empty proof cell
        // also stays uncoloured.
        for (const char *role : {"FColVeri", "FColVali", "FColDiag"}) {
            const int c = colOfRole(role);
            const QString proof = c < 0 ? QString() : aGrid.GetCellsEx(c, r).trimmed();
            if (proof == cOK)
                aGrid.SetColors(c, r, clLime);
            else if (!proof.isEmpty())
                aGrid.SetColors(c, r, clSilver);
        }
    }

    if (aDef.HasRowSum) {
        // Exactly eight labels are required, one for each entry of cFooterOffsets.
        const QStringList labels = aContent.Footer.value(aTexts.Lang);
        if (labels.size() != 8)
            Fail(aDef, QStringLiteral("no footer labels for language %1").arg(aTexts.Lang));
        for (int k = 0; k < 8; ++k) {
            // Labels 4 and 5 belong to tester 1 and land at offsets 6 and 7; labels 6 and 7 belong
            // to tester 2 and land at offsets 9 and 10.
            const bool tester1 = k == 4 || k == 5;
            const bool tester2 = k == 6 || k == 7;
            if ((tester1 && !aDef.HasTester1) || (tester2 && !aDef.HasTester2))
                continue;
            aGrid.SetCellsEx(0, frame.EndRow + cFooterOffsets[k], labels[k]);
        }
        const int sumRow = frame.EndRow + cFooterOffsets[0];
        // Counted rows: numbered rows, only the active ones where the table
        // has an active column.
        auto isActive = [&](int r) { return activeCol < 0 || aGrid.GetCellsEx(activeCol, r).trimmed() != QLatin1String("-"); };
        for (const char *role : {"FColVeri", "FColVali", "FColDiag"}) {
            const int c = colOfRole(role);
            if (c < 0)
                continue;
            int counted = 0, proven = 0;
            for (int r : numberedRows)
                if (isActive(r)) {
                    ++counted;
                    proven += aGrid.GetCellsEx(c, r).trimmed() == cOK;
                }
            // Example: 8 of 8 proven gives OK in lime, while 7 of 8 gives 87.5, written as " 88
            // %". With no counted rows, proven equals counted, so OK is written and Percent is
            // never called.
            const bool all = proven == counted;
            aGrid.SetCellsEx(c, sumRow, all ? cOK : Percent(proven, counted));
            aGrid.SetColors(c, sumRow, all ? clLime : clSilver);
        }
        if (lockCol >= 0) {
            // Starts false when there is no numbered row, so an empty table's sum shows unlocked.
            bool allLocked = !numberedRows.empty();
            for (int r : numberedRows)
                allLocked = allLocked && aGrid.GetCellsEx(lockCol, r).trimmed().startsWith(cLocked);
            aGrid.SetCellsEx(lockCol, sumRow, allLocked ? cLocked : cUnlocked);
            aGrid.SetColors(lockCol, sumRow, allLocked ? clLime : clYellow);
        }
    }
    aGrid.EndUpdate();
    // Keys in plan order, so the index of a key in ColumnKeys is its sheet column.
    for (const TSheetColumn &column : plan)
        frame.ColumnKeys.append(column.Key);
    return frame;
}

void gWriteTemplateWorkbook(const QString &aFileName, const TKVTemplateContent &aContent,
                            const TKVTemplateTexts &aTexts, const std::string &aSheetPassword)
{
    // The order of the definitions is the order of the sheets in the workbook.
    const std::vector<TKVTableDef> &defs = gTableDefinitions();
    std::unique_ptr<TXlsFile> workbook;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const TKVTableDef &def = defs[i];
        const QString sheetName = aTexts.ProjectText(def.SheetNumber);
        if (sheetName.isEmpty())
            Fail(def, QStringLiteral("project text %1 is missing").arg(def.SheetNumber));
        TKVGridStore grid;
        const TKVTemplateFrame frame = gBuildTemplateSheet(def, aContent, aTexts, grid);

        // The first definition creates the workbook with its own sheet; each later one is added
        // under its own name.
        if (i == 0) {
            workbook = std::make_unique<TXlsFile>(sheetName.toStdString());
            workbook->SetActiveSheet(1);
        } else {
            // A result of FindSheet other than 0 is taken to mean the name already exists.
            if (workbook->FindSheet(sheetName.toStdString()) != 0)
                Fail(def, QStringLiteral("sheet name \"%1\" used twice").arg(sheetName));
            workbook->AddSheet(sheetName.toStdString());
        }
        TAdvGridExcelExport exporter(grid, *workbook);
        // Every cell is written unlocked; a protected sheet locks only the
        // columns its definition names.
        exporter.Options.ReadonlyCellsAsLocked = false;
        exporter.ExportToActiveSheet();

        if (def.Protected) {
            // A password is required only when some sheet is protected.
            if (aSheetPassword.empty())
                Fail(def, QStringLiteral("no sheet protection password"));
            for (const TKVColumnDef &c : def.Columns) {
                if (!c.LockedWhenProtected)
                    continue;
                // A defined column is always in the plan, so indexOf never returns -1 here. Rows
                // and columns are shifted by one: with TitleRow 5 and LastDataRow 15, rows 6 to 16
                // are locked, from the title row through the last data row.
                const int col = int(frame.ColumnKeys.indexOf(QLatin1String(c.Role))) + 1;
                workbook->SetRangeLocked(frame.TitleRow + 1, col, frame.LastDataRow + 1, col, true);
            }
            // Protection is applied after the locked ranges are set.
            workbook->ProtectSheet(aSheetPassword);
        }
    }
    // The first sheet is made active before the workbook is saved.
    workbook->SetActiveSheet(1);
    workbook->Save(aFileName.toStdString());
}
