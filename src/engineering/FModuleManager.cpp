/*
 * Edits a function-block library file in a window with three panels: modules on the left, the
 * selected module's fields and an information text in the middle, and its parameters on the right.
 * The TModuleList is loaded on the first show, and field edits go straight into its modules and
 * parameters. The list's OnListItemChange callback then restyles the list items. Removal only
 * toggles a deleted mark, shown struck out, and changed items are drawn in blue. Apply writes the
 * list to the file and reloads it, and closing with unsaved changes asks whether to save. FFilling
 * marks programmatic setText calls so the edit handlers ignore them.
 */
#include "src/engineering/FModuleManager.h"

#include "qelcomponents/src/QELGlobalFont.h"
#include "src/common/KVGlobalFunc.h"
#include "src/engineering/ModuleList.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Captions and fonts stand in for a module or parameter without a name.
const char *const cDefaultModuleCaption = "- Modul nicht definiert -";
const char *const cDefaultParameterCaption = "- Parameter nicht definiert -";
const char *const cDefaultModuleFont = "Arial";
const char *const cDefaultParameterFont = "Arial Narrow";

// The seven fields of a module, in the order of the window.
enum TModuleField { mfName, mfVersion, mfSignatur, mfManufacturer, mfDescription, mfInstance, mfOutput, mfCount };
// ModuleFieldEdited casts a field index to TModuleText, so the two orders must agree; the
// assertion checks only the last index, Output.
static_assert(int(TModuleText::Output) == mfOutput, "the window's fields follow the order of the module texts");
// Object names and captions, indexed by TModuleField.
const struct {
    const char *Name;
    const char *Caption;
} cModuleFields[mfCount] = {
    {"edtModuleName", "Name:"},
    {"edtModuleVersion", "Version:"},
    {"edtModuleSignatur", "Signatur:"},
    {"edtModuleManufacturer", "Hersteller:"},
    {"edtModuleDescription", "Beschreibung:"},
    {"edtModuleInstance", "Instanzname:"},
    {"edtModuleOutput", "Ausgang:"},
};

// The default branch covers mfOutput and any index outside the enum.
QString FieldOf(const TModule &aModule, int aField)
{
    switch (aField) {
    case mfName: return aModule.Name();
    case mfVersion: return aModule.Version();
    case mfSignatur: return aModule.Signatur();
    case mfManufacturer: return aModule.Manufacturer();
    case mfDescription: return aModule.Description();
    case mfInstance: return aModule.Instance();
    default: return aModule.Output();
    }
}

void SetFieldOf(TModule &aModule, int aField, const QString &aText)
{
    switch (aField) {
    case mfName: aModule.SetName(aText); break;
    case mfVersion: aModule.SetVersion(aText); break;
    case mfSignatur: aModule.SetSignatur(aText); break;
    case mfManufacturer: aModule.SetManufacturer(aText); break;
    case mfDescription: aModule.SetDescription(aText); break;
    case mfInstance: aModule.SetInstance(aText); break;
    default: aModule.SetOutput(aText); break;
    }
}

QPushButton *MakeButton(const char *aName, const QString &aCaption, QWidget *aParent)
{
    auto *b = new QPushButton(aCaption, aParent);
    b->setObjectName(QString::fromLatin1(aName));
    b->setAutoDefault(false);
    return b;
}

QLineEdit *MakeEdit(const QString &aName, QWidget *aParent)
{
    auto *e = new QLineEdit(aParent);
    e->setObjectName(aName);
    return e;
}

} // namespace

// The list is not loaded here but on the first show, so UpdateControls starts with most controls
// disabled.
TfrmModuleManager::TfrmModuleManager(QWidget *aParent) : TFormKALVORAAbs(aParent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmModuleManager"));
    setWindowTitle(QStringLiteral("KALVORA: Modul-Manager"));
    BuildWindow();
    SetupComponents();
    resize(980, 560);
    UpdateControls();
}

