// The shipped template workbooks in the installation tree: an independent
// reader (openpyxl) sees every table's sheet in tab order with the project
// texts as sheet names and title rows and the persons sheet protected, and
// every sheet passes the frame, column and identifier scan of its definition.
#include "TemplateTestSupport.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsFile.h"
#include "src/table/KVTableDefinitions.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <map>

namespace {

const char *const cOpenpyxlScript = R"PY(
import json, sys, openpyxl
from openpyxl.utils.protection import hash_password
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": []}
for ws in wb.worksheets:
    rows = list(ws.iter_rows())
    start = next(i for i, r in enumerate(rows) if r[0].value in ("\u20ac\u20ac\u20ac\u20ac", "$$$$"))
    title = rows[start + 1]
    sheet = {"name": ws.title, "protected": bool(ws.protection.sheet),
             "passwordOk": ws.protection.password == hash_password(sys.argv[2]),
             "titles": [c.value or "" for c in title],
             "underlined": [bool(c.font.u) for c in title],
             "titleLocked": [bool(c.protection.locked) for c in title],
             "cells": {}}
    for r in rows[start + 2:]:
        if r[0].value in ("\u20ac\u20ac\u20ac\u20ac", "$$$$"):
            break
        if r[0].value:
            sheet["cells"][str(r[0].value)] = [c.value or "" for c in r]
    out["sheets"].append(sheet)
print(json.dumps(out))
)PY";

class TemplateWorkbook : public ::testing::TestWithParam<const char *> {
protected:
    int Offset() const { return QString(GetParam()) == "DE" ? 10000 : 20000; }
};

TEST_P(TemplateWorkbook, OpenpyxlSeesEveryTableInTabOrderWithItsTitles)
{
    const QString file = kvtpl::InstalledTemplate(GetParam());
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    const TKVTextLibrary texts = kvtpl::SourceLibrary("KV_Template.kvt");
    const QJsonObject result = QJsonDocument::fromJson(kvtpl::RunPython(cOpenpyxlScript, {file, QStringLiteral(KV_TEST_SHEET_PASSWORD)})).object();
    const QJsonArray sheets = result["sheets"].toArray();
    const auto &defs = gTableDefinitions();
    ASSERT_EQ(sheets.size(), qsizetype(defs.size()));
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const TKVTableDef &d = defs[i];
        const QJsonObject s = sheets[qsizetype(i)].toObject();
        EXPECT_EQ(s["name"].toString(), kvtpl::ProjectText(texts, Offset(), d.SheetNumber)) << i;
        EXPECT_EQ(s["protected"].toBool(), d.Protected) << d.Key;
        // The sheet opens with the installation's protection password.
        if (d.Protected) {
            EXPECT_TRUE(s["passwordOk"].toBool()) << d.Key;
        }
        const QJsonArray titles = s["titles"].toArray();
        ASSERT_EQ(titles.size(), qsizetype(d.Columns.size())) << d.Key;
        for (std::size_t c = 0; c < d.Columns.size(); ++c) {
            const qsizetype k = qsizetype(c);
            EXPECT_EQ(titles[k].toString(), kvtpl::ProjectText(texts, Offset(), d.Columns[c].TitleNumber)) << d.Key;
            EXPECT_EQ(s["underlined"].toArray()[k].toBool(), d.Columns[c].Mandatory) << d.Key << " " << c;
            // A protected sheet locks only the columns its definition names.
            if (d.Protected) {
                EXPECT_EQ(s["titleLocked"].toArray()[k].toBool(), d.Columns[c].LockedWhenProtected) << c;
            }
        }
    }
    // The project sheet: language row and the program's version in the version cell.
    const QJsonObject project = sheets[0].toObject()["cells"].toObject();
    const TKVTableDef &p = defs[0];
    const int text = p.ColumnOfRole("FColText");
    EXPECT_EQ(project["P0"].toArray()[text].toString(), QString(GetParam()));
    EXPECT_EQ(project["P3"].toArray()[text].toString(), QStringLiteral(KV_TEST_FILE_VERSION));
    EXPECT_EQ(project.size(), 20);
}

