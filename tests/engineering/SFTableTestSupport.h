#pragma once

// The safety function table opened from the shipped template workbook, on a
// page of a plain host widget (no main window), with helpers that shape its
// Q and B columns and SF rows as a user would have them.

#include "src/engineering/FSFTable.h"
#include "tests/support/KVInstalledProgram.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

class TQELAdvTabSheet;

namespace kvsf {

class TSFTableTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Opens A1 of the template of a language ("DE" or "EN") with the rights
    // of role aRole (7: superuser, every right).
    void OpenA1(const QString &aLang = QStringLiteral("DE"), int aRole = 7);
    TfrmSFTable &T() { return *FTable; }

    // A new Q or B column (the tool panel's command) with its name and
    // equipment identifier; returns its column.
    int AddQ(const QString &aName, const QString &aBMK);
    int AddB(const QString &aName, const QString &aBMK);
    // Makes the SF rows exactly these rows (below the header rows), each
    // given as "Key=Value" cells: Key is a role without "FCol" ("Nr",
    // "GuardName", "Prio", ...) or a column title ("Q1", "B2"). Every row is
    // active and unlocked unless its cells say otherwise. Returns their rows.
    std::vector<int> SetRows(const std::vector<QStringList> &aRows);
    // The column of a role ("Prio") or a title ("B1").
    int Col(const QString &aKey) const;
    QString Cell(const QString &aKey, int aRow) const;
    TColorRef Color(const QString &aKey, int aRow) const;
    // All five formal checks on or off.
    static void SwitchChecks(bool aCheck1, bool aCheck2, bool aCheck3, bool aCheck4, bool aCheck5);

    std::unique_ptr<TInstalledProgram> FProgram;
    std::unique_ptr<QWidget> FHost;
    TQELAdvTabSheet *FPage = nullptr;
    TfrmSFTable *FTable = nullptr;
    int FMatrixFlags = 0;
};

// The A1 of the example project: three guards (emergency stop, guard door,
// light curtain) and an enabling switch, one reset button and four pieces of
// equipment, five safety functions in two operating modes. Fills the open
// table in the project's language; returns the SF rows.
std::vector<int> FillExampleA1(TSFTableTest &aTest, const QString &aLang);

} // namespace kvsf
