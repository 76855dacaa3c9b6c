/*
 * Shows the published known errors as a tree: one top-level row per error with a hide tick,
 * number, classification and description, plus one child row holding the workaround across all
 * columns. Hidden ids are kept twice, in FFilterList for their order and in FHiddenIds for
 * look-ups, and are loaded from and saved to the registry as one '|'-joined string. FRows holds
 * the error of each top-level row at the same index, and RebuildList and ApplyFilter keep the two
 * aligned. FRebuilding stops ListItemChanged from reacting to checks that the code sets itself.
 */
#include "netcheck/src/FormQRMErrorList.h"

#include "netcheck/src/FFormDetails.h"
#include "src/Configurator/KVRegistry.h"

#include <QCheckBox>
#include <QMultiHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The detail row writes its text into colHide and spans it over the other columns.
enum { colHide, colNumber, colClassification, colDescription };
constexpr int cRowHeight = 25;
constexpr int cDetailHeight = 50;

// A stored flag: a number (non-zero is true) or a Boolean word; nothing for
// anything else.
std::optional<bool> FlagOf(const QString &aText)
{
    // For example, " 2 " gives true, "0" false, "TRUE" true, and "yes" nothing.
    bool ok = false;
    const qint64 n = aText.trimmed().toLongLong(&ok);
    if (ok)
        return n != 0;
    if (aText.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (aText.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString Quoted(const QString &aItem)
{
    // Items without '|' or '"' stay as they are. Others are quoted with inner quotes doubled, so
    // a|b becomes "a|b" and x"y becomes "x""y", which keeps the '|' separators of the joined
    // string unambiguous.
    if (!aItem.contains(QLatin1Char('|')) && !aItem.contains(QLatin1Char('"')))
        return aItem;
    QString q = aItem;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString StripTags(QString aHtml)
{
    // Removes everything from '<' up to the next '>'; for example, "<B>Show</B> all" gives "Show
    // all". The expression is built only once.
    static const QRegularExpression cTag(QStringLiteral("<[^>]*>"));
    return aHtml.remove(cTag).trimmed();
}

} // namespace

TFQRMErrorList::TFQRMErrorList(QWidget *aParent)
    : TFQRMViewAbs(aParent), FList(new QTreeWidget(this)), FShowAll(new QCheckBox(this)),
      FShowWorkaround(new QCheckBox(this))
{
    setObjectName(QStringLiteral("FQRMErrorList"));
    FList->setObjectName(QStringLiteral("lvErrorList"));
    FShowAll->setObjectName(QStringLiteral("cbShowAll"));
    FShowWorkaround->setObjectName(QStringLiteral("cbShowWorkaround"));

    FList->setColumnCount(4);
    FList->setRootIsDecorated(false);
    FList->setIndentation(20);
    FList->setUniformRowHeights(false);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->header()->setSectionsClickable(false);
    FList->header()->setStretchLastSection(true);
    FList->setColumnWidth(colHide, 100);
    FList->setColumnWidth(colNumber, 100);
    FList->setColumnWidth(colClassification, 120);
    FList->setToolTipDuration(cHintHidePauseMs);
    // Workarounds start visible, so the detail rows are expanded.
    FShowWorkaround->setChecked(true);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(FShowAll);
    boxes->addWidget(FShowWorkaround);
    boxes->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FTitle);
    layout->addWidget(FTitleDescription);
    layout->addLayout(boxes);
    layout->addWidget(FList, 1);
    resize(700, 450);

    connect(FList, &QTreeWidget::itemChanged, this, &TFQRMErrorList::ListItemChanged);
    connect(FList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *aItem) { ListDoubleClicked(aItem); });
    // While the view is hidden, the toggle only updates the caption; SetShowAll rebuilds in that
    // case.
    connect(FShowAll, &QCheckBox::toggled, this, [this] {
        RenderShowAllCaption();
        if (isVisible())
            RebuildList();
    });
    connect(FShowWorkaround, &QCheckBox::toggled, this, [this] { ApplyWorkaroundView(); });
    RenderShowAllCaption();
}

TFQRMErrorList::~TFQRMErrorList() = default;

// This must come before SetURLString, which loads the hidden list under these names.
void TFQRMErrorList::SetRegistryNames(const QString &aRegDir, const QString &aRegSection,
                                      const QString &aRegErrorListKey)
{
    FRegDir = aRegDir;
    FRegSection = aRegSection;
    FRegErrorListKey = aRegErrorListKey;
}

void TFQRMErrorList::SetURLString(const QString &aUrl)
{
    // The hidden list is rebuilt from the registry against the new source, then the rows are
    // rebuilt.
    FFilterList.clear();
    FHiddenIds.clear();
    FURLString = aUrl;
    LoadHiddenErrors();
    RebuildList();
}

void TFQRMErrorList::SetTexts(const QString &aFormTitle, const QString &aFormTitleDescription,
                              const QString &aCheckboxFilterView, const QString &aCheckboxWorkaroundShow,
                              const QString &aUnknownWorkaround, const QStringList &aColumnCaptions)
{
    FTextFormTitle = aFormTitle;
    FTextFormTitleDescription = aFormTitleDescription;
    FTextCheckboxFilterView = aCheckboxFilterView;
    FTextCheckboxWorkaroundShow = aCheckboxWorkaroundShow;
    FTextUnknownWorkaround = aUnknownWorkaround;
    // Text 76 is the tool tip on the number, classification and description cells of every row.
    FTextTip = gText(76);
    FList->setHeaderLabels(aColumnCaptions);
    Render();
    RebuildList();
}

void TFQRMErrorList::SetColors(const TErrorListColors &aColors)
{
    FColors = aColors;
    RebuildList();
}

void TFQRMErrorList::Render()
{
    RenderTitle();
    RenderShowAllCaption();
    FShowWorkaround->setText(FTextCheckboxWorkaroundShow);
}

void TFQRMErrorList::RenderShowAllCaption()
{
    // Both placeholders of the template are filled. For example, a ticked box uses
    // FILTER_DISABLE_16 and an unticked one FILTER_ENABLE_16; the HTML form is kept in
    // FShowAllCaptionHtml.
    const QString icon = FShowAll->isChecked() ? QStringLiteral("FILTER_DISABLE_16") : QStringLiteral("FILTER_ENABLE_16");
    QString caption = FTemplateCheckboxFilterView;
    caption.replace(QLatin1String("%TextCheckboxFilterView%"), FTextCheckboxFilterView);
    caption.replace(QLatin1String("%icon%"), icon);
    FShowAllCaptionHtml = caption;
    // A check box shows no HTML: the picture becomes its icon.
    FShowAll->setIcon(QIcon(QPixmap::fromImage(gQRMPicture(icon))));
    FShowAll->setText(StripTags(caption));
}

void TFQRMErrorList::ProcessNetCheckEvaluation()
{
    // The view is ready only when the request's HTTP state is good and there is a row to show or a
    // message is forced. A forced message ticks show-all first, so hidden errors count as rows
    // too.
    FAppReadyToShow = false;
    if (FForceMessage)
        FShowAll->setChecked(true);
    RenderTitle();
    RebuildList();
    UpdateWebJsonRequest();
    const bool http = gWebJsonRequest().HTTPState();
    FAppReadyToShow = http && (FList->topLevelItemCount() > 0 || FForceMessage);
}

// --- The hidden list -------------------------------------------------------

bool TFQRMErrorList::IsHidden(const TWebQRMError &aError) const { return FHiddenIds.contains(aError.ItemIDString()); }

QStringList TFQRMErrorList::HiddenList() const
{
    // The ids come in the order they were hidden.
    QStringList ids;
    for (const THidden &h : FFilterList)
        ids << h.Id;
    return ids;
}

void TFQRMErrorList::HideError(const TWebQRMError &aError)
{
    // Critical errors stay in sight.
    if (aError.ErrorType == TAppErrorType::critical || IsHidden(aError))
        return;
    // Both containers grow together, and a repeat is ignored by the check above.
    FFilterList.append({aError.ItemIDString(), aError});
    FHiddenIds.insert(aError.ItemIDString());
}

void TFQRMErrorList::UnhideError(const TWebQRMError &aError)
{
    const QString id = aError.ItemIDString();
    // Whether the set lost the id decides whether the ordered list needs changing.
    if (!FHiddenIds.remove(id))
        return;
    FFilterList.removeIf([&id](const THidden &aHidden) { return aHidden.Id == id; });
}

void TFQRMErrorList::LoadHiddenErrors()
{
    // An empty stored value leaves the hidden list empty.
    const QString stored = gReadRegStringAt(FRegDir, FRegSection, FRegErrorListKey, QString(), false);
    if (stored.isEmpty())
        return;
    UpdateWebJsonRequest();
    // Copies: the request's records are replaced by every later request.
    const TWebQRMErrors &published = gWebJsonRequest().WebQRMErrors();
    QList<TWebQRMError> errors;
    QMultiHash<QString, qsizetype> byNumber; // the positions of each number, for a look-up per stored item
    for (int i = 0; i < published.Count(); ++i) {
        byNumber.insert(published.Items(i)->ErrorNo, errors.size());
        errors.append(*published.Items(i));
    }
    for (const QString &item : gSplitDelimited(stored, QLatin1Char('|'))) {
        // A stored item reads number#flag, where the flag says whether the error had a workaround
        // when it was hidden.
        const QStringList parts = item.split(QLatin1Char('#'));
        QString number;
        bool hadWorkaround = false;
        if (parts.size() == 2) {
            const auto flag = FlagOf(parts.at(1));
            if (!flag)
                continue; // a damaged item is forgotten, the others still count
            number = parts.at(0);
            hadWorkaround = *flag;
        }
        // QMultiHash returns the positions in no set order, hence the sort.
        QList<qsizetype> matching = byNumber.values(number);
        std::sort(matching.begin(), matching.end()); // in published order
        for (const qsizetype at : std::as_const(matching)) {
            const TWebQRMError &error = errors.at(at);
            // For example, a stored "E12#0" with E12 now having a workaround leaves E12 visible,
            // while "E12#1", or no workaround at all, hides it.
            if (!error.WorkaroundAvailable() || hadWorkaround) {
                HideError(error);
            } else if (FShowWorkaroundEntryIfNewIsFound) {
                // A workaround has been published since it was hidden.
                FShowWorkaround->setChecked(true);
                ApplyWorkaroundView();
            }
        }
    }
}

void TFQRMErrorList::SaveHiddenErrors()
{
    // Writes only the ids, joined by '|'; an empty list writes an empty string.
    QStringList items;
    for (const THidden &h : FFilterList)
        items << Quoted(h.Id);
    gWriteRegStringAt(FRegDir, FRegSection, FRegErrorListKey, items.join(QLatin1Char('|')));
}

void TFQRMErrorList::CloseView()
{
    // Saving before hiding puts the ticks made in this session into the registry.
    SaveHiddenErrors();
    hide();
}

// --- The list --------------------------------------------------------------

void TFQRMErrorList::RebuildList()
{
    // This suppresses ListItemChanged while the check states below are set.
    FRebuilding = true;
    FList->clear();
    FRows.clear();
    UpdateWebJsonRequest();
    const TWebQRMErrors &published = gWebJsonRequest().WebQRMErrors();
    // Hidden errors never become rows, and the rows go in as one batch with
    // their detail rows spanned afterwards: added or removed one by one,
    // every row would move all the rows and spans before it.
    const bool showAll = FShowAll->isChecked();
    QList<QTreeWidgetItem *> items;
    items.reserve(published.Count());
    for (int i = 0; i < published.Count(); ++i) {
        const TWebQRMError error = *published.Items(i);
        if (!showAll && IsHidden(error))
            continue;
        // The texts follow the language in use, and an empty workaround shows the
        // unknown-workaround text instead.
        const QString description = FLanguageUsed == appDE ? error.DescriptionDE() : error.DescriptionEN();
        QString workaround = (FLanguageUsed == appDE ? error.WorkaroundDE() : error.WorkaroundEN()).trimmed();
        if (workaround.isEmpty())
            workaround = FTextUnknownWorkaround;
        // For example, type 2 gives "2 (" followed by its type text and ")".
        const QString classification =
            QStringLiteral("%1 (%2)").arg(int(error.ErrorType)).arg(gErrorTypeText(error.ErrorType));

        auto *item = new QTreeWidgetItem(QStringList{QString(), error.ErrorNo, classification, description});
        // Rows can be ticked for hiding but are never editable.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(colHide, IsHidden(error) ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(colNumber, FTextTip);
        item->setToolTip(colClassification, FTextTip);
        item->setToolTip(colDescription, QStringLiteral("[%1] - %2").arg(FTextTip, description));
        // Types numerically above critical keep the default colours.
        const bool known = quint8(error.ErrorType) <= quint8(TAppErrorType::critical);
        if (known) {
            const QColor brush = error.ErrorType == TAppErrorType::critical   ? FColors.ColorBrushCritical
                                 : error.ErrorType == TAppErrorType::relevant ? FColors.ColorBrushRelevant
                                                                              : FColors.ColorBrushUncritical;
            const QColor font = error.ErrorType == TAppErrorType::critical   ? FColors.ColorFontCritical
                                : error.ErrorType == TAppErrorType::relevant ? FColors.ColorFontRelevant
                                                                             : FColors.ColorFontUncritical;
            for (int c = colHide; c <= colDescription; ++c) {
                item->setBackground(c, brush);
                item->setForeground(c, font);
            }
        }
        item->setSizeHint(colNumber, QSize(-1, cRowHeight));
        auto *detail = new QTreeWidgetItem(item, QStringList{workaround});
        // Detail rows are only enabled, neither selectable nor checkable, so they never reach the
        // hide logic.
        detail->setFlags(Qt::ItemIsEnabled);
        detail->setSizeHint(colHide, QSize(-1, cDetailHeight));
        detail->setToolTip(colHide, workaround);
        items.append(item);
        // Appended in step with items, so FRows index i belongs to top-level row i.
        FRows.append(error);
    }
    FList->addTopLevelItems(items);
    for (QTreeWidgetItem *item : std::as_const(items))
        item->child(0)->setFirstColumnSpanned(true);
    FRebuilding = false;
    ApplyWorkaroundView();
}

void TFQRMErrorList::ApplyFilter()
{
    // With show-all on, hidden rows stay in the list.
    if (FShowAll->isChecked())
        return;
    FRebuilding = true;
    // Runs backwards so that removing a row does not shift the rows still to be checked, and FRows
    // loses the same index. Deleting the item also deletes its detail row.
    for (int i = FList->topLevelItemCount() - 1; i >= 0; --i)
        if (IsHidden(FRows.at(i))) {
            delete FList->takeTopLevelItem(i);
            FRows.removeAt(i);
        }
    FRebuilding = false;
}

void TFQRMErrorList::ApplyWorkaroundView()
{
    // In one pass: expanded one by one, every row would lay out the rows
    // after it again.
    if (FShowWorkaround->isChecked())
        FList->expandAll();
    else
        FList->collapseAll();
}

const TWebQRMError *TFQRMErrorList::ErrorOfRow(const QTreeWidgetItem *aItem) const
{
    // Detail rows and items from elsewhere give -1, and therefore null.
    const int row = FList->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(aItem));
    return row >= 0 && row < FRows.size() ? &FRows.at(row) : nullptr;
}

