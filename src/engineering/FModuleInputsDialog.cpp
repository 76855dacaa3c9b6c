/*
 * Lets the user pick a module row's signals from the symbols offered for its section, order them
 * and add symbols of their own. Every edit changes the TModuleInputSelection held in FSelection.
 * After each edit, Refresh rebuilds both lists from it and UpdateControls enables the buttons to
 * match. The register and description prompts run through the static FAskRegister and
 * FAskDescription function objects, which default to the two interactive dialogs defined here.
 * Execute builds the dialog, centres it, runs it modally and hands back the selection's EditResult
 * only after OK.
 */
#include "src/engineering/FModuleInputsDialog.h"

#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Loads message aNumber through gLoadMessage, with the fixed second argument 30000 and the
// optional substitution arguments.
QString Msg(int aNumber, const TKVArgs &aArgs = {}) { return gLoadMessage(aNumber, 30000, aArgs); }

// Centres on the owner's top-level window when it is visible, else on the primary screen's free
// area. For example, a 720x180 dialog over a window whose frame centre is (960,540) gets its
// top-left corner at (601,451).
void Centre(QWidget &aDialog, QWidget *aOwner)
{
    // With no owner, the default dialog owner is used; a null result falls through to the screen
    // branch.
    const QWidget *owner = aOwner ? aOwner->window() : gGetDefaultDialogOwner();
    QRect r(QPoint(0, 0), aDialog.size());
    if (owner && owner->isVisible())
        r.moveCenter(owner->frameGeometry().center());
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        r.moveCenter(screen->availableGeometry().center());
    aDialog.move(r.topLeft());
}

// With autoDefault off, a focused button does not become the default, so Enter only triggers the
// button marked with setDefault.
QPushButton *Button(const char *aName, const QString &aCaption, QWidget *aParent)
{
    auto *b = new QPushButton(aCaption, aParent);
    b->setObjectName(QString::fromLatin1(aName));
    b->setAutoDefault(false);
    return b;
}

