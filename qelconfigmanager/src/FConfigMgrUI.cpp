/*
 * Builds the options dialog from the store on its first show. While the store's DoBuildGUI runs,
 * its FOnGUIAddMainGroup callback points at AddMainGroup, and each call adds one scrollable page
 * to the stack and a matching entry to the page list. CreateRow makes each option's editor and a
 * hidden hint label and files both under the property name in FEditors and FHints; RefreshValues,
 * Apply and MarkInvalid work through those maps. Every edit goes through Apply, which checks the
 * text with the store before setting it.
 */
#include "qelconfigmanager/src/FConfigMgrUI.h"

#include "qelconfigmanager/src/KVConfigOptionsExchange.h"
#include "platform/os/KVError.h"
#include "platform/os/KVUserNotice.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Catalog numbers (store resource texts) of the dialog's own words.
constexpr int cTextExport = 164;
constexpr int cTextImport = 165;
constexpr int cTextClose = 169;
constexpr int cTextImported = 166;
constexpr int cTextNotImported = 167;
constexpr int cTextCannotRead = 170;
constexpr int cTextCannotWrite = 171;
constexpr int cTextFileFilter = 172;

constexpr int cRowMinHeight = 28;
constexpr int cRowBorder = 8;
// MarkInvalid puts this red frame only on line edits; check boxes and colour buttons get just the
// hint.
const char *const cInvalidStyle = "QLineEdit { border: 1px solid red; }";

QString Q(const std::string &aText) { return QString::fromStdString(aText); }

// Turns a 0xRRGGBB integer into a background style, e.g. 16711680 gives "background-color:
// #ff0000;".
QString ColourStyle(int aRgb)
{
    return QStringLiteral("background-color: %1;").arg(QColor::fromRgb(QRgb(aRgb)).name());
}

} // namespace

// The second argument is ignored. The default file prompt uses the store's filter text for both
// the save and the open dialog.
TFormConfigMgrUI::TFormConfigMgrUI(TQELConfigMgrAbs &aStore, bool, QWidget *aParent)
    : QDialog(aParent), FStore(aStore)
{
    setObjectName(QStringLiteral("FormConfigMgrUI"));
    FAskFileName = [this](bool aSave) {
        const QString filter = FStore.GetResourceString(cTextFileFilter);
        return aSave ? QFileDialog::getSaveFileName(this, QString(), QString(), filter)
                     : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
}

// BuildGUI does its work only on the first show, but the values are reloaded on every show, so a
// reopened dialog reflects changes made elsewhere.
void TFormConfigMgrUI::showEvent(QShowEvent *aEvent)
{
    BuildGUI();
    RefreshValues();
    QDialog::showEvent(aEvent);
}

int TFormConfigMgrUI::ShowGUI(bool aModal)
{
    if (aModal)
        return exec();
    show();
    return 0;
}

void TFormConfigMgrUI::SetFont(const QString &aName, int aSize)
{
    QFont f(aName);
    f.setPointSize(aSize);
    setFont(f);
}

void TFormConfigMgrUI::BuildGUI()
{
    if (FBuilt)
        return;
    // Set before building, so a build that throws is not attempted again on the next show.
    FBuilt = true;
    try {
        auto *main = new QVBoxLayout(this);
        auto *body = new QHBoxLayout;
        main->addLayout(body, 1);
        FPages = new QListWidget(this);
        FPages->setObjectName(QStringLiteral("lstPages"));
        // A negative width in the store means 120; the list is 12 pixels wider than that.
        const int sidebar = FStore.FDefaultSidebarWidth < 0 ? 120 : FStore.FDefaultSidebarWidth;
        FPages->setFixedWidth(sidebar + 12);
        FStack = new QStackedWidget(this);
        body->addWidget(FPages);
        body->addWidget(FStack, 1);
        // List row i and stack index i are the same page, because AddMainGroup appends to both in
        // the same order.
        connect(FPages, &QListWidget::currentRowChanged, FStack, &QStackedWidget::setCurrentIndex);

        // The store's previous callback is saved, and the scope guard puts it back when the try
        // block ends, whether by a throw or not. The dialog's hook therefore lives only during
        // DoBuildGUI.
        const auto previous = FStore.FOnGUIAddMainGroup;
        FStore.FOnGUIAddMainGroup = [this](const QString &aPage, const std::vector<TCfgGUIGroup> &aGroups) {
            AddMainGroup(aPage, aGroups);
        };
        const auto restore = qScopeGuard([&] { FStore.FOnGUIAddMainGroup = previous; });
        FStore.DoBuildGUI();
        if (FPages->count() > 0)
            FPages->setCurrentRow(0);

        auto *buttons = new QDialogButtonBox(this);
        auto *exportButton = buttons->addButton(FStore.GetResourceString(cTextExport), QDialogButtonBox::ActionRole);
        exportButton->setObjectName(QStringLiteral("btnExport"));
        auto *importButton = buttons->addButton(FStore.GetResourceString(cTextImport), QDialogButtonBox::ActionRole);
        importButton->setObjectName(QStringLiteral("btnImport"));
        auto *closeButton = buttons->addButton(FStore.GetResourceString(cTextClose), QDialogButtonBox::AcceptRole);
        closeButton->setObjectName(QStringLiteral("btnClose"));
        connect(exportButton, &QPushButton::clicked, this, &TFormConfigMgrUI::ExportOptions);
        connect(importButton, &QPushButton::clicked, this, &TFormConfigMgrUI::ImportOptions);
        // Close has the accept role, so it ends the dialog through accept(); Export and Import
        // leave it open.
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        main->addWidget(buttons);
    } catch (const std::exception &e) {
        // Whatever was built before the exception stays, so the dialog can show only some pages.
        gNoticeError(QStringLiteral("Error in building up Configurator GUI! Message: ") + QString::fromUtf8(e.what()));
    }
}

void TFormConfigMgrUI::AddMainGroup(const QString &aPage, const std::vector<TCfgGUIGroup> &aGroups)
{
    auto *scroll = new QScrollArea(FStack);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("page_") + aPage);
    auto *layout = new QVBoxLayout(page);
    for (const TCfgGUIGroup &g : aGroups) {
        // A group named cNoneSubGroup gets a box with no title.
        auto *box = new QGroupBox(g.Name == TQELConfigMgrAbs::cNoneSubGroup ? QString() : g.Name, page);
        auto *rows = new QVBoxLayout(box);
        for (const TCfgPropData &r : g.Items)
            if (QWidget *row = CreateRow(r, box))
                rows->addWidget(row);
        layout->addWidget(box);
    }
    layout->addStretch(1);
    scroll->setWidget(page);
    FStack->addWidget(scroll);
    FPages->addItem(aPage);
}

