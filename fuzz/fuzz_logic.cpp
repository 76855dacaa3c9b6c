// libFuzzer target: the logic expression of a matrix output cell, as a
// colleague's spreadsheet program may have left it. Beyond "no crash, no
// hang": the editor's normalisation is idempotent; CheckBracesOK agrees
// with the parsed brackets; InvertSignal twice gives every fixed token back;
// the compact form of a cause is one trimmed line; a sound syntax has
// balanced brackets.
#include "src/logic/LogicExpression.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool aCondition)
{
    if (!aCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *aData, std::size_t aSize)
{
    const QString cell = QString::fromUtf8(reinterpret_cast<const char *>(aData), qsizetype(aSize));

    const QStringList normal = gNormalizeLogicLines(cell);
    Check(gNormalizeLogicLines(gJoinLogicLines(normal)) == normal);

    const TLogicExpression e = gParseLogic(cell);
    int open = 0, close = 0;
    for (const TLogicToken &t : e.Tokens) {
        if (t.Kind == TLogicTokenKind::Open || t.Kind == TLogicTokenKind::NotOpen)
            ++open;
        else if (t.Kind == TLogicTokenKind::Close)
            ++close;
        // The fixed tokens and plain signal entries come back as written; a
        // negated entry may carry extra blanks after "not ".
        if (t.Kind != TLogicTokenKind::Unknown && t.Kind != TLogicTokenKind::NotSignal)
            Check(InvertSignal(InvertSignal(t.Text)) == t.Text);
    }
    // Line 0 is the command: a bracket there is no token of the expression.
    const QString first = normal.value(0);
    const int commandOpen = first == QLatin1String("(") || first == QLatin1String("not (") ? 1 : 0;
    const int commandClose = first == QLatin1String(")") ? 1 : 0;
    Check(CheckBracesOK(normal) == (open + commandOpen == close + commandClose));

    for (const bool safetyFunction : {false, true}) {
        const auto finding = CheckLogicSyntax(normal, safetyFunction);
        if (!finding)
            Check(open == close);
        else
            Check(finding->Line >= 0 && finding->Line < normal.size() && (finding->Message == 2801 || finding->Message == 2806));
    }

    const QString compact = gCompactLogic(cell);
    Check(compact == compact.trimmed());
    if (gIsLogicCause(cell))
        Check(!compact.contains(QLatin1Char('\n')) && !compact.contains(QLatin1Char('\r')));
    (void)gLogicIdentifiers(cell);
    return 0;
}
