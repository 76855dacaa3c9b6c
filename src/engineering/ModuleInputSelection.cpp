/*
 * Keeps the dialog's state in plain lists: the offered symbols, the cell's lines and the signals
 * to register. Adding, removing, registering and moving edit only these lists. CellText and
 * EditResult turn them back into the cell text and the registrations. A registration stays while
 * its symbol is selected, or when RemoveAndRegisterInput marked it independent.
 */
#include "src/engineering/ModuleInputSelection.h"

#include <QRegularExpression>

#include <algorithm>

TModuleInputSelection::TModuleInputSelection(const QStringList &aAvailable, const QString &aCellText)
    : FOriginalText(aCellText)
{
    // Entries are trimmed. Blank ones, ones holding a line break (which could not be one line of
    // the cell) and repeats are skipped, so each offered symbol appears once.
    for (const QString &entry : aAvailable) {
        const QString symbol = entry.trimmed();
        if (symbol.isEmpty() || symbol.contains(QLatin1Char('\r')) || symbol.contains(QLatin1Char('\n')) ||
            FAvailable.contains(symbol))
            continue;
        FAvailable << symbol;
    }
    // Accepts any line break style. Blank lines are dropped, but a symbol repeated in the cell
    // stays repeated.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : aCellText.split(lineBreak)) {
        const QString symbol = line.trimmed();
        if (!symbol.isEmpty())
            FSelected << symbol;
    }
    // CellText compares against this copy to hand back the untouched text while the lines are
    // unchanged.
    FOriginalSelection = FSelected;
}

bool TModuleInputSelection::IsListed(const QString &aSymbol) const { return FAvailable.contains(aSymbol.trimmed()); }

bool TModuleInputSelection::IsRegistered(const QString &aSymbol) const
{
    const QString symbol = aSymbol.trimmed();
    return std::any_of(FRegistrations.begin(), FRegistrations.end(),
                       [&](const TModuleSignalDefinition &d) { return d.Symbol == symbol; });
}

bool TModuleInputSelection::IsKnown(const QString &aSymbol) const { return IsListed(aSymbol) || IsRegistered(aSymbol); }

bool TModuleInputSelection::IsSelected(const QString &aSymbol) const { return FSelected.contains(aSymbol.trimmed()); }

QStringList TModuleInputSelection::Available() const
{
    QStringList all = FAvailable;
    for (const TModuleSignalDefinition &d : FRegistrations)
        all << d.Symbol;
    return all;
}

bool TModuleInputSelection::HasLegacyInputs() const
{
    return std::any_of(FSelected.begin(), FSelected.end(), [this](const QString &s) { return !IsKnown(s); });
}

bool TModuleInputSelection::AddInput(const QString &aSymbol)
{
    const QString symbol = aSymbol.trimmed();
    if (!IsKnown(symbol) || IsSelected(symbol))
        return false;
    FSelected << symbol;
    return true;
}

// Only validity is checked, so an unlisted symbol added here counts as a legacy input until it is
// registered.
bool TModuleInputSelection::AddCustomInput(const QString &aSymbol)
{
    const QString symbol = aSymbol.trimmed();
    if (!IsValidSymbol(symbol) || IsSelected(symbol))
        return false;
    FSelected << symbol;
    return true;
}

void TModuleInputSelection::DropRegistrationIfUnused(const QString &aSymbol)
{
    // A registration survives while its symbol is still selected, for example on a second line, or
    // when it was registered independently.
    if (IsSelected(aSymbol) || FIndependentRegistrations.contains(aSymbol))
        return;
    FRegistrations.erase(std::remove_if(FRegistrations.begin(), FRegistrations.end(),
                                        [&](const TModuleSignalDefinition &d) { return d.Symbol == aSymbol; }),
                         FRegistrations.end());
}

bool TModuleInputSelection::RemoveInput(int aIndex)
{
    if (aIndex < 0 || aIndex >= FSelected.size())
        return false;
    const QString symbol = FSelected.takeAt(aIndex);
    DropRegistrationIfUnused(symbol);
    return true;
}

