/*
 * Shows the settings held by gKVIniMgr() in a tabbed modal dialog and writes them back to the ini
 * file. The constructor only builds the controls. Every showEvent fills them from the manager, and
 * a close copies them back into it and writes the file when it changed. OK and Cancel set
 * FCloseAction just for the close they trigger, so CloseQuery knows whether to write, discard or
 * ask; any other close asks when the controls differ from the manager. In read mode every field is
 * disabled or read-only, OK is hidden and closing never writes the ini file.
 */
#include "src/settings/FIniConfigManager.h"

#include "src/settings/KVDialogs.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPalette>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The layout, once installed on a widget, makes that widget the box's parent; the caller keeps the
// returned pointer as a member for filling and reading.
QCheckBox *AddCheck(QLayout *aLayout, const QString &aObjectName, const QString &aText)
{
    auto *box = new QCheckBox(aText);
    box->setObjectName(aObjectName);
    aLayout->addWidget(box);
    return box;
}

// A list is edited as plain text, one item per line. Without wrapping, each visible line is one
// item, and stretch 1 gives the box the page's free height.
QPlainTextEdit *AddListBox(QVBoxLayout *aLayout, const QString &aObjectName, const QString &aCaption)
{
    aLayout->addWidget(new QLabel(aCaption));
    auto *box = new QPlainTextEdit;
    box->setObjectName(aObjectName);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    aLayout->addWidget(box, 1);
    return box;
}

// The validator is parented to the field and deleted with it. It admits whole numbers 0 to
// cKVMaxLengthLimit, but the field can still be emptied; CopyControlsToSettings reads empty text
// as keeping the stored limit.
QLineEdit *AddLengthField(QFormLayout *aLayout, const QString &aObjectName, const QString &aCaption)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(aObjectName);
    edit->setValidator(new QIntValidator(0, cKVMaxLengthLimit, edit));
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(100);
    aLayout->addRow(aCaption, edit);
    return edit;
}

// Inverse of ListOf: the items A and B become a text with the two lines A and B and no trailing
// break.
void SetListBox(QPlainTextEdit *aBox, const QStringList &aItems) { aBox->setPlainText(aItems.join(QLatin1Char('\n'))); }

// Keeps a stored length inside the validator's range: -5 shows as 0, and a value above
// cKVMaxLengthLimit shows as the limit. Because CopyControlsToSettings writes the field back, such
// a value is stored clamped once the dialog writes.
QString Clamped(int aValue) { return QString::number(std::clamp(aValue, 0, cKVMaxLengthLimit)); }

// Background that marks an invalid print settings name.
const QString cYellow = QStringLiteral("background-color: rgb(255,255,0);");

} // namespace

