#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

struct TXlsLimits;

// Small helpers shared by the readers and writers of the package's XML parts.
namespace xlsxml {

// Parses a part; throws EXlsError naming the part when it is not well-formed
// XML, has no root element or nests deeper than the limits allow.
void Parse(pugi::xml_document &aDoc, const std::string &aBytes, const std::string &aPartName,
           const TXlsLimits &aLimits);
// Serialises without indentation, with an XML declaration.
std::string Serialize(const pugi::xml_document &aDoc);

// Element name without its namespace prefix ("x:row" -> "row").
std::string_view LocalName(const pugi::xml_node &aNode);
inline bool Is(const pugi::xml_node &aNode, std::string_view aLocal) { return LocalName(aNode) == aLocal; }
pugi::xml_node Child(const pugi::xml_node &aNode, std::string_view aLocal);
// Attribute by local name ("r:id" found as "id"); the plain name is tried first.
pugi::xml_attribute Attr(const pugi::xml_node &aNode, std::string_view aLocal);
// The prefix of aNode's element name with its colon ("x:"), or "".
std::string Prefix(const pugi::xml_node &aNode);
// Concatenated text of every descendant named "t", skipping phonetic runs ("rPh").
std::string RunText(const pugi::xml_node &aNode);
// An xsd:boolean attribute ("1"/"true"); aDefault when absent.
bool BoolAttr(const pugi::xml_node &aNode, const char *aName, bool aDefault);

// "B3" <-> (row 2, column 1), 0-based. Parse throws EXlsError on a malformed
// reference or one outside the sheet's limits (1,048,576 rows, 16,384 columns).
void ParseCellRef(std::string_view aRef, int &aRow, int &aCol);
bool TryParseCellRef(std::string_view aRef, int &aRow, int &aCol);
std::string ColumnLetters(int aCol);          // 0 -> "A"
void AppendCellRef(std::string &aOut, int aRow, int aCol);
std::string CellRef(int aRow, int aCol);

constexpr int MaxRows = 1048576;
constexpr int MaxCols = 16384;

// Appends aText escaped for element content or attribute values. Characters
// that XML 1.0 forbids are written as the _xHHHH_ escape spreadsheets use.
void AppendEscaped(std::string &aOut, std::string_view aText);
// Undoes the _xHHHH_ escape in read texts.
std::string UnescapeOoxml(std::string_view aText);
// aValue as aDigits upper-case hexadecimal digits ("00FF").
std::string HexText(std::uint32_t aValue, int aDigits);
// A number attribute, read without regard to the C library's locale;
// aDefault when absent or not a number.
double DoubleAttr(const pugi::xml_attribute &aAttr, double aDefault);
// Shortest text of a double that reads back the same ("12.5", "0.1").
std::string NumberText(double aValue);

} // namespace xlsxml
