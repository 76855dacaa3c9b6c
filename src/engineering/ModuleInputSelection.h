#pragma once

#include "src/engineering/ModuleSignals.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the module signal dialog hands back: the new text of the module's
// signal cell and the signals to register in the IO list.
struct TModuleInputEditResult {
    QString CellText;
    std::vector<TModuleSignalDefinition> NewSignals;
};

// The model behind the module signal dialog: the symbols on offer, the
// module's selected signal lines and the signals to register, without any
// widget. All comparisons are on trimmed text and case-sensitive.
class TModuleInputSelection {
public:
    // aAvailable: the IO list's symbols of the module's section; aCellText:
    // the module's signal cell as it stands.
    TModuleInputSelection(const QStringList &aAvailable, const QString &aCellText);

    static bool IsValidSymbol(const QString &aSymbol) { return gIsValidModuleSymbol(aSymbol); }
    // In the IO list's symbols or among the registrations.
    bool IsKnown(const QString &aSymbol) const;
    bool IsSelected(const QString &aSymbol) const;

    const QStringList &Selected() const { return FSelected; }
    int SelectedCount() const { return int(FSelected.size()); }
    // The IO list's symbols followed by the registered ones.
    QStringList Available() const;
    int AvailableCount() const { return int(Available().size()); }
    const std::vector<TModuleSignalDefinition> &Registrations() const { return FRegistrations; }
    // Some selected line is a symbol neither listed nor registered.
    bool HasLegacyInputs() const;

    // A listed symbol not yet selected is appended; false otherwise.
    bool AddInput(const QString &aSymbol);
    // A valid symbol not yet selected is appended, listed or not.
    bool AddCustomInput(const QString &aSymbol);
    // Removes the selected line; a registration no longer selected goes with
    // it unless it was registered independently.
    bool RemoveInput(int aIndex);
    void Clear();
    // Registers a valid, selected, unlisted symbol with a description.
    bool RegisterInput(const QString &aSymbol, const QString &aDescription);
    // Registers the selected line at aIndex and removes it from the selection
    // (the registration stays).
    bool RemoveAndRegisterInput(int aIndex, const QString &aDescription);

    // aMarks: one flag per selected line; aDirection -1 (up) or +1 (down).
    bool CanMoveInputs(const std::vector<bool> &aMarks, int aDirection) const;
    // Moves every marked line one place; the marks move with their lines.
    bool MoveInputs(std::vector<bool> &aMarks, int aDirection);

    // The cell text: the initial text unchanged while the selection is the
    // initial one, otherwise the lines joined by the initial text's line
    // separator, with a trailing one when the initial text ended with one.
    QString CellText() const;
    TModuleInputEditResult EditResult() const;

private:
    bool IsListed(const QString &aSymbol) const;
    bool IsRegistered(const QString &aSymbol) const;
    void DropRegistrationIfUnused(const QString &aSymbol);

    QStringList FAvailable;
    QStringList FSelected;
    QStringList FOriginalSelection;
    QString FOriginalText;
    std::vector<TModuleSignalDefinition> FRegistrations;
    QStringList FIndependentRegistrations;
};