QWidget *TFormConfigMgrUI::CreateRow(const TCfgPropData &aRecord, QWidget *aParent)
{
    // Slider and file-list options get no row, so they have no editor or hint entry, and
    // RefreshValues and Apply never see them.
    if (aRecord.GUIKind == TCfgGUIKind::ckNumSlider || aRecord.GUIKind == TCfgGUIKind::ckFiles)
        return nullptr;
    const QString name = Q(aRecord.PropertyName);
    auto *row = new QWidget(aParent);
    row->setObjectName(QStringLiteral("row_") + name);
    row->setMinimumHeight(cRowMinHeight);
    auto *outer = new QVBoxLayout(row);
    outer->setContentsMargins(cRowBorder, 0, cRowBorder, 0);
    auto *line = new QHBoxLayout;
    outer->addLayout(line);

    QWidget *editor = nullptr;
    switch (aRecord.GUIKind) {
    case TCfgGUIKind::ckBool: {
        auto *check = new QCheckBox(row);
        connect(check, &QCheckBox::toggled, this,
                [this, name](bool aOn) { Apply(name, aOn ? QStringLiteral("True") : QStringLiteral("False")); });
        editor = check;
        break;
    }
    case TCfgGUIKind::ckColor: {
        auto *pick = new QPushButton(row);
        pick->setFixedWidth(60);
        connect(pick, &QPushButton::clicked, this, [this, name, pick] {
            bool ok = false;
            // A stored value that is not an integer opens the colour dialog at black.
            const int current = FStore.GetPropertyByName(name).toInt(&ok);
            const QColor c = QColorDialog::getColor(QColor::fromRgb(QRgb(ok ? current : 0)), this);
            // Only the low 24 bits are stored, so alpha is dropped. The button is recoloured only
            // when the store took the value; a cancelled dialog gives an invalid colour and
            // changes nothing.
            if (c.isValid() && Apply(name, QString::number(int(c.rgb() & 0xFFFFFF))))
                pick->setStyleSheet(ColourStyle(int(c.rgb() & 0xFFFFFF)));
        });
        editor = pick;
        break;
    }
    default: {
        auto *edit = new QLineEdit(row);
        edit->setFixedWidth(aRecord.GUIKind == TCfgGUIKind::ckNumValue ? 100 : 220);
        // The text goes to the store when editing finishes (Return or focus loss), not on each
        // key.
        connect(edit, &QLineEdit::editingFinished, this, [this, name, edit] { Apply(name, edit->text()); });
        editor = edit;
        line->addWidget(edit);
        if (aRecord.GUIKind == TCfgGUIKind::ckDir || aRecord.GUIKind == TCfgGUIKind::ckFile) {
            auto *browse = new QPushButton(QStringLiteral("..."), row);
            browse->setFixedWidth(28);
            const bool dir = aRecord.GUIKind == TCfgGUIKind::ckDir;
            // The chooser starts at the current text, and a cancel returns an empty string and
            // leaves the option alone. setText does not raise editingFinished, so Apply is called
            // explicitly.
            connect(browse, &QPushButton::clicked, this, [this, name, edit, dir] {
                const QString chosen = dir ? QFileDialog::getExistingDirectory(this, QString(), edit->text())
                                           : QFileDialog::getOpenFileName(this, QString(), edit->text());
                if (!chosen.isEmpty()) {
                    edit->setText(chosen);
                    Apply(name, chosen);
                }
            });
            line->addWidget(browse);
        }
        break;
    }
    }
    // Line edits were already placed in the default branch, so only check boxes and colour buttons
    // are added here, ahead of the description.
    editor->setObjectName(name);
    if (aRecord.GUIKind == TCfgGUIKind::ckBool || aRecord.GUIKind == TCfgGUIKind::ckColor)
        line->addWidget(editor);
    // A second option with the same name replaces the first one's entry in both maps.
    FEditors.insert(name, editor);

    auto *description = new QLabel(Q(aRecord.Description), row);
    description->setObjectName(QStringLiteral("desc_") + name);
    description->setWordWrap(true);
    if (aRecord.IsSecret) {
        QFont f = description->font();
        f.setItalic(true);
        description->setFont(f);
    }
    line->addWidget(description, 1);

    auto *hint = new QLabel(row);
    hint->setObjectName(QStringLiteral("hint_") + name);
    hint->setStyleSheet(QStringLiteral("color: red;"));
    hint->setWordWrap(true);
    hint->hide();
    outer->addWidget(hint);
    FHints.insert(name, hint);
    return row;
}

