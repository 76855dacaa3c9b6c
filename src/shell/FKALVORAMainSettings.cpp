// The main window's commands for hiding: the row and column editors of the
// active table and the view of mandatory columns only.
#include "src/shell/FKALVORAMain.h"

#include "src/project/KVProject.h"
#include "src/settings/KVErrorReport.h"
#include "src/table/FHiddenLines.h"
#include "src/table/FKALVORATableAbs.h"

#include <QAction>

void TfrmKALVORAMain::ConnectHidingCommands()
{
    auto handle = [this](const char *aName, std::function<void()> aHandler) {
        QAction *a = Command(QString::fromLatin1(aName));
        connect(a, &QAction::triggered, this, [aHandler] { gRunAndReport(aHandler); });
        FCommandsWithHandler.append(a);
    };
    handle("actShowHiddenColumns", [] {
        if (TFormKALVORATableAbs *t = gActiveTable())
            ShowHiddenColumns(t);
    });
    handle("actShowHiddenRows", [] {
        if (TFormKALVORATableAbs *t = gActiveTable())
            ShowHiddenRows(t);
    });
    handle("actOnlyMandatoryColumns", [this] {
        const bool on = Command(QStringLiteral("actOnlyMandatoryColumns"))->isChecked();
        for (TFormKALVORATableAbs *t : gProject().Tables())
            SuppressNonMandatoryColumnsInGrid(t, on);
    });
    // No command state switches the view off: it is there from the start,
    // with a project open or not (without one it only sets its mark).
    Command(QStringLiteral("actOnlyMandatoryColumns"))->setEnabled(true);
}
