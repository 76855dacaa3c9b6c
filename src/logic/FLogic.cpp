#include "src/logic/FLogic.h"

#include "src/common/KVGlobalFunc.h"
#include "src/engineering/FIOList.h"
#include "src/logic/LogicColors.h"
#include "src/logic/LogicEditorHost.h"
#include "src/logic/LogicExpression.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVFindTable.h"
#include "src/table/KVReorder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int cMessageBase = 30000;
const QLatin1String cCommandON("ON");
const QLatin1String cCommandOFF("OFF");
const QLatin1String cCommandNOP("NOP");
// The highlighted line of the expression: sky blue behind black text.
const QColor cActiveLineColor(166, 202, 240);

QString Message(int aNumber, const TKVArgs &aArgs = {}) { return gLoadMessage(aNumber, cMessageBase, aArgs); }

// Splits the color reference into red, green and blue through the shared helpers.
QColor ToQColor(TColorRef aColor) { return QColor(gRedOf(aColor), gGreenOf(aColor), gBlueOf(aColor)); }

// A text of the GUI language file; aDefault where it has none.
QString GuiText(const QString &aSection, const QString &aKey, const QString &aDefault)
{
    QString text = gOnGuiLanguageText ? gOnGuiLanguageText(aSection, aKey) : QString();
    if (text.isEmpty())
        return aDefault;
    // Literal backslash-n sequences in the language text become real line breaks.
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}

QFont MemoFont()
{
    // The classic fixed-pitch screen font where it is installed, otherwise
    // the system's fixed-pitch font: the tokens line up either way.
    if (QFontDatabase::families().contains(QStringLiteral("FixedSys"), Qt::CaseInsensitive))
        return QFont(QStringLiteral("FixedSys"));
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

} // namespace

// Qt::Window makes the dialog a top-level window. The widgets are built once here and filled again
// on each Prepare.
TfrmLogic::TfrmLogic(QWidget *aParent) : TFormKALVORAAbs(aParent, Qt::Window)
{
    setObjectName(QStringLiteral("frmLogic"));
    setWindowTitle(QStringLiteral("KALVORA - Verknüpfungslogik"));
    BuildWindow();
}

TfrmLogic::~TfrmLogic() = default;

