/*
 * Builds the protocol sheet's window and links it to the project history and the workbook. The
 * constructor wires grid events, the filter drop-downs and a row filter that asks IsRowShown, and
 * CreateControls puts a search bar above the grid. OpenTable clears the cached numbers and the
 * view, loads the sheet, then reads the stored auto filter into FView and applies it. ExportTable
 * and SaveProjectExcel work as a pair within one save: the first writes the rows in view order and
 * sets FExportedInSave, the second writes the auto filter for those same rows. CaptureHistoryState
 * and ExportTable change the view for a moment and put it back from a destructor, so the view is
 * restored even when an exception passes through.
 */
#include "src/tables/FProtocol.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "platform/workbook/KVXlsAutoFilter.h"
#include "platform/workbook/KVXlsFile.h"
#include "src/history/ProtocolRendering.h"
#include "src/project/KVAccessRights.h"
#include "src/history/ProjectHistoryController.h"
#include "src/project/KVProject.h"
#include "src/settings/FIniConfigManager.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/tables/ProtocolHistorySink.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Base added to every message number below, so the clear question 118 is message 80118.
constexpr int cBase = 80000;

// Turns a size given for 96 dpi into one for the widget's logical dpi, rounded to the nearest
// pixel: at 144 dpi, 8 gives int(12.0 + 0.5) = 12 and 24 gives 36.
int Scaled(const QWidget *aWidget, int aPixels) { return int(aPixels * aWidget->logicalDpiX() / 96.0 + 0.5); }

} // namespace

QString gProtocolUserText() { return gProject().State().UserText; }

