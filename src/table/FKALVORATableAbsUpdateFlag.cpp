// The must-be-updated flag of a table built from other tables, and how its
// update button shows it.
#include "src/table/FKALVORATableAbs.h"

#include <QPushButton>

namespace {

// Dynamic property on the update button that records whether the border is shown at the moment, so
// that ToggleTableUpdateButton can alternate it from call to call.
const char *const cBlinkProperty = "kvUpdateBlinkOn";

// A null button is ignored. The font goes bold with the flag. The border style sheet and the
// property are set only when both the flag and aBorder are true; otherwise the style sheet is
// cleared and the property is false.
void ShowFlag(QPushButton *aButton, bool aFlag, bool aBorder)
{
    if (!aButton)
        return;
    QFont f = aButton->font();
    f.setBold(aFlag);
    aButton->setFont(f);
    aButton->setProperty(cBlinkProperty, aFlag && aBorder);
    aButton->setStyleSheet(aFlag && aBorder ? QStringLiteral("QPushButton { border: 2px solid #FF00FF; }") : QString());
}

} // namespace

void TFormKALVORATableAbs::SetTableMustBeUpdatedButton()
{
    FbTableMustBeUpdated = true;
    CheckTableMustBeUpdatedButton();
}

void TFormKALVORATableAbs::ResetTableMustBeUpdatedButton()
{
    FbTableMustBeUpdated = false;
    CheckTableMustBeUpdatedButton();
}

void TFormKALVORATableAbs::ToggleTableUpdateButton()
{
    QPushButton *button = TableUpdateButton();
    if (!button)
        return;
    const bool borderNow = button->property(cBlinkProperty).toBool();
    // With the flag set, each call flips the border: shown if it was off, removed if it was on.
    // With the flag clear, the border is removed and the font is plain.
    ShowFlag(button, FbTableMustBeUpdated, FbTableMustBeUpdated && !borderNow);
}

void TFormKALVORATableAbs::CheckTableMustBeUpdatedButton()
{
    // Shows the steady state: bold with the border while the flag is set, plain without it
    // otherwise.
    ShowFlag(TableUpdateButton(), FbTableMustBeUpdated, true);
}
