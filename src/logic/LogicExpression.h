#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The logic expression of an output cell of the cause and effect matrix, as
// stored in the cell and the workbook: line 0 the output command ("ON",
// "OFF", "NOP", or empty while none is chosen), then one token per line.
// Everything here works on the text alone (no widget, no table), never
// throws, and takes time linear in the text's length.

enum class TLogicTokenKind { Signal, NotSignal, And, Or, NAnd, NOr, Open, NotOpen, Close, Unknown };

struct TLogicToken {
    TLogicTokenKind Kind = TLogicTokenKind::Unknown;
    QString Text;        // the line, trimmed, as written
    int Line = 0;        // its line in the cell (line 0 is the command)
    QString Identifier;  // signals: the identifier between "(*" and "*)"
    QString Symbol;      // signals: what follows "*) ", trimmed
};

struct TLogicExpression {
    QString Command; // line 0, trimmed
    std::vector<TLogicToken> Tokens; // the non-empty lines after line 0
};

// The lines of a cell (CR LF, LF or CR), each trimmed.
QStringList gLogicLines(const QString &aCell);
// What a line is; a line outside the fixed set is Unknown.
TLogicToken gClassifyLogicLine(const QString &aLine, int aLineNumber = 0);
TLogicExpression gParseLogic(const QString &aCell);

// The lines as the editor loads them: trimmed, empty lines after line 0
// removed; an empty cell is one empty line 0.
QStringList gNormalizeLogicLines(const QString &aCell);
// The same lines joined by CR LF, as the cell stores them.
QString gJoinLogicLines(const QStringList &aLines);

// True when as many lines are "(" or "not (" as are ")": the order plays no
// part (see CheckLogicSyntax for that).
bool CheckBracesOK(const QStringList &aLines);
// The negated token: "not " removed; AND/OR and nAND/nOR swapped; ")" kept;
// anything else gets "not " in front.
QString InvertSignal(const QString &aToken);

// Why an expression cannot stand as a condition: the first offending line
// (0 for the command) and the catalog message (2801 brackets, 2806 any
// other line; base 30000).
struct TLogicSyntaxFinding {
    int Line = 0;
    int Message = 0;
};
// Brackets in order, operands and operators alternating, no empty brackets,
// no unknown token, a command when tokens follow, no "ON" in a safety
// function row. Nothing when the expression is sound.
std::optional<TLogicSyntaxFinding> CheckLogicSyntax(const QStringList &aLines, bool aSafetyFunctionRow);

// The one test for "this cell is a cause": its first line, trimmed, is "ON"
// or "OFF". Every consumer of the matrix's cells decides with it.
bool gIsLogicCause(const QString &aCell);
// The one-line form of a cause: " [address]" segments removed (a bracket
// inside a symbol such as DI[3] stays), line breaks and runs of blanks as
// one blank, ":" after the command, trimmed. Any other cell only trimmed.
QString gCompactLogic(const QString &aCell);

// The identifiers the expression's signal tokens refer to, in order of first
// use, each once.
QStringList gLogicIdentifiers(const QString &aCell);
