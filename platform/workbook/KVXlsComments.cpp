/*
 * Reads and writes a sheet's cell comments. gXlsReadComments parses a comments part into
 * TXlsComment records, appending them to the caller's vector. gXlsWriteComments builds that part
 * back from the records. gXlsWriteCommentsVml builds the legacy drawing with one hidden note shape
 * per comment, in the same order as the records. A sheet's comments go through both writers, and
 * the block number keeps that drawing's shape ids apart from other sheets'.
 */
#include "platform/workbook/KVXlsComments.h"

#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsXml.h"

#include <map>

using namespace xlsxml;

void gXlsReadComments(const std::string &aXml, const std::string &aPartName, const TXlsLimits &aLimits,
                      std::vector<TXlsComment> &aComments)
{
    pugi::xml_document doc;
    // Parse applies the given limits, and a root other than comments is refused rather than read
    // as empty.
    Parse(doc, aXml, aPartName, aLimits);
    const pugi::xml_node root = doc.document_element();
    if (!Is(root, "comments"))
        throw EXlsError("The part \"" + aPartName + "\" is not a comments part.");
    std::vector<std::string> authors;
    // Authors are kept in document order, so authorId indexes this vector directly.
    for (pugi::xml_node a : Child(root, "authors").children())
        if (Is(a, "author"))
            authors.emplace_back(a.child_value());
    for (pugi::xml_node c : Child(root, "commentList").children()) {
        if (!Is(c, "comment"))
            continue;
        TXlsComment comment;
        int row = 0, col = 0;
        ParseCellRef(c.attribute("ref").value(), row, col);
        comment.Row = row;
        comment.Col = col;
        // A missing or non-numeric authorId reads as -1; that or any id outside the author list
        // leaves Author at its default instead of failing.
        const int author = c.attribute("authorId").as_int(-1);
        if (author >= 0 && std::size_t(author) < authors.size())
            comment.Author = authors[std::size_t(author)];
        comment.Text = RunText(Child(c, "text"));
        aComments.push_back(std::move(comment));
    }
}

std::string gXlsWriteComments(const std::vector<TXlsComment> &aComments)
{
    std::map<std::string, int> authorIds;
    std::string authors;
    for (const TXlsComment &c : aComments) {
        // Each distinct author gets the next id on first appearance, because the map size before
        // insertion is the new id, and repeats keep their first id. Authors B, A, B give B=0 and
        // A=1. The author list is appended in the same order, so id n is the nth author element.
        if (authorIds.emplace(c.Author, int(authorIds.size())).second) {
            authors += "<author>";
            AppendEscaped(authors, c.Author);
            authors += "</author>";
        }
    }
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors>";
    xml += authors;
    xml += "</authors><commentList>";
    for (const TXlsComment &c : aComments) {
        xml += "<comment ref=\"";
        AppendCellRef(xml, c.Row, c.Col);
        // Every author was inserted by the first loop, so this lookup never adds an entry.
        xml += "\" authorId=\"" + std::to_string(authorIds[c.Author]) + "\"><text><t xml:space=\"preserve\">";
        AppendEscaped(xml, c.Text);
        xml += "</t></text></comment>";
    }
    xml += "</commentList></comments>";
    return xml;
}

std::string gXlsWriteCommentsVml(const std::vector<TXlsComment> &aComments, int aBlock)
{
    std::string xml =
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
        "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" + std::to_string(aBlock) + "\"/></o:shapelayout>"
        "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
        "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
    // Shape ids start one past the block's multiple of 1024: block 2 gives _x0000_s2049, then
    // 2050, and so on.
    int shape = aBlock * 1024 + 1;
    for (const TXlsComment &c : aComments) {
        const std::string row = std::to_string(c.Row), col = std::to_string(c.Col);
        // The anchor is derived from the comment's cell: a comment at Row 2, Col 3 gives "4, 15,
        // 2, 10, 6, 15, 6, 4", while Row and Column repeat the cell itself.
        xml += "<v:shape id=\"_x0000_s" + std::to_string(shape++) + "\" type=\"#_x0000_t202\" "
               "style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;height:59.25pt;"
               "z-index:1;visibility:hidden\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\">"
               "<v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
               "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\">"
               "<div style=\"text-align:left\"></div></v:textbox>"
               "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>"
               + std::to_string(c.Col + 1) + ", 15, " + row + ", 10, " + std::to_string(c.Col + 3) + ", 15, "
               + std::to_string(c.Row + 4) + ", 4</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" + row
               + "</x:Row><x:Column>" + col + "</x:Column></x:ClientData></v:shape>";
    }
    xml += "</xml>";
    return xml;
}
