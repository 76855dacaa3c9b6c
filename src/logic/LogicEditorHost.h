#pragma once

#include "platform/grid/KVGridTypes.h"

#include <QString>

// What the logic editor needs of the table whose cell it edits: the cell's
// text and colour, and the texts that tell the user which output and which
// cause the cell joins. The cause and effect matrix answers for its current
// cell.
class ILogicEditorHost {
public:
    virtual ~ILogicEditorHost() = default;

    virtual QString RemoteGetActualCell() const = 0;
    virtual void RemoteSetActualCell(const QString &aText) = 0;
    // clNone for a cell without a colour of its own.
    virtual TColorRef RemoteGetActualCellColor() const = 0;
    virtual void RemoteSetActualCellColor(TColorRef aColor) = 0;

    // The output: the identifier of the cell's column and the name in the
    // matrix's name row.
    virtual QString GetActualIO() const = 0;
    virtual QString GetActualIOName() const = 0;
    // The cause: its number ("SF3", "TF1", "C0"), priority, name and kind.
    virtual QString GetActualSFNr() const = 0;
    virtual QString GetActualSFNrPrio() const = 0;
    virtual QString GetActualSFName() const = 0;
    virtual QString GetActualSFK() const = 0;

    // Called after a line was deleted, so that the table shows the cell's
    // state; nothing by default.
    virtual void RepaintLogicCell() {}
};
