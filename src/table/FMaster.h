#pragma once

#include "src/table/FKALVORATableAbs.h"

#include <QString>

class QAction;

// The base of every project table: the table engine plus the commands all
// tables share (rows, columns, formats, marks), which its context menu and
// the main window offer.
//
// Every command of the context menu exists in every table, under its object
// name ("actInsertRowBelow"), and starts disabled. `RefreshActions` enables
// what the cell under the pointer allows; a table that carries out a command
// of its own overrides the command's `…Execute` and enables it in its own
// `RefreshActions` (after calling the base). `RefreshPopupMenu` then shows
// only enabled commands, and a heading only when one of its commands is
// enabled, so a table never offers a command it lacks.
class TfrmMasterTable : public TFormKALVORATableAbs {
    Q_OBJECT
public:
    TfrmMasterTable(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);
    explicit TfrmMasterTable(QWidget *aOwner);

    // The command with this object name; nullptr for an unknown name.
    QAction *Action(const QString &aName) const;
    // The submenu of a heading ("mnuInsertRow"); nullptr for an unknown name.
    QMenu *Heading(const QString &aName) const;

    // Opening the context menu: every command off, then each re-evaluated
    // for the cell under the mouse.
    void PopupMenuHandler() override;
    virtual void RefreshActions();
    virtual void RefreshPopupMenu();

    // Commands only some tables carry out; they do nothing here.
    virtual void actDeleteRowExecute() {}
    virtual void actDeleteColumnExecute() {}
    virtual void actInsertCommentRowAboveExecute() {}
    virtual void actInsertCommentColumnLeftExecute() {}
    virtual void actInsertRowBelowExecute() {}
    virtual void actDeleteMarkExecute() {}
    virtual void actSetMarkExecute() {}
    virtual void actSetMarkColumnExecute() {}
    virtual void actSetMarkRowExecute() {}
    virtual void actDeleteMarkColumnExecute() {}
    virtual void actDeleteMarkRowExecute() {}
    virtual void actDeleteMarkSelectionExecute() {}
    virtual void actSetMarkSelectionExecute() {}
    virtual void actCloseChangeExecute() {}
    virtual void actInsertTestCaseBelowExecute() {}
    virtual void actDeleteIOColumnExecute() {}
    virtual void actSetSelectionToExecute() {}
    virtual void actSetOColumnToONExecute() {}
    virtual void actSetOColumnToOFFExecute() {}
    virtual void actSetOColumnToNOPExecute() {}
    virtual void actSetORowToONExecute() {}
    virtual void actSetORowToOFFExecute() {}
    virtual void actSetORowToNOPExecute() {}
    virtual void actSetIColumnToNilExecute() {}
    virtual void actSetIColumnToOneExecute() {}
    virtual void actCreateDocumentExecute() {}
    virtual void actOpenDocumentExecute() {}
    virtual void actDeleteDocumentExecute() {}
    virtual void actInsertBColumnExecute() {}
    virtual void actInsertQColumnExecute() {}
    virtual void actGenerateSafetyFunctionNameExecute() {}
    virtual void actDuplicateRowAppendExecute() {}
    // Asks whether the column with this title shall be deleted.
    virtual bool ConfirmDeleteColumn(const QString &aTitle);
    // The sheet's title row is never edited in place.
    virtual bool CanEditTitleCell(int aCol, int aRow) const;

protected:
    // The handler a command runs; the base binds the commands above and the
    // shared ones. A table may bind a command the base leaves empty.
    void BindAction(const QString &aName, std::function<void()> aHandler);

private:
    void CreateContextMenu();
};
