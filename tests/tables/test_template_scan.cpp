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
#include "tests/support/KVScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <map>
#include <memory>
#include <string>

namespace {

// A table window configured only from its definition: the titles and labels
// are the texts of the given language, and each role's index lands in the
// engine field of that name (or in a slot of its own for the roles that only
// the concrete table windows have).
class TfrmDefinedTable : public TfrmMasterTable {
public:
    TfrmDefinedTable(const TKVTableDef &aDef, const TKVTextLibrary &aTexts, int aOffset,
                     const TKVTextLibrary &aMessages, TQELAdvTabSheet *aPage)
        : TfrmMasterTable(nullptr, aPage, aPage), FDef(aDef)
    {
        const std::map<std::string, int *> fields = {
            {"FColNr", &FColNr},           {"FColName", &FColName},       {"FColActive", &FColActive},
            {"FColLock", &FColLock},       {"FColVeri", &FColVeri},       {"FColDiag", &FColDiag},
            {"FColVali", &FColVali},       {"FColComment", &FColComment}, {"FColCommentTester", &FColCommentTester},
            {"FColReference", &FColReference}, {"FColDocument", &FColDocument},
            {"FColActiveInCEMatrix", &FColActiveInCEMatrix}};
        for (const TKVColumnDef &c : aDef.Columns) {
            const auto it = fields.find(c.Role);
            int *index = it != fields.end() ? it->second : &FOtherFields[c.Role];
            FColumnArr.push_back({aTexts.Text(quint32(aOffset + c.TitleNumber), 32768), index, c.Mandatory});
        }
        FColumnArrLastXIndex = aDef.LastXIndex;
        for (const TKVLabelledRowDef &r : aDef.Rows)
            FRowArr.push_back({aMessages.Text(quint32(r.LabelNumber + r.Base), 32768), &FOtherFields[r.Role]});
        FRowArrLastXIndex = int(FRowArr.size()) - 1;
        for (int i = 0; i < aDef.RowPrefixes.size() && i < int(FCharRow.size()); ++i)
            FCharRow[std::size_t(i)] = aDef.RowPrefixes[i];
        for (int i = 0; i < aDef.ColPrefixes.size() && i < int(FCharCol.size()); ++i)
            FCharCol[std::size_t(i)] = aDef.ColPrefixes[i];
        FRowTitle = 0;
        FRowFirstX = aDef.FirstDataRow;
        FRowFirstContentX = aDef.FirstContentRow;
        FHasRowSum = aDef.HasRowSum;
        FHasTester1 = aDef.HasTester1;
        FHasTester2 = aDef.HasTester2;
        FHasDoubledRows = aDef.HasDoubledRows;
        FHasActive = aDef.HasRole("FColActive");
        FHasActiveInCE = aDef.HasRole("FColActiveInCEMatrix");
        FHasLock = aDef.HasRole("FColLock");
        FHasVeri = aDef.HasRole("FColVeri");
        FHasVali = aDef.HasRole("FColVali");
        FHasDiag = aDef.HasRole("FColDiag");
        FHasReference = aDef.HasRole("FColReference");
        FSheetName = aTexts.Text(quint32(aOffset + aDef.SheetNumber), 32768);
    }

    void OpenTable(QObject *aSender) override { ScanAndCheckTable(aSender); }
    bool IsTableInPhase(int) override { return true; }
    void SetUserAccessRights(int) override {}
    QString WorksheetName() const override { return FSheetName; }

protected:
    bool IdentifierZeroAllowed() const override { return FDef.IdentifierZeroAllowed; }
    bool AcceptsForeignIdentifiers() const override { return false; }

public:

    int Index(const char *aRole) const
    {
        const int c = FDef.ColumnOfRole(aRole);
        return c < 0 ? -1 : *FColumnArr[std::size_t(c)].Index;
    }
    int RowIndex(const char *aRole) const { return FOtherFields.at(aRole); }

private:
    const TKVTableDef &FDef;
    std::map<std::string, int> FOtherFields;
    QString FSheetName;
};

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
        tables.push_back(std::make_unique<TfrmDefinedTable>(gTableDefinitions()[std::size_t(i)], texts, offset,
                                                             messages, pages[i]));
    ASSERT_EQ(project.Tables().size(), qsizetype(tables.size()));

    for (int i = 0; i < int(tables.size()); ++i) {
        const TKVTableDef &d = gTableDefinitions()[std::size_t(i)];
        SCOPED_TRACE(d.Key);
        TfrmDefinedTable &table = *tables[std::size_t(i)];
        EXPECT_EQ(project.Table(i), &table); // the tables in page order
        EXPECT_TRUE(project.WorksheetNames().contains(table.WorksheetName()));

        TScriptedDialogs dialogs;
        EXPECT_NO_THROW(table.ImportTable(&table));
        EXPECT_NO_THROW(table.OpenTable(&table));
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
