// The cell format window: font, size, colours and font styles of the
// selected cells of a table. Its changes are not part of the undo list.
#pragma once

#include "platform/grid/KVGridTypes.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QFontComboBox;
class QPushButton;
class QSpinBox;
class TFormKALVORATableAbs;

class TfrmFormatCells : public QDialog {
    Q_OBJECT
public:
    TfrmFormatCells(TFormKALVORATableAbs &aTable, QWidget *aOwner);

    // Takes the values of the top-left selected cell.
    void LoadFromSelection();
    // "Übernehmen": writes every value into every selected cell, marks the
    // table changed and closes.
    void Apply();
    // Shows the window modally; true when applied.
    bool Execute();

    QFontComboBox *cbFontName = nullptr;
    QSpinBox *seFontSize = nullptr;
    QPushButton *btnFontColor = nullptr;
    QPushButton *btnColor = nullptr;
    QCheckBox *chkBold = nullptr;
    QCheckBox *chkItalic = nullptr;
    QCheckBox *chkUnderline = nullptr;
    QCheckBox *chkStrikeOut = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
    TColorRef FFontColor = clNone;
    TColorRef FColor = clNone;

    // Replaces the modal loop (tests): gets the filled window.
    static std::function<void(TfrmFormatCells &aWindow)> gOnExec;

private:
    void ShowColors();
    TFormKALVORATableAbs &FTable;
};
