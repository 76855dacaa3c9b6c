// The start-up configurator as the user meets it: offscreen, with the
// message boxes and the folder dialog answered from a script, on a program
// folder, settings and documents folder of the test's own.
#include "src/Configurator/FConfigurator.h"
#include "src/Configurator/KVDataFiles.h"
#include "src/Configurator/KVRegistry.h"
#include "src/Configurator/KVStartupSettings.h"
#include "src/Configurator/KVWorkingFolder.h"
#include "src/settings/KVFileDialogs.h"
#include "src/settings/KVMessages.h"
#include "tests/Configurator/KVTestArchives.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTempProgram.h"
#include "tests/support/KVTestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Reads a whole file for comparisons. A failed open is only a non-fatal expectation that names the
// file, and the test goes on with an empty array, so a missing installed file shows up as a failed
// comparison.
QByteArray ReadAll(const QString &aFile)
{
    QFile f(aFile);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << aFile.toStdString();
    return f.readAll();
}

// Converts to the platform's separators, because the form shows and stores folders that way; every
// comparison with the edit text or the stored folder goes through this.
QString Native(const QString &aPath) { return QDir::toNativeSeparators(aPath); }

// Each test gets a temporary program folder, a temporary home with its own documents folder, and a
// German default locale. SetUp copies the installed texts and the data archive in, and TearDown
// puts back the environment variable and the locale it changed.
class Configurator : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installs the configuration texts, both language text files and the shipped data archive;
        // tests that need a missing or refused archive remove or overwrite it later.
        for (const char *f : {"language/KV_Config.kvt", "language/KV_Language_DE.kvt", "language/KV_Language_EN.kvt",
                              "datafiles/datafiles.zip"})
            Install(QLatin1String(f));
        // The shipped language files under the names they are shipped with.
        Install(QStringLiteral("language/Lang_DE.Lng"));
        Install(QStringLiteral("language/Lang_EN.Lng"));
        // The user's documents folder, as the desktop names it.
        FDocuments = FHome.path() + QStringLiteral("/Dokumente");
        ASSERT_TRUE(QDir().mkpath(FDocuments));
        ASSERT_TRUE(QDir().mkpath(FHome.path() + QStringLiteral("/config")));
        QFile dirs(FHome.path() + QStringLiteral("/config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        // The desktop's documents-folder lookup reads the XDG user-dirs file below
        // XDG_CONFIG_HOME. Pointing it at FDocuments keeps the default working folder, and
        // anything renamed beside it, inside the temporary home.
        dirs.write("XDG_DOCUMENTS_DIR=\"" + FDocuments.toUtf8() + "\"\n");
        dirs.close();
        // Saved before the override so TearDown can write it back.
        FOldConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", (FHome.path() + QStringLiteral("/config")).toUtf8());
        // With German as the default locale, an unconfigured form starts in German at offset 1000,
        // which most tests assume (see the ASSERT in the language-change test).
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", FOldConfigHome);
        QLocale::setDefault(QLocale::system());
    }
    // Creates the relative path's folder below gGetProgramFolder() before FProgram writes the
    // file, then copies the file of the same relative path from the installed program folder.
    void Install(const QString &aRelative)
    {
        QDir(gGetProgramFolder()).mkpath(QFileInfo(aRelative).path());
        FProgram.Write(aRelative, ReadAll(kvtest::InstalledProgramDir() + aRelative));
    }
    // The documents folder, then the product folder, then "V" and the version triple. The
    // first-start test expects the form to propose this folder and rename an existing one.
    QString DefaultFolder() const { return FDocuments + QStringLiteral("/KALVORA/V") + gGetVersionTriple(); }
    static QString Stored(const QString &aSection, const QString &aName)
    {
        return gReadRegString(aSection, aName, QStringLiteral("<none>"), false);
    }
    // Position of the code in the form's language list, cast from the list's size type; a code
    // that is not listed gives -1, and setCurrentIndex(-1) clears the combo's selection.
    static int LanguageIndex(TfrmConfigurator &aForm, const char *aCode)
    {
        return int(aForm.LanguageCodes().indexOf(QLatin1String(aCode)));
    }
    // A later start: the set-up was done with aFolder and aLanguage.
    static void Configured(const QString &aFolder, const QString &aLanguage)
    {
        // Leaves what a finished set-up leaves: the first-start flag cleared, a working folder and
        // a language, so the form opens on that language.
        gWriteFirstStart(false);
        gWriteWorkingFolder(aFolder);
        gStoreLanguage(aLanguage);
    }

    TTempProgram FProgram;
    QTemporaryDir FHome;
    QString FDocuments;
    QByteArray FOldConfigHome;
};

} // namespace

