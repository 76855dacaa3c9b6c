#pragma once

#include <string>
#include <string_view>
#include <vector>

class TXlsXmlPull;

// The workbook's shared string table and the string elements cells share
// with it.

// Appends the text of a rich or plain string element (<si>, <is>) at which
// aXml stands: its <t> runs, without phonetic runs and without the white
// space between elements, still with the _xHHHH_ escapes of the part.
void gXlsReadRunText(TXlsXmlPull &aXml, std::string &aOut);

// The strings of the shared strings part aXml, read as a stream. Throws
// EXlsError for damaged XML, EXlsLimitError naming the part for more than
// aMaxStrings strings.
void gXlsReadSharedStrings(std::string_view aXml, const std::string &aPartName, int aMaxXmlDepth,
                           long long aMaxStrings, std::vector<std::string> &aStrings);
