/*
 * Reads a logic cell as lines. The first line is the command; each later non-empty line is one
 * token: a signal, a negated signal, an operator, or a bracket. Parsing, normalising, bracket
 * counting and the syntax check all split lines through gLogicLines, so they number lines alike.
 * gCompactLogic turns a cause cell into one line for display. gLogicIdentifiers lists the signals
 * a cell uses.
 */
#include "src/logic/LogicExpression.h"

#include <QSet>

namespace {

const QString cNot = QStringLiteral("not ");

// Only space and tab count; line breaks are handled apart by their callers.
bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// A signal entry "(*" identifier "*)" blank symbol.
bool SplitSignal(const QString &aText, QString &aIdentifier, QString &aSymbol)
{
    // Example: "(* A1 *) S" gives identifier "A1" and symbol "S". The search for "*)" starts at
    // index 2, so the text "(*)" does not close itself. An empty identifier is rejected.
    if (!aText.startsWith(QLatin1String("(*")))
        return false;
    const qsizetype close = aText.indexOf(QLatin1String("*)"), 2);
    if (close < 0)
        return false;
    aIdentifier = aText.mid(2, close - 2).trimmed();
    aSymbol = aText.mid(close + 2).trimmed();
    return !aIdentifier.isEmpty();
}

bool IsOperand(TLogicTokenKind aKind) { return aKind == TLogicTokenKind::Signal || aKind == TLogicTokenKind::NotSignal; }
bool IsOpen(TLogicTokenKind aKind) { return aKind == TLogicTokenKind::Open || aKind == TLogicTokenKind::NotOpen; }
bool IsOperator(TLogicTokenKind aKind)
{
    return aKind == TLogicTokenKind::And || aKind == TLogicTokenKind::Or || aKind == TLogicTokenKind::NAnd ||
           aKind == TLogicTokenKind::NOr;
}

} // namespace

// Each of CR, LF and CR LF ends one line, and each line is trimmed. An empty cell gives one empty
// line, and a trailing break gives a trailing empty line: "ON\r\nX\n" yields "ON", "X", "".
QStringList gLogicLines(const QString &aCell)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = aCell.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = aCell.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << aCell.mid(start, i - start).trimmed();
        // A CR LF pair is one break; "\n\r" is two, giving an empty line between.
        if (c == QLatin1Char('\r') && i + 1 < n && aCell.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines << aCell.mid(start).trimmed();
    return lines;
}

// Matching is exact and case-sensitive after trimming, so "and" matches no fixed word. If no
// signal form fits either, Kind keeps the default from TLogicToken.
TLogicToken gClassifyLogicLine(const QString &aLine, int aLineNumber)
{
    TLogicToken t;
    t.Text = aLine.trimmed();
    t.Line = aLineNumber;
    static const struct {
        const char *Text;
        TLogicTokenKind Kind;
    } fixed[] = {{"AND", TLogicTokenKind::And},   {"OR", TLogicTokenKind::Or},     {"nAND", TLogicTokenKind::NAnd},
                 {"nOR", TLogicTokenKind::NOr},   {"(", TLogicTokenKind::Open},    {"not (", TLogicTokenKind::NotOpen},
                 {")", TLogicTokenKind::Close}};
    for (const auto &f : fixed)
        if (t.Text == QLatin1String(f.Text)) {
            t.Kind = f.Kind;
            return t;
        }
    // "not (" was already matched above, so this branch only sees negated signals; blanks after
    // "not " are trimmed before splitting.
    if (t.Text.startsWith(cNot) && SplitSignal(t.Text.mid(cNot.size()).trimmed(), t.Identifier, t.Symbol))
        t.Kind = TLogicTokenKind::NotSignal;
    else if (SplitSignal(t.Text, t.Identifier, t.Symbol))
        t.Kind = TLogicTokenKind::Signal;
    return t;
}

TLogicExpression gParseLogic(const QString &aCell)
{
    TLogicExpression e;
    const QStringList lines = gLogicLines(aCell);
    // Empty lines are skipped, but i still counts them, so each token's Line is its index among
    // all the lines of the cell.
    e.Command = lines.value(0);
    for (int i = 1; i < lines.size(); ++i)
        if (!lines.at(i).isEmpty())
            e.Tokens.push_back(gClassifyLogicLine(lines.at(i), i));
    return e;
}

QStringList gNormalizeLogicLines(const QString &aCell)
{
    const QStringList lines = gLogicLines(aCell);
    // The first line is kept even when empty, so index 0 stays the command.
    QStringList result{lines.value(0)};
    for (int i = 1; i < lines.size(); ++i)
        if (!lines.at(i).isEmpty())
            result << lines.at(i);
    return result;
}

QString gJoinLogicLines(const QStringList &aLines) { return aLines.join(QStringLiteral("\r\n")); }

// Counts only, ignoring order: ")" followed by "(" passes.
bool CheckBracesOK(const QStringList &aLines)
{
    int open = 0, close = 0;
    for (const QString &raw : aLines) {
        const QString line = raw.trimmed();
        if (line == QLatin1String("(") || line == QLatin1String("not ("))
            ++open;
        else if (line == QLatin1String(")"))
            ++close;
    }
    return open == close;
}