// A default folder that already holds a file must be moved aside under a time-stamped name, and
// then a fresh one is offered.
TEST_F(Configurator, FirstStartRenamesTheExistingDefaultFolderThenAsksToCreateAFreshOne)
{
    ASSERT_TRUE(QDir().mkpath(DefaultFolder()));
    QFile old(DefaultFolder() + QStringLiteral("/Projekt.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();

    TfrmConfigurator form;
    form.show();
    // Before any edit, the proposed folder is the default one in native form, and German is
    // selected because of the default locale.
    EXPECT_EQ(form.EdtWorkdir->text(), Native(DefaultFolder()));
    EXPECT_EQ(form.cbSelectLng->currentText(), QStringLiteral("Deutsch"));
    // Leaving the edit appends a separator; the folder is still the default one.
    form.EdtWorkdirExit();
    TScriptedDialogs dialogs;
    // Answers are used in the order the boxes appear: Ok to the renaming notice (401), Yes to
    // creating the folder (403), No to the data files (500).
    dialogs.Answer(mrOk).Answer(mrYes).Answer(mrNo);
    form.BtnOkClick();

    ASSERT_EQ(dialogs.Shown().size(), 3);
    // Only folders holding two underscores are listed, so the version folder recreated later is
    // not counted.
    const QStringList renamed =
        QDir(FDocuments + QStringLiteral("/KALVORA")).entryList({QStringLiteral("V*__*")}, QDir::Dirs);
    ASSERT_EQ(renamed.size(), 1);
    // The version triple is escaped because its dots would otherwise match any character. The date
    // is matched as four, two and two digits, and the time as three dot-separated pairs.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^V%1__\\d{4}-\\d\\d-\\d\\d_\\d\\d\\.\\d\\d\\.\\d\\d$")
                                       .arg(QRegularExpression::escape(gGetVersionTriple())))
                    .match(renamed[0])
                    .hasMatch())
        << renamed[0].toStdString();
    const QString moved = FDocuments + QStringLiteral("/KALVORA/") + renamed[0];
    EXPECT_TRUE(QFile::exists(moved + QStringLiteral("/Projekt.xlsx")));
    EXPECT_EQ(dialogs.Shown()[0].Type, mtInformation);
    // Text 401 takes two arguments, the old and the new location, both in native form.
    EXPECT_EQ(dialogs.Shown()[0].Text, gLoadConfigText(401, 1000, {Native(DefaultFolder()), Native(moved)}));
    EXPECT_EQ(dialogs.Shown()[1].Type, mtConfirmation);
    EXPECT_EQ(dialogs.Shown()[1].Text, gLoadConfigText(403, 1000, {Native(DefaultFolder())}));
    EXPECT_EQ(dialogs.Shown()[2].Text, gLoadConfigText(500, 1000, {Native(DefaultFolder())}));
    // Text 500 offers Abort as well; the abort test shows that it returns to the dialog.
    EXPECT_EQ(dialogs.Shown()[2].Buttons, (QList<TMsgDlgBtn>{mbYes, mbNo, mbAbort}));
    // A fresh, empty default folder; the set-up counts as done.
    EXPECT_TRUE(QDir(DefaultFolder()).isEmpty());
    EXPECT_FALSE(gReadFirstStart());
    // Both values are stored with backslashes and named after the chosen language code.
    EXPECT_EQ(Stored(QStringLiteral("lang"), QStringLiteral("LngFile")), QStringLiteral("language\\Lang_DE.Lng"));
    EXPECT_EQ(Stored(QStringLiteral("lang"), QStringLiteral("LngDLL")), QStringLiteral("language\\KV_Language_DE.dll"));
    EXPECT_EQ(gReadWorkingFolder(), Native(DefaultFolder()));
    EXPECT_EQ(form.ModalResult(), mrOk);
}

