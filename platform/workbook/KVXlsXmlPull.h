#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A pull reader of one XML part held in memory, for the parts too large to
// be held as a document tree (worksheets). It checks what a document parser
// would: tags closed in order, one root element, known entities, quoted
// attributes, the nesting limit; every fault raises EXlsError naming the
// part. Document type declarations are refused (a workbook part has none,
// and entity expansion is a classic attack). Only UTF-8 input is read.
class TXlsXmlPull {
public:
    enum TEvent { expStart, expEnd, expText, expEof };

    TXlsXmlPull(std::string_view aXml, std::string aPartName, int aMaxDepth);

    // The next start tag, end tag or text. An empty element gives a start
    // followed by its end. Comments, processing instructions and the XML
    // declaration are skipped; CDATA comes as text.
    TEvent Next();

    // Of the current start or end tag.
    std::string_view Name() const { return FName; }
    std::string_view Local() const;
    // Depth of the current element (the root is 1); after its end event the
    // depth of its parent.
    int Depth() const { return int(FStack.size()); }

    // Attributes of the current start tag, found by local name (a prefix is
    // ignored). Value() decodes entities and normalises white space.
    bool HasAttr(std::string_view aLocal) const { return FindAttr(aLocal) != nullptr; }
    std::string Value(std::string_view aLocal) const;
    // The raw value, when it holds no entity reference (most do not); false
    // when absent or when it needs decoding (use Value then).
    bool RawValue(std::string_view aLocal, std::string_view &aValue) const;
    int IntValue(std::string_view aLocal, int aDefault) const;
    long long LongValue(std::string_view aLocal, long long aDefault) const;
    double DoubleValue(std::string_view aLocal, double aDefault) const;
    bool BoolValue(std::string_view aLocal, bool aDefault) const;

    // Decoded text of the current text event.
    const std::string &Text() const { return FText; }

    // Byte offsets in the part: where the current token begins and where it ends.
    std::size_t TokenBegin() const { return FTokenBegin; }
    std::size_t TokenEnd() const { return FPos; }

    // Skips everything up to and including the end tag of the element whose
    // start was just read.
    void SkipElement();
    // Appends the text content of the current element up to its end,
    // skipping the content of child elements named aSkipLocal (e.g. "rPh").
    void AppendElementText(std::string &aOut, std::string_view aSkipLocal = {});

    // Steps to the root element and checks its local name; a part with
    // another root "is not <aWhat>" (e.g. "a worksheet").
    void EnterRoot(std::string_view aLocal, std::string_view aWhat);
    // Reads to the end of the part, so that damage after the root still counts.
    void ReadToEnd();
    // Calls aChild for every child element of the current element (the reader
    // stands on the child's start tag); aChild reads or skips it.
    template <typename F> void ForEachChild(F aChild)
    {
        const int depth = Depth();
        for (;;) {
            const TEvent e = Next();
            if (e == expEnd && Depth() < depth)
                return;
            if (e == expStart)
                aChild();
        }
    }

    [[noreturn]] void Fail(const std::string &aWhat) const;
    const std::string &PartName() const { return FPartName; }

private:
    struct TAttr {
        std::string_view Name;
        std::string_view Raw;
    };

    std::string_view FXml;
    std::string FPartName;
    int FMaxDepth;
    std::size_t FPos = 0;
    std::size_t FTokenBegin = 0;
    std::string_view FName;
    std::vector<TAttr> FAttrs;
    std::vector<std::string_view> FStack;
    std::string FText;
    bool FPendingEnd = false;   // an empty element's end event is due
    bool FRootSeen = false;
    bool FRootClosed = false;

    const TAttr *FindAttr(std::string_view aLocal) const;
    void ReadStartTag();
    void ReadEndTag();
    bool ReadText();            // false when the text was only white space outside the root
    void SkipMarkup();
    void ReadToElementEnd(std::string *aOut, std::string_view aSkipLocal);          // <? ... ?>, <!-- -->, <!DOCTYPE> (refused)
    std::string_view ReadName();
    void Decode(std::string_view aRaw, std::string &aOut, bool aAttribute) const;
};
