// Every sheet of the shipped template workbooks, opened through the project
// object into a table window on a page of a plain host widget (no main
// window exists), whose column and row arrays are filled from the table
// definitions, passes the table model's frame, column and identifier scan
// without any message.
#include "TemplateTestSupport.h"

#include "platform/grid/TKVGridStore.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "src/project/KVProject.h"
#include "src/table/FMaster.h"
#include "src/table/KVTableDefinitions.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVDefinedTable.h"
#include "tests/support/KVScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <map>
#include <memory>
#include <string>

namespace {

class TemplateScan : public ::testing::TestWithParam<const char *> {
protected:
    TInstalledProgram FProgram;
};

TEST_P(TemplateScan, EverySheetPassesTheTableModelScanWithoutMessage)
{
    const QString lang = GetParam();
    const int offset = lang == "DE" ? 10000 : 20000;
    const TKVTextLibrary texts = kvtpl::SourceLibrary("KV_Template.kvt");
    const TKVTextLibrary messages = kvtpl::SourceLibrary("KV_Language_" + lang + ".kvt");
    TKVProject &project = gProject();
    ASSERT_NO_THROW(project.OpenWorkbook(kvtpl::InstalledTemplate(lang)));
    EXPECT_EQ(project.LanguageOffset(), offset);
    EXPECT_EQ(project.FileName(), QFileInfo(kvtpl::InstalledTemplate(lang)).absoluteFilePath());

    // Any widget can host the pages the tables work on.
    QWidget host;
    QList<TQELAdvTabSheet *> pages;
    for (const TKVTableDef &d : gTableDefinitions())
        pages << new TQELAdvTabSheet(QString::fromLatin1(d.Key), QString::fromLatin1(d.Key), &host);
    project.SetPages(pages);
    std::vector<std::unique_ptr<TfrmDefinedTable>> tables;
    for (int i = 0; i < int(gTableDefinitions().size()); ++i)
        tables.push_back(std::make_unique<TfrmDefinedTable>(
            gTableDefinitions()[std::size_t(i)],
            [&texts, offset](int aNumber) { return texts.Text(quint32(offset + aNumber), 32768); },
            [&messages](int aIdent) { return messages.Text(quint32(aIdent), 32768); }, pages[i], pages[i]));
    ASSERT_EQ(project.Tables().size(), qsizetype(tables.size()));

    for (int i = 0; i < int(tables.size()); ++i) {
        const TKVTableDef &d = gTableDefinitions()[std::size_t(i)];
        SCOPED_TRACE(d.Key);
        TfrmDefinedTable &table = *tables[std::size_t(i)];
        EXPECT_EQ(project.Table(i), &table); // the tables in page order
        EXPECT_TRUE(project.WorksheetNames().contains(table.WorksheetName()));

        TScriptedDialogs dialogs;
        EXPECT_NO_THROW(table.OpenTable(&table)); // reads the sheet and scans it
        EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
        EXPECT_FALSE(project.FatalProjectClosePending());

        // The scan found every defined column at its place in the sheet.
        for (std::size_t c = 0; c < d.Columns.size(); ++c)
            EXPECT_EQ(table.Index(d.Columns[c].Role), int(c)) << d.Columns[c].Role;
        EXPECT_EQ(table.FColLastX, d.LastXIndex);
        // Labelled rows: the first data rows in content order.
        for (const TKVLabelledRowDef &r : d.Rows)
            EXPECT_EQ(table.GetCell(0, table.RowIndex(r.Role)).trimmed(),
                      messages.Text(quint32(r.LabelNumber + r.Base), 32768));
        if (d.Key == std::string("project")) {
            EXPECT_EQ(table.RowIndex("FRowP3"), 4);
            EXPECT_EQ(table.GetCell(table.Index("FColText"), table.RowIndex("FRowP3")),
                      QStringLiteral(KV_TEST_FILE_VERSION));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TemplateScan, ::testing::Values("DE", "EN"));

} // namespace