TEST_F(Configurator, ASecondStartWithTheSameFolderAsksNothing)
{
    QTemporaryDir work;
    Configured(work.path(), QStringLiteral("EN"));
    TfrmConfigurator form;
    form.show();
    EXPECT_EQ(form.cbSelectLng->currentText(), QStringLiteral("English"));
    // The edit shows the folder with a separator after it; still the same folder.
    form.EdtWorkdir->setText(Native(work.path()));
    form.EdtWorkdirExit();
    EXPECT_EQ(form.EdtWorkdir->text(), Native(work.path()) + QDir::separator());
    form.BtnOkClick(); // no box is scripted
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(Stored(QStringLiteral("lang"), QStringLiteral("LngDLL")), QStringLiteral("language\\KV_Language_EN.dll"));
    EXPECT_EQ(gReadWorkingFolder(), Native(work.path()));
}

TEST_F(Configurator, TheStoredLanguageFileIsFoundWhateverItsLetterCase)
{
    // Only the letter case differs from the installed Lang_EN.Lng; English is still found, giving
    // offset 2000, and the title is text 1 at that offset.
    gWriteRegString(QStringLiteral("lang"), QStringLiteral("LngFile"), QStringLiteral("LANGUAGE\\LANG_en.LNG"));
    TfrmConfigurator form;
    EXPECT_EQ(form.cbSelectLng->currentText(), QStringLiteral("English"));
    EXPECT_EQ(form.OffsetLng(), 2000);
    EXPECT_EQ(form.windowTitle(), gLoadConfigText(1, 2000));
}

TEST_F(Configurator, WithoutAStoredChoiceTheSystemLanguageDecides)
{
    const struct {
        QLocale::Language System;
        const char *Shown;
        int Offset;
    } cases[] = {
        {QLocale::German, "Deutsch", 1000},
        {QLocale::English, "English", 2000},
        // No Spanish language file: nothing chosen, the captions of offset 0.
        {QLocale::Spanish, "", 0},
        {QLocale::Dutch, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QLocale::languageToString(c.System).toStdString());
        // Each pass sets the default locale before it builds a new form, because the form reads
        // the language when it is constructed.
        QLocale::setDefault(QLocale(c.System));
        TfrmConfigurator form;
        EXPECT_EQ(form.cbSelectLng->currentText(), QLatin1String(c.Shown));
        EXPECT_EQ(form.OffsetLng(), c.Offset);
        // Without a chosen language the captions come from offset 0, as the Spanish and Dutch rows
        // check.
        EXPECT_EQ(form.BtnOk->text(), gLoadConfigText(25, c.Offset));
        EXPECT_EQ(form.LblWorkdir->text(), gLoadConfigText(15, c.Offset));
    }
}

