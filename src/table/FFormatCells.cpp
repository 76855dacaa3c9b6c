/*
 * A modal window that edits font, size, colours and the four font styles of a table's selected
 * cells. Execute first loads the controls from the top-left selected cell, then runs either the
 * modal loop or the gOnExec hook. The two colour pickers only change FFontColor and FColor and
 * repaint the button swatches. Apply then writes the same font, size, colours and style boxes into
 * each selected cell inside the grid, marks a table changed and accepts. Cancel rejects without
 * touching the grid.
 */
#include "src/table/FFormatCells.h"

#include "platform/grid/TKVGridStore.h"
#include "src/table/FKALVORATableAbs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// When set, Execute calls this hook instead of exec() and reads the outcome from result(), so the
// hook decides by calling Apply (accept) or reject.
std::function<void(TfrmFormatCells &)> TfrmFormatCells::gOnExec;

namespace {
QColor ToQColor(TColorRef aColor, const QColor &aDefault)
{
    // clNone (no colour set) yields the caller's default, so the picker and the swatch show black
    // text or a white background for an uncoloured cell.
    if (aColor == clNone)
        return aDefault;
    // The first channel comes from bits 16–23, the second from bits 8–15 and the third from bits
    // 0–7. For example, 0x00FF8000 gives QColor(255, 128, 0).
    return QColor(int((aColor >> 16) & 0xFF), int((aColor >> 8) & 0xFF), int(aColor & 0xFF));
}
TColorRef FromQColor(const QColor &aColor) { return gRGB(aColor.red(), aColor.green(), aColor.blue()); }
} // namespace

