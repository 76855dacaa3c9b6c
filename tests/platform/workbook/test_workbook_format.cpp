// Display texts of numbers, dates and Booleans, and the protection password verifier.
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsNumberFormat.h"
#include "platform/workbook/KVXlsProtection.h"
#include "tests/platform/workbook/WorkbookTestSupport.h"

#include <QJsonArray>
#include <gtest/gtest.h>

// Each case formats one value with one code through gXlsFormatNumber and compares the exact text;
// a failure prints the code and the value.
TEST(WorkbookNumberFormat, ShowsWhatASpreadsheetShows)
{
    struct TCase {
        double Value;
        const char *Format;
        const char *Expected;
    };
    // The General cases pin an 11-character limit: 1234567.891234 shows as 1234567.891, and the
    // 12-digit 123456789012 becomes 1.23457E+11. Date serials count days in the 1900 system, so
    // 45356 is 2024-03-05 and serial 60 is the 1900-02-29 that system keeps. A time is the
    // fraction of a day: 0.75 is 18:00, shown as 6:00 PM. A trailing comma in #,##0.0, divides by
    // 1000, turning 1500 into 1.5.
    const TCase cases[] = {
        {0, "General", "0"},
        {42, "General", "42"},
        {-3.5, "General", "-3.5"},
        {0.1 + 0.2, "General", "0.3"},
        {1.0 / 3, "General", "0.333333333"},
        {1234567.891234, "General", "1234567.891"},
        {123456789012.0, "General", "1.23457E+11"},
        {0.000012345, "General", "1.2345E-05"},
        {1234.5, "#,##0.00", "1,234.50"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {1234567, "#,##0", "1,234,567"},
        {0.256, "0%", "26%"},
        {0.256, "0.00%", "25.60%"},
        {3.14159, "0.00", "3.14"},
        {7, "000", "007"},
        {12345.678, "0.00E+00", "1.23E+04"},
        {-5, "0;(0)", "(5)"},
        {0, "0;-0;\"zero\"", "zero"},
        {1500, "#,##0.0,\" k\"", "1.5 k"},
        {45356, "yyyy-mm-dd", "2024-03-05"},
        {45356.6041666667, "yyyy-mm-dd h:mm:ss", "2024-03-05 14:30:00"},
        {45356, "d-mmm-yy", "5-Mar-24"},
        {45356, "dddd, mmmm d", "Tuesday, March 5"},
        {0.75, "h:mm AM/PM", "6:00 PM"},
        {1.5, "[h]:mm", "36:00"},
        {60, "yyyy-mm-dd", "1900-02-29"},
        {61, "yyyy-mm-dd", "1900-03-01"},
        {45356, "mm-dd-yy", "03-05-24"},
        {12, "\"No. \"0", "No. 12"},
        {9.5, "[$€-407] #,##0.00", "€ 9.50"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(gXlsFormatNumber(c.Value, c.Format), c.Expected) << c.Format << " of " << c.Value;
    // The 1904 date system counts from 1904-01-01.
    EXPECT_EQ(gXlsFormatNumber(0, "yyyy-mm-dd", true), "1904-01-01");
    // Builtin id 14 maps to its code, and the code 0.00% maps back to id 10, so both lookup
    // directions are covered.
    EXPECT_EQ(gXlsBuiltinNumberFormat(14), "mm-dd-yy");
    EXPECT_EQ(gXlsBuiltinNumberFormatId("0.00%"), 10);
}

// openpyxl's hash_password is the reference: each of five passwords, including a non-ASCII one and
// a 16-character one, must hash to the same text.
TEST(WorkbookProtection, PasswordVerifierMatchesOpenpyxl)
{
    const char *passwords[] = {"c7d1f3a5", "a", "password", "Überwachung", "0123456789abcdef"};
    QJsonArray expected = wbtest::RunPython(QStringLiteral(R"(
import json, sys
from openpyxl.utils.protection import hash_password
print(json.dumps([hash_password(p) for p in sys.argv[1:]]))
)"),
                                            {"c7d1f3a5", "a", "password", QStringLiteral("Überwachung"),
                                             "0123456789abcdef"})
                              .array();
    // Guards the index loop below: the script must return one hash per argument, in argv order,
    // matching the order of passwords.
    ASSERT_EQ(expected.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gXlsLegacyPasswordHash(passwords[i]), expected[i].toString().toStdString()) << passwords[i];
    // An empty password yields an empty string, not a hash.
    EXPECT_EQ(gXlsLegacyPasswordHash(""), "");
}

TEST(WorkbookSizes, PixelsSurviveTheUnitsOfTheSheet)
{
    // Every pixel size from 0 to 600 must come back unchanged after conversion to sheet units and
    // back, for widths and heights alike.
    for (int px = 0; px <= 600; ++px) {
        EXPECT_EQ(gXlsColWidthToPixels(gXlsColWidthFromPixels(px)), px) << "width " << px;
        EXPECT_EQ(gXlsRowHeightToPixels(gXlsRowHeightFromPixels(px)), px) << "height " << px;
    }
    // 64 pixels give about 8.43 characters; 20 pixels give 15 points, that is 0.75 point per
    // pixel.
    EXPECT_NEAR(gXlsColWidthFromPixels(64), 8.43, 0.01);   // the spreadsheet default column
    EXPECT_DOUBLE_EQ(gXlsRowHeightFromPixels(20), 15.0);
}
