// The row filter (rows failing the conditions are hidden while it is active)
// and the text search over all cells.
#include "platform/grid/TKVGridStore.h"

#include "platform/grid/TKVGridRow.h"

#include <QRegularExpression>

namespace {

// NFD decomposition splits accented letters into base letter plus non-spacing mark, and dropping
// the marks turns é into e.
QString StripAccents(const QString& aText)
{
    QString decomposed = aText.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (QChar ch : decomposed)
        if (ch.category() != QChar::Mark_NonSpacing)
            result.append(ch);
    return result;
}

// The prefix and suffix are removed only when present, and accents are stripped from both sides
// before either literal or expression matching.
bool MatchCondition(const TGridFilterCondition& aCond, QString aText)
{
    if (!aCond.FPrefix.isEmpty() && aText.startsWith(aCond.FPrefix))
        aText.remove(0, aCond.FPrefix.size());
    if (!aCond.FSuffix.isEmpty() && aText.endsWith(aCond.FSuffix))
        aText.chop(aCond.FSuffix.size());
    QString cond = aCond.FCondition;
    if (aCond.FRemoveAccents) {
        aText = StripAccents(aText);
        cond = StripAccents(cond);
    }
    const Qt::CaseSensitivity cs = aCond.FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (aCond.FMethod == efmLiteral)
        return aText.compare(cond, cs) == 0;

    // Expression: an optional comparison operator, then a wildcard pattern.
    static const char* const kOps[] = {"<>", "<=", ">=", "=", "<", ">"};
    // The two-character operators are tried first, so "<=5" is not read as "<" with the operand
    // "=5".
    for (const char* op : kOps) {
        const QString sop = QString::fromLatin1(op);
        if (!cond.startsWith(sop))
            continue;
        const QString operand = cond.mid(sop.size());
        bool okA = false;
        bool okB = false;
        // The comparison is numeric only when both sides parse as numbers; otherwise it is
        // textual. So ">=10" fails on "9", while on "abc" it compares "abc" with "10" as text.
        const double a = aText.trimmed().toDouble(&okA);
        const double b = operand.trimmed().toDouble(&okB);
        int cmp = 0;
        if (okA && okB)
            cmp = a < b ? -1 : (a > b ? 1 : 0);
        else
            cmp = aText.compare(operand, cs);
        if (sop == "<>")
            return cmp != 0;
        if (sop == "<=")
            return cmp <= 0;
        if (sop == ">=")
            return cmp >= 0;
        if (sop == "=")
            return cmp == 0;
        if (sop == "<")
            return cmp < 0;
        return cmp > 0;
    }
    // The wrapping in \A and \z anchors the pattern, so "ab*" matches "abc" but not "xabc".
    QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                              cond, QRegularExpression::UnanchoredWildcardConversion),
                          aCond.FCaseSensitive ? QRegularExpression::NoPatternOption
                                               : QRegularExpression::CaseInsensitiveOption);
    // A pattern without wildcards must match the whole cell; with them, anchored too.
    re.setPattern(QStringLiteral("\\A(?:") + re.pattern() + QStringLiteral(")\\z"));
    return re.match(aText).hasMatch();
}

}  // namespace

// Enabled conditions combine left to right without precedence, each by its own FOperation, and any
// other operation acts as AND; so A or B and C means (A or B) and C, and no conditions means every
// row matches.
bool TKVGridStore::MatchesFilter(int aRow) const
{
    const TKVGridRow& row = RowRef(aRow);
    bool result = true;
    bool first = true;
    for (const TGridFilterCondition& cond : FFilter) {
        if (!cond.FEnabled)
            continue;
        if (cond.FColumn < 0 || cond.FColumn >= FColCount)
            continue;  // a condition on a vanished column filters nothing
        // A column beyond the row's stored cells reads as empty text.
        const QString text = std::size_t(cond.FColumn) < row.FCells.size()
                                 ? row.FCells[std::size_t(cond.FColumn)].FText
                                 : QString();
        const bool match = MatchCondition(cond, text);
        if (first) {
            result = match;
            first = false;
            continue;
        }
        switch (cond.FOperation) {
        case efoOr: result = result || match; break;
        case efoXor: result = result != match; break;
        default: result = result && match; break;
        }
    }
    return result;
}

void TKVGridStore::ApplyFilter()
{
    for (std::size_t r = 0; r < FRows.size(); ++r) {
        TKVGridRow& row = *FRows[r];
        const bool before = row.IsHiddenAny();
        // Fixed rows are never filtered, an inactive filter clears every flag, and when RowFilter
        // is bound it must also accept the row.
        row.FFiltered = FFilterActive && int(r) >= FFixedRows && (!MatchesFilter(int(r)) || (RowFilter && !RowFilter(int(r))));
        const bool after = row.IsHiddenAny();
        // A row can be hidden for other reasons, so the count changes only when the row's overall
        // hidden state flips.
        FHiddenRowCount += int(after) - int(before);
    }
    InvalidateDisplayMaps();
    Changed(egcLayout);
}

void TKVGridStore::SetFilterActive(bool aActive)
{
    FFilterActive = aActive;
    ApplyFilter();
}

bool TKVGridStore::IsFilteredRow(int aRow) const
{
    return RowRef(aRow).FFiltered;
}

// Cells are scanned in row-major order from the one after the start, wrapping around, each at most
// once with the start cell last. A negative aCol or aRow starts at the first cell going forward or
// the last going back. With 3 columns, forward from (2,0) the next cell is (0,1).
bool TKVGridStore::FindText(const QString& aText, bool aMatchCase, bool aForward, int& aCol, int& aRow) const
{
    const long long total = (long long)FColCount * AllRowCount();
    if (aText.isEmpty() || total == 0)
        return false;
    const Qt::CaseSensitivity cs = aMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    long long start;
    if (aCol < 0 || aRow < 0)
        start = aForward ? -1 : total;
    else {
        CheckCol(aCol);
        CheckRow(aRow);
        start = (long long)aRow * FColCount + aCol;
    }
    for (long long step = 1; step <= total; ++step) {
        long long pos = aForward ? start + step : start - step;
        // The double modulo maps a negative position back into 0..total-1, for example -1 to
        // total-1.
        pos = ((pos % total) + total) % total;
        const int r = int(pos / FColCount);
        const int c = int(pos % FColCount);
        const auto& cells = FRows[std::size_t(r)]->FCells;
        if (std::size_t(c) < cells.size() && cells[std::size_t(c)].FText.contains(aText, cs)) {
            aCol = c;
            aRow = r;
            return true;
        }
    }
    return false;
}
