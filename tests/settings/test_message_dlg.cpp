// The styled message dialog and the box functions, shown for real
// (offscreen) where the look or the answer matters.
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/FMessageDlg.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Tests the styled message dialog TfrmMessageDlg and the box functions, partly through pure text,
// size and colour helpers and partly as real windows shown offscreen. Request fills a
// TMessageDlgRequest for the dialogs that tests build directly. RunRealBox sets the responder to
// null so a real modal box appears, inspects that box from a zero timer and then puts the previous
// responder back. TScriptedDialogs answers boxes without showing them and records each request,
// which the box-function test reads afterwards. The MessageDlg fixture holds a TInstalledProgram
// for the whole of each of its tests.
TMessageDlgRequest Request(const QString &aText, TMsgDlgType aType, QList<TMsgDlgBtn> aButtons, TMsgDlgBtn aDefault)
{
    TMessageDlgRequest r;
    r.Text = aText;
    r.Type = aType;
    r.Buttons = aButtons;
    r.DefaultButton = aDefault;
    return r;
}

// Runs a real box with no responder; aInspect sees the modal window once it
// is up and must close it.
int RunRealBox(const std::function<int()> &aShow, const std::function<void(QWidget *)> &aInspect)
{
    // With no responder the box functions show a real modal window; the previous responder is
    // returned so it can be set again afterwards.
    IMessageDlgResponder *previous = gSetMessageDlgResponder(nullptr);
    bool inspected = false;
    // A zero timer fires once the modal box's own event loop is running, the first moment
    // activeModalWidget can return the box.
    QTimer::singleShot(0, [&] {
        QWidget *w = QApplication::activeModalWidget();
        inspected = w != nullptr;
        if (w)
            aInspect(w);
    });
    // aShow returns once aInspect has closed the box; if no box appeared, inspected stays false
    // and the expectation below reports it.
    const int result = aShow();
    gSetMessageDlgResponder(previous);
    EXPECT_TRUE(inspected) << "no modal box appeared";
    return result;
}

class MessageDlg : public ::testing::Test {
protected:
    // Held for each test of this fixture, all of which build real dialogs.
    TInstalledProgram FProgram;
};

} // namespace

TEST(MessageDlgHtml, KeepsBoldAndBreaksAndEscapesEverythingElse)
{
    // Only upper-case <B>, </B> and <BR> pass as markup, and CRLF becomes <BR>; lower-case <b>,
    // <I>, lone angle brackets and ampersands are escaped.
    EXPECT_EQ(gMessageTextToHtml(QStringLiteral("a < b & <B>fett</B>\r\nweiter <BR> <b> <I>x</I> >")),
              QStringLiteral("a &lt; b &amp; <B>fett</B><BR>weiter <BR> &lt;b&gt; &lt;I&gt;x&lt;/I&gt; &gt;"));
    // Text from outside (a server's answer) comes escaped; it shows as the
    // characters it stands for and never as markup.
    const QString outside = QStringLiteral("<a href=\"x\">R&D</a> <B>");
    EXPECT_EQ(gMessageTextToHtml(outside.toHtmlEscaped()), outside.toHtmlEscaped());
    // Only some entities are kept: &amp; stays, while &nbsp; and &#60; get their ampersand escaped
    // and show literally.
    EXPECT_EQ(gMessageTextToHtml(QStringLiteral("&amp; &nbsp; &#60;")), QStringLiteral("&amp; &amp;nbsp; &amp;#60;"));
}

TEST(MessageDlgHtml, BodyCarriesMessageAndProductLineInSmallerFont)
{
    const QString product = QStringLiteral("KALVORA (v.%1)").arg(gGetFullVersion());
    EXPECT_EQ(gMessageDlgProductLine(), product);
    // At font size 10 the product line gets size 6; 14 gives 10, four less, but 9 also gives 6, so
    // the size does not go below 6 here.
    EXPECT_EQ(gMessageDlgBodyHtml(QStringLiteral("Hallo"), 10),
              QStringLiteral("<P align=\"left\">Hallo<BR><BR></P><P align=\"right\"><FONT color=\"#565656\" "
                             "size=\"6\">%1</FONT></P>")
                  .arg(product));
    EXPECT_TRUE(gMessageDlgBodyHtml(QStringLiteral("x"), 14).contains(QStringLiteral("size=\"10\"")));
    EXPECT_TRUE(gMessageDlgBodyHtml(QStringLiteral("x"), 9).contains(QStringLiteral("size=\"6\"")));
}

