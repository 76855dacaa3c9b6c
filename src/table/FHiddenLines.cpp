/*
 * One editor window per kind lists a table's columns or rows, each with a "shown" check box and a
 * size field. The base class builds and applies these lines through abstract hooks (index range,
 * label, suppressed state, suppress, shown size, set size, caption). The column and row subclasses
 * map those hooks onto the table's virtual columns or rows. ShowFor rebuilds all lines for a table
 * and watches that table's destruction. Apply pushes the lines back into the table. The two entry
 * points keep one editor of each kind alive and reuse it.
 */
#include "src/table/FHiddenLines.h"

#include "platform/grid/TKVGridStore.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/table/FKALVORATableAbs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TfrmHiddenLinesAbs::TfrmHiddenLinesAbs(QWidget *aOwner) : TFormKALVORAAbs(aOwner, Qt::Window)
{
    auto *main = new QVBoxLayout(this);
    cbShowAll = new QCheckBox(QStringLiteral("Alle einblenden"));
    cbShowAll->setObjectName(QStringLiteral("cbShowAll"));
    // Only a user click reacts here. Setting each box fires that line's toggled handler, which
    // enables the size field and refills it with the current size.
    connect(cbShowAll, &QCheckBox::clicked, this, [this](bool aOn) {
        for (const TLine &l : FLines)
            l.Check->setChecked(aOn);
    });
    main->addWidget(cbShowAll);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    FLineLayout = new QVBoxLayout(inner);
    // The stretch stays last; ShowFor inserts each line before it at count() - 1.
    FLineLayout->addStretch(1);
    scroll->setWidget(inner);
    main->addWidget(scroll, 1);

    auto *all = new QHBoxLayout;
    FAllSizesLabel = new QLabel;
    all->addWidget(FAllSizesLabel);
    edtAllSizes = new QLineEdit;
    edtAllSizes->setObjectName(QStringLiteral("edtAllSizes"));
    // Sizes are limited to 0..9999 digits.
    edtAllSizes->setValidator(new QIntValidator(0, 9999, edtAllSizes));
    edtAllSizes->setAlignment(Qt::AlignRight);
    all->addWidget(edtAllSizes);
    btnAllSizes = new QPushButton(QStringLiteral("Setzen"));
    btnAllSizes->setObjectName(QStringLiteral("btnAllSizes"));
    connect(btnAllSizes, &QPushButton::clicked, this, [this] {
        // A value of 0 or an empty field is ignored, so the size fields keep their text.
        if (edtAllSizes->text().toInt() > 0)
            for (const TLine &l : FLines)
                l.Size->setText(edtAllSizes->text());
    });
    all->addWidget(btnAllSizes);
    main->addLayout(all);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnApply = new QPushButton(QStringLiteral("Übernehmen"));
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"));
    for (QPushButton *b : {btnApply, btnOK, btnCancel})
        buttons->addWidget(b);
    connect(btnApply, &QPushButton::clicked, this, [this] { Apply(); });
    // OK applies and then closes. Cancel only closes, so the edited lines never reach the table
    // and are rebuilt on the next ShowFor.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        Apply();
        close();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
    main->addLayout(buttons);
    resize(420, 520);
}

void TfrmHiddenLinesAbs::SetAllSizesCaption(const QString &aCaption) { FAllSizesLabel->setText(aCaption); }

void TfrmHiddenLinesAbs::ClearLines()
{
    for (const TLine &l : FLines) {
        // The check box lives in the row widget made in ShowFor; deleting that row also deletes
        // the box and the size field of the line.
        delete l.Check->parentWidget();
    }
    FLines.clear();
}

void TfrmHiddenLinesAbs::ShowFor(TFormKALVORATableAbs *aTable)
{
    ClearLines();
    // The old table's destruction must no longer clear and close the editor once it shows another
    // table.
    if (FTable)
        disconnect(FTable, &QObject::destroyed, this, nullptr);
    FTable = aTable;
    if (!FTable)
        return;
    // Its lines would name a table that is gone: the editor goes with it.
    connect(FTable, &QObject::destroyed, this, [this] {
        ClearLines();
        close();
    });
    setWindowTitle(CaptionPrefix() + FTable->SheetTitle());
    cbShowAll->setEnabled(true);
    cbShowAll->setChecked(false);
    // Indices are virtual. Both subclasses start at 1, so column 0 and row 0 are never listed.
    for (int i = FirstIndex(); i <= LastIndex(); ++i) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        TLine line;
        line.Index = i;
        line.Check = new QCheckBox(LineLabel(i) + QStringLiteral("  ........"));
        line.Size = new QLineEdit;
        line.Size->setValidator(new QIntValidator(0, 9999, line.Size));
        line.Size->setAlignment(Qt::AlignRight);
        line.Size->setMaximumWidth(70);
        // A suppressed line starts unchecked with an empty, disabled size field. A shown line
        // starts checked with its current size.
        const bool shown = !IsSuppressed(i);
        line.Check->setChecked(shown);
        line.Size->setEnabled(shown);
        if (shown)
            line.Size->setText(QString::number(ShownSize(i)));
        QLineEdit *size = line.Size;
        // i and size are captured by value, so each handler updates its own line even after the
        // loop moves on.
        connect(line.Check, &QCheckBox::toggled, this, [this, size, i](bool aOn) {
            size->setEnabled(aOn);
            if (aOn)
                size->setText(QString::number(ShownSize(i)));
        });
        // Return moves on to the next field.
        connect(line.Size, &QLineEdit::returnPressed, this, [this, size] { size->nextInFocusChain()->setFocus(); });
        h->addWidget(line.Check, 1);
        h->addWidget(line.Size);
        FLineLayout->insertWidget(FLineLayout->count() - 1, row);
        FLines.push_back(line);
    }
    show();
}