void TfrmLogic::BuildWindow()
{
    // Object names matter: RefreshSwitchHints builds its language keys from the checkbox names.
    auto named = [this](auto *aWidget, const char *aName) {
        aWidget->setObjectName(QString::fromLatin1(aName));
        return aWidget;
    };
    lblOutput = named(new QLabel(this), "lblOutput");
    lblOutputName = named(new QLabel(this), "lblOutputName");
    lblCause = named(new QLabel(this), "lblCause");
    QFont bold = lblOutput->font();
    bold.setBold(true);
    lblOutput->setFont(bold);
    lblCause->setFont(bold);

    aorgSetOutput = named(new QGroupBox(this), "aorgSetOutput");
    aorgSetOutput->setToolTip(QStringLiteral("Der Schaltbefehl (ON oder OFF) kann gesetzt werden. NOP bedeutet: Der "
                                             "Ausgang wird nicht geschaltet."));
    rbOutputON = named(new QRadioButton(aorgSetOutput), "rbOutputON");
    rbOutputOFF = named(new QRadioButton(aorgSetOutput), "rbOutputOFF");
    // Only NOP has a fixed caption; ON and OFF get theirs in ApplyCaptions.
    rbOutputNOP = named(new QRadioButton(QString(cCommandNOP), aorgSetOutput), "rbOutputNOP");
    auto *outputLayout = new QHBoxLayout(aorgSetOutput);
    outputLayout->setContentsMargins(8, 4, 8, 4);
    for (QRadioButton *b : {rbOutputON, rbOutputOFF, rbOutputNOP})
        outputLayout->addWidget(b);
    connect(rbOutputON, &QRadioButton::clicked, this, [this] { OutputCommandClicked(cCommandON); });
    connect(rbOutputOFF, &QRadioButton::clicked, this, [this] { OutputCommandClicked(cCommandOFF); });
    connect(rbOutputNOP, &QRadioButton::clicked, this, [this] { OutputCommandClicked(cCommandNOP); });

    btnMark = named(new QPushButton(QStringLiteral("Markierung"), this), "btnMark");
    btnMark->setToolTip(QStringLiteral("Die Zelle mit den Verknüpfung kann markiert bzw. entmarkiert werden."));
    btnDelete = named(new QPushButton(QStringLiteral("Löschen"), this), "btnDelete");
    btnDelete->setToolTip(QStringLiteral("Die selektierte Editorzeile wird gelöscht"));
    btnApply = named(new QPushButton(QStringLiteral("Übernehmen"), this), "btnApply");
    btnCancel = named(new QPushButton(QStringLiteral("Abbrechen"), this), "btnCancel");
    connect(btnMark, &QPushButton::clicked, this, &TfrmLogic::btnMarkClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmLogic::btnDeleteClick);
    connect(btnApply, &QPushButton::clicked, this, &TfrmLogic::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLogic::btnCancelClick);

    lbSignals = named(new QListWidget(this), "lbSignals");
    lbSignals->setToolTip(QStringLiteral("Signale können mit Doppelklick in Editor kopiert werden."));
    connect(lbSignals, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *aItem) { SignalDoubleClicked(aItem->text()); });

    memoLogic = named(new QPlainTextEdit(this), "memoLogic");
    memoLogic->setToolTip(QStringLiteral("Editor für Verknüpfungslogik"));
    // The editor is read-only, and its caret is hidden by the zero cursor width. All edits come
    // through the buttons and lists; a click only chooses the active line.
    memoLogic->setReadOnly(true);
    memoLogic->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoLogic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoLogic->setCursorWidth(0);
    memoLogic->setFont(MemoFont());
    // Changes made in code run with this signal blocked, so only user moves of the cursor change
    // the active line.
    connect(memoLogic, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { SetActiveLine(memoLogic->textCursor().blockNumber()); });

    lbOperators = named(new QListWidget(this), "lbOperators");
    lbOperators->setToolTip(QStringLiteral("Durch Doppel-Klick werden diese Operatoren bzw. Klammern im Editor "
                                           "eingefügt. Der not-Operator wird auf Signalnamen angewendet."));
    lbOperators->addItems({QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("("),
                           QStringLiteral(")")});
    // The height fits exactly the five operator rows plus the frame, so the list needs no
    // scrolling.
    lbOperators->setFixedHeight(lbOperators->sizeHintForRow(0) * 5 + 2 * lbOperators->frameWidth() + 4);
    connect(lbOperators, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *aItem) { OperatorDoubleClicked(aItem->text()); });

    gbFilter = named(new QGroupBox(this), "gbFilter");
    lblSearch = named(new QLabel(gbFilter), "lblSearch");
    edtSearch = named(new QLineEdit(gbFilter), "edtSearch");
    connect(edtSearch, &QLineEdit::textChanged, this, &TfrmLogic::SearchChanged);
    gbSignals = named(new QGroupBox(gbFilter), "gbSignals");
    gbModules = named(new QGroupBox(gbFilter), "gbModules");
    cbLEShowInputSignals = named(new QCheckBox(gbSignals), "cbLEShowInputSignals");
    cbLEShowOutputSignals = named(new QCheckBox(gbSignals), "cbLEShowOutputSignals");
    cbLEShowInputModules = named(new QCheckBox(gbModules), "cbLEShowInputModules");
    cbLEShowOutputModules = named(new QCheckBox(gbModules), "cbLEShowOutputModules");
    cbLEAddInstanceNameToOutput = named(new QCheckBox(gbFilter), "cbLEAddInstanceNameToOutput");
    // All five switches share one handler.
    for (QCheckBox *cb : {cbLEShowInputSignals, cbLEShowOutputSignals, cbLEShowInputModules, cbLEShowOutputModules,
                          cbLEAddInstanceNameToOutput})
        connect(cb, &QCheckBox::clicked, this, &TfrmLogic::DisplaySwitchClicked);
    auto *signalsLayout = new QVBoxLayout(gbSignals);
    signalsLayout->addWidget(cbLEShowInputSignals);
    signalsLayout->addWidget(cbLEShowOutputSignals);
    auto *modulesLayout = new QVBoxLayout(gbModules);
    modulesLayout->addWidget(cbLEShowInputModules);
    modulesLayout->addWidget(cbLEShowOutputModules);
    auto *filterLayout = new QVBoxLayout(gbFilter);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(edtSearch, 1);
    filterLayout->addLayout(searchRow);
    filterLayout->addWidget(gbSignals);
    filterLayout->addWidget(gbModules);
    filterLayout->addWidget(cbLEAddInstanceNameToOutput);

    // Top: what the cell joins. Below: signals | expression | operators and
    // filter; the command and the buttons along the bottom.
    auto *top = new QVBoxLayout;
    top->addWidget(lblOutput);
    top->addWidget(lblOutputName);
    top->addWidget(lblCause);
    auto *right = new QVBoxLayout;
    right->addWidget(lbOperators);
    right->addWidget(gbFilter);
    right->addStretch(1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(lbSignals, 3);
    middle->addWidget(memoLogic, 3);
    middle->addLayout(right, 0);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(aorgSetOutput);
    bottom->addStretch(1);
    for (QPushButton *b : {btnMark, btnDelete, btnApply, btnCancel})
        bottom->addWidget(b);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addLayout(bottom);
    resize(900, 560);
}

