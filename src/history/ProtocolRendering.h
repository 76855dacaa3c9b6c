#pragma once

// How a change becomes the texts of a protocol row: the column text by kind
// and the rendered old and new values, colours named in the language of the
// program that writes the entry. Once written, an entry's texts never change.

#include "src/history/ProjectChangeProtocol.h"

#include <QString>

// CellMark, ColumnRequirement, CellFormat and RowStructure get a text of their
// own (naming the column); CellValue and ColumnStructure the column itself.
QString gProtocolColumnText(const TProtocolChange &aChange);
// A colour value ("0000FFFF") with its name: "0000FFFF (yellow)". A text that
// does not begin with 8 hexadecimal digits is returned as it is.
QString gProtocolColourText(const QString &aValue);
// The colour inside a font text ("…; color=000000FF; …") with its name.
QString gProtocolFontText(const QString &aValue);
// The value as the protocol shows it: colours of marks and fonts named.
QString gProtocolRenderValue(TProtocolChangeKind aKind, const QString &aValue);
// A value still raw as the program stored it before rendering (8 hexadecimal
// digits and nothing else): entries whose colours are not named yet.
bool gProtocolIsRawColour(const QString &aValue);
// A font text whose colour is still raw (no name after the 8 digits).
bool gProtocolIsRawFontText(const QString &aValue);
