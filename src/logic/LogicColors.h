#pragma once

#include "platform/grid/KVGridTypes.h"

#include <QString>

// The colours of a logic cell, in the matrix and in the editor alike: by
// its command, and yellow for a cell marked for attention.
inline constexpr TColorRef cLogicColorON = gRGB(208, 255, 208);
inline constexpr TColorRef cLogicColorOFF = gRGB(255, 208, 208);
inline constexpr TColorRef cLogicColorNOP = gRGB(255, 255, 255);
inline constexpr TColorRef cLogicColorMarked = gRGB(255, 255, 0);

// The colour of a cell's command, read from its first three characters:
// OFF light red, ON light green, anything else (NOP, none) white.
inline TColorRef gLogicCommandColor(const QString &aText)
{
    const QString head = aText.left(3);
    if (head == QLatin1String("OFF"))
        return cLogicColorOFF;
    if (head.startsWith(QLatin1String("ON")))
        return cLogicColorON;
    return cLogicColorNOP;
}