int TfrmLogic::Execute(ILogicEditorHost &aHost)
{
    Prepare(aHost);
    const int result = ShowModal();
    // Any result other than OK, closing the window included, is reported as cancel.
    return result == mrOk ? mrOk : mrCancel;
}

void TfrmLogic::Prepare(ILogicEditorHost &aHost)
{
    FHost = &aHost;
    SetModalResult(0);
    // The options are loaded before the switches, and the switches are set before the captions,
    // because the switch hints depend on whether each box is checked.
    LoadFormState();
    FOptions = gReadLogicEditorDisplayOptions();
    OptionsToSwitches();
    ApplyCaptions();
    {
        // The search is cleared with its signal blocked, so the signal list is not filtered before
        // BuildInputList rebuilds it.
        const QSignalBlocker blocker(edtSearch);
        edtSearch->clear();
    }

    const QString output = aHost.GetActualIO().trimmed() + QStringLiteral(": ") + aHost.GetActualIOName().trimmed();
    lblOutput->setText(output);
    lblOutput->setToolTip(output);
    const TfrmIOList *io = gFindTable<TfrmIOList>();
    const QString ioName = io ? io->GetIOName(aHost.GetActualIO().trimmed()) : QString();
    lblOutputName->setText(ioName);
    lblOutputName->setToolTip(ioName);
    const QString cause = QStringLiteral("%1 (%2): %3\n%4")
                              .arg(aHost.GetActualSFNr().trimmed(), aHost.GetActualSFNrPrio().trimmed(),
                                   aHost.GetActualSFK().trimmed(), aHost.GetActualSFName().trimmed());
    lblCause->setText(cause);
    lblCause->setToolTip(cause);

    // The active line starts at the last line. It is -1 when the cell holds no lines.
    FLines = gNormalizeLogicLines(aHost.RemoteGetActualCell());
    FActiveLine = int(FLines.size()) - 1;

    // ON is offered only for test case rows. Visibility is set before LayoutOutputGroup because
    // that function measures only the buttons that are not hidden.
    rbOutputON->setVisible(IsTestCaseRow());
    rbOutputON->setToolTip(Message(IsTestCaseRow() ? 2820 : 2819));
    rbOutputOFF->setToolTip(rbOutputON->toolTip());
    rbOutputNOP->setToolTip(rbOutputON->toolTip());
    LayoutOutputGroup();
    // The command comparison ignores case. Any other first line leaves all three buttons
    // unchecked.
    const QString command = FLines.value(0).toUpper();
    {
        // A group without a checked button needs exclusivity off to clear it.
        aorgSetOutput->setUpdatesEnabled(false);
        for (QRadioButton *b : {rbOutputON, rbOutputOFF, rbOutputNOP})
            b->setAutoExclusive(false), b->setChecked(false);
        if (command == cCommandON && rbOutputON->isVisible())
            rbOutputON->setChecked(true);
        else if (command == cCommandOFF)
            rbOutputOFF->setChecked(true);
        else if (command == cCommandNOP)
            rbOutputNOP->setChecked(true);
        for (QRadioButton *b : {rbOutputON, rbOutputOFF, rbOutputNOP})
            b->setAutoExclusive(true);
        aorgSetOutput->setUpdatesEnabled(true);
    }

    // The list is built after FLines is loaded, so signals used in the cell are marked.
    BuildInputList();
    const TColorRef cellColor = aHost.RemoteGetActualCellColor();
    // A cell without a color is shown in the NOP color.
    FColor = cellColor == clNone ? cLogicColorNOP : cellColor;
    RenderMemo();
    ApplyEnabling();
}