// Builds the controls only; their values come from FillControls on every show, so they reflect the
// manager's state at that moment.
TfrmIniConfigManager::TfrmIniConfigManager(QWidget *aOwner, TKVIniPageID aStartPage, bool aReadMode)
    : TFormKALVORAAbs(aOwner, Qt::Dialog), FStartPage(aStartPage), FReadMode(aReadMode)
{
    setObjectName(QStringLiteral("frmIniConfigManager"));
    setWindowTitle(QStringLiteral("KALVORA.ini-Manager"));
    auto *main = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("KALVORA.INI Dateiname:")));
    edtIniFileName = new QLineEdit;
    edtIniFileName->setObjectName(QStringLiteral("edtIniFileName"));
    edtIniFileName->setReadOnly(true);
    top->addWidget(edtIniFileName, 1);
    btnEditor = new QPushButton(QStringLiteral("Editor"));
    btnEditor->setObjectName(QStringLiteral("btnEditor"));
    // Opens the ini file with the program the system associates with it; UpdateFileNameState
    // enables the button only while the file exists.
    connect(btnEditor, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(gKVIniMgr().GetIniFullFilename())); });
    top->addWidget(btnEditor);
    main->addLayout(top);

    pcIniConfig = new QTabWidget;
    pcIniConfig->setObjectName(QStringLiteral("pcIniConfig"));
    main->addWidget(pcIniConfig, 1);

    // Allgemein
    {
        auto *page = new QWidget;
        auto *form = new QFormLayout(page);
        edtPrintSettings = new QLineEdit;
        edtPrintSettings->setObjectName(QStringLiteral("edtPrintSettings"));
        // textEdited fires on user edits only, not on setText, so FillControls sets the marking of
        // a loaded name itself.
        connect(edtPrintSettings, &QLineEdit::textEdited, this, [this] { ValidatePrintSettingsName(); });
        form->addRow(QStringLiteral("Druckeinstellungen [IniFile_PrintSettings]:"), edtPrintSettings);
        pcIniConfig->addTab(page, QStringLiteral("Allgemein"));
    }
    // Projekt
    {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        lbProjectStates = AddListBox(v, QStringLiteral("lbProjectStates"), QStringLiteral("Projektzustände [States]:"));
        pcIniConfig->addTab(page, QStringLiteral("Projekt"));
    }
    // A1 Sicherheitsfunktionen
    {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        auto *opModes = new QWidget;
        opModes->setObjectName(QStringLiteral("panelIniConfigManagerSFOpModes"));
        auto *ov = new QVBoxLayout(opModes);
        ov->setContentsMargins(0, 0, 0, 0);
        lbSFOpModes = AddListBox(ov, QStringLiteral("lbSFOpModes"), QStringLiteral("Betriebsarten [OpModes]:"));
        v->addWidget(opModes, 1);
        lbSFActions = AddListBox(v, QStringLiteral("lbSFActions"),
                                 QStringLiteral("Steuerbefehle für Betriebsmittel [Actions]:"));
        auto *group = new QGroupBox(QStringLiteral("Optionen für formale Checks (A1 Sicherheitsfunktionen)"));
        auto *g = new QVBoxLayout(group);
        cbSF_OnlyOneResetElementPerSF = AddCheck(g, QStringLiteral("cbSF_OnlyOneResetElementPerSF"),
            QStringLiteral("Nur ein Rücksetzelement je Sicherheitsfunktion [FCheck_SF_OnlyOneResetElementPerSF]"));
        cbSF_PropertiesComplete = AddCheck(g, QStringLiteral("cbSF_PropertiesComplete"),
            QStringLiteral("Eigenschaften vollständig [FCheck_SF_PropertiesComplete]"));
        cbSF_ProperResetElementsPerColumn = AddCheck(g, QStringLiteral("cbSF_ProperResetElementsPerColumn"),
            QStringLiteral("Rücksetzelemente je Spalte korrekt [FCheck_SF_ProperResetElementsPerColumn]"));
        cbSF_ProperControlOfActuator = AddCheck(g, QStringLiteral("cbSF_ProperControlOfActuator"),
            QStringLiteral("Ansteuerung der Betriebsmittel korrekt [FCheck_SF_ProperControlOfActuator]"));
        cbSF_ProperResetElementsPerSF = AddCheck(g, QStringLiteral("cbSF_ProperResetElementsPerSF"),
            QStringLiteral("Rücksetzelemente je Sicherheitsfunktion korrekt [FCheck_SF_ProperResetElementsPerSF]"));
        v->addWidget(group);
        pcIniConfig->addTab(page, QStringLiteral("A1 Sicherheitsfunktionen"));
    }
    // A2.4 IO-Liste
    {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        // The form is nested in the page's layout so that the check group and a stretch can follow
        // it.
        auto *form = new QFormLayout;
        edtMaxLengthOfIOSymbol = AddLengthField(form, QStringLiteral("edtMaxLengthOfIOSymbol"),
                                                QStringLiteral("Maximale Länge der Symbole [MaxLengthOfIOSymbol]:"));
        v->addLayout(form);
        auto *group = new QGroupBox(QStringLiteral("Optionen für formale Checks (A2.4 IO-Liste)"));
        auto *g = new QVBoxLayout(group);
        cbIO_NoDuplicatesInVariables = AddCheck(g, QStringLiteral("cbIO_NoDuplicatesInVariables"),
            QStringLiteral("Keine doppelten Variablen [FCheck_IO_NoDuplicatesInVariables]"));
        cbIO_VariablesWithNameAddress = AddCheck(g, QStringLiteral("cbIO_VariablesWithNameAddress"),
            QStringLiteral("Variablen mit Name und Adresse [FCheck_IO_VariablesWithNameAddress]"));
        cbIO_VariablesWithDataType = AddCheck(g, QStringLiteral("cbIO_VariablesWithDataType"),
            QStringLiteral("Variablen mit Datentyp [FCheck_IO_VariablesWithDataType]"));
        v->addWidget(group);
        v->addStretch(1);
        pcIniConfig->addTab(page, QStringLiteral("A2.4 IO-Liste"));
    }
    // B3 Modularchitektur
    {
        auto *page = new QWidget;
        auto *form = new QFormLayout(page);
        edtMaxLengthOfFBInstanceName = AddLengthField(form, QStringLiteral("edtMaxLengthOfFBInstanceName"),
            QStringLiteral("Maximale Länge der Instanznamen [MaxLengthOfFBInstanceName]:"));
        pcIniConfig->addTab(page, QStringLiteral("B3 Modularchitektur"));
    }
    // B4 Matrix C&E
    {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        cbCEMatrix_ShowInputRows = AddCheck(v, QStringLiteral("cbCEMatrix_ShowInputRows"),
            QStringLiteral("Eingangszeilen anzeigen [CEMatrix_ShowInputRows]"));
        cbCEMatrix_UseNewInputRowsStyle = AddCheck(v, QStringLiteral("cbCEMatrix_UseNewInputRowsStyle"),
            QStringLiteral("Neue Darstellung der Eingangszeilen [CEMatrix_UseNewInputRowsStyle]"));
        v->addStretch(1);
        // A doubled ampersand shows one ampersand; a single one would make the next letter a
        // mnemonic.
        pcIniConfig->addTab(page, QStringLiteral("B4 Matrix C&&E"));
    }
    // Logikeditor
    {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        cbAddInstanceNameToOutput = AddCheck(v, QStringLiteral("cbAddInstanceNameToOutput"),
            QStringLiteral("Instanzname an Ausgang anfügen [AddInstanceNameToOutput]"));
        cbShowInputSignals = AddCheck(v, QStringLiteral("cbShowInputSignals"),
            QStringLiteral("Eingangssignale anzeigen [ShowInputSignals]"));
        cbShowOutputSignals = AddCheck(v, QStringLiteral("cbShowOutputSignals"),
            QStringLiteral("Ausgangssignale anzeigen [ShowOutputSignals]"));
        cbShowOutputModules = AddCheck(v, QStringLiteral("cbShowOutputModules"),
            QStringLiteral("Ausgangsmodule anzeigen [ShowOutputModules]"));
        cbShowInputModules = AddCheck(v, QStringLiteral("cbShowInputModules"),
            QStringLiteral("Eingangsmodule anzeigen [ShowInputModules]"));
        v->addStretch(1);
        // Adding the instance name only means something for output modules.
        connect(cbShowOutputModules, &QCheckBox::toggled, cbAddInstanceNameToOutput,
                [this](bool aOn) { cbAddInstanceNameToOutput->setEnabled(aOn && !FReadMode); });
        pcIniConfig->addTab(page, QStringLiteral("Logikeditor (B4 Matrix C&&E)"));
    }
    // showEvent selects a tab by int(FStartPage), so the order of these addTab calls decides which
    // page each TKVIniPageID value opens; the protocol page comes eighth, at index 7.
    BuildProtocolPage();

    memoInfo = new QPlainTextEdit;
    memoInfo->setObjectName(QStringLiteral("memoInfo"));
    memoInfo->setReadOnly(true);
    memoInfo->setMaximumHeight(60);
    main->addWidget(memoInfo);

    btnBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    btnBox->setObjectName(QStringLiteral("btnBox"));
    btnBox->button(QDialogButtonBox::Cancel)->setText(gLoadMessage(6030, 30000));
    connect(btnBox, &QDialogButtonBox::accepted, this, [this] { btnOKClick(); });
    connect(btnBox, &QDialogButtonBox::rejected, this, [this] { btnCancelClick(); });
    main->addWidget(btnBox);
    // Read mode is applied after all controls exist, because it walks the tab widget's children.
    if (FReadMode)
        ApplyReadMode();
    resize(640, 560);
}