TfrmProtocol::TfrmProtocol(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TfrmConfiguredTable(aSender, aSheet, aPanel, "protocol", etwProtocol)
{
    // Keys, its own undo and redo flags and cell notifications; no editors,
    // context clicks, dragging, grouping or clipboard.
    SetCanKeyDown(true);
    SetCanUndo(true);
    SetCanRedo(true);
    SetCanCellsChanged(true);
    // RowTexts, IsEntryRow and the saved filter range read the columns by their fixed FCol
    // indices, so the columns cannot be reordered.
    FCanReorderColumns = false;
    ConnectGridEvents();
    Configure();
    CreateControls();
    TKVGridView *v = GridView();
    v->OnFilterDropDown = [this](int c, QStringList &i, std::vector<bool> &s) { FilterDropDown(c, i, s); };
    v->OnFilterCheckClick = [this](int c, int i, std::vector<bool> &s) { FilterCheckClick(c, i, s); };
    v->OnFilterDropDownClosed = [this](int c) { FilterDropDownClosed(c); };
    v->OnFixedCellClick = [this](int c, int r) { GridClickCell(c, r); };
    // The grid passes real rows; taking off FNrHiddenStartRows gives the virtual rows that
    // IsRowShown expects.
    Grid().RowFilter = [this](int aRealRow) { return IsRowShown(aRealRow - FNrHiddenStartRows); };
}

void TfrmProtocol::CreateControls()
{
    auto *bar = new QHBoxLayout;
    const int margin = Scaled(this, 8);
    const int height = Scaled(this, 24);
    bar->setContentsMargins(margin, margin, margin, margin);
    bar->setSpacing(margin);
    FSearchLabel = new QLabel(gLoadMessage(113, cBase), this);
    FSearchLabel->setObjectName(QStringLiteral("lblProtocolSearch"));
    FSearchEdit = new QLineEdit(this);
    FSearchEdit->setObjectName(QStringLiteral("edProtocolSearch"));
    FSearchEdit->setPlaceholderText(gLoadMessage(114, cBase));
    FSearchEdit->setClearButtonEnabled(true);
    FSearchEdit->setToolTip(gLoadMessage(115, cBase));
    FSearchEdit->setMinimumWidth(Scaled(this, 80));
    FSearchEdit->setMaximumWidth(Scaled(this, 400));
    FSearchEdit->setFixedHeight(height);
    FSearchLabel->setBuddy(FSearchEdit);
    connect(FSearchEdit, &QLineEdit::textChanged, this, [this](const QString &aText) { SetSearchText(aText); });
    // Routes the line edit's keys through eventFilter, where Escape is handled.
    FSearchEdit->installEventFilter(this);
    FFilterResetButton = new QPushButton(gLoadMessage(116, cBase), this);
    FFilterResetButton->setObjectName(QStringLiteral("btnProtocolFilterReset"));
    FFilterResetButton->setFixedHeight(height);
    connect(FFilterResetButton, &QPushButton::clicked, this, [this] { gRunAndReport([this] { ResetProtocolFilters(); }); });
    FClearButton = new QPushButton(gLoadMessage(117, cBase), this);
    FClearButton->setObjectName(QStringLiteral("btnProtocolClear"));
    FClearButton->setToolTip(gLoadMessage(120, cBase));
    FClearButton->setFixedHeight(height);
    // Stays disabled until RefreshButtons, called at the end, finds both a clear handler and the
    // right to clear.
    FClearButton->setEnabled(false);
    connect(FClearButton, &QPushButton::clicked, this, [this] { gRunAndReport([this] { ClearButtonClick(); }); });
    FSettingsButton = new QToolButton(this);
    FSettingsButton->setObjectName(QStringLiteral("btnProtocolSettings"));
    FSettingsButton->setText(QStringLiteral("…"));
    FSettingsButton->setToolTip(gLoadMessage(103, cBase));
    FSettingsButton->setFixedSize(height, height);
    connect(FSettingsButton, &QToolButton::clicked, this, [this] {
        gRunAndReport([this] { gShowIniConfigManager(pgProtocol, this, gProject().State().ReadOnlyMode); });
    });
    bar->addWidget(FSearchLabel);
    bar->addWidget(FSearchEdit, 1);
    bar->addWidget(FFilterResetButton);
    bar->addWidget(FClearButton);
    bar->addStretch();
    bar->addWidget(FSettingsButton);
    // The bar goes above the grid only when the form's layout is a QVBoxLayout.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertLayout(0, bar);
    RefreshButtons();
}

void TfrmProtocol::SetOnClearRequested(std::function<void()> aHandler)
{
    // The clear button's state depends on a handler being set, so the buttons are refreshed right
    // away.
    FOnClearRequested = std::move(aHandler);
    RefreshButtons();
}

void TfrmProtocol::ClearButtonClick()
{
    // Checked again at click time, because the role or the read-only mode may have changed since
    // the button was enabled.
    if (!FOnClearRequested || !CanClearProtocol())
        return;
    if (gAskYesNo(gLoadMessage(118, cBase), this))
        FOnClearRequested();
}

void TfrmProtocol::RefreshButtons()
{
    if (FClearButton)
        FClearButton->setEnabled(FOnClearRequested && CanClearProtocol());
    if (FFilterResetButton)
        FFilterResetButton->setEnabled(!FView.Filters.empty() || !FSearchText.trimmed().isEmpty());
}

void TfrmProtocol::SetUserAccessRights(int aUserRole)
{
    // The role decides CanClearProtocol, so the buttons follow any change of rights.
    TfrmConfiguredTable::SetUserAccessRights(aUserRole);
    RefreshButtons();
}

void TfrmProtocol::EnterForm(QObject *aSender)
{
    TfrmConfiguredTable::EnterForm(aSender);
    RefreshButtons();
}

// No cell has an editor: only the program writes the protocol.
void TfrmProtocol::GridGetEditorType(int, int, TGridEditorType &aType) { aType = eedNone; }

void TfrmProtocol::GridClickCell(int aRealCol, int aRealRow)
{
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    // Only title cells sort, and not while a filter drop-down is open, so a click meant for the
    // drop-down does not also change the sort.
    if (v.Y == FRowTitle && !GridView()->FilterDropDown())
        gRunAndReport([&] { TitleClicked(v.X); });
}

std::shared_ptr<IProjectProtocol> TfrmProtocol::CreateProjectProtocol()
{
    auto sink = std::make_shared<TProtocolHistorySink>(this);
    // The sink is returned to its owner as a shared pointer; the table keeps only a weak
    // reference, so it does not keep the sink alive.
    FProtocol = sink;
    // A clear is no step of the history: what is pending becomes a step of
    // its own first, then the protocol is cleared.
    SetOnClearRequested([this] {
        TProjectHistoryController &history = gProject().History();
        IProjectProtocol *protocol = history.Protocol();
        if (!protocol || !CanClearProtocol())
            return;
        history.CompletePendingChanges();
        protocol->ClearProtocol();
        emit history.Changed();
    });
    return sink;
}

int TfrmProtocol::LastColumn() const
{
    // The largest of the eight column indices, used as the inclusive end of every loop over a
    // row's cells.
    return std::max({FColNr, FColDateTime, FColUser, FColGrid, FColRow, FColCol, FColOldValue, FColNewValue});
}

QStringList TfrmProtocol::RowTexts(int aRow) const
{
    QStringList texts;
    for (int c = 0; c <= LastColumn(); ++c)
        texts << GetCellOrEmpty(c, aRow);
    return texts;
}

namespace {

// Reads an entry number "L" n: " l7 " gives 7 and "L12" gives 12, while "L", "L0", "L-2", "X3" and
// text that is not a number give 0.
int ParsedNumber(const QString &aText)
{
    const QStringView nr = QStringView(aText).trimmed();
    if (nr.size() < 2 || nr[0].toUpper() != QLatin1Char('L'))
        return 0;
    bool ok = false;
    const int n = nr.mid(1).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

} // namespace

// The placeholder row "L1" with every other cell empty is no entry, so an empty protocol counts no
// entries.
bool TfrmProtocol::IsEntryRow(int aRow) const
{
    if (ParsedNumber(GetCellOrEmpty(FColNr, aRow)) == 0)
        return false;
    for (int c = 0; c <= LastColumn(); ++c)
        if (c != FColNr && !GetCellOrEmpty(c, aRow).isEmpty())
            return true;
    return false;
}

int TfrmProtocol::EntryNumberOf(int aRow) const
{
    return IsEntryRow(aRow) ? ParsedNumber(GetCellOrEmpty(FColNr, aRow)) : 0;
}

bool TfrmProtocol::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    if (aWatched == FSearchEdit && aEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(aEvent)->key() == Qt::Key_Escape) {
        // Escape empties the search; a second one goes to the grid.
        if (FSearchEdit->text().isEmpty())
            GridView()->setFocus();
        else
            FSearchEdit->clear();
        // Returning true consumes the Escape, so the line edit and its parents never see it.
        return true;
    }
    return TfrmConfiguredTable::eventFilter(aWatched, aEvent);
}

TProjectHistoryStatePtr TfrmProtocol::CaptureHistoryState()
{
    // The state compared with the saved one must not depend on the search,
    // which is not saved.
    if (FSearchText.trimmed().isEmpty() || FSuspendSearch > 0)
        return TfrmConfiguredTable::CaptureHistoryState();
    // With FSuspendSearch raised, ApplyView builds the view without the search; TResume lowers the
    // count again and reapplies the full view once the capture returns or throws.
    ++FSuspendSearch;
    struct TResume {
        TfrmProtocol &Table;
        ~TResume()
        {
            --Table.FSuspendSearch;
            Table.ApplyView();
        }
    } resume{*this};
    ApplyView();
    return TfrmConfiguredTable::CaptureHistoryState();
}

void TfrmProtocol::OpenTable(QObject *aSender)
{
    // The cached numbers, the view and the empty snapshot all describe the table as it was before,
    // so they are dropped before the new one loads.
    ForgetNumbers();
    FView = TProtocolView();
    FEmptyState.reset();
    TfrmConfiguredTable::OpenTable(aSender);
    // A spreadsheet program hides the rows its filter leaves out; here the
    // view decides what is shown.
    Grid().UnHideRowsAll();
    TKVGridView *v = GridView();
    v->SetAdvanceOnEnter(egaTopToBottom);
    // The filter drop-downs open on the title row.
    v->SetFilterDropDownRow(RealRow(FRowTitle));
    v->SetFilterDropDownSize(Scaled(this, 340), Scaled(this, 240));
    v->setToolTip(gLoadMessage(121, cBase));

    try {
        // The stored filter covers the table's columns, starting after the hidden start columns,
        // LastColumn() + 1 of them.
        const TXlsAutoFilterView stored = gXlsReadAutoFilter(gProject().Workbook(), WorksheetName().toStdString(),
                                                             FNrHiddenStartCols, LastColumn() + 1);
        FView = TProtocolView::FromSheet(stored);
    } catch (const std::exception &e) {
        // The entries matter, the view does not: the project opens unfiltered.
        FView = TProtocolView();
        gShowInfo(gLoadMessage(147, cBase, {QString::fromUtf8(e.what())}));
    }
    // Applied in both cases, so the row filter and the sort match FView.
    ApplyView();
}

void TfrmProtocol::UpgradeStoredForm()
{
    // After the checksum was verified over the entries as stored: what an
    // older program left is brought into today's form and saved with the
    // project.
    bool changed = false;
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        if (!IsEntryRow(r))
            continue;
        const QString column = GetCellOrEmpty(FColCol, r);
        const bool special = column == QLatin1String("[Protocol] Clear") || column == QLatin1String("[Protocol] LogAllChanges");
        // A bold time cell marks a row that an older program highlighted.
        const bool boldTime = (Grid().FontStyles(RealCol(FColDateTime), RealRow(r)) & efsBold) != 0;
        // Clear and logging-switch rows are always formatted again and highlighted; the first row
        // is formatted without a highlight when its time is bold.
        if ((r == FRowFirstX && boldTime) || special)
            FormatRow(r, special);
        // A bold time marks the table changed even in rows that are not formatted again here.
        changed = changed || boldTime;
        // Entries keep the texts they were written with; only colour values
        // stored without their names (older files) are named here.
        const bool marking = column.startsWith(QLatin1String("Markierung:")) || column.startsWith(QLatin1String("Marking:"));
        const bool format = column.startsWith(QLatin1String("Formatierung:")) || column.startsWith(QLatin1String("Formatting:"));
        for (int c : {FColOldValue, FColNewValue}) {
            const QString value = GetCellOrEmpty(c, r);
            QString named = value;
            if (marking && gProtocolIsRawColour(value))
                named = gProtocolColourText(value);
            else if (format && gProtocolIsRawFontText(value))
                named = gProtocolFontText(value);
            if (named != value) {
                SetCellNoChange(c, r, named);
                changed = true;
            }
        }
    }
    // Marked changed so the upgraded form is saved with the project.
    if (changed)
        SetGridChanged(true);
}