TEST_F(Configurator, ChoosingALanguageRecaptionsTheDialogAtOnce)
{
    TfrmConfigurator form;
    form.show();
    ASSERT_EQ(form.OffsetLng(), 1000);
    // The captions change on the index change itself, without OK; the literal title and Cancel
    // strings check both languages, and texts 20 and 35 check offset 2000.
    form.cbSelectLng->setCurrentIndex(LanguageIndex(form, "EN"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("KALVORA Configurator"));
    EXPECT_EQ(form.BtnCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(form.LblSelectLng->text(), gLoadConfigText(20, 2000));
    EXPECT_EQ(form.SBWorkdir->toolTip(), gLoadConfigText(35, 2000));
    form.cbSelectLng->setCurrentIndex(LanguageIndex(form, "DE"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("KALVORA Konfigurator"));
    EXPECT_EQ(form.BtnCancel->text(), QStringLiteral("&Abbruch"));
}

TEST_F(Configurator, ALanguageChangedOutsideAFirstStartTakesEffectAtTheNextStart)
{
    QTemporaryDir work;
    const struct {
        const char *Case;
        bool FirstStart;
        const char *Chosen;
        bool Told;
    } cases[] = {
        {"changed later", false, "EN", true},
        {"kept later", false, "DE", false},
        {"changed on the first start", true, "EN", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // Each pass starts from a finished German set-up in the same existing folder; only the
        // first-start flag and the chosen code differ.
        Configured(work.path(), QStringLiteral("DE"));
        gWriteFirstStart(c.FirstStart);
        TfrmConfigurator form;
        form.show();
        form.cbSelectLng->setCurrentIndex(LanguageIndex(form, c.Chosen));
        TScriptedDialogs dialogs;
        if (c.FirstStart)
            dialogs.Answer(mrNo); // 500: no data files this time
        if (c.Told)
            dialogs.Answer(mrOk);
        form.BtnOkClick();
        // For example "changed later" expects 0 + 1 = 1 box, "kept later" 0, and "changed on the
        // first start" 1 + 0 = 1.
        EXPECT_EQ(dialogs.Shown().size(), (c.FirstStart ? 1 : 0) + (c.Told ? 1 : 0));
        if (c.Told) {
            EXPECT_EQ(dialogs.Shown().last().Type, mtInformation);
            EXPECT_EQ(dialogs.Shown().last().Text, gLoadMessage(30, 60000));
            // Makes sure the message really loaded, so the comparison above cannot pass with two
            // empty texts.
            EXPECT_FALSE(dialogs.Shown().last().Text.isEmpty());
        }
        // For example, the code EN gives "language\Lang_EN.Lng".
        EXPECT_EQ(Stored(QStringLiteral("lang"), QStringLiteral("LngFile")),
                  QStringLiteral("language\\Lang_%1.Lng").arg(QLatin1String(c.Chosen)));
        // Done with an existing folder and no data files: not asked again.
        EXPECT_FALSE(gReadFirstStart());
        EXPECT_EQ(form.ModalResult(), mrOk);
    }
}

TEST_F(Configurator, AbortAtTheDataFilesQuestionGoesBackToTheDialog)
{
    QTemporaryDir work;
    TfrmConfigurator form;
    form.show();
    form.EdtWorkdir->setText(Native(work.path()));
    TScriptedDialogs dialogs;
    // Abort to text 500 keeps the form open with no modal result, leaves the first-start flag set
    // and writes nothing into the folder.
    dialogs.Answer(mrAbort);
    form.BtnOkClick();
    EXPECT_EQ(dialogs.OnlyText(), gLoadConfigText(500, 1000, {Native(work.path())}));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.ModalResult(), 0);
    EXPECT_TRUE(gReadFirstStart());
    EXPECT_TRUE(QDir(work.path()).isEmpty());
}

TEST_F(Configurator, LeavingTheFolderEditAppendsASeparatorExceptToEmpty)
{
    const QString sep = QDir::separator();
    const struct {
        QString Typed, Shown;
    } cases[] = {
        {QStringLiteral("  /data/work  "), QStringLiteral("/data/work") + sep},
        {QStringLiteral("/data/work") + sep, QStringLiteral("/data/work") + sep},
        {QStringLiteral("empty"), QStringLiteral("empty")},
        {QStringLiteral(" EMPTY "), QStringLiteral("EMPTY")},
        {QString(), QString()},
    };
    TfrmConfigurator form;
    form.show();
    for (const auto &c : cases) {
        form.EdtWorkdir->setText(c.Typed);
        form.EdtWorkdirExit();
        EXPECT_EQ(form.EdtWorkdir->text(), c.Shown) << c.Typed.toStdString();
    }
}

TEST_F(Configurator, TheWordEmptyStandsForNoWorkingFolder)
{
    const QString current = QDir::currentPath();
    QTemporaryDir cwd;
    // A temporary current directory makes any relative folder named "Empty" appear where the test
    // can see it; the scope guard restores the old directory on every way out of the test.
    QDir::setCurrent(cwd.path());
    const auto restore = qScopeGuard([current] { QDir::setCurrent(current); });
    TfrmConfigurator form;
    form.show();
    form.EdtWorkdir->setText(QStringLiteral("Empty"));
    form.EdtWorkdirExit();
    form.BtnOkClick(); // no question about a folder named "Empty"
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_TRUE(QDir(cwd.path()).isEmpty());
}

TEST_F(Configurator, EnterMovesOnLikeTabAndLeavesTheFolderEdit)
{
    TfrmConfigurator form;
    form.show();
    // The offscreen form has to be the active window for focus changes and the key click to reach
    // the edit.
    QApplication::setActiveWindow(&form);
    form.EdtWorkdir->setFocus();
    form.EdtWorkdir->setText(QStringLiteral("/data/work"));
    QTest::keyClick(form.EdtWorkdir, Qt::Key_Return);
    EXPECT_EQ(form.EdtWorkdir->text(), QStringLiteral("/data/work") + QDir::separator());
    EXPECT_NE(QApplication::focusWidget(), form.EdtWorkdir);
    EXPECT_TRUE(form.isVisible()); // Enter did not press a button
}

TEST_F(Configurator, AFolderThatCannotBeCreatedIsReportedAndTheDialogStaysOpen)
{
    QTemporaryDir place;
    // Below a file no folder can be made, not even by the administrator.
    QFile file(place.path() + QStringLiteral("/file.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A path below a regular file, which cannot be created even with full rights.
    const QString wanted = Native(place.path() + QStringLiteral("/file.txt/Projekte"));
    TfrmConfigurator form;
    form.show();
    form.EdtWorkdir->setText(wanted);
    TScriptedDialogs dialogs;
    // Yes to creating the folder (403), then Ok to the error box.
    dialogs.Answer(mrYes).Answer(mrOk);
    form.BtnOkClick();
    ASSERT_EQ(dialogs.Shown().size(), 2);
    EXPECT_EQ(dialogs.Shown()[0].Text, gLoadConfigText(403, 1000, {wanted}));
    EXPECT_EQ(dialogs.Shown()[1].Type, mtError);
    // The second argument of text 407 varies, so the test fills it with "@" and compares only the
    // part before it.
    EXPECT_TRUE(dialogs.Shown()[1].Text.startsWith(gLoadConfigText(407, 1000, {wanted, QStringLiteral("@")}).section(QLatin1Char('@'), 0, 0)))
        << dialogs.Shown()[1].Text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(place.path() + QStringLiteral("/file.txt/Projekte")));
    EXPECT_TRUE(gReadFirstStart());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.ModalResult(), 0);
    // The failed OK stored no language and left the first-start flag set.
    EXPECT_FALSE(gRegValueExists(QStringLiteral("lang"), QStringLiteral("LngFile")));
}

TEST_F(Configurator, YesToTheDataFilesFillsTheNewFolder)
{
    const QString work = FHome.path() + QStringLiteral("/Arbeit");
    TfrmConfigurator form;
    form.show();
    form.EdtWorkdir->setText(Native(work));
    TScriptedDialogs dialogs;
    // Yes to creating the new folder, then Yes to the data files, which unpack the shipped archive
    // into it.
    dialogs.Answer(mrYes).Answer(mrYes);
    form.BtnOkClick();
    ASSERT_EQ(dialogs.Shown().size(), 2);
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(ReadAll(work + QStringLiteral("/KALVORA_Beispiel.xlsx")),
              ReadAll(kvtest::InstalledProgramDir() + QStringLiteral("KALVORA_Beispiel.xlsx")));
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("/KALVORA.ini")));
    EXPECT_FALSE(gReadFirstStart());
}

TEST_F(Configurator, AMissingOrRefusedArchiveKeepsTheDialogOpenAndStoresNoLanguage)
{
    QTemporaryDir work;
    const struct {
        const char *Case;
        QByteArray Archive;  // empty: none shipped
        TMsgDlgType Type;
        int Text;
    } cases[] = {
        {"missing", QByteArray(), mtWarning, 404},
        {"refused", kvtest::MakeArchive({{"ok.txt", "1"}, {"../escape.txt", "2"}}), mtError, 408},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // Each pass first removes the shipped archive: the "missing" row leaves it absent, and the
        // "refused" row writes the crafted one.
        QFile::remove(gDataArchiveFile());
        if (!c.Archive.isEmpty())
            FProgram.Write(QStringLiteral("datafiles/datafiles.zip"), c.Archive);
        TfrmConfigurator form;
        form.show();
        form.EdtWorkdir->setText(Native(work.path()));
        TScriptedDialogs dialogs;
        dialogs.Answer(mrYes).Answer(mrOk); // 500 Yes, then the failure
        form.BtnOkClick();
        ASSERT_EQ(dialogs.Shown().size(), 2);
        EXPECT_EQ(dialogs.Shown()[1].Type, c.Type);
        // Both arguments are set to "@", so only the fixed opening of text 404 or 408 is compared.
        EXPECT_TRUE(dialogs.Shown()[1].Text.startsWith(gLoadConfigText(c.Text, 1000, {QStringLiteral("@"), QStringLiteral("@")}).section(QLatin1Char('@'), 0, 0)));
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(gRegValueExists(QStringLiteral("lang"), QStringLiteral("LngFile")));
        EXPECT_TRUE(gReadFirstStart());
        EXPECT_TRUE(QDir(work.path()).isEmpty());
        // The "../escape.txt" entry would land beside the working folder; its absence shows that
        // nothing was written outside.
        EXPECT_FALSE(QFile::exists(work.path() + QStringLiteral("/../escape.txt")));
    }
}

TEST_F(Configurator, TheFolderButtonAsksForAFolderThroughTheFileDialogs)
{
    QTemporaryDir chosen;
    QList<TKVFileDialogRequest> requests;
    // The init-capture installs the recording responder while the guard is built and keeps the
    // previous responder, which the guard puts back when the test ends.
    const auto restore = qScopeGuard([previous = gSetFileDialogResponder([&](const TKVFileDialogRequest &aRequest) {
                                          requests << aRequest;
                                          return chosen.path();
                                      })] { gSetFileDialogResponder(previous); });
    TfrmConfigurator form;
    form.show();
    form.EdtWorkdir->setText(Native(chosen.path()));
    // An existing folder opens the folder dialog in that folder without asking anything.
    form.SBWorkdirClick();
    // A folder that does not exist: asked to create it first (No), then the
    // dialog starts in the documents folder.
    form.EdtWorkdir->setText(Native(FHome.path() + QStringLiteral("/nowhere")));
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrNo);
        // A folder that does not exist: text 403 is asked first, No leaves it uncreated, and the
        // dialog then starts in the documents folder.
        form.SBWorkdirClick();
        EXPECT_EQ(dialogs.OnlyText(), gLoadConfigText(403, 1000, {Native(FHome.path() + QStringLiteral("/nowhere"))}));
    }
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].SelectFolder);
    EXPECT_EQ(requests[0].Position, QPoint(10, 10));
    EXPECT_EQ(requests[0].Folder, Native(chosen.path()));
    EXPECT_EQ(requests[1].Folder, FDocuments);
    // The folder the responder returned is put into the edit with a separator, as leaving the edit
    // would do.
    EXPECT_EQ(form.EdtWorkdir->text(), Native(chosen.path()) + QDir::separator());
    EXPECT_FALSE(QFileInfo::exists(FHome.path() + QStringLiteral("/nowhere")));
}

