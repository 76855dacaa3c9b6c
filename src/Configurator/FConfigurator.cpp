/*
 * The set-up dialog where the user chooses the working folder and the language of the program. The
 * constructor builds the widgets, reads the first-start flag, fills the language lists and selects
 * the stored or system language. Each caption is then loaded as a numbered text at that language's
 * offset. OK stores the folder, checks it and asks about data files, and only once those are
 * provided does it store the language and clear the first-start flag. gShowConfigurator runs
 * either an installed runner or this dialog, then reports whether the set-up is still pending.
 */
#include "src/Configurator/FConfigurator.h"

#include "src/Configurator/KVDataFiles.h"
#include "src/Configurator/KVLanguageFiles.h"
#include "src/Configurator/KVStartupSettings.h"
#include "src/Configurator/KVWorkingFolder.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVFileDialogs.h"
#include "src/settings/KVMessages.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// The configurator's questions and notes as message boxes over it.
class TBoxReport : public IKVSetupReport {
public:
    // The owner is held as a plain pointer and is not owned; the handlers create each report on
    // the stack for a single call.
    explicit TBoxReport(QWidget *aOwner) : FOwner(aOwner) {}
    void Info(const QString &aText) override { gShowInfo(aText, FOwner); }
    void Warning(const QString &aText) override { gShowWarning(aText, FOwner); }
    void Error(const QString &aText) override { gShowError(aText, FOwner); }
    bool AskYesNo(const QString &aText) override { return gAskYesNo(aText, FOwner, mbYes); }

private:
    QWidget *FOwner;
};

