#pragma once

#include "src/table/FKALVORATableAbs.h"

// The base of every project table: the table engine plus the commands all
// tables share (rows, columns, formats, marks), which its context menu and
// the main window offer.
class TfrmMasterTable : public TFormKALVORATableAbs {
    Q_OBJECT
public:
    using TFormKALVORATableAbs::TFormKALVORATableAbs;

    // Opening the context menu: every command off, then each re-evaluated
    // for the cell under the mouse.
    void PopupMenuHandler() override;
    virtual void RefreshActions() {}
    virtual void RefreshPopupMenu() {}
};