TEST(MessageDlgLook, SizeLimitAndButtonColours)
{
    const QRect work(0, 0, 1920, 1080);
    // With -1 for both limits the box may use 95% of the work area, 1920 x 1080 giving 1824 x
    // 1026; a width of 0 also means 95%, and positive limits are used as given.
    EXPECT_EQ(gMessageDlgMaxSize(-1, -1, work), QSize(1824, 1026));
    EXPECT_EQ(gMessageDlgMaxSize(0, 700, work), QSize(1824, 700));
    EXPECT_EQ(gMessageDlgMaxSize(800, 600, work), QSize(800, 600));

    // Lightening by a percentage moves each channel toward 255 and darkening moves it toward 0;
    // 100 percent reaches white or black exactly.
    EXPECT_EQ(gLightenColor(cMsgDlgButtonAreaFill, 70), QColor(0xF4, 0xF4, 0xF4));
    EXPECT_EQ(gLightenColor(cMsgDlgBodyFill, 50), QColor(0xFF, 0xFF, 0xE8));
    EXPECT_EQ(gLightenColor(cMsgDlgBodyFill, 20), QColor(0xFF, 0xFF, 0xD9));
    EXPECT_EQ(gDarkenColor(cMsgDlgBodyFill, 30), QColor(0xB2, 0xB2, 0x92));
    EXPECT_EQ(gLightenColor(QColor(0, 0, 0), 100), QColor(255, 255, 255));
    EXPECT_EQ(gDarkenColor(QColor(255, 255, 255), 100), QColor(0, 0, 0));
}

// A long message wraps at a line length a reader follows, on a wide screen
// as on a narrow one, instead of running across the screen; its lines keep
// their words whole. Only a single word longer than such a line widens the
// box, and never beyond the work-area rule or the option.
TEST_F(MessageDlg, LongMessagesWrapAtAReadableWidthAndNeverBeyondTheLimit)
{
    // -1 leaves only the work-area rule to limit the width.
    gCfgMgr().MessageBoxMaximumWidth = -1;
    QString sentence;
    for (int i = 0; i < 40; ++i)
        sentence += QStringLiteral("Die Sicherheitsfunktion SF%1 hat keine Quittierung. ").arg(i);
    // A path of about 190 characters with no blank, a single word that cannot wrap.
    const QString path = QStringLiteral("/home/anwender/Projekte/") + QString(160, QLatin1Char('x')) + QStringLiteral(".xlsx");
    const QFontMetrics metrics(QFont(QStringLiteral("Tahoma"), 10));
    for (const QRect &work : {QRect(0, 0, 1920, 1080), QRect(0, 0, 1600, 900)}) {
        SCOPED_TRACE(work.width());
        TfrmMessageDlg dlg(Request(sentence, mtWarning, {mbOK}, mbOK), nullptr, work);
        EXPECT_LE(dlg.width(), 900);
        EXPECT_GT(dlg.width(), 400);
        // Every word of the text is still there, on many lines.
        const QStringList lines = gShownMessageLines(Request(sentence, mtWarning, {mbOK}, mbOK));
        EXPECT_EQ(lines.join(QLatin1Char(' ')).simplified(), sentence.simplified());
        QLabel *label = dlg.findChild<QLabel *>(QStringLiteral("lblMessage"));
        ASSERT_NE(label, nullptr);
        // More than ten line heights of 10-point Tahoma tall at its width, so the text wrapped
        // onto many lines.
        EXPECT_GT(label->heightForWidth(label->width()), 10 * metrics.height());

        TfrmMessageDlg wide(Request(path, mtWarning, {mbOK}, mbOK), nullptr, work);
        EXPECT_GT(wide.width(), 900);
        // The long word widens the box past 900 but not past 95% of the work area.
        EXPECT_LE(wide.width(), work.width() * 95 / 100);
    }
    // With the option at 640, even one word of 600 W characters keeps the box at most 640 wide.
    gCfgMgr().MessageBoxMaximumWidth = 640;
    TfrmMessageDlg narrow(Request(QString(600, QLatin1Char('W')), mtInformation, {mbOK}, mbOK), nullptr,
                          QRect(0, 0, 1920, 1080));
    EXPECT_LE(narrow.width(), 640);
}

