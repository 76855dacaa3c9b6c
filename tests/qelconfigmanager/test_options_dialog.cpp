// The options dialog, driven offscreen by clicks and keys: its pages, the
// immediate writing of valid input, the refusal of input that does not fit,
// and the export and import of a department's options.
#include "OptionsTestSupport.h"

#include "qelconfigmanager/src/FConfigMgrUI.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kvopt;

namespace {

// Shows a real options dialog for a loaded TKVConfigMgr. Members are built in declaration order,
// so the installed program exists before the store loads, and the dialog is destroyed before the
// store it was built with.
class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        FStore.Load();
        FDialog = std::make_unique<TFormConfigMgrUI>(FStore, false);
        FDialog->resize(800, 500);
        FDialog->show();
        FDialog->activateWindow();
        // Without an active window setFocus in Type would not give focus, and its hasFocus
        // assertions would fail.
        ASSERT_TRUE(QTest::qWaitForWindowActive(FDialog.get()));
    }
    template <class T>
    T *Editor(const char *aName)
    {
        // Editors carry the property name as their object name; a null result means the option has
        // no editor, as for the hidden option.
        return FDialog->findChild<T *>(QLatin1String(aName));
    }
    // Types aText into the option's field and leaves it with Tab.
    void Type(const char *aName, const QString &aText)
    {
        QLineEdit *edit = Editor<QLineEdit>(aName);
        ASSERT_NE(edit, nullptr);
        // The option's page is selected first, because a widget on a hidden page cannot take
        // focus.
        FDialog->SelectPage(FDialog->PageNames().indexOf(PageOf(aName)));
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        // Select all, then Delete, empties the field, so the typed text replaces the old value
        // instead of being added to it.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, aText);
        // Focus leaves the field with Tab; the tests then expect the input to have been checked
        // and, if it fits, written.
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_FALSE(edit->hasFocus());
    }
    // Looks the page up through the option's GUIMainGroup in the store's record list; an unknown
    // name gives an empty string, which indexOf turns into -1.
    QString PageOf(const char *aName) const
    {
        for (const TCfgPropData &r : FStore.GetPropDataListAll())
            if (r.PropertyName == aName)
                return QString::fromStdString(r.GUIMainGroup);
        return {};
    }

    TInstalledProgram FProgram;
    TKVConfigMgr FStore;
    std::unique_ptr<TFormConfigMgrUI> FDialog;
};

} // namespace

TEST_F(OptionsDialog, PagesInOrderOfFirstAppearanceWithoutTheHiddenOption)
{
    EXPECT_EQ(FDialog->PageNames(), (QStringList{QStringLiteral("Tabellen"), QStringLiteral("Allgemein"),
                                                 QStringLiteral("Schriften"), QStringLiteral("Meldungen")}));
    EXPECT_EQ(FDialog->findChild<QWidget *>(QStringLiteral("lstPages"))->width(), 132);
    // The hidden option gets no editor, so the lookup returns null.
    EXPECT_EQ(Editor<QWidget>("EnableTimeRecortForLoadingSavingXLS"), nullptr);
    // Every shown option has its editor with the stored value.
    EXPECT_TRUE(Editor<QCheckBox>("CheckTableIdentifierOnLoad")->isChecked());
    EXPECT_EQ(Editor<QLineEdit>("TitleLineSize")->text(), QStringLiteral("33"));
    EXPECT_EQ(Editor<QLineEdit>("DefaultFont")->text(), QStringLiteral("Arial"));
    // Within a page by OrderID: "Laden" (10, 15) comes before "Bearbeiten" (20).
    QWidget *tables = FDialog->findChild<QWidget *>(QStringLiteral("page_Tabellen"));
    // Only direct children are taken, so group boxes nested deeper cannot disturb the order check.
    const auto boxes = tables->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_GE(boxes.size(), 2);
    EXPECT_EQ(boxes[0]->title(), QStringLiteral("Laden"));
    EXPECT_EQ(boxes[1]->title(), QStringLiteral("Bearbeiten"));
    EXPECT_GE(FDialog->findChild<QWidget *>(QStringLiteral("row_TitleLineSize"))->height(), 28);
}

TEST_F(OptionsDialog, UncheckingABoxWritesTheRegistryBeforeTheDialogCloses)
{
    ASSERT_EQ(Stored(QStringLiteral("EnableHeadingProtection")), QStringLiteral("1"));
    QCheckBox *box = Editor<QCheckBox>("EnableHeadingProtection");
    FDialog->SelectPage(0);
    // The click lands at the box's left edge, at half its height, which toggles it from checked to
    // unchecked.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    // The dialog is still open, so the write did not wait for it to close.
    EXPECT_TRUE(FDialog->isVisible());
    EXPECT_EQ(Stored(QStringLiteral("EnableHeadingProtection")), QStringLiteral("0"));
    EXPECT_FALSE(FStore.EnableHeadingProtection);
}

