/*
 * Reads shared string text with a pull parser. gXlsReadSharedStrings walks the children of the
 * <sst> root, skips anything that is not <si>, and checks the string limit before each entry. It
 * hands each <si> to gXlsReadRunText, which joins that entry's <t> runs. The _xHHHH_ escapes are
 * undone once per joined string, not per run.
 */
#include "platform/workbook/KVXlsSharedStrings.h"

#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsXml.h"
#include "platform/workbook/KVXlsXmlPull.h"

void gXlsReadRunText(TXlsXmlPull &aXml, std::string &aOut)
{
    const int depth = aXml.Depth();
    for (;;) {
        const TXlsXmlPull::TEvent e = aXml.Next();
        // An end event that drops the depth below its value at entry closes the element aXml stood
        // on. Ends of nested runs never drop that far.
        if (e == TXlsXmlPull::expEnd && aXml.Depth() < depth)
            return;
        if (e != TXlsXmlPull::expStart)
            continue;
        const std::string_view local = aXml.Local();
        if (local == "t")
            aXml.AppendElementText(aOut);
        else if (local == "rPh" || local == "phoneticPr")
            aXml.SkipElement();
    }
}

void gXlsReadSharedStrings(std::string_view aXml, const std::string &aPartName, int aMaxXmlDepth,
                           long long aMaxStrings, std::vector<std::string> &aStrings)
{
    TXlsXmlPull xml(aXml, aPartName, aMaxXmlDepth);
    xml.EnterRoot("sst", "a shared string table");
    xml.ForEachChild([&] {
        if (xml.Local() != "si") {
            xml.SkipElement();
            return;
        }
        if ((long long)aStrings.size() >= aMaxStrings)
            throw EXlsLimitError(aPartName, "The shared strings part \"" + aPartName + "\" holds more than "
                                                + std::to_string(aMaxStrings) + " strings.");
        std::string text;
        gXlsReadRunText(xml, text);
        aStrings.push_back(xlsxml::UnescapeOoxml(text));
    });
    xml.ReadToEnd();
}