bool TfrmLogic::IsTestCaseRow() const
{
    const QString number = FHost ? FHost->GetActualSFNr().trimmed() : QString();
    // Numbers starting with "TF", and exactly "C0", count as test case rows; "C01" does not.
    return number.startsWith(QLatin1String("TF")) || number == QLatin1String("C0");
}

void TfrmLogic::ApplyCaptions()
{
    gbFilter->setTitle(Message(2815));
    lblSearch->setText(Message(2816));
    gbSignals->setTitle(Message(2813));
    gbModules->setTitle(Message(2814));
    cbLEShowInputSignals->setText(Message(2807));
    cbLEShowOutputSignals->setText(Message(2808));
    cbLEShowOutputModules->setText(Message(2809));
    cbLEShowInputModules->setText(Message(2810));
    cbLEAddInstanceNameToOutput->setText(Message(2811));
    edtSearch->setPlaceholderText(Message(2804));
    edtSearch->setToolTip(Message(2804));
    rbOutputON->setText(Message(2818));
    rbOutputOFF->setText(Message(2817));
    // The group title falls back to "Ausgang" when the language file has no text for it.
    aorgSetOutput->setTitle(GuiText(QStringLiteral("TfrmLogic"), QStringLiteral("aorgSetOutput.Caption"),
                                    QStringLiteral("Ausgang")));
    // Hints are refreshed last, because they fall back to the captions just set.
    RefreshSwitchHints();
}

void TfrmLogic::RefreshSwitchHints()
{
    for (QCheckBox *cb : {cbLEShowInputSignals, cbLEShowOutputSignals, cbLEShowInputModules, cbLEShowOutputModules,
                          cbLEAddInstanceNameToOutput}) {
        // For example, "cbLEShowInputSignals.StateChecked.Text", so each hint follows its box's
        // current state.
        const QString key = cb->objectName() +
                            (cb->isChecked() ? QStringLiteral(".StateChecked.Text") : QStringLiteral(".StateUnChecked.Text"));
        cb->setToolTip(GuiText(QStringLiteral("TfrmIniConfigManager"), key, cb->text()));
    }
}

void TfrmLogic::LayoutOutputGroup()
{
    // Each visible button gets the widest visible caption plus room for its
    // circle, so the three line up evenly whatever the language.
    const qreal scale = logicalDpiX() / 96.0;
    const QFontMetrics metrics(rbOutputNOP->font());
    int widest = 0;
    int visible = 0;
    for (QRadioButton *b : {rbOutputON, rbOutputOFF, rbOutputNOP}) {
        if (b->isHidden())
            continue;
        widest = std::max(widest, metrics.horizontalAdvance(b->text()));
        ++visible;
    }
    const int buttonWidth = int((widest + 40) * scale);
    // Hidden buttons also get the width, but the group is sized only for the visible ones.
    for (QRadioButton *b : {rbOutputON, rbOutputOFF, rbOutputNOP})
        b->setFixedWidth(buttonWidth);
    aorgSetOutput->setFixedWidth(int(2 * 8 * scale) + visible * buttonWidth);
}

void TfrmLogic::ApplyEnabling()
{
    for (QWidget *w : std::initializer_list<QWidget *>{memoLogic, aorgSetOutput, lbSignals, lbOperators, btnDelete, btnApply,
                                                       btnMark, cbLEShowInputSignals, cbLEShowOutputSignals,
                                                       cbLEShowInputModules, cbLEShowOutputModules})
        w->setEnabled(FEditLogic);
    // Cancel stays enabled, so a dialog without edit rights can still be closed.
    btnCancel->setEnabled(true);
    // The instance-name switch is enabled only while input or output modules are listed.
    cbLEAddInstanceNameToOutput->setEnabled(FEditLogic && (FOptions.ShowInputModules || FOptions.ShowOutputModules));
}

void TfrmLogic::OptionsToSwitches()
{
    // While this flag is set, DisplaySwitchClicked ignores clicks.
    FSettingSwitches = true;
    cbLEShowInputSignals->setChecked(FOptions.ShowInputSignals);
    cbLEShowOutputSignals->setChecked(FOptions.ShowOutputSignals);
    cbLEShowInputModules->setChecked(FOptions.ShowInputModules);
    cbLEShowOutputModules->setChecked(FOptions.ShowOutputModules);
    cbLEAddInstanceNameToOutput->setChecked(FOptions.AddInstanceNameToOutput);
    FSettingSwitches = false;
}