TEST_F(OptionsDialog, ANumberThatDoesNotFitWritesNothingAndShowsTheHint)
{
    const struct {
        const char *Typed;
        int Hint;
    } cases[] = {{"-", 160}, {"500", 162}, {"abc", 160}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        Type("TitleLineSize", QLatin1String(c.Typed));
        // Each refused input leaves both the registry and the store field at 33, and the field is
        // marked red.
        EXPECT_EQ(Stored(QStringLiteral("TitleLineSize")), QStringLiteral("33"));
        EXPECT_EQ(FStore.TitleLineSize, 33);
        EXPECT_EQ(FDialog->HintOf(QStringLiteral("TitleLineSize")),
                  gLoadMessage(c.Hint, 60000, {QStringLiteral("16"), QStringLiteral("200")}));
        EXPECT_TRUE(Editor<QLineEdit>("TitleLineSize")->styleSheet().contains(QLatin1String("red")));
    }
    // A valid 40 is written at once and clears both the hint and the red style sheet.
    Type("TitleLineSize", QStringLiteral("40"));
    EXPECT_EQ(Stored(QStringLiteral("TitleLineSize")), QStringLiteral("40"));
    EXPECT_EQ(FDialog->HintOf(QStringLiteral("TitleLineSize")), QString());
    EXPECT_TRUE(Editor<QLineEdit>("TitleLineSize")->styleSheet().isEmpty());
}

TEST_F(OptionsDialog, ExportThenImportRestoresEveryOption)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Abteilung.ini"));
    // The file prompt is replaced by a lambda that returns the temporary path, for export as well
    // as for import.
    FDialog->FAskFileName = [&](bool) { return file; };
    FStore.SetPropertyByName(QStringLiteral("TitleLineSize"), QStringLiteral("45"));
    FStore.SetPropertyByName(QStringLiteral("DefaultFont"), QStringLiteral("DejaVu Sans, Book"));
    FStore.SetPropertyByName(QStringLiteral("AutoSizeRows"), QStringLiteral("True"));
    // Taken after the three changes, so the values expected after the import include them.
    const auto exported = FStore.GetPropDataListNoneSecret();
    QTest::mouseClick(Editor<QPushButton>("btnExport"), Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(file));

    // Someone else's options, then the department's file.
    TKVConfigMgr defaults;
    // Every exported option is reset to the value of a freshly built store that was never loaded,
    // so the import has to restore each of them.
    for (const TCfgPropData &r : exported)
        FStore.SetPropertyByName(QString::fromStdString(r.PropertyName),
                                 defaults.GetPropertyByName(QString::fromStdString(r.PropertyName)));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    QTest::mouseClick(Editor<QPushButton>("btnImport"), Qt::LeftButton);
    // The import ends with one box: text 166 filled with the number of options taken from the
    // file.
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(166, 60000, {QString::number(exported.size())}));
    for (const TCfgPropData &r : exported) {
        SCOPED_TRACE(r.PropertyName);
        EXPECT_EQ(FStore.GetPropertyByName(QString::fromStdString(r.PropertyName)).toStdString(), r.Value);
    }
    EXPECT_EQ(Stored(QStringLiteral("DefaultFont")), QStringLiteral("DejaVu Sans, Book"));
    EXPECT_EQ(Editor<QLineEdit>("TitleLineSize")->text(), QStringLiteral("45"));
}

TEST_F(OptionsDialog, AnImportAppliesTheValidValuesAndNamesTheOthers)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Abteilung.ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // TitleLineSize 5000 lies above 200 and the hidden option is refused; only DefaultFontSize and
    // AutoSizeRows are valid, which gives the count 2.
    f.write("; from the department\n[Options]\nTitleLineSize=5000\nDefaultFontSize=12\nAutoSizeRows=True\n"
            "EnableTimeRecortForLoadingSavingXLS=True\n");
    f.close();
    FDialog->FAskFileName = [&](bool) { return file; };
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    QTest::mouseClick(Editor<QPushButton>("btnImport"), Qt::LeftButton);
    EXPECT_EQ(FStore.DefaultFontSize, 12);
    EXPECT_TRUE(FStore.AutoSizeRows);
    // Refused entries change nothing: the size stays 33 and the hidden option stays false.
    EXPECT_EQ(FStore.TitleLineSize, 33);
    EXPECT_FALSE(FStore.EnableTimeRecortForLoadingSavingXLS);
    EXPECT_EQ(Stored(QStringLiteral("DefaultFontSize")), QStringLiteral("12"));
    EXPECT_EQ(Stored(QStringLiteral("TitleLineSize")), QStringLiteral("33"));
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(dialogs.Shown()[0].Type, mtError);
    // One error box joins the count, text 167, and one line per refused entry in file order, each
    // written as name = value followed by its reason.
    EXPECT_EQ(dialogs.Shown()[0].Text,
              gLoadMessage(166, 60000, {QStringLiteral("2")}) + QStringLiteral("\n\n") + gLoadMessage(167, 60000) +
                  QStringLiteral("\n") + QStringLiteral("TitleLineSize = 5000: ") +
                  gLoadMessage(162, 60000, {QStringLiteral("16"), QStringLiteral("200")}) + QStringLiteral("\n") +
                  QStringLiteral("EnableTimeRecortForLoadingSavingXLS = True: ") + gLoadMessage(168, 60000));
}