TfrmFormatCells::TfrmFormatCells(TFormKALVORATableAbs &aTable, QWidget *aOwner) : QDialog(aOwner), FTable(aTable)
{
    setObjectName(QStringLiteral("TfrmFormatCells"));
    setWindowTitle(QStringLiteral("Zelle(n) formatieren"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbFontName = new QFontComboBox(this);
    cbFontName->setObjectName(QStringLiteral("cbFontName"));
    seFontSize = new QSpinBox(this);
    seFontSize->setObjectName(QStringLiteral("seFontSize"));
    // A loaded size outside 1..72 is clamped by QSpinBox, and Apply writes the clamped value.
    seFontSize->setRange(1, 72);
    btnFontColor = new QPushButton(QStringLiteral("Schriftfarbe ..."), this);
    btnFontColor->setObjectName(QStringLiteral("btnFontColor"));
    btnColor = new QPushButton(QStringLiteral("Hintergrundfarbe ..."), this);
    btnColor->setObjectName(QStringLiteral("btnColor"));
    auto *lblFontName = new QLabel(QStringLiteral("Schriftart"), this);
    lblFontName->setObjectName(QStringLiteral("lblFontName"));
    auto *lblFontSize = new QLabel(QStringLiteral("Schriftgröße"), this);
    lblFontSize->setObjectName(QStringLiteral("lblFontSize"));
    form->addRow(lblFontName, cbFontName);
    form->addRow(lblFontSize, seFontSize);
    form->addRow(btnFontColor, btnColor);
    outer->addLayout(form);
    chkBold = new QCheckBox(QStringLiteral("Fett"), this);
    chkBold->setObjectName(QStringLiteral("chkBold"));
    chkItalic = new QCheckBox(QStringLiteral("Kursiv"), this);
    chkItalic->setObjectName(QStringLiteral("chkItalic"));
    chkUnderline = new QCheckBox(QStringLiteral("Unterstrichen"), this);
    chkUnderline->setObjectName(QStringLiteral("chkUnderline"));
    chkStrikeOut = new QCheckBox(QStringLiteral("Durchgestrichen"), this);
    chkStrikeOut->setObjectName(QStringLiteral("chkStrikeOut"));
    for (QCheckBox *box : {chkBold, chkItalic, chkUnderline, chkStrikeOut})
        outer->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnApply = new QPushButton(QStringLiteral("Übernehmen"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbruch"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    // Apply ends with accept(), so "Übernehmen" both writes and closes.
    connect(btnApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnFontColor, &QPushButton::clicked, this, [this] {
        // A cancelled picker returns an invalid colour, which leaves FFontColor as it was.
        const QColor c = QColorDialog::getColor(ToQColor(FFontColor, Qt::black), this);
        if (c.isValid()) {
            FFontColor = FromQColor(c);
            ShowColors();
        }
    });
    connect(btnColor, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(ToQColor(FColor, Qt::white), this);
        if (c.isValid()) {
            FColor = FromQColor(c);
            ShowColors();
        }
    });
}

void TfrmFormatCells::ShowColors()
{
    auto swatch = [](QPushButton *aButton, const QColor &aColor) {
        // The colour shows as a 12 px strip on the button's left edge. Because clNone is drawn
        // with its default, an uncoloured cell and an explicitly black or white one look alike.
        aButton->setStyleSheet(QStringLiteral("border-left: 12px solid %1;").arg(aColor.name()));
    };
    swatch(btnFontColor, ToQColor(FFontColor, Qt::black));
    swatch(btnColor, ToQColor(FColor, Qt::white));
}

void TfrmFormatCells::LoadFromSelection()
{
    const TKVGridStore &grid = FTable.Grid();
    const TGridRect s = grid.Selection();
    const TGridCellLook &look = grid.CellLook(s.Left, s.Top);
    // An empty font name or a size of 0 or less stands for the grid default, so the controls show
    // the default instead.
    cbFontName->setCurrentFont(QFont(look.FFontName.isEmpty() ? grid.DefaultFontName() : look.FFontName));
    seFontSize->setValue(look.FFontSize > 0 ? look.FFontSize : grid.DefaultFontSize());
    // The raw values are kept, so clNone survives unless a picker is used. Apply writes these
    // values to every selected cell, so other selected cells take the top-left cell's colours.
    FFontColor = look.FFontColor;
    FColor = look.FColor;
    chkBold->setChecked(look.FFontStyle & efsBold);
    chkItalic->setChecked(look.FFontStyle & efsItalic);
    chkUnderline->setChecked(look.FFontStyle & efsUnderline);
    chkStrikeOut->setChecked(look.FFontStyle & efsStrikeOut);
    ShowColors();
}

void TfrmFormatCells::Apply()
{
    TKVGridStore &grid = FTable.Grid();
    const TGridRect s = grid.Selection();
    const QString font = cbFontName->currentFont().family();
    // Each cell write happens inside one BeginUpdate/EndUpdate bracket.
    grid.BeginUpdate();
    // Both loops also stop at the grid's full row and column counts, so selected coordinates
    // beyond the grid are skipped.
    for (int r = s.Top; r <= s.Bottom && r < grid.AllRowCount(); ++r)
        for (int c = s.Left; c <= s.Right && c < grid.AllColCount(); ++c) {
            TGridCellLook look = grid.CellLook(c, r);
            look.FFontName = font;
            look.FFontSize = seFontSize->value();
            look.FFontColor = FFontColor;
            look.FColor = FColor;
            // The four styles follow their boxes; other style bits stay.
            const std::pair<QCheckBox *, TGridFontStyle> styles[] = {
                {chkBold, efsBold}, {chkItalic, efsItalic}, {chkUnderline, efsUnderline}, {chkStrikeOut, efsStrikeOut}};
            // Each box sets or clears only its own bit. For example, a cell styled bold|underline
            // with only "Fett" checked keeps bold, loses underline, and keeps any other style
            // bits.
            for (const auto &[box, bit] : styles)
                look.FFontStyle = box->isChecked() ? TGridFontStyles(look.FFontStyle | bit)
                                                   : TGridFontStyles(look.FFontStyle & ~bit);
            grid.SetCellLook(c, r, look);
        }
    grid.EndUpdate();
    // The currently active table is marked changed when there is one; only without an active table
    // does the change flag go to the table the window was opened for.
    if (TFormKALVORATableAbs *active = gActiveTable())
        active->SetGridChanged(true);
    else
        FTable.SetGridChanged(true);
    accept();
}

bool TfrmFormatCells::Execute()
{
    LoadFromSelection();
    if (gOnExec) {
        gOnExec(*this);
        // If the hook neither applies nor rejects, result() keeps whatever value the dialog
        // already had.
        return result() == QDialog::Accepted;
    }
    return exec() == QDialog::Accepted;
}