// What the table model checks when it loads a sheet: a frame in the
// identifier column, every defined title exactly once, mandatory titles
// underlined, identifiers of the table's prefixes, each labelled row once,
// and the footer of tables with a sum row.
TEST_P(TemplateWorkbook, EverySheetPassesTheFrameColumnAndIdentifierScan)
{
    const QString file = kvtpl::InstalledTemplate(GetParam());
    const TKVTextLibrary texts = kvtpl::SourceLibrary("KV_Template.kvt");
    const TKVTextLibrary messages = kvtpl::SourceLibrary("KV_Language_" + QString(GetParam()) + ".kvt");
    TXlsFile wb;
    ASSERT_NO_THROW(wb.Open(file.toStdString()));
    for (const TKVTableDef &d : gTableDefinitions()) {
        SCOPED_TRACE(d.Key);
        wb.SetActiveSheetByName(kvtpl::ProjectText(texts, Offset(), d.SheetNumber).toStdString());
        TKVGridStore grid;
        TAdvGridExcelImport(grid, wb).ImportActiveSheet();

        std::vector<int> markers;
        for (int r = 0; r < grid.AllRowCount(); ++r) {
            const QString t = grid.GetCellsEx(0, r);
            if (t == QStringLiteral("€€€€") || t == QStringLiteral("$$$$"))
                markers.push_back(r);
        }
        ASSERT_EQ(markers.size(), 2u);
        const int title = markers[0] + 1, end = markers[1];
        ASSERT_LT(title, end);
        // Free text above the frame.
        EXPECT_FALSE(grid.GetCellsEx(0, 0).isEmpty());

        std::map<QString, int> found;
        for (int c = 0; c < grid.AllColCount(); ++c) {
            const QString t = grid.GetCellsEx(c, title).trimmed();
            if (!t.isEmpty()) {
                EXPECT_TRUE(found.emplace(t, c).second) << "title twice: " << t.toStdString();
            }
        }
        for (const TKVColumnDef &c : d.Columns) {
            const QString t = kvtpl::ProjectText(texts, Offset(), c.TitleNumber);
            ASSERT_TRUE(found.count(t)) << "missing column " << t.toStdString();
            EXPECT_EQ(bool(grid.FontStyles(found[t], title) & efsUnderline), c.Mandatory) << t.toStdString();
        }

        QString prefixes = d.RowPrefixes.join('|');
        const QRegularExpression identifier("^(" + prefixes + ")(" + (d.IdentifierZeroAllowed ? "0|" : "")
                                            + "[1-9][0-9]*)$");
        std::map<QString, int> identifiers;
        for (int r = title + 1; r < end; ++r) {
            const QString id = grid.GetCellsEx(0, r).trimmed();
            if (id.isEmpty())
                continue;
            EXPECT_TRUE(identifier.match(id).hasMatch()) << id.toStdString();
            ++identifiers[id];
        }
        for (const auto &[id, count] : identifiers)
            EXPECT_EQ(count, 1) << id.toStdString();
        for (const TKVLabelledRowDef &r : d.Rows)
            EXPECT_EQ(identifiers[messages.Text(quint32(r.LabelNumber + r.Base), 32768)], 1) << r.Role;
        // The header rows of the data area carry no identifier (A1: Q and B
        // names and equipment identifiers, free row; B4: the signal row).
        for (int r = title + 1; r < title + d.FirstContentRow && r < end; ++r) {
            const QString id = grid.GetCellsEx(0, r).trimmed();
            EXPECT_TRUE(id.isEmpty() || id == "C0") << "header row " << r - title << ": " << id.toStdString();
        }

        if (d.HasRowSum) {
            // The footer directly below the end marker: sum row first.
            ASSERT_GE(grid.AllRowCount(), end + 11);
            for (const char *role : {"FColVeri", "FColVali", "FColDiag"}) {
                const int col = d.ColumnOfRole(role);
                if (col >= 0) {
                    EXPECT_FALSE(grid.GetCellsEx(col, end + 1).isEmpty()) << role;
                }
            }
        } else {
            EXPECT_LE(grid.AllRowCount(), end + 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TemplateWorkbook, ::testing::Values("DE", "EN"));

} // namespace
