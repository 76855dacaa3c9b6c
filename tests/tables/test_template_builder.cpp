// The template builder on small content sources: the sums of the footer, the
// start values of numbered rows, and the refusal of content that does not fit
// the table definition.
#include "TemplateTestSupport.h"

#include "KVTemplateBuilder.h"
#include "platform/grid/TKVGridStore.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class TemplateBuilder : public ::testing::Test {
protected:
    TKVTextLibrary FTexts = kvtpl::SourceLibrary("KV_Template.kvt");
    TKVTextLibrary FMessages = kvtpl::SourceLibrary("KV_Language_DE.kvt");

    TKVTemplateTexts Texts()
    {
        TKVTemplateTexts t;
        t.ProjectText = [this](int n) { return FTexts.Text(quint32(10000 + n), 32768); };
        t.CatalogString = [this](int n) { return FMessages.Text(quint32(n), 32768); };
        t.Lang = "de";
        t.LangCode = "DE";
        t.Version = "9.8.7.6";
        return t;
    }

    static TKVTemplateContent Content(const QString &aSections)
    {
        const QString text = "KVTEMPLATE 1\nfooter.de\tS\tVD\tVN\tSig\tT1D\tT1N\tT2D\tT2N\n" + aSections;
        return gParseTemplateContent(text.toUtf8(), "test");
    }

    // Builds the table; returns the grid.
    TKVTemplateFrame Build(const char *aKey, const QString &aSections, TKVGridStore &aGrid)
    {
        return gBuildTemplateSheet(*gFindTableDefinition(aKey), Content(aSections), Texts(), aGrid);
    }
};

TEST_F(TemplateBuilder, NumberedRowsStartActiveAndUnlockedAndTheFooterSumsTheirProofs)
{
    const TKVTableDef &d = *gFindTableDefinition("measures");
    const int veri = d.ColumnOfRole("FColVeri"), active = d.ColumnOfRole("FColActive");
    struct TCase {
        const char *Rows;
        const char *Sum;
        TColorRef Color;
    };
    const TCase cases[] = {
        // One of two counted rows proven; the inactive third row does not count.
        {"row\tFColNr=R1\tFColVeri=OK\nrow\tFColNr=R2\nrow\tFColNr=R3\tFColActive=-\n", " 50 %", clSilver},
        {"row\tFColNr=R1\tFColVeri=OK\nrow\tFColNr=R2\tFColVeri=OK\n", "OK", clLime},
        // No counted row at all: proven.
        {"row\tFColName=Heading\n", "OK", clLime},
        // 1 of 8 is 12.5 %, rounded to the even 12.
        {"row\tFColNr=R1\tFColVeri=OK\nrow\tFColNr=R2\nrow\tFColNr=R3\nrow\tFColNr=R4\n"
         "row\tFColNr=R5\nrow\tFColNr=R6\nrow\tFColNr=R7\nrow\tFColNr=R8\n", " 12 %", clSilver},
    };
    for (const TCase &c : cases) {
        TKVGridStore grid;
        const TKVTemplateFrame f = Build("measures", "[measures]\nintro.de\tA3\n" + QString::fromUtf8(c.Rows), grid);
        const int sumRow = f.EndRow + 1;
        EXPECT_EQ(grid.GetCellsEx(veri, sumRow), QString::fromUtf8(c.Sum)) << c.Rows;
        EXPECT_EQ(grid.Colors(veri, sumRow), c.Color) << c.Rows;
        EXPECT_EQ(grid.GetCellsEx(0, f.EndRow + 2), "VD");
        EXPECT_EQ(grid.GetCellsEx(0, f.EndRow + 10), "T2N");
        for (int r = f.TitleRow + 1; r <= f.LastDataRow; ++r) {
            if (grid.GetCellsEx(0, r).isEmpty())
                continue;
            const QString a = grid.GetCellsEx(active, r);
            EXPECT_TRUE(a == "-" || a == FTexts.Text(14001, 32768)) << a.toStdString();
            EXPECT_EQ(grid.Colors(active, r), a == "-" ? clSilver : clLime);
        }
    }
}

TEST_F(TemplateBuilder, LockSumIsLockedOnlyWhenEveryNumberedRowIsLocked)
{
    const int lock = gFindTableDefinition("iolist")->ColumnOfRole("FColLock");
    TKVGridStore grid;
    TKVTemplateFrame f = Build("iolist", "[iolist]\nintro.de\tIO\nrow\tFColNr=I1\tFColLock=x\nrow\tFColNr=O1\n", grid);
    EXPECT_EQ(grid.GetCellsEx(lock, f.TitleRow + 2), "o");
    EXPECT_EQ(grid.Colors(lock, f.TitleRow + 2), clYellow);
    EXPECT_EQ(grid.Colors(lock, f.TitleRow + 1), clLime);
    EXPECT_EQ(grid.GetCellsEx(lock, f.EndRow + 1), "o");
    f = Build("iolist", "[iolist]\nintro.de\tIO\nrow\tFColNr=I1\tFColLock=x\nrow\tFColNr=O1\tFColLock=x\n", grid);
    EXPECT_EQ(grid.GetCellsEx(lock, f.EndRow + 1), "x");
    EXPECT_EQ(grid.Colors(lock, f.EndRow + 1), clLime);
    // An empty table is not "all locked".
    f = Build("iolist", "[iolist]\nintro.de\tIO\n", grid);
    EXPECT_EQ(f.LastDataRow, f.TitleRow);
    EXPECT_EQ(grid.GetCellsEx(lock, f.EndRow + 1), "o");
}

