#include "src/table/KVTableDefinitions.h"

#include <cstring>

namespace {

// Shorthands for the column lists below.
TKVColumnDef M(int aTitle, const char *aRole) { return {aTitle, true, aRole, false}; }
TKVColumnDef O(int aTitle, const char *aRole) { return {aTitle, false, aRole, false}; }
TKVColumnDef MLocked(int aTitle, const char *aRole) { return {aTitle, true, aRole, true}; }

// Base 0 of the message library: the number is the full identifier.
constexpr int cFullIdentifier = 0;

std::vector<TKVLabelledRowDef> NumberedLabels(int aFirstLabel, int aCount, const char *const *aRoles)
{
    std::vector<TKVLabelledRowDef> rows;
    for (int i = 0; i < aCount; ++i)
        rows.push_back({aFirstLabel + i, cFullIdentifier, aRoles[i]});
    return rows;
}

std::vector<TKVTableDef> BuildDefinitions()
{
    std::vector<TKVTableDef> defs;

    {   // Project sheet: master data in twenty labelled rows P0 .. P19.
        TKVTableDef d;
        d.Key = "project";
        d.WindowClass = "TfrmProject";
        d.SheetNumber = 100;
        d.Columns = {M(101, "FColNr"), M(102, "FColName"), M(103, "FColText"), O(104, "FColComment"),
                     O(105, "FColCommentTester")};
        d.LastXIndex = 2;
        static const char *const roles[] = {
            "FRowP0", "FRowP1", "FRowP2", "FRowP3", "FRowP4", "FRowP5", "FRowP6",
            "FRowP7", "FRowP8", "FRowP9", "FRowP10", "FRowP11", "FRowP12", "FRowP13",
            "FRowP14", "FRowP15", "FRowP16", "FRowP17", "FRowP18", "FRowP19"};
        d.Rows = NumberedLabels(2949, 20, roles);
        d.RowPrefixes = {"P"};
        d.IdentifierZeroAllowed = true;
        defs.push_back(d);
    }
    {   // A1 safety functions. Declaration order, not sheet order: the short
        // name (217) was added later and is declared third; the Q and B blocks
        // lie between FColSelfQuit and FColPLr in the sheet.
        TKVTableDef d;
        d.Key = "sftable";
        d.WindowClass = "TfrmSFTable";
        d.SheetNumber = 200;
        d.Columns = {M(201, "FColNr"),        O(202, "FColSFK"),       O(217, "FColSFName"),
                     M(203, "FColName"),      O(204, "FColGuardBMK"),  O(205, "FColGuardName"),
                     O(206, "FColNoQuit"),    O(207, "FColSelfQuit"),  M(208, "FColPLr"),
                     M(209, "FColReacTime"),  M(210, "FColPrio"),      M(211, "FColOpMode"),
                     M(212, "FColActive"),    M(213, "FColLock"),      M(214, "FColVali"),
                     O(215, "FColComment"),   O(216, "FColCommentTester")};
        d.LastXIndex = 11;
        d.RowPrefixes = {"SF"};
        d.ColPrefixes = {"Q", "B"};
        d.FirstContentRow = 4;   // rows 1-3: Q/B names, Q/B equipment identifiers, free row
        d.HasRowSum = d.HasTester1 = d.HasTester2 = true;
        defs.push_back(d);
    }
    {   // A2.4 IO list: input block (I) above the output block (O).
        TKVTableDef d;
        d.Key = "iolist";
        d.WindowClass = "TfrmIOList";
        d.SheetNumber = 300;
        d.Columns = {M(301, "FColNr"),     M(302, "FColName"),   M(303, "FColSymbol"),
                     M(304, "FColAddress"), M(305, "FColDataType"), O(306, "FColModule"),
                     M(307, "FColActiveInCEMatrix"), M(308, "FColActive"), M(309, "FColLock"),
                     M(310, "FColVeri"),   M(311, "FColVali"),   O(312, "FColDiag"),
                     O(313, "FColComment"), O(314, "FColCommentTester")};
        d.LastXIndex = 4;
        d.RowPrefixes = {"I", "O"};
        d.HasRowSum = d.HasTester1 = d.HasTester2 = true;
        d.HasDoubledRows = true;
        defs.push_back(d);
    }
    {   // A3 measures.
        TKVTableDef d;
        d.Key = "measures";
        d.WindowClass = "TfrmMeasures";
        d.SheetNumber = 400;
        d.Columns = {M(401, "FColNr"), M(402, "FColName"), M(403, "FColActive"), M(404, "FColVeri"),
                     O(405, "FColComment"), O(406, "FColCommentTester")};
        d.LastXIndex = 1;
        d.RowPrefixes = {"R"};
        d.HasRowSum = d.HasTester1 = d.HasTester2 = true;
        defs.push_back(d);
    }
    {   // A4 requirements.
        TKVTableDef d;
        d.Key = "requirements";
        d.WindowClass = "TfrmRequirements";
        d.SheetNumber = 500;
        d.Columns = {M(501, "FColNr"), M(502, "FColName"), M(503, "FColPLr"), M(504, "FColFulfillment"),
                     M(505, "FColActive"), M(506, "FColVali"), O(507, "FColComment"),
                     O(508, "FColCommentTester")};
        d.LastXIndex = 3;
        d.RowPrefixes = {"A"};
        d.HasRowSum = d.HasTester1 = d.HasTester2 = true;
        defs.push_back(d);
    }
    {   // B3 module architecture: input modules (IM) above output modules (OM).
        TKVTableDef d;
        d.Key = "module";
        d.WindowClass = "TfrmModule";
        d.SheetNumber = 600;
        d.Columns = {M(601, "FColNr"),        M(602, "FColFBName"),   M(603, "FColInstanceName"),
                     O(604, "FColInputParam"), M(605, "FColOutputParam"), O(606, "FColName"),
                     O(607, "FColParameter"), O(608, "FColManufacturer"), O(609, "FColVersion"),
                     M(610, "FColActive"),    M(611, "FColLock"),     M(612, "FColVeri"),
                     O(613, "FColComment"),   O(614, "FColCommentTester")};
        d.LastXIndex = 8;
        d.RowPrefixes = {"IM", "OM"};
        d.HasRowSum = d.HasTester1 = d.HasTester2 = true;
        defs.push_back(d);
    }
    {   // B4 cause and effect matrix: input block right of FColTest, output
        // block right of FColSFName; row 1 holds the signal texts, row 2 the
        // base state C0, causes start at row 3.
        TKVTableDef d;
        d.Key = "cematrix";
        d.WindowClass = "TfrmCEMatrix";
        d.SheetNumber = 700;
        d.Columns = {M(701, "FColNr"),    M(702, "FColOpMode"), M(703, "FColTest"),   M(704, "FColSFNr"),
                     O(705, "FColSFK"),   M(706, "FColSFPrio"), M(707, "FColSFName"), M(708, "FColLock"),
                     M(709, "FColVeri"),  M(710, "FColVali"),   O(711, "FColComment"),
                     O(712, "FColCommentTester")};
        d.LastXIndex = 6;
        d.RowPrefixes = {"C"};
        d.IdentifierZeroAllowed = true;
        d.ColPrefixes = {"I", "O"};
        d.FirstContentRow = 3;
        d.HasRowSum = d.HasTester1 = d.HasTester2 = true;
        defs.push_back(d);
    }
    {   // B4 compact matrix: the operating-mode block lies between
        // FColOutName and FColSFNrPrio; it starts empty.
        TKVTableDef d;
        d.Key = "cecompact";
        d.WindowClass = "TfrmCEcompact";
        d.SheetNumber = 800;
        d.Columns = {M(801, "FColNr"), M(802, "FColOutput"), M(803, "FColOutName"), M(804, "FColSFNrPrio"),
                     M(805, "FColVeri"), M(806, "FColVali"), O(807, "FColComment"),
                     O(808, "FColCommentTester")};
        d.LastXIndex = 3;
        d.RowPrefixes = {"E"};
        d.ColPrefixes = {"B"};
        d.HasRowSum = d.HasTester1 = d.HasTester2 = true;
        defs.push_back(d);
    }
    {   // C1 code review: six labelled rows show the verification state of other tables.
        TKVTableDef d;
        d.Key = "codereview";
        d.WindowClass = "TfrmCodeReview";
        d.SheetNumber = 900;
        d.Columns = {M(901, "FColNr"), M(902, "FColName"), O(903, "FColReference"), M(904, "FColVeri"),
                     O(905, "FColComment"), O(906, "FColCommentTester")};
        d.LastXIndex = 2;
        static const char *const roles[] = {"FRowCR1", "FRowCR2", "FRowCR3", "FRowCR4", "FRowCR5", "FRowCR6"};
        d.Rows = NumberedLabels(11950, 6, roles);
        d.RowPrefixes = {"R"};
        d.HasRowSum = d.HasTester1 = d.HasTester2 = true;
        defs.push_back(d);
    }
    {   // D1 validation: validation block (V) with seven labelled rows, then documents (D).
        TKVTableDef d;
        d.Key = "validation";
        d.WindowClass = "TfrmValidation";
        d.SheetNumber = 1000;
        d.Columns = {M(1001, "FColNr"), M(1002, "FColName"), O(1003, "FColReference"), M(1004, "FColVali"),
                     O(1005, "FColComment"), O(1006, "FColCommentTester")};
        d.LastXIndex = 2;
        static const char *const roles[] = {"FRowVL1", "FRowVL2", "FRowVL3", "FRowVL4",
                                            "FRowVL5", "FRowVL6", "FRowVL7"};
        d.Rows = NumberedLabels(12950, 7, roles);
        d.RowPrefixes = {"V", "D"};
        d.HasRowSum = d.HasTester1 = d.HasTester2 = true;
        defs.push_back(d);
    }
    {   // Changes: lock column only, no proofs and no footer.
        TKVTableDef d;
        d.Key = "changes";
        d.WindowClass = "TfrmChanges";
        d.SheetNumber = 1100;
        d.Columns = {M(1101, "FColNr"),      M(1102, "FColChange"),   M(1103, "FColDate"),
                     M(1104, "FColUser"),    O(1105, "FColReference"), O(1106, "FColOldValue"),
                     O(1107, "FColNewValue"), M(1108, "FColLock"),    O(1109, "FColComment"),
                     O(1110, "FColCommentTester")};
        d.LastXIndex = 6;
        d.RowPrefixes = {"A"};
        defs.push_back(d);
    }
    {   // Protocol: written by the program only; every column is needed to
        // record an entry, so all of them are mandatory.
        TKVTableDef d;
        d.Key = "protocol";
        d.WindowClass = "TfrmProtocol";
        d.SheetNumber = 1200;
        d.Columns = {M(1201, "FColNr"),  M(1202, "FColDateTime"), M(1203, "FColUser"),     M(1204, "FColGrid"),
                     M(1205, "FColRow"), M(1206, "FColCol"),      M(1207, "FColOldValue"), M(1208, "FColNewValue")};
        d.LastXIndex = 7;
        d.RowPrefixes = {"L"};
        defs.push_back(d);
    }
    {   // Persons: the project team with the encrypted login data; the sheet
        // is protected and its role and password cells are locked.
        TKVTableDef d;
        d.Key = "persons";
        d.WindowClass = "TfrmPersons";
        d.SheetNumber = 1300;
        d.Columns = {M(1301, "FColNr"),      M(1302, "FColName"),    O(1303, "FColPhone"),
                     O(1304, "FColEmail"),   O(1305, "FColRoom"),    M(1306, "FColCompany"),
                     MLocked(1307, "FColRole"), MLocked(1308, "FColPassword"), O(1309, "FColComment"),
                     O(1310, "FColCommentTester"), M(1311, "FColAuthenticationLostPWQuestion"),
                     M(1312, "FColAthenticationLostPWAnswer")};
        d.LastXIndex = 5;
        d.RowPrefixes = {"U"};
        d.Protected = true;
        d.OnTab = false;
        defs.push_back(d);
    }
    {   // Documents: the project's document list with links to files.
        TKVTableDef d;
        d.Key = "documents";
        d.WindowClass = "TfrmDocuments";
        d.SheetNumber = 1400;
        d.Columns = {M(1401, "FColNr"), M(1402, "FColName"), M(1403, "FColDocument"), O(1404, "FColUser"),
                     O(1405, "FColComment"), O(1406, "FColCommentTester")};
        d.LastXIndex = 3;
        d.RowPrefixes = {"D"};
        d.OnTab = false;
        defs.push_back(d);
    }
    return defs;
}

} // namespace