// A short message fits its box whole: no scroll bar, and the label has the
// height its text needs at the width it got, product line included.
TEST_F(MessageDlg, ShortMessageFitsWithoutScrollBarAndKeepsTheProductLine)
{
    for (const QString &text : {QStringLiteral("Language File could not be loaded!"), QStringLiteral("OK"),
                                QStringLiteral("Zeile eins\r\nZeile zwei\r\nZeile drei")}) {
        SCOPED_TRACE(text.toStdString());
        TfrmMessageDlg dlg(Request(text, mtError, {mbOK}, mbOK), nullptr, QRect(0, 0, 1920, 1080));
        dlg.show();
        // Shown and processed so layout and scroll bar reach their final state before anything is
        // measured.
        QApplication::processEvents();
        auto *scroll = dlg.findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
        QLabel *label = dlg.findChild<QLabel *>(QStringLiteral("lblMessage"));
        ASSERT_NE(label, nullptr);
        // heightForWidth is the height the wrapped text needs at the label's actual width; the
        // label and the viewport must each be at least that tall.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_GE(scroll->viewport()->height(), label->heightForWidth(label->width()));
        // A box for a few words stays small.
        EXPECT_LT(dlg.height(), 300);
        EXPECT_LT(dlg.width(), 900);
        dlg.close();
    }
}

TEST_F(MessageDlg, ShowsCatalogCaptionsEscapedTextAndBoldPair)
{
    TfrmMessageDlg dlg(Request(QStringLiteral("1 < 2 & <B>wichtig</B>"), mtWarning, {mbYes, mbNo, mbCancel}, mbNo),
                       nullptr, QRect(0, 0, 1920, 1080));
    // Caption and button texts come from the catalog; the next check fails if that caption entry
    // is empty.
    EXPECT_EQ(dlg.windowTitle(), gLoadMessage(7720, 30000));
    EXPECT_FALSE(dlg.windowTitle().isEmpty());
    ASSERT_EQ(dlg.Buttons().size(), 3);
    EXPECT_EQ(dlg.Buttons().at(0)->text(), gLoadMessage(7724, 30000));
    EXPECT_EQ(dlg.Buttons().at(1)->text(), gLoadMessage(7725, 30000));
    EXPECT_EQ(dlg.Buttons().at(2)->text(), gLoadMessage(7727, 30000));
    // The default is the mbNo button, second of the three in the given order.
    EXPECT_EQ(dlg.DefaultButton(), dlg.Buttons().at(1));
    EXPECT_TRUE(dlg.BodyHtml().startsWith(QStringLiteral("<P align=\"left\">1 &lt; 2 &amp; <B>wichtig</B>")));
    // What the label renders: the two characters literally, the pair in bold.
    QLabel *label = dlg.findChild<QLabel *>(QStringLiteral("lblMessage"));
    ASSERT_NE(label, nullptr);
    // Rendered through a QTextDocument to check what the reader sees, not the markup.
    QTextDocument doc;
    doc.setHtml(label->text());
    EXPECT_TRUE(doc.toPlainText().startsWith(QStringLiteral("1 < 2 & wichtig")));
    QTextCursor c = doc.find(QStringLiteral("wichtig"));
    ASSERT_FALSE(c.isNull());
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(MessageDlg, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    TfrmMessageDlg yesNo(Request(QStringLiteral("Weiter?"), mtConfirmation, {mbYes, mbNo}, mbNo), nullptr);
    yesNo.open();
    // Return presses the default, No, not the first button, Yes.
    QTest::keyClick(&yesNo, Qt::Key_Return);
    EXPECT_EQ(yesNo.result(), mrNo);

    TfrmMessageDlg okCancel(Request(QStringLiteral("Weiter?"), mtConfirmation, {mbOK, mbCancel}, mbOK), nullptr);
    okCancel.open();
    // Escape gives mrCancel when a Cancel button is present.
    QTest::keyClick(&okCancel, Qt::Key_Escape);
    EXPECT_EQ(okCancel.result(), mrCancel);
}

TEST_F(MessageDlg, AskYesNoWithDefaultNoIsFalseOnEnter)
{
    bool answer = true;
    // The lambda returns 0 because RunRealBox takes an int result; the bool answer is kept in the
    // captured variable.
    RunRealBox([&] { answer = gAskYesNo(QStringLiteral("Löschen?"), nullptr, mbNo); return 0; },
               [](QWidget *w) {
                   EXPECT_NE(qobject_cast<TfrmMessageDlg *>(w), nullptr);
                   // Return presses the default No, so gAskYesNo returns false.
                   QTest::keyClick(w, Qt::Key_Return);
               });
    EXPECT_FALSE(answer);
}

TEST_F(MessageDlg, StandardDialogWhenTheStyledOneIsSwitchedOff)
{
    // Switched off, gMessageDlgDef shows a QMessageBox: the error type gives the Critical icon,
    // and Cancel keeps its catalog caption and default role.
    gCfgMgr().UseCustomMessageDgl = false;
    const int result = RunRealBox(
        [] { return gMessageDlgDef(QStringLiteral("Text"), mtError, gBtns(mbOK, mbCancel), nullptr, 0, mbCancel); },
        [](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QStringLiteral("Text"));
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            EXPECT_EQ(box->defaultButton()->text(), gLoadMessage(7727, 30000));
            // Clicking the default Cancel makes the function return mrCancel.
            box->defaultButton()->click();
        });
    EXPECT_EQ(result, mrCancel);
}