// Called from the constructor only. FillControls repeats the one enabling that this would undo, so
// the instance-name box is disabled again on every show.
void TfrmIniConfigManager::ApplyReadMode()
{
    // Every control shows its value and looks as unavailable as it is.
    for (QWidget *page : pcIniConfig->findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(page) || qobject_cast<QCheckBox *>(page))
            page->setEnabled(false);
    for (QPlainTextEdit *box : {lbProjectStates, lbSFOpModes, lbSFActions}) {
        // Long lists stay scrollable; only their text is fixed.
        box->setReadOnly(true);
        // The box borrows the disabled Window and Text colours so it looks like the disabled line
        // edits and check boxes.
        QPalette look = box->palette();
        look.setColor(QPalette::Base, look.color(QPalette::Disabled, QPalette::Window));
        look.setColor(QPalette::Text, look.color(QPalette::Disabled, QPalette::Text));
        box->setPalette(look);
    }
    // The memo also says why nothing can be changed.
    memoInfo->setMaximumHeight(memoInfo->maximumHeight() + memoInfo->fontMetrics().lineSpacing() * 2);
    // Only Cancel remains, relabelled from message 13. FormKeyDown does not confirm on Return and
    // CloseQuery accepts at once, so read mode never writes the ini file.
    btnBox->button(QDialogButtonBox::Ok)->hide();
    btnBox->button(QDialogButtonBox::Cancel)->setText(gLoadMessage(13, 80000));
}