int TKVTableDef::ColumnOfRole(const char *aRole) const
{
    for (std::size_t i = 0; i < Columns.size(); ++i)
        if (std::strcmp(Columns[i].Role, aRole) == 0)
            return int(i);
    return -1;
}

int TKVTableDef::RowOfRole(const char *aRole) const
{
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (std::strcmp(Rows[i].Role, aRole) == 0)
            return int(i);
    return -1;
}

std::vector<int> TKVTableDef::TitleNumbers() const
{
    std::vector<int> numbers;
    numbers.reserve(Columns.size());
    for (const TKVColumnDef &c : Columns)
        numbers.push_back(c.TitleNumber);
    return numbers;
}

const std::vector<TKVTableDef> &gTableDefinitions()
{
    static const std::vector<TKVTableDef> defs = BuildDefinitions();
    return defs;
}

const TKVTableDef *gFindTableDefinition(const QString &aKeyOrWindowClass)
{
    for (const TKVTableDef &d : gTableDefinitions())
        if (aKeyOrWindowClass == QLatin1String(d.Key) || aKeyOrWindowClass == QLatin1String(d.WindowClass))
            return &d;
    return nullptr;
}

const TKVTableDef *gFindTableDefinitionBySheet(int aSheetNumber)
{
    for (const TKVTableDef &d : gTableDefinitions())
        if (d.SheetNumber == aSheetNumber)
            return &d;
    return nullptr;
}