TfrmModuleManager::~TfrmModuleManager() = default;

void TfrmModuleManager::BuildWindow()
{
    auto *root = new QVBoxLayout(this);

    auto *fileRow = new QHBoxLayout;
    auto *fileLabel = new QLabel(QStringLiteral("Funktionsblock Bibliothek:"), this);
    FedtFileName = MakeEdit(QStringLiteral("edtFBIniFilename"), this);
    // Read-only; the text comes from SetFBIniFilename.
    FedtFileName->setReadOnly(true);
    fileLabel->setBuddy(FedtFileName);
    FbtnEditor = MakeButton("btnEditor", QStringLiteral("Editor"), this);
    connect(FbtnEditor, &QPushButton::clicked, this, &TfrmModuleManager::OpenEditor);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(FedtFileName, 1);
    fileRow->addWidget(FbtnEditor);
    root->addLayout(fileRow);

    auto *panels = new QHBoxLayout;
    root->addLayout(panels, 1);

    // Left: the modules.
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("panelModulManagerLeft"));
    // The side panels have fixed widths, and the middle panel takes the remaining space.
    left->setFixedWidth(260);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Module:"), left));
    FlbModules = new QListWidget(left);
    FlbModules->setObjectName(QStringLiteral("lbModules"));
    leftLayout->addWidget(FlbModules, 1);
    FbtnAddModule = MakeButton("btnAddModule", QStringLiteral("Modul hinzufügen"), left);
    FbtnRemoveModule = MakeButton("btnRemoveModule", gLoadMessage(70003, 0), left);
    leftLayout->addWidget(FbtnAddModule);
    leftLayout->addWidget(FbtnRemoveModule);
    panels->addWidget(left);

    // Middle: the fields of the selected module and the information text.
    auto *middle = new QWidget(this);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout;
    // The lambda captures the field index, so one handler serves all seven edits.
    for (int i = 0; i < mfCount; ++i) {
        FModuleFields[i] = MakeEdit(QString::fromLatin1(cModuleFields[i].Name), middle);
        form->addRow(QString::fromUtf8(cModuleFields[i].Caption), FModuleFields[i]);
        connect(FModuleFields[i], &QLineEdit::textChanged, this,
                [this, i](const QString &aText) { ModuleFieldEdited(i, aText); });
    }
    middleLayout->addLayout(form);
    FmemInfo = new QPlainTextEdit(middle);
    FmemInfo->setObjectName(QStringLiteral("memInfo"));
    FmemInfo->setReadOnly(true);
    middleLayout->addWidget(FmemInfo, 1);
    panels->addWidget(middle, 1);

    // Right: the parameters of the selected module.
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("panelModulManagerParameter"));
    right->setFixedWidth(300);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("Parameter:"), right));
    FlbParameters = new QListWidget(right);
    FlbParameters->setObjectName(QStringLiteral("lbParameters"));
    rightLayout->addWidget(FlbParameters, 1);
    auto *paramForm = new QFormLayout;
    FedtParamName = MakeEdit(QStringLiteral("edtParameterName"), right);
    FedtParamValue = MakeEdit(QStringLiteral("edtParameterValue"), right);
    paramForm->addRow(QStringLiteral("Name:"), FedtParamName);
    paramForm->addRow(QStringLiteral("Wert:"), FedtParamValue);
    rightLayout->addLayout(paramForm);
    FbtnAddParameter = MakeButton("btnAddParameter", QStringLiteral("Parameter hinzufügen"), right);
    FbtnRemoveParameter = MakeButton("btnRemoveParameter", gLoadMessage(70005, 0), right);
    rightLayout->addWidget(FbtnAddParameter);
    rightLayout->addWidget(FbtnRemoveParameter);
    panels->addWidget(right);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FbtnApply = MakeButton("btnApply", QStringLiteral("Änderungen übernehmen"), this);
    FbtnClose = MakeButton("btnClose", QStringLiteral("Schließen"), this);
    buttons->addWidget(FbtnApply);
    buttons->addWidget(FbtnClose);
    root->addLayout(buttons);

    // Both parameter edits share a handler; the flag says whether the value or the name changed.
    connect(FedtParamName, &QLineEdit::textChanged, this, [this](const QString &t) { ParameterFieldEdited(false, t); });
    connect(FedtParamValue, &QLineEdit::textChanged, this, [this](const QString &t) { ParameterFieldEdited(true, t); });
    connect(FlbModules, &QListWidget::currentRowChanged, this, [this] { ShowModule(); });
    connect(FlbParameters, &QListWidget::currentRowChanged, this, [this] { ShowParameter(); });
    connect(FbtnAddModule, &QPushButton::clicked, this, &TfrmModuleManager::AddModule);
    connect(FbtnRemoveModule, &QPushButton::clicked, this, &TfrmModuleManager::ToggleRemoveModule);
    connect(FbtnAddParameter, &QPushButton::clicked, this, &TfrmModuleManager::AddParameter);
    connect(FbtnRemoveParameter, &QPushButton::clicked, this, &TfrmModuleManager::ToggleRemoveParameter);
    connect(FbtnApply, &QPushButton::clicked, this, [this] { ApplyChanges(); });
    // Closing goes through closeEvent, which may ask to save.
    connect(FbtnClose, &QPushButton::clicked, this, &QWidget::close);
}