// Unlike the other pages, all texts of this one come from the message catalog, block 80000; the
// check's tooltip and the label below both show message 106.
void TfrmIniConfigManager::BuildProtocolPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsProtocol"));
    auto *v = new QVBoxLayout(page);
    cbProtocolLogAllChanges = AddCheck(v, QStringLiteral("cbProtocolLogAllChanges"), gLoadMessage(102, 80000));
    cbProtocolLogAllChanges->setToolTip(gLoadMessage(106, 80000));
    auto *label = new QLabel(gLoadMessage(106, 80000));
    label->setWordWrap(true);
    v->addWidget(label);
    v->addStretch(1);
    pcIniConfig->addTab(page, gLoadMessage(101, 80000));
}

// Rejects blank names, characters below 0x20 and the characters reserved in Windows file names.
// Example: "Druck A" passes, while "a/b" and three spaces fail; inner blanks are allowed.
bool TfrmIniConfigManager::IsValidPrintSettingsName(const QString &aName)
{
    if (aName.trimmed().isEmpty())
        return false;
    for (const QChar c : aName)
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            return false;
    return true;
}

// Only marks the field: an invalid name stays in the editor, yellow, with a tooltip naming
// cKVDefaultPrintSettingsFile. CopyControlsToSettings leaves the stored name as it was.
void TfrmIniConfigManager::ValidatePrintSettingsName()
{
    const bool valid = IsValidPrintSettingsName(edtPrintSettings->text());
    edtPrintSettings->setStyleSheet(valid ? QString() : cYellow);
    edtPrintSettings->setToolTip(
        valid ? QString() : gLoadMessage(8, 80000, {QString::fromLatin1(cKVDefaultPrintSettingsFile)}));
}

// Red text and a disabled Editor button show that the ini file does not exist.
void TfrmIniConfigManager::UpdateFileNameState()
{
    const TKVIniMgr &ini = gKVIniMgr();
    const bool exists = ini.GetIsIniFileExists();
    edtIniFileName->setText(ini.GetIniFullFilename());
    edtIniFileName->setStyleSheet(exists ? QStringLiteral("color: black;") : QStringLiteral("color: red;"));
    btnEditor->setEnabled(exists);
}