TEST_F(Configurator, CancelStoresNothing)
{
    TfrmConfigurator form;
    form.show();
    form.cbSelectLng->setCurrentIndex(LanguageIndex(form, "EN"));
    form.EdtWorkdir->setText(QStringLiteral("/somewhere/else"));
    // Even after the language and the folder were changed, Cancel stores no language and no
    // working folder, and the first-start flag stays set.
    form.BtnCancelClick();
    EXPECT_EQ(form.ModalResult(), mrCancel);
    EXPECT_FALSE(gRegValueExists(QStringLiteral("lang"), QStringLiteral("LngFile")));
    EXPECT_EQ(gReadWorkingFolder(), QString());
    EXPECT_TRUE(gReadFirstStart());
}

TEST_F(Configurator, TheModalRunEndsWithTheFlagReadAgain)
{
    // The real dialog, run modally as the start runs it.
    const auto restore = qScopeGuard([stand = gSetConfiguratorRunner({})] { gSetConfiguratorRunner(stand); });
    const QString work = FHome.path() + QStringLiteral("/Neu");
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes).Answer(mrNo);
    bool seen = false;
    // A zero timer fires only once the modal loop runs. It finds the form as the active modal
    // widget, types a new folder and clicks OK, which gets Yes to creating it and No to the data
    // files.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TfrmConfigurator *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        seen = true;
        form->EdtWorkdir->setText(Native(work));
        form->BtnOk->click();
    });
    // The completed run is expected to return false; the new folder must exist.
    EXPECT_FALSE(gShowConfigurator(nullptr));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(QFileInfo(work).isDir());
}