// The register prompt as the user meets it.
TModuleInputsDialog::TRegisterAnswer AskRegisterInteractively(QWidget *aOwner, const QString &aSymbol,
                                                              const QString &aSection, bool aAdding, bool aMayRegister)
{
    // The dialog lives on the stack, and the widgets parented to it are freed when the function
    // returns; the title is taken from the owner.
    QDialog d(aOwner);
    d.setWindowTitle(aOwner ? aOwner->windowTitle() : QString());
    d.resize(720, 180);
    auto *layout = new QVBoxLayout(&d);
    // Message 6624 is used when adding and 6625 when removing, each with the symbol and section
    // substituted.
    QString text = Msg(aAdding ? 6624 : 6625, {aSymbol, aSection});
    // When registering is not allowed, note 6634 is appended and the register button is disabled
    // below.
    if (!aMayRegister)
        text += QLatin1Char('\n') + Msg(6634);
    auto *label = new QLabel(text, &d);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *reg = Button("RegisterInIO", Msg(6626), &d);
    auto *local = Button("LocalOnly", Msg(aAdding ? 6627 : 6628), &d);
    auto *cancel = Button("Cancel", Msg(6619), &d);
    reg->setEnabled(aMayRegister);
    // Enter chooses keeping the symbol local rather than registering it.
    local->setDefault(true);
    for (QPushButton *b : {reg, local, cancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // The answer stays raCancel unless a button lambda changes it, so Cancel, Escape or closing
    // the window all give a cancel.
    TModuleInputsDialog::TRegisterAnswer answer = TModuleInputsDialog::raCancel;
    // Capturing by reference holds because exec blocks until the dialog ends inside this scope.
    QObject::connect(reg, &QPushButton::clicked, &d, [&] { answer = TModuleInputsDialog::raRegister; d.accept(); });
    QObject::connect(local, &QPushButton::clicked, &d, [&] { answer = TModuleInputsDialog::raLocalOnly; d.accept(); });
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    Centre(d, aOwner);
    d.exec();
    return answer;
}

// The description prompt as the user meets it.
bool AskDescriptionInteractively(QWidget *aOwner, const QString &aSymbol, QString &aDescription)
{
    QDialog d(aOwner);
    d.setWindowTitle(Msg(6629, {aSymbol}));
    d.resize(600, 250);
    auto *layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(Msg(6630), &d));
    auto *memo = new QPlainTextEdit(&d);
    memo->setObjectName(QStringLiteral("SignalDescription"));
    memo->setPlaceholderText(Msg(6636));
    layout->addWidget(memo, 1);
    layout->addWidget(new QLabel(Msg(6631), &d));
    auto *buttons = new QDialogButtonBox(&d);
    QPushButton *ok = buttons->addButton(Msg(6618), QDialogButtonBox::AcceptRole);
    buttons->addButton(Msg(6619), QDialogButtonBox::RejectRole);
    // OK starts disabled and is re-enabled on each text change only while the text has
    // non-whitespace content.
    ok->setEnabled(false);
    QObject::connect(memo, &QPlainTextEdit::textChanged, &d,
                     [&] { ok->setEnabled(!memo->toPlainText().trimmed().isEmpty()); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    Centre(d, aOwner);
    // Returns false on cancel or blank text, and aDescription is then left untouched.
    if (d.exec() != QDialog::Accepted || memo->toPlainText().trimmed().isEmpty())
        return false;
    aDescription = memo->toPlainText().trimmed();
    return true;
}

} // namespace

// The interactive prompts are the defaults; assigning other functions changes every later prompt
// of every dialog.
TModuleInputsDialog::TAskRegister TModuleInputsDialog::FAskRegister = AskRegisterInteractively;
TModuleInputsDialog::TAskDescription TModuleInputsDialog::FAskDescription = AskDescriptionInteractively;

// The selection is built from the offered symbols and the current cell text. Registering is only
// allowed when editing is allowed too.
TModuleInputsDialog::TModuleInputsDialog(QWidget *aOwner, const QString &aModule, const QStringList &aAvailable,
                                         const QString &aCellText, TModuleSignalSource aSource, bool aMayEdit,
                                         bool aMayRegister)
    : QDialog(aOwner), FSelection(std::make_unique<TModuleInputSelection>(aAvailable, aCellText)), FSource(aSource),
      FMayEdit(aMayEdit), FMayRegister(aMayEdit && aMayRegister)
{
    setObjectName(QStringLiteral("ModuleInputsDialog"));
    setWindowTitle(Msg(6610, {aModule}));
    setFont(QFont(QStringLiteral("Tahoma"), 10));
    resize(680, 627);
    BuildWindow();
    // Refresh needs the widgets from BuildWindow, so it runs second.
    Refresh();
}

TModuleInputsDialog::~TModuleInputsDialog() = default;

// Output sources use caption 6621, every other source uses 6613.
QString TModuleInputsDialog::SectionName() const { return Msg(FSource == msOutput ? 6621 : 6613); }

// Builds the window, from top to bottom: intro, filter row, then a grid with the offered list in
// column 0, add/remove in column 1 and the selected list in column 2, with move and clear under
// the selected list. Below come the legacy note, the custom symbol row and OK/Cancel.
void TModuleInputsDialog::BuildWindow()
{
    auto *root = new QVBoxLayout(this);
    auto *intro = new QLabel(Msg(6611), this);
    intro->setWordWrap(true);
    root->addWidget(intro);

    auto *filterRow = new QHBoxLayout;
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("Filter"));
    auto *filterLabel = new QLabel(Msg(6612), this);
    filterLabel->setBuddy(edtFilter);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(edtFilter, 1);
    root->addLayout(filterRow);

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(SectionName(), this), 0, 0);
    lists->addWidget(new QLabel(Msg(6614), this), 0, 2);
    lbAvailable = new QListWidget(this);
    lbAvailable->setObjectName(QStringLiteral("AvailableInputs"));
    lbAvailable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbSelected = new QListWidget(this);
    lbSelected->setObjectName(QStringLiteral("SelectedInputs"));
    lbSelected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets eventFilter catch Alt+Up/Down on the selected list.
    lbSelected->installEventFilter(this);
    lists->addWidget(lbAvailable, 1, 0);
    auto *middle = new QVBoxLayout;
    btnAdd = Button("btnAdd", Msg(6615), this);
    btnRemove = Button("btnRemove", Msg(6616), this);
    middle->addStretch(1);
    middle->addWidget(btnAdd);
    middle->addWidget(btnRemove);
    middle->addStretch(1);
    lists->addLayout(middle, 1, 1);
    lists->addWidget(lbSelected, 1, 2);
    auto *below = new QHBoxLayout;
    btnMoveUp = Button("MoveInputUp", Msg(6637), this);
    btnMoveDown = Button("MoveInputDown", Msg(6638), this);
    btnClear = Button("btnClear", Msg(6617), this);
    below->addWidget(btnMoveUp);
    below->addWidget(btnMoveDown);
    below->addStretch(1);
    below->addWidget(btnClear);
    lists->addLayout(below, 2, 2);
    root->addLayout(lists, 1);

    // Its visibility is set in UpdateControls from HasLegacyInputs.
    lblLegacy = new QLabel(Msg(6620), this);
    lblLegacy->setObjectName(QStringLiteral("LegacyNote"));
    lblLegacy->setWordWrap(true);
    root->addWidget(lblLegacy);

    auto *customRow = new QHBoxLayout;
    edtCustom = new QLineEdit(this);
    edtCustom->setObjectName(QStringLiteral("CustomSymbol"));
    edtCustom->setPlaceholderText(Msg(6635));
    auto *customLabel = new QLabel(Msg(6622), this);
    customLabel->setBuddy(edtCustom);
    btnAddCustom = Button("btnAddCustom", Msg(6623), this);
    customRow->addWidget(customLabel);
    customRow->addWidget(edtCustom, 1);
    customRow->addWidget(btnAddCustom);
    root->addLayout(customRow);
    auto *outro = new QLabel(Msg(6632), this);
    outro->setWordWrap(true);
    root->addWidget(outro);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = Button("btnOK", Msg(6618), this);
    btnOK->setDefault(true);
    btnCancel = Button("btnCancel", Msg(6619), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    // Each filter keystroke rebuilds both lists.
    connect(edtFilter, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(lbAvailable, &QListWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
    connect(lbSelected, &QListWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
    // A double click adds from the left list or removes from the right one.
    connect(lbAvailable, &QListWidget::itemDoubleClicked, this, [this] { AddHighlighted(); });
    connect(lbSelected, &QListWidget::itemDoubleClicked, this, [this] { RemoveHighlighted(); });
    connect(edtCustom, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddHighlighted(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { RemoveHighlighted(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { ClearAll(); });
    connect(btnMoveUp, &QPushButton::clicked, this, [this] { MoveHighlighted(-1); });
    connect(btnMoveDown, &QPushButton::clicked, this, [this] { MoveHighlighted(1); });
    connect(btnAddCustom, &QPushButton::clicked, this, [this] { AddCustom(); });
    // OK only accepts when editing is allowed; the button is also disabled otherwise.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (FMayEdit)
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TModuleInputsDialog::Refresh()
{
    const QString filter = edtFilter->text();
    // The blocker keeps clear and addItem from firing itemSelectionChanged, and so UpdateControls,
    // while the list is half built. Items whose text was highlighted before are highlighted again.
    // The minimum width is the widest text plus 12, capped at 320: 150 gives 162, 400 gives 320.
    auto fill = [](QListWidget *aList, const QStringList &aItems, const QSet<QString> &aKeep) {
        const QSignalBlocker block(aList);
        aList->clear();
        int widest = 0;
        for (const QString &s : aItems) {
            aList->addItem(s);
            if (aKeep.contains(s))
                aList->item(aList->count() - 1)->setSelected(true);
            widest = std::max(widest, aList->fontMetrics().horizontalAdvance(s));
        }
        // Room for the widest entry plus a margin before the list scrolls.
        aList->setMinimumWidth(std::min(widest + 12, 320));
    };
    // The highlighted texts must be captured before fill clears the lists.
    QSet<QString> keepAvailable, keepSelected;
    for (const QListWidgetItem *i : lbAvailable->selectedItems())
        keepAvailable.insert(i->text());
    for (const QListWidgetItem *i : lbSelected->selectedItems())
        keepSelected.insert(i->text());
    // Offers only symbols not yet selected that contain the filter, ignoring case; an empty filter
    // offers all of them. For example, "temp" matches "Motor_Temp".
    QStringList offered;
    for (const QString &s : FSelection->Available())
        if (!FSelection->IsSelected(s) && (filter.isEmpty() || s.contains(filter, Qt::CaseInsensitive)))
            offered << s;
    fill(lbAvailable, offered, keepAvailable);
    // The selected list is never filtered, so its rows match the selection's indices one to one.
    fill(lbSelected, FSelection->Selected(), keepSelected);
    UpdateControls();
}

// Holds one flag per row of the selected list; since that list is unfiltered, index i is entry i
// of FSelection->Selected().
std::vector<bool> TModuleInputsDialog::SelectedMarks() const
{
    std::vector<bool> marks(std::size_t(lbSelected->count()), false);
    for (int i = 0; i < lbSelected->count(); ++i)
        marks[std::size_t(i)] = lbSelected->item(i)->isSelected();
    return marks;
}

// Every editing control also requires FMayEdit.
void TModuleInputsDialog::UpdateControls()
{
    const std::vector<bool> marks = SelectedMarks();
    btnAdd->setEnabled(FMayEdit && !lbAvailable->selectedItems().isEmpty());
    btnRemove->setEnabled(FMayEdit && !lbSelected->selectedItems().isEmpty());
    btnClear->setEnabled(FMayEdit && FSelection->SelectedCount() > 0);
    btnMoveUp->setEnabled(FMayEdit && FSelection->CanMoveInputs(marks, -1));
    btnMoveDown->setEnabled(FMayEdit && FSelection->CanMoveInputs(marks, 1));
    const QString custom = edtCustom->text().trimmed();
    // Adding a custom symbol needs non-blank trimmed text that is not already selected.
    btnAddCustom->setEnabled(FMayEdit && !custom.isEmpty() && !FSelection->IsSelected(custom));
    btnOK->setEnabled(FMayEdit);
    lblLegacy->setVisible(FSelection->HasLegacyInputs());
}

// Adds the highlighted offered symbols in list order. Clearing the highlight keeps Refresh from
// restoring it on the emptied rows.
void TModuleInputsDialog::AddHighlighted()
{
    if (!FMayEdit)
        return;
    for (const QListWidgetItem *i : lbAvailable->selectedItems())
        FSelection->AddInput(i->text());
    lbAvailable->clearSelection();
    Refresh();
}

bool TModuleInputsDialog::RemoveLines(const std::vector<bool> &aMarks)
{
    // On a copy: a cancel half way leaves the selection as it was.
    TModuleInputSelection copy = *FSelection;
    // Working from the last row down keeps lower indices valid after each removal. With rows 1 and
    // 3 marked, row 3 goes first, so row 1 still names the same symbol.
    for (int i = int(aMarks.size()) - 1; i >= 0; --i) {
        if (!aMarks[std::size_t(i)])
            continue;
        const QString symbol = copy.Selected().at(i);
        // Known symbols are removed without a question; unknown ones get the register prompt with
        // aAdding false.
        if (copy.IsKnown(symbol)) {
            copy.RemoveInput(i);
            continue;
        }
        switch (FAskRegister(this, symbol, SectionName(), false, FMayRegister)) {
        case raRegister: {
            QString description;
            // A cancelled description drops the copy, so the whole removal is undone, including
            // rows already handled.
            if (!FAskDescription(this, symbol, description))
                return false;
            if (!copy.RemoveAndRegisterInput(i, description)) {
                gShowInfo(Msg(6633), this);
                return false;
            }
            break;
        }
        case raLocalOnly:
            copy.RemoveInput(i);
            break;
        case raCancel:
            return false;
        }
    }
    *FSelection = copy;
    return true;
}

void TModuleInputsDialog::RemoveHighlighted()
{
    // The highlight is cleared only on success; after a cancel the rows stay highlighted.
    if (FMayEdit && RemoveLines(SelectedMarks()))
        lbSelected->clearSelection();
    Refresh();
}

void TModuleInputsDialog::ClearAll()
{
    if (FMayEdit)
        RemoveLines(std::vector<bool>(std::size_t(FSelection->SelectedCount()), true));
    Refresh();
}

void TModuleInputsDialog::MoveHighlighted(int aDirection)
{
    std::vector<bool> marks = SelectedMarks();
    // Does nothing when editing is not allowed or MoveInputs reports no move.
    if (!FMayEdit || !FSelection->MoveInputs(marks, aDirection))
        return;
    Refresh();
    // After Refresh, the highlight is set row by row from marks with signals blocked, and
    // UpdateControls then runs once.
    const QSignalBlocker block(lbSelected);
    for (int i = 0; i < lbSelected->count(); ++i)
        lbSelected->item(i)->setSelected(marks[std::size_t(i)]);
    UpdateControls();
}

void TModuleInputsDialog::AddCustom()
{
    const QString symbol = edtCustom->text().trimmed();
    // Blank text or a symbol already selected is ignored silently; an invalid symbol shows message
    // 6633.
    if (!FMayEdit || symbol.isEmpty() || FSelection->IsSelected(symbol))
        return;
    if (!TModuleInputSelection::IsValidSymbol(symbol)) {
        gShowInfo(Msg(6633), this);
        return;
    }
    // A known symbol is added directly. An unknown one gets the register prompt with aAdding true.
    if (FSelection->IsKnown(symbol)) {
        FSelection->AddInput(symbol);
    } else {
        const TRegisterAnswer answer = FAskRegister(this, symbol, SectionName(), true, FMayRegister);
        if (answer == raCancel)
            return;
        QString description;
        // The description is asked before anything is added, so cancelling it leaves the selection
        // unchanged.
        if (answer == raRegister && !FAskDescription(this, symbol, description))
            return;
        FSelection->AddCustomInput(symbol);
        // When registration fails, 6633 is shown and the last selected row is removed again. The
        // typed text stays in the field because it is only cleared on success.
        if (answer == raRegister && !FSelection->RegisterInput(symbol, description)) {
            gShowInfo(Msg(6633), this);
            FSelection->RemoveInput(FSelection->SelectedCount() - 1);
            Refresh();
            return;
        }
    }
    edtCustom->clear();
    Refresh();
}

bool TModuleInputsDialog::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    // Only Alt with no other modifier moves rows. The event is consumed, so the list does not also
    // move its current item; other keys pass on.
    if (aWatched == lbSelected && aEvent->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(aEvent);
        if (key->modifiers() == Qt::AltModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            MoveHighlighted(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QDialog::eventFilter(aWatched, aEvent);
}

bool TModuleInputsDialog::Execute(QWidget *aOwner, const QString &aModule, const QStringList &aAvailable,
                                  const QString &aCellText, TModuleSignalSource aSource, bool aMayEdit,
                                  bool aMayRegister, TModuleInputEditResult &aResult)
{
    // The dialog is a stack object, destroyed when Execute returns.
    TModuleInputsDialog dialog(aOwner, aModule, aAvailable, aCellText, aSource, aMayEdit, aMayRegister);
    Centre(dialog, aOwner);
    // aResult is written only after OK with editing allowed, and is left as it was otherwise.
    if (dialog.exec() != QDialog::Accepted || !aMayEdit)
        return false;
    aResult = dialog.Selection().EditResult();
    return true;
}