void TfrmLogic::SwitchesToOptions()
{
    FOptions.ShowInputSignals = cbLEShowInputSignals->isChecked();
    FOptions.ShowOutputSignals = cbLEShowOutputSignals->isChecked();
    FOptions.ShowInputModules = cbLEShowInputModules->isChecked();
    FOptions.ShowOutputModules = cbLEShowOutputModules->isChecked();
    FOptions.AddInstanceNameToOutput = cbLEAddInstanceNameToOutput->isChecked();
}

// Switch changes take effect at once but are stored only on Apply.
void TfrmLogic::DisplaySwitchClicked()
{
    if (!FEditLogic || FSettingSwitches)
        return;
    SwitchesToOptions();
    RefreshSwitchHints();
    ApplyEnabling();
    BuildInputList();
}

void TfrmLogic::BuildInputList()
{
    // A non-zero failure number from Build is shown in preference to a thrown message.
    int failure = 0;
    QString error;
    try {
        failure = FInputList.Build(FOptions);
    } catch (const EKVError &e) {
        error = e.Message();
    }
    // Used marks come from the current lines. The list is refreshed even after a failure, showing
    // whatever Build left.
    FInputList.MarkUsed(FLines);
    RefreshSignalList();
    if (failure != 0)
        gShowError(Message(failure), this);
    else if (!error.isEmpty())
        gShowError(error, this);
}

void TfrmLogic::SearchChanged() { RefreshSignalList(); }

void TfrmLogic::RefreshSignalList()
{
    lbSignals->clear();
    lbSignals->addItems(FInputList.Filtered(edtSearch->text()));
}

void TfrmLogic::RenderMemo()
{
    {
        // The text is replaced with signals blocked, so the cursor jump does not overwrite
        // FActiveLine.
        const QSignalBlocker blocker(memoLogic);
        memoLogic->setPlainText(FLines.join(QLatin1Char('\n')));
    }
    QPalette palette = memoLogic->palette();
    palette.setColor(QPalette::Base, ToQColor(FColor));
    // Black text is set on purpose, so it stays readable on every cell color.
    palette.setColor(QPalette::Text, Qt::black);
    memoLogic->setPalette(palette);
    HighlightActiveLine();
}

void TfrmLogic::HighlightActiveLine()
{
    const QTextBlock block = memoLogic->document()->findBlockByNumber(FActiveLine);
    // An active line outside the document, such as -1 for an empty cell, draws no highlight.
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    {
        // The cursor is moved with signals blocked for the same reason as in RenderMemo.
        const QSignalBlocker blocker(memoLogic);
        memoLogic->setTextCursor(cursor);
    }
    QTextEdit::ExtraSelection selection;
    selection.cursor = cursor;
    selection.format.setBackground(cActiveLineColor);
    selection.format.setForeground(Qt::black);
    // FullWidthSelection paints the whole line, not just its text.
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    memoLogic->setExtraSelections({selection});
    memoLogic->ensureCursorVisible();
}

void TfrmLogic::SetActiveLine(int aLine)
{
    // Lines outside the list, and the line already active, are ignored.
    if (aLine < 0 || aLine >= FLines.size() || aLine == FActiveLine)
        return;
    FActiveLine = aLine;
    HighlightActiveLine();
}

void TfrmLogic::InsertLineAfterActive(const QString &aLine)
{
    FActiveLine = std::clamp(FActiveLine, 0, int(FLines.size()) - 1) + 1;
    FLines.insert(FActiveLine, aLine);
}

void TfrmLogic::SignalDoubleClicked(const QString &aEntry)
{
    if (!FEditLogic)
        return;
    QString entry = aEntry.trimmed();
    // Headings and empty entries are not signals and are ignored.
    if (entry.isEmpty() || TLogicInputList::IsHeading(entry))
        return;
    // A signal already in use is inserted again after a notice, without its used mark.
    if (TLogicInputList::IsUsedMark(entry)) {
        gShowInfo(Message(2800), this);
        entry = TLogicInputList::WithoutMark(entry);
    }
    // The line is inserted before the index check, so an entry unknown to the list still appears
    // in the editor, along with an error.
    InsertLineAfterActive(entry);
    RenderMemo();
    const int index = FInputList.IndexOf(entry);
    if (index < 0) {
        gShowError(Message(2805), this);
        return;
    }
    FInputList.SetUsed(index, true);
    RefreshSignalList();
}