TEST(WorkingFolder, FoldersCompareAsPaths)
{
    // Trailing and doubled separators, "." steps and surrounding spaces do not matter; letter case
    // matters only on Windows.
    EXPECT_TRUE(gSameFolder(QStringLiteral("/data/work/"), QStringLiteral("/data/work")));
    EXPECT_TRUE(gSameFolder(QStringLiteral("/data/./work"), QStringLiteral(" /data/work//")));
    EXPECT_FALSE(gSameFolder(QStringLiteral("/data/work"), QStringLiteral("/data/work2")));
#ifdef Q_OS_WIN
    EXPECT_TRUE(gSameFolder(QStringLiteral("C:\\Data\\Work\\"), QStringLiteral("c:/data/work")));
#else
    EXPECT_FALSE(gSameFolder(QStringLiteral("/Data/Work"), QStringLiteral("/data/work")));
#endif
    EXPECT_EQ(gWithoutTrailingSeparator(QStringLiteral("/data/work//")), QStringLiteral("/data/work"));
    // The root keeps its only separator.
    EXPECT_EQ(gWithoutTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(WorkingFolder, TheDefaultLiesInTheDocumentsFolderAndIsWrittenBack)
{
    // Asking for the default also writes it back: the default-folder value now exists, and the
    // current-folder value exists but still reads as empty.
    const QString folder = gDefaultWorkingFolder();
    EXPECT_TRUE(folder.endsWith(Native(QStringLiteral("/KALVORA/V")) + gGetVersionTriple())) << folder.toStdString();
    EXPECT_TRUE(gRegValueExists(QStringLiteral("opt"), QStringLiteral("DefWorkdirFolder")));
    EXPECT_EQ(gReadWorkingFolder(), QString());
    EXPECT_TRUE(gRegValueExists(QStringLiteral("opt"), QStringLiteral("CurWorkdirFolder")));
}
