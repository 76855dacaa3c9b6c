#pragma once

#include <stdexcept>
#include <string>

// Every failure of the workbook layer (damaged package, missing part, bad
// argument such as an unknown sheet name) is raised as EXlsError. The text is
// meant for the user: the engine shows it after its own catalog message.
class EXlsError : public std::runtime_error {
public:
    explicit EXlsError(const std::string &aMessage) : std::runtime_error(aMessage) {}
};

// A workbook larger than this layer reads: a part that inflates beyond the
// size or compression ratio allowed, more entries, styles, strings or cells
// than the limits hold. The file need not be damaged; it is refused before
// it can exhaust memory or time. Part() names the part concerned (the
// package itself for the entry count).
class EXlsLimitError : public EXlsError {
public:
    // Which bound was hit, for callers that explain it in words of their own.
    enum TLimit { elOther, elEntries, elCompressionRatio, elSize };
    EXlsLimitError(const std::string &aPart, const std::string &aMessage, TLimit aLimit = elOther)
        : EXlsError(aMessage), FPart(aPart), FLimit(aLimit) {}
    const std::string &Part() const { return FPart; }
    TLimit Limit() const { return FLimit; }

private:
    std::string FPart;
    TLimit FLimit;
};