void TModuleInputSelection::Clear()
{
    // Runs backwards so the remaining indexes stay valid, and each line goes through RemoveInput
    // so its registration is dropped as well.
    for (int i = int(FSelected.size()) - 1; i >= 0; --i)
        RemoveInput(i);
}

bool TModuleInputSelection::RegisterInput(const QString &aSymbol, const QString &aDescription)
{
    const QString symbol = aSymbol.trimmed();
    const QString description = aDescription.trimmed();
    // IsKnown also covers registrations, so a symbol is never registered twice.
    if (!IsValidSymbol(symbol) || !IsSelected(symbol) || IsKnown(symbol) || description.isEmpty())
        return false;
    FRegistrations.push_back({symbol, description});
    return true;
}

bool TModuleInputSelection::RemoveAndRegisterInput(int aIndex, const QString &aDescription)
{
    if (aIndex < 0 || aIndex >= FSelected.size())
        return false;
    const QString symbol = FSelected.at(aIndex);
    // Registering comes first, so a refusal leaves the selection unchanged. The independent mark
    // then keeps DropRegistrationIfUnused from dropping the registration.
    if (!RegisterInput(symbol, aDescription))
        return false;
    FIndependentRegistrations << symbol;
    FSelected.removeAt(aIndex);
    return true;
}

bool TModuleInputSelection::CanMoveInputs(const std::vector<bool> &aMarks, int aDirection) const
{
    if (aMarks.size() != std::size_t(FSelected.size()) || FSelected.size() < 2 || (aDirection != -1 && aDirection != 1))
        return false;
    if (std::none_of(aMarks.begin(), aMarks.end(), [](bool m) { return m; }))
        return false;
    // A marked line at the edge in the direction of the move blocks the whole move, so no line
    // leaves the list.
    return aDirection < 0 ? !aMarks.front() : !aMarks.back();
}

bool TModuleInputSelection::MoveInputs(std::vector<bool> &aMarks, int aDirection)
{
    if (!CanMoveInputs(aMarks, aDirection))
        return false;
    const int n = int(FSelected.size());
    auto step = [&](int i) {
        if (!aMarks[std::size_t(i)])
            return;
        const int j = i + aDirection;
        FSelected.swapItemsAt(i, j);
        std::vector<bool>::swap(aMarks[std::size_t(i)], aMarks[std::size_t(j)]);
    };
    // Up walks from the top and down from the bottom, so a block of marked lines moves together.
    // For example, marks [0,1,1] moving up: i=1 gives [1,0,1], then i=2 gives [1,1,0].
    if (aDirection < 0)
        for (int i = 1; i < n; ++i)
            step(i);
    else
        for (int i = n - 2; i >= 0; --i)
            step(i);
    return true;
}

QString TModuleInputSelection::CellText() const
{
    // Returning the original keeps its blanks, empty lines and line breaks exactly as they were.
    if (FSelected == FOriginalSelection)
        return FOriginalText;
    QString separator = QStringLiteral("\n");
    // CR LF anywhere wins. A bare CR is used only when the text has no LF at all. For example,
    // "a\rb" gives "\r".
    if (FOriginalText.contains(QLatin1String("\r\n")))
        separator = QStringLiteral("\r\n");
    else if (FOriginalText.contains(QLatin1Char('\r')) && !FOriginalText.contains(QLatin1Char('\n')))
        separator = QStringLiteral("\r");
    QString text = FSelected.join(separator);
    // An empty selection gives an empty text, with no lone separator.
    if (!text.isEmpty() && (FOriginalText.endsWith(QLatin1Char('\r')) || FOriginalText.endsWith(QLatin1Char('\n'))))
        text += separator;
    return text;
}

TModuleInputEditResult TModuleInputSelection::EditResult() const { return {CellText(), FRegistrations}; }