// Stores the path and shows it with native separators. Info text 70002 gets the file name, and its
// CRLF line ends become LF for the plain text view. Loading happens in LoadLibrary.
void TfrmModuleManager::SetFBIniFilename(const QString &aFileName)
{
    FFBIniFilename = aFileName;
    FedtFileName->setText(QDir::toNativeSeparators(aFileName));
    FmemInfo->setPlainText(gLoadMessage(70002, 0, {QFileInfo(aFileName).fileName()}).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    UpdateControls();
}

QRect TfrmModuleManager::DefaultPlacement() const
{
    // Centred on the window that opened it (the main window), else on screen.
    QRect r(QPoint(0, 0), size());
    // The owner != this check keeps a top-level window from centring on itself.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : gGetDefaultDialogOwner();
    if (owner && owner != this && owner->isVisible())
        r.moveCenter(owner->frameGeometry().center());
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        r.moveCenter(screen->availableGeometry().center());
    return r;
}

void TfrmModuleManager::showEvent(QShowEvent *aEvent)
{
    // Only the first non-spontaneous show places and loads. The default geometry is set before
    // LoadFormState so a stored state can override it.
    if (FFirstShow && !aEvent->spontaneous()) {
        FFirstShow = false;
        setGeometry(DefaultPlacement());
        LoadFormState();
        LoadLibrary();
    }
    TFormKALVORAAbs::showEvent(aEvent);
}

void TfrmModuleManager::LoadLibrary()
{
    // The current row is read before clear, which resets it to -1.
    const int row = FlbModules->currentRow();
    // The old list and items are dropped before loading, so a failed load leaves no list, and
    // UpdateControls then disables the editing controls.
    FModuleList.reset();
    FlbModules->clear();
    FlbParameters->clear();
    // The file is read into a separate list that is adopted only after it loaded without an
    // exception.
    auto list = std::make_unique<TModuleList>();
    try {
        list->SetModulsIniFilename(FFBIniFilename);
        list->LoadFromFile();
    } catch (const EKVError &e) {
        // Nothing may be written over a library that could not be read.
        gShowError(e.Message(), this);
        UpdateControls();
        return;
    }
    FModuleList = std::move(list);
    FModuleList->OnListItemChange = [this](TModuleList *) { ListChanged(); };
    RefreshModuleItems();
    // Restores the previous row, capped at the last module. Row 5 with 3 modules gives 2; an empty
    // list gives min(row, -1) = -1, which means no selection.
    SelectModule(std::min(row, FModuleList->Count() - 1));
    UpdateControls();
}

void TfrmModuleManager::ListChanged()
{
    RefreshModuleItems();
    RefreshParameterItems();
    UpdateControls();
}

// An empty caption shows the default caption in the default family at the clamped global font
// size. Deleted items are struck out, and changed ones are blue instead of black.
void TfrmModuleManager::StyleItem(QListWidgetItem *aItem, const QString &aCaption, const QString &aDefaultCaption,
                                  const QString &aDefaultFont, bool aDeleted, bool aChanged)
{
    const bool undefined = aCaption.isEmpty();
    QFont font = aItem->listWidget()->font();
    if (undefined) {
        font.setFamily(aDefaultFont);
        font.setPointSize(gClampFontSize(gGlobalFontSettings().FontSize));
    }
    font.setStrikeOut(aDeleted);
    aItem->setText(undefined ? aDefaultCaption : aCaption);
    aItem->setFont(font);
    aItem->setForeground(aChanged ? QColor(Qt::blue) : QColor(Qt::black));
}

// Trims or pads the existing items instead of clearing them, so the current row survives a restyle
// while the user is typing.
void TfrmModuleManager::RefreshModuleItems()
{
    const int count = FModuleList ? FModuleList->Count() : 0;
    while (FlbModules->count() > count)
        delete FlbModules->takeItem(FlbModules->count() - 1);
    while (FlbModules->count() < count)
        FlbModules->addItem(QString());
    for (int i = 0; i < count; ++i) {
        const TModule *m = FModuleList->Items(i);
        StyleItem(FlbModules->item(i), m->Name(), QString::fromUtf8(cDefaultModuleCaption),
                  QString::fromLatin1(cDefaultModuleFont), m->IsDeleted(), m->IsChanged());
    }
}

void TfrmModuleManager::RefreshParameterItems()
{
    TModule *m = SelectedModule();
    const int count = m ? m->Parameters().Count() : 0;
    while (FlbParameters->count() > count)
        delete FlbParameters->takeItem(FlbParameters->count() - 1);
    while (FlbParameters->count() < count)
        FlbParameters->addItem(QString());
    for (int i = 0; i < count; ++i) {
        const TModuleParameter *p = m->Parameters().Items(i);
        // Shown as name=value; a parameter without a name gets the default caption even if it has
        // a value.
        StyleItem(FlbParameters->item(i), p->Name().isEmpty() ? QString() : p->Name() + QLatin1Char('=') + p->Value(),
                  QString::fromUtf8(cDefaultParameterCaption), QString::fromLatin1(cDefaultParameterFont),
                  p->IsDeleted(), p->IsChanged());
    }
}

TModule *TfrmModuleManager::SelectedModule() const
{
    const int row = FlbModules->currentRow();
    // Returns null when no list is loaded or no row is current.
    return FModuleList && row >= 0 && row < FModuleList->Count() ? FModuleList->Items(row) : nullptr;
}

TModuleParameter *TfrmModuleManager::SelectedParameter() const
{
    TModule *m = SelectedModule();
    const int row = FlbParameters->currentRow();
    return m && row >= 0 && row < m->Parameters().Count() ? m->Parameters().Items(row) : nullptr;
}

// setCurrentRow only signals a change of row, so ShowModule is also called directly to refresh the
// fields for the same row.
void TfrmModuleManager::SelectModule(int aRow) { FlbModules->setCurrentRow(aRow); ShowModule(); }

void TfrmModuleManager::SelectParameter(int aRow) { FlbParameters->setCurrentRow(aRow); ShowParameter(); }

void TfrmModuleManager::ShowModule()
{
    const TModule *m = SelectedModule();
    // FFilling keeps these setText calls from writing back through ModuleFieldEdited.
    FFilling = true;
    for (int i = 0; i < mfCount; ++i) {
        FModuleFields[i]->setText(m ? FieldOf(*m, i) : QString());
        FModuleFields[i]->setEnabled(m != nullptr);
    }
    // With no module, every field is cleared and disabled, and the name field shows the default
    // caption.
    if (!m)
        FModuleFields[mfName]->setText(QString::fromUtf8(cDefaultModuleCaption));
    FFilling = false;
    // Resets the parameter row first, so the previous module's parameter index is not applied to
    // the new one.
    FlbParameters->setCurrentRow(-1);
    RefreshParameterItems();
    ShowParameter();
    UpdateControls();
}

void TfrmModuleManager::ShowParameter()
{
    const TModuleParameter *p = SelectedParameter();
    // The same guard as in ShowModule, for the parameter handlers.
    FFilling = true;
    FedtParamName->setText(p ? p->Name() : QString());
    FedtParamValue->setText(p ? p->Value() : QString());
    FedtParamName->setEnabled(p != nullptr);
    FedtParamValue->setEnabled(p != nullptr);
    FFilling = false;
    UpdateControls();
}

void TfrmModuleManager::UpdateControls()
{
    const bool haveModules = FModuleList && FModuleList->Count() > 0;
    const bool moduleSelected = SelectedModule() != nullptr;
    const TModuleParameter *p = SelectedParameter();
    FlbModules->setEnabled(haveModules);
    FlbParameters->setEnabled(haveModules);
    FbtnAddModule->setEnabled(FModuleList != nullptr);
    // Apply is enabled only when the loaded list reports changes.
    FbtnApply->setEnabled(FModuleList && FModuleList->IsChanged());
    FbtnRemoveModule->setEnabled(moduleSelected);
    FbtnAddParameter->setEnabled(moduleSelected);
    FbtnRemoveParameter->setEnabled(p != nullptr);
    const TModule *m = SelectedModule();
    // The remove buttons switch captions by the item's deleted mark: 70004 against 70003 for
    // modules, 70006 against 70005 for parameters.
    FbtnRemoveModule->setText(gLoadMessage(m && m->IsDeleted() ? 70004 : 70003, 0));
    FbtnRemoveParameter->setText(gLoadMessage(p && p->IsDeleted() ? 70006 : 70005, 0));

    // A missing file turns the path red and disables the Editor button.
    const bool exists = !FFBIniFilename.isEmpty() && QFileInfo(FFBIniFilename).isFile();
    FbtnEditor->setEnabled(exists);
    QPalette palette = FedtFileName->palette();
    palette.setColor(QPalette::Text, exists ? QColor(Qt::black) : QColor(Qt::red));
    FedtFileName->setPalette(palette);
}

bool TfrmModuleManager::RefuseEntry(QLineEdit *aEdit, TModuleText aField, const QString &aText, const QString &aStored)
{
    // A null character means the text is acceptable.
    const QChar refused = gRefusedModuleCharacter(aField, aText);
    if (refused.isNull())
        return false;
    // The field goes back to what the library holds, the cursor where the
    // typing or pasting started.
    const int cursor = std::clamp(aEdit->cursorPosition() - int(aText.size() - aStored.size()), 0, int(aStored.size()));
    // The restoring setText must not re-enter the edit handlers.
    FFilling = true;
    aEdit->setText(aStored);
    aEdit->setCursorPosition(cursor);
    FFilling = false;
    // Control characters, DEL and U+FEFF are shown as a code; a tab, for example, appears as
    // "U+0009".
    const QString shown = refused.unicode() < 0x20 || refused.unicode() == 0x7F || refused.unicode() == 0xFEFF
                              ? QStringLiteral("U+%1").arg(refused.unicode(), 4, 16, QLatin1Char('0')).toUpper()
                              : QString(refused);
    gShowWarning(gLoadMessage(70011, 0, {gModuleTextCaption(aField), shown}), this);
    return true;
}

void TfrmModuleManager::ModuleFieldEdited(int aField, const QString &aText)
{
    if (FFilling)
        return;
    TModule *m = SelectedModule();
    // Edits with no module selected, and refused ones, change nothing in the library.
    if (!m || RefuseEntry(FModuleFields[aField], TModuleText(aField), aText, FieldOf(*m, aField)))
        return;
    SetFieldOf(*m, aField, aText); // the list's notification refreshes the captions
}

void TfrmModuleManager::ParameterFieldEdited(bool aValue, const QString &aText)
{
    if (FFilling)
        return;
    TModuleParameter *p = SelectedParameter();
    if (!p)
        return;
    // A refused name or value restores the stored text and keeps the old value.
    if (aValue) {
        if (!RefuseEntry(FedtParamValue, TModuleText::ParameterValue, aText, p->Value()))
            p->SetValue(aText);
    } else if (!RefuseEntry(FedtParamName, TModuleText::ParameterName, aText, p->Name())) {
        p->SetName(aText);
    }
}

void TfrmModuleManager::AddModule()
{
    if (!FModuleList)
        return;
    // Selects the new module, the last row, and puts focus on its name.
    FModuleList->Add();
    SelectModule(FModuleList->Count() - 1);
    FModuleFields[mfName]->setFocus();
}

void TfrmModuleManager::ToggleRemoveModule()
{
    // The module stays in the list with its mark flipped; the same button marks it and marks it
    // back.
    if (TModule *m = SelectedModule())
        m->SetIsDeleted(!m->IsDeleted());
}

void TfrmModuleManager::AddParameter()
{
    TModule *m = SelectedModule();
    if (!m)
        return;
    // Adds a parameter with empty name and value, then selects it as the last row.
    m->Parameters().AddParamterAsString(QString(), QString(), true);
    SelectParameter(m->Parameters().Count() - 1);
    FedtParamName->setFocus();
}

void TfrmModuleManager::ToggleRemoveParameter()
{
    // As for modules, only the deleted mark flips.
    if (TModuleParameter *p = SelectedParameter())
        p->SetIsDeleted(!p->IsDeleted());
}

bool TfrmModuleManager::ApplyChanges()
{
    if (!FModuleList)
        return false;
    try {
        // The inner try sits inside the outer one, so an error from the forced write is shown too.
        try {
            FModuleList->WriteListToFile();
        } catch (const EModuleLibraryChangedOutside &e) {
            // A library changed outside this window is only overwritten after Yes; the default
            // answer is No.
            if (gMessageDlgDef(e.Message(), mtWarning, gBtns(mbYes, mbNo), this, 0, mbNo) != mrYes)
                return false;
            FModuleList->WriteListToFile(true);
        }
    } catch (const EKVError &e) {
        gShowError(e.Message(), this);
        return false;
    }
    // Reloading after a successful write rebuilds the list from the file.
    LoadLibrary();
    return true;
}

void TfrmModuleManager::OpenEditor()
{
    // Opens the file in the system's default application, and only when it exists.
    if (QFileInfo(FFBIniFilename).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(FFBIniFilename));
}

void TfrmModuleManager::closeEvent(QCloseEvent *aEvent)
{
    if (FModuleList && FModuleList->IsChanged()) {
        // The default answer is Abort.
        const int answer = gMessageDlgDef(gLoadMessage(70001, 0), mtConfirmation, gBtns(mbYes, mbNo, mbAbort), this,
                                          0, mbAbort);
        // A failed write keeps the window open, so the changes are not lost.
        if (answer == mrAbort || answer == mrCancel || (answer == mrYes && !ApplyChanges())) {
            aEvent->ignore();
            return;
        }
    }
    // The form state is saved only when the window really closes.
    SaveFormState();
    TFormKALVORAAbs::closeEvent(aEvent);
}