TEST_F(TemplateBuilder, LabelledRowsCarryTheCatalogLabelAndPlaceholdersAreFilled)
{
    QString rows;
    for (int i = 0; i < 20; ++i)
        rows += QStringLiteral("row\tlabel=FRowP%1\n").arg(i);
    rows.replace("row\tlabel=FRowP3\n", "row\tlabel=FRowP3\tFColText={version}\tFColName.de=Formatversion:\tFColName.en=Format version:\n");
    rows.replace("row\tlabel=FRowP0\n", "row\tlabel=FRowP0\tFColText={lang}\n");
    TKVGridStore grid;
    const TKVTemplateFrame f = Build("project", "[project]\nintro.de\tProjekt\n" + rows, grid);
    EXPECT_EQ(grid.GetCellsEx(0, f.StartRow), QStringLiteral("€€€€"));
    EXPECT_EQ(grid.GetCellsEx(0, f.EndRow), QStringLiteral("$$$$"));
    EXPECT_EQ(grid.GetCellsEx(0, f.TitleRow), "_Nr");
    EXPECT_EQ(grid.GetCellsEx(0, f.TitleRow + 4), "P3");
    EXPECT_EQ(grid.GetCellsEx(2, f.TitleRow + 4), "9.8.7.6");
    EXPECT_EQ(grid.GetCellsEx(1, f.TitleRow + 4), "Formatversion:");
    EXPECT_EQ(grid.GetCellsEx(2, f.TitleRow + 1), "DE");
    EXPECT_EQ(grid.GetCellsEx(0, f.TitleRow + 20), "P19");
    // Mandatory titles are underlined, the others not.
    EXPECT_TRUE(grid.FontStyles(2, f.TitleRow) & efsUnderline);
    EXPECT_FALSE(grid.FontStyles(3, f.TitleRow) & efsUnderline);
    // The project sheet has no footer.
    EXPECT_EQ(grid.AllRowCount(), f.EndRow + 1);
}

TEST_F(TemplateBuilder, ContentThatDoesNotFitTheTableIsRefused)
{
    const char *const bad[] = {
        "[measures]\nintro.de\tA3\nrow\tFColSymbol=x\n",             // a column the table lacks
        "[measures]\nintro.de\tA3\nrow\tFColNr=SF1\n",               // another table's prefix
        "[measures]\nintro.de\tA3\nrow\tFColNr=R01\n",               // leading zero
        "[measures]\nintro.de\tA3\nrow\tFColNr=R0\n",                // numbers start at 1 here
        "[measures]\nintro.de\tA3\nrow\tFColNr=r1\n",                // small letter
        "[measures]\nintro.de\tA3\nrow\tlabel=FRowP0\n",             // a label of another table
        "[measures]\nintro.en\tA3 only English\n",                   // no German free text
        "[codereview]\nintro.de\tC1\nrow\tlabel=FRowCR1\n",          // labelled rows missing
        "[codereview]\nintro.de\tC1\nrow\tlabel=FRowCR1\nrow\tlabel=FRowCR1\nrow\tlabel=FRowCR2\n"
        "row\tlabel=FRowCR3\nrow\tlabel=FRowCR4\nrow\tlabel=FRowCR5\nrow\tlabel=FRowCR6\n",  // one twice
    };
    for (const char *content : bad) {
        const QString sections = QString::fromUtf8(content);
        const char *key = sections.startsWith("[codereview]") ? "codereview" : "measures";
        TKVGridStore grid;
        EXPECT_THROW(Build(key, sections, grid), std::runtime_error) << content;
    }
    // A missing project text is an error, not an empty title.
    TKVTemplateTexts texts = Texts();
    texts.ProjectText = [this](int n) { return n == 404 ? QString() : FTexts.Text(quint32(10000 + n), 32768); };
    TKVGridStore grid;
    EXPECT_THROW(gBuildTemplateSheet(*gFindTableDefinition("measures"),
                                     Content("[measures]\nintro.de\tA3\nrow\tFColNr=R1\n"), texts, grid),
                 std::runtime_error);
    // So is a title that two columns share.
    texts.ProjectText = [this](int n) { return FTexts.Text(quint32(10000 + (n == 404 ? 403 : n)), 32768); };
    EXPECT_THROW(gBuildTemplateSheet(*gFindTableDefinition("measures"),
                                     Content("[measures]\nintro.de\tA3\nrow\tFColNr=R1\n"), texts, grid),
                 std::runtime_error);
}