// Copies every value from the manager into the controls; called on each show and again after a
// failed write has reread the file.
void TfrmIniConfigManager::FillControls()
{
    const TKVIniMgr &ini = gKVIniMgr();
    UpdateFileNameState();
    SetListBox(lbProjectStates, ini.ProjectStates());
    SetListBox(lbSFOpModes, ini.SafetyFunctionsOpModes());
    SetListBox(lbSFActions, ini.SafetyFunctionsActions());

    // The stored name is trimmed before the check. A blank or invalid one is replaced in the field
    // by cKVDefaultPrintSettingsFile and marked yellow, as ValidatePrintSettingsName would mark
    // it.
    const QString printName = ini.IniFile_PrintSettings().trimmed();
    const bool validName = IsValidPrintSettingsName(printName);
    edtPrintSettings->setText(validName ? printName : QString::fromLatin1(cKVDefaultPrintSettingsFile));
    edtPrintSettings->setStyleSheet(validName ? QString() : cYellow);
    edtPrintSettings->setToolTip(validName ? QString()
                                           : gLoadMessage(8, 80000, {QString::fromLatin1(cKVDefaultPrintSettingsFile)}));

    cbSF_OnlyOneResetElementPerSF->setChecked(ini.Check_SF_OnlyOneResetElementPerSF());
    cbSF_PropertiesComplete->setChecked(ini.Check_SF_PropertiesComplete());
    cbSF_ProperResetElementsPerColumn->setChecked(ini.Check_SF_ProperResetElementsPerColumn());
    cbSF_ProperControlOfActuator->setChecked(ini.Check_SF_ProperControlOfActuator());
    cbSF_ProperResetElementsPerSF->setChecked(ini.Check_SF_ProperResetElementsPerSF());
    edtMaxLengthOfIOSymbol->setText(Clamped(ini.MaxLengthOfIOSymbol()));
    cbIO_NoDuplicatesInVariables->setChecked(ini.Check_IO_NoDuplicatesInVariables());
    cbIO_VariablesWithNameAddress->setChecked(ini.Check_IO_VariablesWithNameAddress());
    cbIO_VariablesWithDataType->setChecked(ini.Check_IO_VariablesWithDataType());
    edtMaxLengthOfFBInstanceName->setText(Clamped(ini.MaxLengthOfFBInstanceName()));
    cbCEMatrix_ShowInputRows->setChecked(ini.CEMatrix_ShowInputRows());
    cbCEMatrix_UseNewInputRowsStyle->setChecked(ini.CEMatrix_UseNewInputRowsStyle());
    cbAddInstanceNameToOutput->setChecked(ini.AddInstanceNameToOutput());
    cbShowInputSignals->setChecked(ini.ShowInputSignals());
    cbShowOutputSignals->setChecked(ini.ShowOutputSignals());
    cbShowOutputModules->setChecked(ini.ShowOutputModules());
    cbShowInputModules->setChecked(ini.ShowInputModules());
    // setChecked emits toggled only when the state changes, so the enabled state is set here
    // explicitly. This line ignores read mode, which the branch below corrects.
    cbAddInstanceNameToOutput->setEnabled(cbShowOutputModules->isChecked());
    cbProtocolLogAllChanges->setChecked(ini.LogAllChanges());
    memoInfo->setPlainText(gLoadMessage(2, 80000, {ini.GetIniFilename()}));
    if (FReadMode) {
        cbAddInstanceNameToOutput->setEnabled(false);
        // Message 12 is put in front of the file-name note; ApplyReadMode made the memo two lines
        // taller for it.
        memoInfo->setPlainText(gLoadMessage(12, 80000) + QLatin1Char('\n') + memoInfo->toPlainText());
    }
}

// The saved form state is not loaded when the dialog opens on the protocol page, whose position
// gShowIniConfigManager sets. The logging option is recorded before any edit as the baseline that
// WriteChanges reports.
void TfrmIniConfigManager::showEvent(QShowEvent *aEvent)
{
    if (FStartPage != pgProtocol)
        LoadFormState();
    FLogAllChangesAtStart = gKVIniMgr().LogAllChanges();
    FillControls();
    pcIniConfig->setCurrentIndex(int(FStartPage));
    TFormKALVORAAbs::showEvent(aEvent);
}