void TFormConfigMgrUI::RefreshValues()
{
    for (auto it = FEditors.cbegin(); it != FEditors.cend(); ++it) {
        const QString value = FStore.GetPropertyByName(it.key());
        // Blocks the editor's signals, so setting a check box does not raise toggled and write the
        // same value back through Apply.
        const QSignalBlocker block(it.value());
        if (auto *check = qobject_cast<QCheckBox *>(it.value()))
            check->setChecked(value == QLatin1String("True"));
        else if (auto *edit = qobject_cast<QLineEdit *>(it.value()))
            edit->setText(value);
        else if (auto *pick = qobject_cast<QPushButton *>(it.value()))
            pick->setStyleSheet(ColourStyle(value.toInt()));
        // Each refresh clears old hints and red frames, since the editors now hold the store's
        // values.
        MarkInvalid(it.key(), QString());
    }
}

bool TFormConfigMgrUI::Apply(const QString &aName, const QString &aText)
{
    QString hint;
    // A refused value leaves the store untouched and shows the store's hint.
    if (!FStore.CheckPropertyValue(aName, aText, &hint)) {
        MarkInvalid(aName, hint);
        return false;
    }
    MarkInvalid(aName, QString());
    try {
        // Writes only when the text differs from the current value; an unchanged edit still
        // returns true.
        if (FStore.GetPropertyByName(aName) != aText)
            FStore.SetPropertyByName(aName, aText);
    } catch (const EKVError &e) {
        // A setter failure is shown the same way as a failed check.
        MarkInvalid(aName, e.Message());
        return false;
    }
    return true;
}

void TFormConfigMgrUI::MarkInvalid(const QString &aName, const QString &aHint)
{
    // An empty hint hides the label and removes the red frame; names without a row are ignored.
    if (QLabel *hint = FHints.value(aName)) {
        hint->setText(aHint);
        hint->setVisible(!aHint.isEmpty());
    }
    if (auto *edit = qobject_cast<QLineEdit *>(FEditors.value(aName)))
        edit->setStyleSheet(aHint.isEmpty() ? QString() : QString::fromLatin1(cInvalidStyle));
}

QStringList TFormConfigMgrUI::PageNames() const
{
    QStringList names;
    // Before BuildGUI there is no page list, and the result is empty.
    for (int i = 0; FPages && i < FPages->count(); ++i)
        names << FPages->item(i)->text();
    return names;
}

void TFormConfigMgrUI::SelectPage(int aIndex) { FPages->setCurrentRow(aIndex); }

QString TFormConfigMgrUI::HintOf(const QString &aName) const
{
    const QLabel *hint = FHints.value(aName);
    // Returns the text only while the label is shown, so a cleared hint reads as empty.
    return hint && !hint->isHidden() ? hint->text() : QString();
}

void TFormConfigMgrUI::ExportOptions()
{
    const QString file = FAskFileName(true);
    if (file.isEmpty())
        return;
    if (!gExportOptions(FStore, file))
        gNoticeError(FStore.GetResourceString(cTextCannotWrite, {file}));
}

void TFormConfigMgrUI::ImportOptions()
{
    const QString file = FAskFileName(false);
    if (file.isEmpty())
        return;
    const TCfgImportResult result = gImportOptions(FStore, file);
    // Refreshes before the result is checked, so the editors show whatever values were applied.
    RefreshValues();
    if (!result.Opened) {
        gNoticeError(FStore.GetResourceString(cTextCannotRead, {file}));
        return;
    }
    // Gives the number applied and, if any entries were skipped, one line per skipped entry. Any
    // skip turns the information notice into an error notice.
    QString text = FStore.GetResourceString(cTextImported, {QString::number(result.Applied.size())});
    if (!result.Skipped.isEmpty())
        text += QStringLiteral("\n\n") + FStore.GetResourceString(cTextNotImported) + QStringLiteral("\n") +
                result.Skipped.join(QLatin1Char('\n'));
    if (result.Skipped.isEmpty())
        gNoticeInformation(text);
    else
        gNoticeError(text);
}
