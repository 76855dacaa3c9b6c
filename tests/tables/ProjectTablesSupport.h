#pragma once

// A project opened through the project object into the table windows the
// factory knows, on pages of a plain host widget (no main window exists):
// the way the program opens a project, table by table in page order.

#include "qelcomponents/src/QELAdvTabSheet.h"
#include "src/table/FMaster.h"
#include "tests/support/KVInstalledProgram.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <stdexcept>
#include <vector>

class TfrmProject;

class TOpenedProject {
public:
    // Reads aFile as the project's workbook and creates the windows; tables
    // are not opened yet. The project text library is loaded.
    explicit TOpenedProject(const QString &aFile);
    ~TOpenedProject();
    TOpenedProject(const TOpenedProject &) = delete;
    TOpenedProject &operator=(const TOpenedProject &) = delete;

    // Opens every table in page order; false as soon as one requests the
    // project to close (the rest stay unopened).
    bool OpenAll();

    TfrmProject &Project() const;
    // The window of this class; fails the test when there is none.
    template <class T> T &Table() const
    {
        for (TfrmMasterTable *t : FTables)
            if (auto *found = qobject_cast<T *>(t))
                return *found;
        throw std::logic_error("no such table window");
    }
    const std::vector<TfrmMasterTable *> &Tables() const { return FTables; }
    // Makes aRole the user's role and installs its rights in aTable.
    static void UseRole(TFormKALVORATableAbs &aTable, int aRole);

private:
    TInstalledProgram FProgram;
    std::unique_ptr<QWidget> FHost;
    std::vector<TfrmMasterTable *> FTables;
};

// A copy of the shipped template of a language ("DE", "EN") at aFile.
void gCopyTemplate(const QString &aLangCode, const QString &aFile);