// Inverse of SetListBox. Empty text gives no items, and A, break, B, break gives A and B. A lone
// line break gives one empty item, and an empty line between items is kept.
QStringList TfrmIniConfigManager::ListOf(const QPlainTextEdit *aBox)
{
    const QString text = aBox->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList items = text.split(QLatin1Char('\n'));
    // The line break after the last item does not start another one.
    if (items.size() > 1 && items.back().isEmpty())
        items.removeLast();
    return items;
}

// Moves every control into the manager without touching the file; IsChanged then tells whether
// anything differs. The manager keeps these values after a discarded close unless it is reread, as
// CloseQuery does.
void TfrmIniConfigManager::CopyControlsToSettings()
{
    TKVIniMgr &ini = gKVIniMgr();
    ini.SetProjectStates(ListOf(lbProjectStates));
    ini.SetSafetyFunctionsOpModes(ListOf(lbSFOpModes));
    ini.SetSafetyFunctionsActions(ListOf(lbSFActions));
    const QString printName = edtPrintSettings->text().trimmed();
    if (IsValidPrintSettingsName(printName))
        ini.SetIniFile_PrintSettings(printName);
    ini.SetCheck_SF_OnlyOneResetElementPerSF(cbSF_OnlyOneResetElementPerSF->isChecked());
    ini.SetCheck_SF_PropertiesComplete(cbSF_PropertiesComplete->isChecked());
    ini.SetCheck_SF_ProperResetElementsPerColumn(cbSF_ProperResetElementsPerColumn->isChecked());
    ini.SetCheck_SF_ProperControlOfActuator(cbSF_ProperControlOfActuator->isChecked());
    ini.SetCheck_SF_ProperResetElementsPerSF(cbSF_ProperResetElementsPerSF->isChecked());
    // An emptied length field keeps the stored limit.
    if (!edtMaxLengthOfIOSymbol->text().isEmpty())
        ini.SetMaxLengthOfIOSymbol(edtMaxLengthOfIOSymbol->text().toInt());
    ini.SetCheck_IO_NoDuplicatesInVariables(cbIO_NoDuplicatesInVariables->isChecked());
    ini.SetCheck_IO_VariablesWithNameAddress(cbIO_VariablesWithNameAddress->isChecked());
    ini.SetCheck_IO_VariablesWithDataType(cbIO_VariablesWithDataType->isChecked());
    if (!edtMaxLengthOfFBInstanceName->text().isEmpty())
        ini.SetMaxLengthOfFBInstanceName(edtMaxLengthOfFBInstanceName->text().toInt());
    ini.SetCEMatrix_ShowInputRows(cbCEMatrix_ShowInputRows->isChecked());
    ini.SetCEMatrix_UseNewInputRowsStyle(cbCEMatrix_UseNewInputRowsStyle->isChecked());
    ini.SetAddInstanceNameToOutput(cbAddInstanceNameToOutput->isChecked());
    ini.SetShowInputSignals(cbShowInputSignals->isChecked());
    ini.SetShowOutputSignals(cbShowOutputSignals->isChecked());
    ini.SetShowOutputModules(cbShowOutputModules->isChecked());
    ini.SetShowInputModules(cbShowInputModules->isChecked());
    ini.SetLogAllChanges(cbProtocolLogAllChanges->isChecked());
}

// Returns true without writing when nothing changed. After a failed write the manager is reread
// and the controls refilled, so the dialog shows the file's values again and the edits are gone;
// false keeps the dialog open.
bool TfrmIniConfigManager::WriteChanges()
{
    TKVIniMgr &ini = gKVIniMgr();
    CopyControlsToSettings();
    if (!ini.IsChanged())
        return true;
    ini.WriteKVIniFile();
    if (ini.IsWriteError()) {
        ini.ReadKVIniFile();
        FillControls();
        gShowInfo(gLoadMessage(111, 80000), this);
        return false;
    }
    // NotifyLoggingSaved gets the logging option as it was at show time or at the last successful
    // write. The baseline then moves, so a second write in the same showing compares with the
    // first.
    ini.NotifyLoggingSaved(FLogAllChangesAtStart);
    FLogAllChangesAtStart = ini.LogAllChanges();
    return true;
}