void TfrmLogic::OperatorDoubleClicked(const QString &aOperator)
{
    if (!FEditLogic || FLines.isEmpty())
        return;
    // On the command line, NOT, AND, OR and ")" are refused; only "(" may follow the command
    // directly.
    const bool onCommand = FActiveLine == 0;
    const QString op = aOperator.trimmed();
    if (op == QLatin1String("NOT")) {
        if (onCommand)
            return;
        FLines[FActiveLine] = InvertSignal(FLines.at(FActiveLine));
    } else if (op == QLatin1String("AND") || op == QLatin1String("OR") || op == QLatin1String(")")) {
        if (onCommand)
            return;
        InsertLineAfterActive(op);
    } else if (op == QLatin1String("(")) {
        InsertLineAfterActive(op);
    } else {
        // Items other than these five do nothing.
        return;
    }
    RenderMemo();
}

TColorRef TfrmLogic::CommandColor() const { return gLogicCommandColor(FLines.value(0).trimmed().toUpper()); }

void TfrmLogic::OutputCommandClicked(const QString &aCommand)
{
    if (!FEditLogic)
        return;
    if (FLines.isEmpty())
        FLines << QString();
    FLines[0] = aCommand;
    // Choosing a command also replaces a marked color with the command's own color.
    FColor = CommandColor();
    RenderMemo();
}

void TfrmLogic::btnMarkClick()
{
    if (!FEditLogic)
        return;
    // Toggles between the marked color and the current command's color.
    FColor = FColor == cLogicColorMarked ? CommandColor() : cLogicColorMarked;
    RenderMemo();
}

void TfrmLogic::btnDeleteClick()
{
    if (!FEditLogic || FActiveLine <= 0 || FActiveLine >= FLines.size())
        return;
    FLines.removeAt(FActiveLine);
    // A signal another line still names keeps its mark.
    FInputList.MarkUsed(FLines);
    RefreshSignalList();
    if (FHost)
        FHost->RepaintLogicCell();
    // After deleting the last line, the new last line becomes active.
    FActiveLine = std::min(FActiveLine, int(FLines.size()) - 1);
    RenderMemo();
}

void TfrmLogic::btnApplyClick()
{
    if (!FEditLogic || !FHost)
        return;
    // Brackets are checked first, and any imbalance shows message 2801.
    if (!CheckBracesOK(FLines)) {
        gShowInfo(Message(2801), this);
        return;
    }
    // Balanced brackets are not yet a condition: the order of brackets and
    // the alternation of operands and operators must hold too, or a
    // malformed expression would reach the matrix, the compact matrix and
    // the report.
    if (const auto finding = CheckLogicSyntax(FLines, !IsTestCaseRow())) {
        // A bracket finding shows 2801. Any other finding shows 2806 with the line's index and
        // text, and moves the highlight to that line.
        gShowInfo(finding->Message == 2801 ? Message(2801)
                                           : Message(2806, {finding->Line, FLines.value(finding->Line)}),
                  this);
        SetActiveLine(finding->Line);
        return;
    }
    SwitchesToOptions();
    // If the options cannot be saved, the dialog goes back to the stored options, rebuilds its
    // list and stays open without writing the cell.
    if (!gWriteLogicEditorDisplayOptions(FOptions)) {
        FOptions = gReadLogicEditorDisplayOptions();
        OptionsToSwitches();
        RefreshSwitchHints();
        ApplyEnabling();
        BuildInputList();
        gShowError(Message(2812), this);
        return;
    }
    // The text is written before the color, and the dialog then closes with OK.
    FHost->RemoteSetActualCell(gJoinLogicLines(FLines));
    FHost->RemoteSetActualCellColor(FColor);
    CloseWith(mrOk);
}

void TfrmLogic::btnCancelClick() { CloseWith(mrCancel); }

void TfrmLogic::CloseWith(int aResult)
{
    // Lines and host are dropped, so nothing from this cell survives into the next Prepare. The
    // memo is cleared with signals blocked, so no active line is chosen in the now empty list.
    FLines.clear();
    {
        const QSignalBlocker blocker(memoLogic);
        memoLogic->clear();
    }
    FHost = nullptr;
    SetModalResult(aResult);
}

void TfrmLogic::closeEvent(QCloseEvent *aEvent)
{
    // The window state is saved on every close, whether with OK or with cancel.
    SaveFormState();
    TFormKALVORAAbs::closeEvent(aEvent);
}