void TfrmProtocol::ExportTable(QObject *aSender)
{
    // While FChangingView is raised the view is being changed on purpose; TEnd lowers the count
    // and reapplies the view after the export, even if the export throws.
    ++FChangingView;
    struct TEnd {
        TfrmProtocol &Table;
        ~TEnd()
        {
            --Table.FChangingView;
            Table.ApplyView();
        }
    } end{*this};
    // The export writes every row, unfiltered, in the view's sort order, the same order ApplyView
    // gives.
    PrepareView();
    if (FView.HasSort)
        SortRowsBy(FView.SortColumn, FView.Descending);
    TfrmConfiguredTable::ExportTable(aSender);
    // Tells the next SaveProjectExcel that the rows in the workbook are the ones just exported.
    FExportedInSave = true;
}

void TfrmProtocol::SaveProjectExcel()
{
    if (!FExportedInSave)
        return;
    // Cleared at once, so a later save without an export writes no filter for stale rows.
    FExportedInSave = false;
    // The rows in the order ExportTable wrote them: ApplyView sorts the same way.
    TXlsAutoFilterRange range;
    // Workbook rows and columns count from 1 where the grid counts from 0: a title on real row 2
    // gives TitleRow 3.
    range.TitleRow = RealRow(FRowTitle) + 1;
    range.LastRow = RealRow(FRowLastX) + 1;
    range.FirstCol = RealCol(0) + 1;
    range.LastCol = RealCol(LastColumn()) + 1;
    std::vector<bool> hidden;
    hidden.reserve(std::size_t(std::max(0, FRowLastX - FRowTitle)));
    // One flag per row below the title: an entry the filters or search reject is hidden; rows that
    // are no entry stay visible.
    for (int r = FRowTitle + 1; r <= FRowLastX; ++r)
        hidden.push_back(IsEntryRow(r) && !FView.RowPasses(RowTexts(r)));
    gXlsWriteAutoFilter(gProject().Workbook(), WorksheetName().toStdString(), range, FView.ToSheet(), hidden);
}

void TfrmProtocol::RestoreHistoryState(const TProjectHistoryStatePtr &aState)
{
    // The restored state may hold other entries, so the cached largest and clear numbers are
    // counted again.
    ForgetNumbers();
    TfrmConfiguredTable::RestoreHistoryState(aState);
}