// Later content (the example project) adds block columns: Q and B columns of
// A1 between FColSelfQuit and FColPLr, named and identified in rows 1 and 2.
TEST_F(TemplateBuilder, AddedColumnsStandAfterTheirNeighbourAndReadUpwardsInTheHeaderRows)
{
    const TKVTableDef &d = *gFindTableDefinition("sftable");
    TKVGridStore grid;
    const TKVTemplateFrame f = Build("sftable",
        "[sftable]\nintro.de\tA1\n"
        "column\tB1\tafter=FColSelfQuit\trotate=1,2\n"
        "column\tQ1\tafter=FColSelfQuit\trotate=1,2\n"     // inserted after B1: the content's order stays
        "column\tB2\tafter=B1\trotate=1,2\ttitle.de=B2\n"
        "row\tB1=Schütz Spindel\tQ1=Quittiertaster\nrow\tB1=-Q3\tQ1=-S10\nrow\n"
        "row\tFColNr=SF1\tB1=A\tQ1=Q\n", grid);
    const int selfQuit = d.ColumnOfRole("FColSelfQuit");
    ASSERT_EQ(grid.AllColCount(), int(d.Columns.size()) + 3);
    EXPECT_EQ(grid.GetCellsEx(selfQuit + 1, f.TitleRow), "B1");
    EXPECT_EQ(grid.GetCellsEx(selfQuit + 2, f.TitleRow), "Q1");
    EXPECT_EQ(grid.GetCellsEx(selfQuit + 3, f.TitleRow), "B2");
    EXPECT_EQ(grid.GetCellsEx(selfQuit + 4, f.TitleRow), FTexts.Text(10208, 32768));  // _PLr moved right
    EXPECT_EQ(f.ColumnKeys.indexOf("FColPLr"), selfQuit + 4);
    EXPECT_EQ(grid.GetCellsEx(selfQuit + 1, f.TitleRow + 1), QStringLiteral("Schütz Spindel"));
    EXPECT_EQ(grid.GetCellsEx(selfQuit + 2, f.TitleRow + 2), "-S10");
    EXPECT_EQ(grid.Rotation(selfQuit + 1, f.TitleRow + 1), 90);
    EXPECT_EQ(grid.Rotation(selfQuit + 1, f.TitleRow + 2), 90);
    EXPECT_EQ(grid.Rotation(selfQuit + 1, f.TitleRow + 4), 0);
    EXPECT_EQ(grid.GetCellsEx(selfQuit + 2, f.TitleRow + 4), "Q");
    // The start values still reach the defined columns behind the block.
    EXPECT_EQ(grid.GetCellsEx(d.ColumnOfRole("FColLock") + 3, f.TitleRow + 4), "o");

    const char *const bad[] = {
        "column\tQ1\tafter=FColNothing\n",             // no such neighbour
        "column\tFColName\tafter=FColNr\n",            // a defined column
        "column\tQ1\tafter=FColSelfQuit\ttitle.de=_SFK\n",  // a title the table already has
        "row\tQ9=Q\n",                                  // a cell of a column nobody added
    };
    for (const char *content : bad) {
        TKVGridStore g;
        EXPECT_THROW(Build("sftable", "[sftable]\nintro.de\tA1\n" + QString::fromUtf8(content), g), std::runtime_error)
            << content;
    }
}

TEST_F(TemplateBuilder, MalformedContentSourcesNameTheirLine)
{
    struct TCase {
        const char *Text;
        const char *Where;
    };
    const TCase cases[] = {
        {"KVTEMPLATE 2\n", "test:1:"},
        {"KVTEMPLATE 1\nrow\tFColNr=R1\n", "test:2:"},                       // outside a section
        {"KVTEMPLATE 1\n[measures]\nrow\tFColNr\n", "test:3:"},             // cell without "="
        {"KVTEMPLATE 1\n[measures]\nintro.fr\tx\n", "test:3:"},             // unknown language
        {"KVTEMPLATE 1\nfooter.de\ta\tb\n", "test:2:"},                     // too few footer labels
        {"KVTEMPLATE 1\n[measures]\nwidth\tFColName=wide\n", "test:3:"},
        {"KVTEMPLATE 1\n[measures]\n[measures]\n", "test:3:"},
        {"KVTEMPLATE 1\n[measures]\nrow", "test:3:"},                       // truncated: no final line feed
        {"KVTEMPLATE 1\n[sftable]\ncolumn\tQ1\n", "test:3:"},                // no neighbour named
        {"KVTEMPLATE 1\n[sftable]\ncolumn\tQ1\tafter=FColSelfQuit\trotate=x\n", "test:3:"},
        {"KVTEMPLATE 1\n[sftable]\ncolumn\tQ1\tafter=FColSelfQuit\ncolumn\tQ1\tafter=FColSelfQuit\n", "test:4:"},
    };
    for (const TCase &c : cases) {
        try {
            gParseTemplateContent(QByteArray(c.Text), "test");
            ADD_FAILURE() << "accepted: " << c.Text;
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.Where), std::string::npos) << e.what();
        }
    }
}

} // namespace
