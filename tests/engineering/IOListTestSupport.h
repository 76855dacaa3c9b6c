#pragma once

// An IO list opened from the shipped German template workbook on a page of a
// plain host widget (no main window), with a logged-in user of a chosen
// role, and helpers that put signal rows into it.

#include "src/engineering/FIOList.h"
#include "tests/support/KVInstalledProgram.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class TQELAdvTabSheet;

namespace kvio {

// One data row: Nr, Name, Symbol, Address, DataType, Module, in matrix
// (empty: the active text), Active (empty: the active text), Lock.
struct TSignalRow {
    QString Nr, Name, Symbol, Address, DataType, Module, InCE, Active, Lock;
};

class TIOListFixture {
public:
    // aMake may create a derived window (tests that inject a failure).
    explicit TIOListFixture(std::function<TfrmIOList *(TQELAdvTabSheet *)> aMake = nullptr,
                            const QString &aLanguage = QStringLiteral("DE"));
    ~TIOListFixture();

    TfrmIOList &Table() { return *FTable; }
    QWidget &Host() { return FHost; }
    // Replaces the data rows of the table and scans it again.
    void SetRows(const std::vector<TSignalRow> &aRows);
    // A row's data cells, virtual coordinates.
    QString Cell(int aCol, int aRow) const { return FTable->GetCell(aCol, aRow); }
    void Login(int aRole);
    void Logout();
    // The cell texts of the whole data area, to compare before and after.
    QStringList Snapshot() const;

private:
    TInstalledProgram FProgram;
    QWidget FHost;
    TQELAdvTabSheet *FPage = nullptr;
    TfrmIOList *FTable = nullptr;
};

// Bindings handed to the IO list while the object lives.
class TBindings {
public:
    explicit TBindings(std::vector<TModuleSignalBinding> aBindings);
    ~TBindings();
};

} // namespace kvio