// Decides by FCloseAction: ecaWrite from OK writes, ecaDiscard from Cancel closes at once, and
// ecaAsk asks Yes/No/Abort, but only when the controls differ from the manager. Cancel needs no
// reread, because that path never copied the controls into the manager.
bool TfrmIniConfigManager::CloseQuery()
{
    // What is shown in read mode was never the user's to change.
    if (FReadMode || FCloseAction == ecaDiscard)
        return true;
    if (FCloseAction == ecaWrite)
        return WriteChanges();
    TKVIniMgr &ini = gKVIniMgr();
    CopyControlsToSettings();
    // Starting at mrNo sends an unchanged dialog to the discard branch, where rereading the file
    // changes nothing.
    int answer = mrNo;
    if (ini.IsChanged())
        answer = gMessageDlgDef(gLoadMessage(1, 80000), mtInformation, gBtns(mbYes, mbNo, mbAbort), this, 0, mbAbort);
    // Leaving the question without a choice counts as Abort and keeps the dialog open.
    if (answer == mrAbort || answer == mrCancel || answer == mrNone)
        return false;
    if (answer == mrYes)
        return WriteChanges();
    // The edits are discarded: the file is the truth.
    ini.ReadKVIniFile();
    return true;
}

// FCloseAction holds ecaWrite only while SetModalResult runs and is back at ecaAsk right after, so
// a later close from the title bar asks again.
void TfrmIniConfigManager::btnOKClick()
{
    FCloseAction = ecaWrite;
    SetModalResult(mrOk);
    FCloseAction = ecaAsk;
    // A write error keeps the dialog open: nothing was confirmed yet.
    if (isVisible())
        SetModalResult(0);
}

// Cancel never asks, even with unsaved edits: ecaDiscard makes CloseQuery accept at once.
void TfrmIniConfigManager::btnCancelClick()
{
    FCloseAction = ecaDiscard;
    SetModalResult(mrCancel);
    FCloseAction = ecaAsk;
}

void TfrmIniConfigManager::FormKeyDown(QKeyEvent *aEvent)
{
    // Keys no control took: Escape cancels, Return confirms, as in any dialog.
    if (aEvent->key() == Qt::Key_Escape && aEvent->modifiers() == Qt::NoModifier) {
        aEvent->accept();
        btnCancelClick();
        return;
    }
    // In read mode Return goes to the base class, since there is nothing to confirm; Escape counts
    // only without modifiers.
    if ((aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) && !FReadMode) {
        aEvent->accept();
        btnOKClick();
        return;
    }
    TFormKALVORAAbs::FormKeyDown(aEvent);
}

// A refused CloseQuery ignores the event and keeps the dialog open; form state is saved only for a
// close that goes through.
void TfrmIniConfigManager::closeEvent(QCloseEvent *aEvent)
{
    if (!CloseQuery()) {
        aEvent->ignore();
        return;
    }
    SaveFormState();
    TFormKALVORAAbs::closeEvent(aEvent);
}

void gShowIniConfigManager(TKVIniPageID aPage, QWidget *aOwner, bool aReadMode)
{
    // The protocol page always takes gGetDefaultDialogOwner, as does a call without an owner.
    QWidget *owner = aPage == pgProtocol || !aOwner ? gGetDefaultDialogOwner() : aOwner;
    TfrmIniConfigManager dialog(owner, aPage, aReadMode);
    // rect() already has the constructor's 640 by 560, whose centre is 319, 279. An owner centred
    // at 960, 540 therefore puts the dialog's corner at 641, 261.
    if (aPage == pgProtocol && owner)
        dialog.move(owner->geometry().center() - dialog.rect().center());
    dialog.ShowModal();
}