// Whether the running program's file lies in the program folder.
bool ProgramFileFound()
{
    // Only plain files directly in the folder are listed, and each name is compared
    // case-insensitively with both names, so "kalvora.exe" also counts.
    const QDir folder(gGetProgramFolder());
    for (const QString &name : folder.entryList(QDir::Files))
        if (name.compare(QLatin1String("KALVORA"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("KALVORA.EXE"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The file name of a stored path, whichever separator it was stored with.
QString StoredFileName(const QString &aPath)
{
    // Backslashes become slashes first so lastIndexOf finds the last separator of either kind:
    // "C:\lng\de.lng" gives "de.lng". A text without a separator is returned whole, because
    // lastIndexOf gives -1 and mid starts at 0.
    QString path = aPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

TKVConfiguratorRunner &Runner()
{
    // A function-local static, built on first use and empty until gSetConfiguratorRunner installs
    // a runner that gShowConfigurator then prefers to the dialog.
    static TKVConfiguratorRunner runner;
    return runner;
}

} // namespace

TfrmConfigurator::TfrmConfigurator(QWidget *aOwner)
    : TFormKALVORAAbs(aOwner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmConfigurator"));
    setWindowTitle(QStringLiteral("KALVORA Konfigurator"));
    resize(689, 220);
    setMinimumWidth(350);

    auto *grid = new QGridLayout(this);
    LblAppDir = new QLabel(this);
    EdtAppDir = new QLineEdit(this);
    EdtAppDir->setObjectName(QStringLiteral("EdtAppDir"));
    EdtAppDir->setReadOnly(true);
    EdtAppDir->setFocusPolicy(Qt::NoFocus);
    LblWorkdir = new QLabel(this);
    EdtWorkdir = new QLineEdit(this);
    EdtWorkdir->setObjectName(QStringLiteral("EdtWorkdir"));
    SBWorkdir = new QPushButton(QStringLiteral("..."), this);
    SBWorkdir->setObjectName(QStringLiteral("SBWorkdir"));
    LblSelectLng = new QLabel(this);
    cbSelectLng = new QComboBox(this);
    cbSelectLng->setObjectName(QStringLiteral("cbSelectLng"));
    BtnOk = new QPushButton(this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    LblAppDir->setBuddy(EdtAppDir);
    LblWorkdir->setBuddy(EdtWorkdir);
    LblSelectLng->setBuddy(cbSelectLng);

    grid->addWidget(LblAppDir, 0, 0, 1, 2);
    grid->addWidget(EdtAppDir, 1, 0, 1, 2);
    grid->addWidget(LblWorkdir, 2, 0, 1, 2);
    grid->addWidget(EdtWorkdir, 3, 0);
    grid->addWidget(SBWorkdir, 3, 1);
    grid->addWidget(LblSelectLng, 4, 0, 1, 2);
    grid->addWidget(cbSelectLng, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    grid->addLayout(buttons, 6, 0, 1, 2);

    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(SBWorkdir, &QPushButton::clicked, this, [this] { SBWorkdirClick(); });
    connect(EdtWorkdir, &QLineEdit::editingFinished, this, [this] { EdtWorkdirExit(); });

    FFirstStart = gReadFirstStart();
    BuildLanguageLists();
    SelectInitialLanguage();
    // This is connected only after SelectInitialLanguage, so its setCurrentIndex does not run
    // cbSelectLngChange as well; that function applies the captions itself.
    connect(cbSelectLng, &QComboBox::currentIndexChanged, this, [this] { cbSelectLngChange(); });
    SetupComponents();
}

void TfrmConfigurator::BuildLanguageLists()
{
    // The four lists are parallel: index i in each belongs to the same language file. The combo
    // box items are added in the same order, so its current index selects into all of them.
    FLngNames.clear();
    FLngCodes.clear();
    FLngOffsets.clear();
    FLngFiles.clear();
    for (const TKVLanguageFile &f : gFindLanguageFiles()) {
        FLngNames << f.Name;
        FLngCodes << f.Code;
        FLngOffsets << QString::number(f.Offset);
        FLngFiles << f.FileName;
    }
    cbSelectLng->clear();
    cbSelectLng->addItems(FLngNames);
}

void TfrmConfigurator::SelectInitialLanguage()
{
    // Only the file name of the stored path is compared, ignoring case, so a path stored in
    // another folder or with other separators still matches a found language file.
    const QString stored = StoredFileName(gReadLanguageFile(QString()));
    int index = -1;
    for (int i = 0; i < FLngFiles.size() && !stored.isEmpty() && index < 0; ++i)
        if (FLngFiles[i].compare(stored, Qt::CaseInsensitive) == 0)
            index = i;
    // -1 means no offset has been chosen; each branch below replaces it.
    FOFFSET_LNG = -1;
    if (index < 0) {
        // Fallback when the stored file is absent or unknown: the system language code is matched
        // case-insensitively, so "de" finds "DE". The count check keeps the index inside the combo
        // box.
        const QString code = gSystemLanguageCode();
        for (int i = 0; i < FLngCodes.size() && !code.isEmpty(); ++i)
            if (FLngCodes[i].compare(code, Qt::CaseInsensitive) == 0 && i < cbSelectLng->count()) {
                index = i;
                break;
            }
    }
    if (index >= 0) {
        cbSelectLng->setCurrentIndex(index);
        FOFFSET_LNG = FLngOffsets[index].toInt();
    } else {
        // Nothing matched: no item is selected and the captions use offset 0.
        cbSelectLng->setCurrentIndex(-1);
        FOFFSET_LNG = 0;
    }
    ApplyCaptions();
}

void TfrmConfigurator::ApplyCaptions()
{
    // A negative offset is clamped to 0, and every caption is loaded as a fixed text number at
    // that offset.
    const int o = FOFFSET_LNG < 0 ? 0 : FOFFSET_LNG;
    setWindowTitle(gLoadConfigText(1, o));
    LblAppDir->setText(gLoadConfigText(10, o));
    EdtAppDir->setPlaceholderText(gLoadConfigText(11, o));
    LblWorkdir->setText(gLoadConfigText(15, o));
    EdtWorkdir->setPlaceholderText(gLoadConfigText(16, o));
    LblSelectLng->setText(gLoadConfigText(20, o));
    BtnOk->setText(gLoadConfigText(25, o));
    BtnCancel->setText(gLoadConfigText(30, o));
    SBWorkdir->setToolTip(gLoadConfigText(35, o));
}

QString TfrmConfigurator::SelectedLanguageCode() const
{
    const int index = cbSelectLng->currentIndex();
    // With no item selected (index -1) the code falls back to "DE".
    return index >= 0 && index < FLngCodes.size() ? FLngCodes[index] : QStringLiteral("DE");
}

void TfrmConfigurator::showEvent(QShowEvent *aEvent)
{
    TFormKALVORAAbs::showEvent(aEvent);
    BtnOk->setFocus();
    // The working folder is read again at every show and remembered, so BtnOkClick can tell
    // whether the user changed it.
    FInitialWorkingDirectory = gReadWorkingFolder();
    EdtAppDir->setText(ProgramFileFound() ? QDir::toNativeSeparators(gGetProgramFolder()) : QStringLiteral(" - "));
    EdtWorkdir->setText(FInitialWorkingDirectory.isEmpty() ? gDefaultWorkingFolder() : FInitialWorkingDirectory);
    // Moves the cursor to the end without selecting, so the end of a long path is visible.
    EdtWorkdir->end(false);
    // The language on display when the dialog opens, compared on OK to decide whether to show
    // message 30.
    FShownLanguageCode = SelectedLanguageCode();
}

void TfrmConfigurator::FormKeyDown(QKeyEvent *aEvent)
{
    // Enter moves on like Tab, in every control of the dialog.
    if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) {
        // The base FormKeyDown is skipped for these two keys.
        aEvent->accept();
        focusNextChild();
        return;
    }
    TFormKALVORAAbs::FormKeyDown(aEvent);
}

void TfrmConfigurator::EdtWorkdirExit() { EdtWorkdir->setText(gWorkingFolderEditText(EdtWorkdir->text())); }

void TfrmConfigurator::cbSelectLngChange()
{
    const int index = cbSelectLng->currentIndex();
    // An out-of-range index, such as -1 after clear, keeps the old offset, but the captions are
    // still reapplied.
    if (index >= 0 && index < FLngOffsets.size())
        FOFFSET_LNG = FLngOffsets[index].toInt();
    ApplyCaptions();
}

void TfrmConfigurator::SBWorkdirClick()
{
    TBoxReport report(this);
    const QString text = EdtWorkdir->text().trimmed();
    // A typed path that is not an existing folder goes through the folder check, with asking on,
    // before the picker opens; the result of that check is not used.
    if (!text.isEmpty() && !QFileInfo(text).isDir())
        gCheckWorkingFolder(text, efaAsk, FFirstStart, FOFFSET_LNG, report);
    TKVFileDialogRequest request;
    request.SelectFolder = true;
    request.Title = gLoadConfigText(35, FOFFSET_LNG);
    // The picker starts in the typed folder when it exists, otherwise in the user's documents
    // location.
    request.Folder = QFileInfo(text).isDir() && !text.isEmpty()
                         ? text
                         : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    request.Position = QPoint(10, 10);
    const QString chosen = gRunFileDialog(request, this);
    if (!chosen.isEmpty())
        EdtWorkdir->setText(gWorkingFolderEditText(QDir::toNativeSeparators(chosen)));
}

void TfrmConfigurator::BtnOkClick()
{
    TBoxReport report(this);
    const QString edit = EdtWorkdir->text();
    // The trimmed text is written and then read back, so the comparisons below use the stored form
    // of the folder.
    gWriteWorkingFolder(edit.trimmed());
    const QString folder = gReadWorkingFolder();

    int answer = mrNo;
    const bool unchanged = gSameFolder(folder, FInitialWorkingDirectory);
    // "empty" stands for no working folder, like an empty edit.
    const bool none = folder.isEmpty() || folder.compare(QLatin1String("empty"), Qt::CaseInsensitive) == 0;
    // The check runs when the folder changed, when this is the first start even with the folder
    // unchanged, or when the folder is not a directory. An unchanged, existing folder on a later
    // start skips it, and answer stays mrNo.
    if (!none && ((unchanged && FFirstStart) || !unchanged || !QFileInfo(folder).isDir())) {
        const TKVFolderCheck check = gCheckWorkingFolder(edit, efaAsk, FFirstStart, FOFFSET_LNG, report);
        // A folder that could not be made leaves the dialog open to choose another.
        if (check == efcFailed)
            return;
        // A declined check leaves answer at mrNo, so no data files are provided. Otherwise message
        // 500, with the folder filled in, asks yes, no or abort.
        if (check != efcDeclined)
            answer = gMessageDlg(gLoadConfigText(500, FOFFSET_LNG, {QDir::toNativeSeparators(folder)}),
                                 mtConfirmation, gBtns(mbYes, mbNo, mbAbort), this);
    }
    // The data files are provided before anything else is stored: when that
    // fails the dialog stays open and nothing of the language is kept.
    if (answer == mrYes && !gProvideDataFiles(folder, FOFFSET_LNG, report))
        return;

    // The language is stored before the abort test, so Abort keeps it but leaves the first-start
    // flag and the dialog as they are.
    const QString code = SelectedLanguageCode();
    gStoreLanguage(code);
    if (answer == mrAbort)
        return;
    // The set-up is done once OK closes the dialog, also with a folder that
    // existed and no data files wanted; otherwise it would come up at
    // every start of this version.
    if (FFirstStart)
        gWriteFirstStart(false);
    // FFirstStart keeps its value in this object after being written, so the note only appears on
    // later starts when the code differs from the one shown at open.
    if (!FFirstStart && code.compare(FShownLanguageCode, Qt::CaseInsensitive) != 0)
        gShowInfo(gLoadMessage(30, 60000), this);
    // When FCloseOnOKButton is false, the dialog stays open after everything has been stored.
    if (FCloseOnOKButton)
        SetModalResult(mrOk);
}

void TfrmConfigurator::BtnCancelClick() { SetModalResult(mrCancel); }

bool gShowConfigurator(QWidget *aOwner)
{
    // The flag is read after either path, so true means the set-up was not completed.
    if (Runner()) {
        Runner()(aOwner);
    } else {
        TfrmConfigurator form(aOwner);
        form.ShowModal();
    }
    return gReadFirstStart();
}

TKVConfiguratorRunner gSetConfiguratorRunner(TKVConfiguratorRunner aRunner)
{
    // The previous runner is moved out and returned, so a caller can install it again later.
    TKVConfiguratorRunner previous = std::move(Runner());
    Runner() = std::move(aRunner);
    return previous;
}
