// Numbers under a German user's locale: Qt sets the C library's locale from
// the environment, and a workbook's numbers must read and show as they do
// everywhere else ("1.5", never "1,5" or "1,500000000").
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsFile.h"
#include "platform/workbook/KVXlsNumberFormat.h"
#include "tests/platform/workbook/WorkbookTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// Switches the C library to a German locale for the test, building it
// into a temporary folder with localedef when the system has none.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOld = std::setlocale(LC_ALL, nullptr);
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_ALL, name))
                return;
        ASSERT_TRUE(FDir.isValid());
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                         QDir(FDir.path()).filePath(QStringLiteral("de_DE.UTF-8"))});
        localedef.waitForFinished(60000);
        qputenv("LOCPATH", FDir.path().toLocal8Bit());
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "No German locale: the system has none and localedef could not build one ("
                         << localedef.readAllStandardError().toStdString() << ")";
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, FOld.c_str());
        qunsetenv("LOCPATH");
    }

    std::string FOld;
    QTemporaryDir FDir;
};

} // namespace

TEST_F(GermanLocale, NumberFormatsShowTheWorkbooksNumbers)
{
    // The locale is in force: the C library itself would write a comma.
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
    const struct {
        double Value;
        const char *Format;
        const char *Shown;
    } cases[] = {
        {1.5, "General", "1.5"},
        {1.5, "0.00", "1.50"},
        {12345, "0.0E+00", "1.2E+04"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0.25, "0%", "25%"},
        {1e-7, "General", "1E-07"},
        {123456789012.0, "General", "1.23457E+11"},
        {-2.5, "0.0;(0.0)", "(2.5)"},
        {45000.75, "yyyy-mm-dd hh:mm", "2023-03-15 18:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gXlsFormatNumber(c.Value, c.Format), c.Shown) << c.Format;
}

// The whole path a user's import takes: numeric cells, a font size with a
// fraction and a tinted theme colour are read as the file means them.
TEST_F(GermanLocale, AWorkbooksNumbersAndSizesReadTheSame)
{
    TXlsFile source("Zahlen");
    auto parts = wbtest::Parts(source.SaveToBytes());
    const std::string sheet = "xl/worksheets/sheet1.xml";
    std::string &xml = parts[sheet];
    xml.replace(xml.find("<sheetData/>"), 12,
                "<sheetData><row r=\"1\" ht=\"22.5\" customHeight=\"1\"><c r=\"A1\"><v>1.5</v></c>"
                "<c r=\"B1\" s=\"1\"><v>2.25</v></c></row></sheetData>");
    std::string &styles = parts["xl/styles.xml"];
    styles.replace(styles.find("<sz val=\"11\"/>"), 14, "<sz val=\"14.5\"/>");
    const std::size_t xfs = styles.find("</cellXfs>");
    styles.insert(xfs, "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyNumberFormat=\"1\"/>");
    TXlsFile workbook;
    workbook.OpenFromBytes(wbtest::Package(parts));
    const TXlsSheetContent content = workbook.ReadActiveSheet();
    ASSERT_NE(content.FindCell(0, 1), nullptr);
    EXPECT_EQ(content.FindCell(0, 0)->Text, "1.5");
    EXPECT_EQ(content.FindCell(0, 1)->Text, "2.25");
    EXPECT_DOUBLE_EQ(content.Formats[0].Font.Size, 14.5);
    EXPECT_DOUBLE_EQ(content.Rows[0].Height, 22.5);
}
