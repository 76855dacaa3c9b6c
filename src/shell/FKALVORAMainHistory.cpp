// The main window's part in undo and redo: the Undo and Redo commands, the
// history position in the status bar, and which table the history works on.
#include "src/shell/FKALVORAMain.h"

#include "qelcomponents/src/QELAdvTabSheet.h"
#include "src/history/ProjectHistoryController.h"
#include "src/project/KVProject.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVMessages.h"
#include "src/table/FKALVORATableAbs.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>

void TfrmKALVORAMain::StartProjectHistory()
{
    TProjectHistoryController &history = gProject().History();
    history.SetMainForm(this);
    // A table in a window of its own that has the focus, else the table on
    // the active page; none while the pages are hidden.
    history.SetActiveTable([this]() -> TFormKALVORATableAbs * {
        QWidget *active = QApplication::activeWindow();
        if (active && active != window())
            for (TFormKALVORATableAbs *t : gProject().Tables())
                if (t && t->window() == active)
                    return t;
        if (!FPageControl || !FPageControl->isVisible())
            return nullptr;
        return gProject().Table(FPageControl->currentIndex());
    });
    connect(&history, &TProjectHistoryController::Changed, this, &TfrmKALVORAMain::UpdateUndoRedoState);
    // The two commands have their handler now, so the refresh may enable
    // them whenever the history can go back or forth.
    for (const auto &[name, step] : {std::pair{"actUndo", &TProjectHistoryController::Undo},
                                     std::pair{"actRedo", &TProjectHistoryController::Redo}}) {
        QAction *a = Command(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [step] { gRunAndReport([step] { (gProject().History().*step)(); }); });
        FCommandsWithHandler.append(a);
    }
}

void TfrmKALVORAMain::FollowProjectHistory(TCtrlsEnable aState)
{
    TProjectHistoryController &history = gProject().History();
    switch (aState) {
    case ectrlsTablesClosed:
    case ectrlsClosed:
        history.Stop();
        break;
    default:
        break;
    }
}

void TfrmKALVORAMain::UpdateUndoRedoState()
{
    const TProjectHistoryController &history = gProject().History();
    QAction *undo = Command(QStringLiteral("actUndo"));
    QAction *redo = Command(QStringLiteral("actRedo"));
    undo->setVisible(true);
    redo->setVisible(true);
    SetCommandEnabled(undo, history.CanUndo());
    SetCommandEnabled(redo, history.CanRedo());
    if (TFormKALVORATableAbs *t = gProject().Table(gProject().CurrentPage()))
        SetGridChangedInGUI(t->GetGridChanged());
    const int position = history.ActivePosition();
    const QString text = position < 0 ? QString() : gLoadMessage(926, 30000, {position}) + QStringLiteral("    ");
    if (StatusPanelText(4) != text)
        SetStatusPanel(4, text);
}