void TFQRMErrorList::ListItemChanged(QTreeWidgetItem *aItem, int aColumn)
{
    // Ignores changes made by the code itself and any column other than the hide tick.
    if (FRebuilding || aColumn != colHide)
        return;
    const TWebQRMError *error = ErrorOfRow(aItem);
    if (!error)
        return;
    if (aItem->checkState(colHide) == Qt::Checked) {
        HideError(*error);
        // HideError refuses critical errors. The tick is undone under FRebuilding so that the
        // unhide path does not run.
        if (!IsHidden(*error)) {
            // A critical error cannot be hidden: the tick does not stay.
            FRebuilding = true;
            aItem->setCheckState(colHide, Qt::Unchecked);
            FRebuilding = false;
        }
    } else {
        UnhideError(*error);
    }
    // Removes the row at once when it has become hidden and show-all is off. aItem may be deleted
    // here, so nothing uses it afterwards.
    ApplyFilter();
}

void TFQRMErrorList::SetRowChecked(int aRow, bool aChecked)
{
    // This goes through itemChanged, so it acts like a user's tick; aRow must be a valid top-level
    // row.
    FList->topLevelItem(aRow)->setCheckState(colHide, aChecked ? Qt::Checked : Qt::Unchecked);
}

void TFQRMErrorList::SetShowAll(bool aOn)
{
    FShowAll->setChecked(aOn);
    if (!isVisible())
        RebuildList(); // the box rebuilds by itself only while the window shows
}