// Toggles "not " or the n-form of an operator. ")" stays as it is; anything else gets "not " in
// front, so "(" becomes "not (" and "not (" goes back to "(".
QString InvertSignal(const QString &aToken)
{
    const QString t = aToken.trimmed();
    if (t.startsWith(cNot))
        return t.mid(cNot.size());
    if (t == QLatin1String("AND"))
        return QStringLiteral("nAND");
    if (t == QLatin1String("OR"))
        return QStringLiteral("nOR");
    if (t == QLatin1String("nAND"))
        return QStringLiteral("AND");
    if (t == QLatin1String("nOR"))
        return QStringLiteral("OR");
    if (t == QLatin1String(")"))
        return t;
    return cNot + t;
}

// Yields the index of the offending line with finding 2801 for brackets that do not match, or 2806
// for anything else; nullopt when the lines pass.
std::optional<TLogicSyntaxFinding> CheckLogicSyntax(const QStringList &aLines, bool aSafetyFunctionRow)
{
    const QString command = aLines.value(0).trimmed();
    std::vector<TLogicToken> tokens;
    for (int i = 1; i < aLines.size(); ++i)
        if (!aLines.at(i).trimmed().isEmpty())
            tokens.push_back(gClassifyLogicLine(aLines.at(i), i));
    const bool knownCommand = command == QLatin1String("ON") || command == QLatin1String("OFF") ||
                              command == QLatin1String("NOP");
    if ((!tokens.empty() && !knownCommand) || (!command.isEmpty() && !knownCommand) ||
        (aSafetyFunctionRow && command == QLatin1String("ON")))
        return TLogicSyntaxFinding{0, 2806};

    // A state machine: an operand is expected at the start and after each operator or opening
    // bracket; otherwise an operator or ")" is expected.
    int depth = 0;
    bool expectOperand = true;
    for (const TLogicToken &t : tokens) {
        if (t.Kind == TLogicTokenKind::Unknown)
            return TLogicSyntaxFinding{t.Line, 2806};
        if (t.Kind == TLogicTokenKind::Close) {
            if (depth == 0)
                return TLogicSyntaxFinding{t.Line, 2801};
            // ")" closes an operand: right after "(" the brackets are empty,
            // right after an operator the operand is missing.
            if (expectOperand)
                return TLogicSyntaxFinding{t.Line, 2806};
            --depth;
        } else if (expectOperand) {
            if (IsOpen(t.Kind))
                ++depth;
            else if (IsOperand(t.Kind))
                expectOperand = false;
            else
                return TLogicSyntaxFinding{t.Line, 2806}; // an operator where an operand belongs
        } else {
            if (!IsOperator(t.Kind))
                return TLogicSyntaxFinding{t.Line, 2806}; // two operands in a row
            expectOperand = true;
        }
    }
    // Example: "ON", "(", "(* A *) x" reaches here with depth 1 and is reported with 2801 at the
    // last token's line.
    if (!tokens.empty() && expectOperand)
        return TLogicSyntaxFinding{tokens.back().Line, 2806}; // ends on an operator or "("
    if (depth != 0)
        return TLogicSyntaxFinding{tokens.back().Line, 2801};
    return std::nullopt;
}

// Only the first line counts; NOP and empty cells are no cause.
bool gIsLogicCause(const QString &aCell)
{
    qsizetype end = 0;
    while (end < aCell.size() && aCell.at(end) != QLatin1Char('\r') && aCell.at(end) != QLatin1Char('\n'))
        ++end;
    const QString first = QStringView(aCell).left(end).trimmed().toString();
    return first == QLatin1String("ON") || first == QLatin1String("OFF");
}

// Example: "ON\r\n(* A *) x [1.2]" becomes "ON (* A *) x", then "ON: (* A *) x".
QString gCompactLogic(const QString &aCell)
{
    if (!gIsLogicCause(aCell))
        return aCell.trimmed();
    // One pass: " [address]" segments go, line breaks become blanks, runs of
    // blanks one blank.
    QString out;
    out.reserve(aCell.size());
    const qsizetype n = aCell.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = aCell.at(i);
        // A segment is dropped only when a blank precedes "[" and a "]" follows on the same line
        // with no other "[" between; otherwise the characters are kept.
        if (c == QLatin1Char('[') && i > 0 && IsBlank(aCell.at(i - 1))) {
            qsizetype close = i + 1;
            while (close < n && aCell.at(close) != QLatin1Char(']') && aCell.at(close) != QLatin1Char('[') &&
                   aCell.at(close) != QLatin1Char('\r') && aCell.at(close) != QLatin1Char('\n'))
                ++close;
            if (close < n && aCell.at(close) == QLatin1Char(']')) {
                i = close;
                continue;
            }
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
        if (c == QLatin1Char(' ') && (out.isEmpty() || out.back() == QLatin1Char(' ')))
            continue;
        out += c;
    }
    out = out.trimmed();
    // gIsLogicCause already ensured that the trimmed text starts with ON or OFF, so the colon
    // lands right after the command.
    const qsizetype command = out.startsWith(QLatin1String("OFF")) ? 3 : 2;
    out.insert(command, QLatin1Char(':'));
    return out;
}

// Plain and negated uses count alike; identifiers keep the order in which they first appear, and
// repeats are dropped.
QStringList gLogicIdentifiers(const QString &aCell)
{
    QStringList ids;
    QSet<QString> seen;
    for (const TLogicToken &t : gParseLogic(aCell).Tokens)
        if ((t.Kind == TLogicTokenKind::Signal || t.Kind == TLogicTokenKind::NotSignal) && !seen.contains(t.Identifier)) {
            seen.insert(t.Identifier);
            ids << t.Identifier;
        }
    return ids;
}