TEST(BoxFunctions, TypesButtonsAndDefaultsReachTheUser)
{
    TScriptedDialogs dialogs;
    // Five answers for five boxes, in call order: OK, No, OK, Abort, Yes.
    dialogs.Answer(mrOk).Answer(mrNo).Answer(mrOk).Answer(mrAbort).Answer(mrYes);
    gShowWarning(QStringLiteral("w"));
    EXPECT_FALSE(gAskYesNo(QStringLiteral("q"), nullptr, mbNo));
    EXPECT_TRUE(gAskOkCancel(QStringLiteral("oc")));
    // Answered Abort, the OK/Abort question returns false.
    EXPECT_FALSE(gAskOkAbort(QStringLiteral("oa")));
    // mbHelp is not among the given buttons, so the default falls back to mbRetry, the first.
    EXPECT_EQ(gMessageDlgButtons(QStringLiteral("b"), mtCustom, {mbRetry, mbYes}, nullptr, 0, mbHelp), mrYes);

    const auto &shown = dialogs.Shown();
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0].Type, mtWarning);
    EXPECT_EQ(shown[0].Buttons, QList<TMsgDlgBtn>{mbOK});
    EXPECT_EQ(shown[1].Type, mtConfirmation);
    EXPECT_EQ(shown[1].Buttons, (QList<TMsgDlgBtn>{mbYes, mbNo}));
    EXPECT_EQ(shown[1].DefaultButton, mbNo);
    EXPECT_EQ(shown[2].Buttons, (QList<TMsgDlgBtn>{mbOK, mbCancel}));
    EXPECT_EQ(shown[3].Buttons, (QList<TMsgDlgBtn>{mbOK, mbAbort}));
    // Given order kept; an absent default falls back to the first button.
    EXPECT_EQ(shown[4].Buttons, (QList<TMsgDlgBtn>{mbRetry, mbYes}));
    EXPECT_EQ(shown[4].DefaultButton, mbRetry);
}