void TFQRMErrorList::SetShowWorkaround(bool aOn) { FShowWorkaround->setChecked(aOn); }

TFormDetails *TFQRMErrorList::CreateDetailsDialog(int aRow)
{
    QTreeWidgetItem *item = FList->topLevelItem(aRow);
    // Copies the texts shown in the row, and the caller owns the dialog.
    auto *dialog = new TFormDetails(this);
    const QString workaround = item->childCount() > 0 ? item->child(0)->text(colHide) : QString();
    dialog->SetError(item->text(colNumber), item->text(colClassification), item->text(colDescription), workaround);
    return dialog;
}

void TFQRMErrorList::ListDoubleClicked(QTreeWidgetItem *aItem)
{
    const int row = FList->indexOfTopLevelItem(aItem);
    // Only selected top-level rows open the dialog; detail rows give -1.
    if (row < 0 || !aItem->isSelected())
        return;
    std::unique_ptr<TFormDetails> dialog(CreateDetailsDialog(row));
    QWidget *main = window();
    // A main window that stays on top would hide the dialog behind it.
    const bool topmost = gStayOnTop() && main->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (topmost) {
        main->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        main->show();
    }
    // exec is modal and returns when the dialog closes; the unique_ptr then frees the dialog.
    dialog->exec();
    if (topmost) {
        main->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        main->show();
    }
}
