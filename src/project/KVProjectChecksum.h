#pragma once

#include <QByteArray>
#include <QString>

#include "src/project/KVContentChecksum.h"

class TFormKALVORATableAbs;

// The project checksum of the open project: 16 upper-case characters kept in
// the project sheet (see KVContentChecksum for how they are made).

// The streams of the open project (gProject()). The table stream is every
// table tab's table in tab order (the loadable table is none of them),
// followed by the documents table; the persons stream is the persons table
// alone. A table streams through its window where it has one and through
// its worksheet otherwise, the same bytes either way: the checksum does not
// depend on which tables this build has windows for.
QByteArray gProjectTableStream();
QByteArray gProjectPersonsStream();

// The three bookkeeping cells of the project sheet (file name P2, last change
// P4, checksum P5) that the checksum leaves out. They are found by their
// identifier in the project table's identifier column, the value in its text
// column; without a project table, or a table lacking the rows, there is no
// field (Exists() false) and reading gives "".
class TKVProjectSheetFields {
public:
    explicit TKVProjectSheetFields(TFormKALVORATableAbs *aProjectTable);
    bool Exists() const { return FTable && FRowFileName >= 0 && FRowLastChange >= 0 && FRowChecksum >= 0; }
    QString FileName() const;
    QString LastChange() const;
    QString Checksum() const;
    // Each returns the value and empties the cell, without a change mark.
    QString GetInitFileNameNoChange();
    QString GetInitLastChangeNoChange();
    QString GetInitChecksumNoChange();
    void SetFileNameNoChange(const QString &aText);
    void SetLastChangeNoChange(const QString &aText);
    void SetChecksumNoChange(const QString &aText);
    // P2 := path as a normal change (marks the sheet changed when different).
    void SetFileName(const QString &aPath);
    // The cell of the stored checksum (virtual column and row of the project
    // table); false without the field.
    bool ChecksumCell(int &aCol, int &aRow) const;

private:
    QString Get(int aRow) const;
    void SetNoChange(int aRow, const QString &aText);
    TFormKALVORATableAbs *FTable;
    int FRowFileName = -1, FRowLastChange = -1, FRowChecksum = -1;
};

// Outcome of comparing a stored checksum with the open project.
struct TKVChecksumCheck {
    bool PasswordPrompt = false; // the persons part matched twice hashed, or matched neither
    bool PersonsMatch = true;    // false: warning 70
    bool TablesMatch = true;     // false: warning 46
};
TKVChecksumCheck gCompareChecksum(const QString &aStored, const QString &aTableCrcText,
                                  const QString &aPersonsCrcText);

// Verification at open: the fields are blanked while the streams are made
// and put back unchanged. Warns 70 (persons part) and 46 (tables, argument
// the project file); sets the project's password prompt flag. Never blocks.
// An empty checksum is a mismatch like any other (every workbook the program
// or its generator wrote carries one). Without a project sheet there is
// nothing to verify.
void gVerifyProjectChecksum();
// The checksum of the open project as a save would store it now (fields
// blanked as above, the project's password prompt flag); "" without a
// project sheet. Nothing is stored.
QString gComputeProjectChecksum();
// At save: computes the checksum with the current password prompt flag and
// stores it in P5 without change mark; P2 and P4 are written back unchanged.
// Returns false when the project has no project sheet.
bool gRenewProjectChecksum();