void TfrmHiddenLinesAbs::Apply()
{
    // The table may already be gone: the QPointer is then null and nothing is applied.
    if (!FTable)
        return;
    // For example, a checked line of a suppressed column is unsuppressed and then resized if its
    // field has text. An unchecked, shown line is suppressed. An unchecked, suppressed line is
    // left alone and its field is ignored.
    for (const TLine &l : FLines) {
        if (l.Check->isChecked()) {
            if (IsSuppressed(l.Index))
                Suppress(l.Index, false);
            // An empty field keeps the size the line has.
            if (!l.Size->text().isEmpty())
                SetSize(l.Index, l.Size->text().toInt());
        } else if (!IsSuppressed(l.Index)) {
            Suppress(l.Index, true);
        }
    }
}

// ----- Columns -------------------------------------------------------------------------

TfrmHiddenColumns::TfrmHiddenColumns(QWidget *aOwner) : TfrmHiddenLinesAbs(aOwner)
{
    setObjectName(QStringLiteral("frmHiddenColumns"));
    setWindowTitle(QStringLiteral("KALVORA: Spalteneditor"));
    SetAllSizesCaption(QStringLiteral("Alle Spaltenbreiten: "));
}

int TfrmHiddenColumns::LastIndex() const { return FTable->MyGridAllColCount() - FTable->FNrHiddenStartCols - 1; }
// The label is the text of row 0 of that column.
QString TfrmHiddenColumns::LineLabel(int aIndex) const { return FTable->GetCell(aIndex, 0); }
bool TfrmHiddenColumns::IsSuppressed(int aIndex) const { return FTable->IsSuppressedColumn(aIndex); }
void TfrmHiddenColumns::Suppress(int aIndex, bool aSuppress)
{
    aSuppress ? FTable->SuppressColumns(aIndex, aIndex) : FTable->UnSuppressColumns(aIndex, aIndex);
}
// The virtual index is converted to a real column before the saved width is read.
int TfrmHiddenColumns::ShownSize(int aIndex) const { return FTable->Grid().SavedColWidth(FTable->RealCol(aIndex)); }
void TfrmHiddenColumns::SetSize(int aIndex, int aSize) { FTable->SetColWidth(aIndex, aSize); }
QString TfrmHiddenColumns::CaptionPrefix() const { return gLoadMessage(6800, 30000); }

// ----- Rows ---------------------------------------------------------------------------------

TfrmHiddenRows::TfrmHiddenRows(QWidget *aOwner) : TfrmHiddenLinesAbs(aOwner)
{
    setObjectName(QStringLiteral("frmHiddenRows"));
    setWindowTitle(QStringLiteral("KALVORA: Zeileneditor"));
    SetAllSizesCaption(QStringLiteral("Alle Zeilenhöhen: "));
}

int TfrmHiddenRows::LastIndex() const { return FTable->FRowLastX; }
QString TfrmHiddenRows::LineLabel(int aIndex) const
{
    // A non-empty number-column text wins. Otherwise custom fixed rows fall back to
    // GetHiddenRowCstmFixedText when column 1 is empty, and other rows get a loaded message
    // followed by the column 1 text.
    const QString nr = FTable->GetCell(FTable->FColNr, aIndex).trimmed();
    if (!nr.isEmpty())
        return nr;
    const QString text = FTable->GetCellOrEmpty(1, aIndex);
    if (aIndex <= FTable->FNrFixedRowsCstm)
        return text.isEmpty() ? FTable->GetHiddenRowCstmFixedText(1, aIndex) : text;
    return gLoadMessage(6851, 30000) + text;
}
bool TfrmHiddenRows::IsSuppressed(int aIndex) const { return FTable->IsSuppressedRow(aIndex); }
void TfrmHiddenRows::Suppress(int aIndex, bool aSuppress)
{
    aSuppress ? FTable->SuppressRows(aIndex, aIndex) : FTable->UnSuppressRows(aIndex, aIndex);
}
int TfrmHiddenRows::ShownSize(int aIndex) const { return FTable->Grid().SavedRowHeight(FTable->RealRow(aIndex)); }
void TfrmHiddenRows::SetSize(int aIndex, int aSize) { FTable->SetRowHeight(aIndex, aSize); }
QString TfrmHiddenRows::CaptionPrefix() const { return gLoadMessage(6850, 30000); }

// ----- Entry points ---------------------------------------------------------------------------

void ShowHiddenColumns(TFormKALVORATableAbs *aActiveForm)
{
    // The QPointer becomes null if the editor is deleted with its owner, so a fresh one is created
    // on the next call; otherwise the same window is refilled.
    static QPointer<TfrmHiddenColumns> editor;
    if (!editor)
        editor = new TfrmHiddenColumns(gGetDefaultDialogOwner());
    editor->ShowFor(aActiveForm);
}

void ShowHiddenRows(TFormKALVORATableAbs *aActiveForm)
{
    static QPointer<TfrmHiddenRows> editor;
    if (!editor)
        editor = new TfrmHiddenRows(gGetDefaultDialogOwner());
    editor->ShowFor(aActiveForm);
}
