// The update-information and known-errors windows and the main window.
#include "netcheck/src/FFormDetails.h"
#include "netcheck/src/FFormMain.h"
#include "netcheck/src/FormQRMErrorList.h"
#include "netcheck/src/FormQRMUpdateInfo.h"
#include "src/Configurator/KVRegistry.h"
#include "tests/netcheck/NetCheckTestSupport.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

class Views : public TNetCheckFixture {
protected:
    // Views default to the error list only; version, build and forcing vary per test.
    TParameterConfig Settings(const QString &aVersion, const QString &aBuild, bool aForce,
                              TAppMessageTypes aViews = gMessageTypeBit(webErrorList))
    {
        TParameterConfig s;
        s.AppVersion = aVersion;
        s.AppBuild = aBuild;
        s.AppSoftwareType = webKALSVORA;
        s.AppFormMessageTypes = aViews;
        s.AppForceState = aForce;
        return s;
    }
    std::unique_ptr<TFQRMUpdateInfo> UpdateWindow(const TParameterConfig &aSettings)
    {
        // Evaluates the answer fetched through the test server. EXPECT_TRUE records a failed
        // creation, and the null pointer is still returned, so callers assert before use.
        std::unique_ptr<TFQRMUpdateInfo> w(CreateUpdateInfoForm(nullptr, aSettings, BuildAppConfig(aSettings)));
        EXPECT_TRUE(w);
        if (w) {
            w->ProcessNetCheckEvaluation();
            w->ShowKALVORAIcon(); // as the main window does before showing it
        }
        return w;
    }
    std::unique_ptr<TFQRMErrorList> ErrorWindow(const TParameterConfig &aSettings)
    {
        std::unique_ptr<TFQRMErrorList> w(CreateErrorListForm(nullptr, aSettings, BuildAppConfig(aSettings)));
        EXPECT_TRUE(w);
        if (w) {
            w->ProcessNetCheckEvaluation();
            w->ShowKALVORAIcon();
        }
        return w;
    }
    // The texts of one column across the top-level rows, in display order.
    static QStringList Column(const QTreeWidget *aList, int aColumn)
    {
        QStringList texts;
        for (int i = 0; i < aList->topLevelItemCount(); ++i)
            texts << aList->topLevelItem(i)->text(aColumn);
        return texts;
    }
    static QString Stored()
    {
        return gReadRegStringAt(QStringLiteral("Software\\QEL\\KALVORA\\1.5.0"), QStringLiteral("opt"),
                                QStringLiteral("NetCheckErrorListKnown"), QStringLiteral("<none>"), false);
    }
    static void Store(const QString &aValue)
    {
        gWriteRegStringAt(QStringLiteral("Software\\QEL\\KALVORA\\1.5.0"), QStringLiteral("opt"),
                          QStringLiteral("NetCheckErrorListKnown"), aValue);
    }
};

// Published versions: 2.0.5 build 10 normal, 2.0.7 build 3 recommended and 2.0.7 build 12
// defective. Each text holds German and English halves split at '|'.
const QByteArray cPublished =
    R"({"v1":["2.0.5","10","Stand 2.0.5|Release 2.0.5","normal","1"],)"
    R"("v2":["2.0.7","3","Empfohlen|Recommended","recommended","2"],)"
    R"("v3":["2.0.7","12","Fehlerhaft|Defective","defective","3"]}|||{})";

} // namespace

TEST_F(Views, WhatTheUpdateWindowTells)
{
    FServer.SetAnswer(cPublished);
    struct {
        const char *Case;
        QString Version, Build;
        bool Force, Ready;
        QString Normal, Alert;
        bool AlertRed, DescriptionBox;
    } cases[] = {
        {"newer valid version", "2.0.5", "10", false, true,
         "Eine neuere Version von KALVORA ist verfügbar: 2.0.7 build 3", "", false, true},
        {"running version defective", "2.0.7", "12", false, true,
         "Ihre Version von KALVORA (2.0.7 build 12) ist als fehlerhaft eingestuft.",
         "Eine korrigierte Version ist noch nicht veröffentlicht. Beachten Sie bis dahin die Liste bekannter Fehler.",
         true, true},
        {"running version recommended, nothing newer", "2.0.7", "3", false, true,
         "Für Ihre Version von KALVORA (2.0.7 build 3) wird ein Update empfohlen.",
         "Die empfohlene Version ist noch nicht veröffentlicht. Bitte prüfen Sie später erneut.", true, true},
        {"unknown version, forced", "3.0.0", "1", true, true,
         "Für Ihre Version von KALVORA liegen keine Versionsinformationen vor.", "", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // Each case names a different running version, which makes the request address differ, so
        // every window fetches again.
        auto w = UpdateWindow(Settings(c.Version, c.Build, c.Force, gMessageTypeBit(webUpdateInfo)));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->AppReadyToShow(), c.Ready);
        if (!c.Ready)
            continue;
        EXPECT_EQ(w->NormalLine()->toPlainText(), c.Normal);
        EXPECT_EQ(w->AlertLine()->toPlainText(), c.Alert);
        // The alert line is red only when it carries an alert.
        EXPECT_EQ(w->AlertLine()->Html().contains(QLatin1String("#FF0000")), c.AlertRed);
        EXPECT_EQ(w->DescriptionBoxShown(), c.DescriptionBox);
        // The window is 450 pixels high with the description box and 300 without it.
        EXPECT_EQ(w->height(), c.DescriptionBox ? 450 : 300);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("KALVORA Versionsinformation"));
    }
    // One fetch for each of the four cases.
    EXPECT_EQ(FServer.RequestCount(), 4); // one per running version: the address names it
}

TEST_F(Views, RunningVersionPublishedAsNormalIsUpToDate)
{
    FServer.SetAnswer(R"({"v1":["2.0.5","10","Stand|State","normal","1"]}|||{})");
    auto quiet = UpdateWindow(Settings("2.0.5", "10", false, gMessageTypeBit(webUpdateInfo)));
    // Published as normal with nothing newer, the version is not shown unless forced.
    EXPECT_FALSE(quiet->AppReadyToShow());
    auto forced = UpdateWindow(Settings("2.0.5", "10", true, gMessageTypeBit(webUpdateInfo)));
    EXPECT_TRUE(forced->AppReadyToShow());
    EXPECT_EQ(forced->NormalLine()->toPlainText(), QStringLiteral("KALVORA ist auf dem neuesten Stand (2.0.5 build 10)."));
    // The description shows the German half of the record's text.
    EXPECT_EQ(forced->Description()->toPlainText(), QStringLiteral("Stand"));
}

namespace {
// Three errors, one per classification. K-2's workaround is "|", empty in both languages.
const QByteArray cErrorAnswer = R"({"v":["1.5.0","1","a|b","normal","1"]}|||{)"
                                R"("e1":["K-1","Absturz beim Speichern|Crash on save","Vorher sichern|Back up first","critical"],)"
                                R"("e2":["K-2","Falsche Summe|Wrong sum","|","relevant"],)"
                                R"("e3":["K-3","Tippfehler|Typo","Ignorieren|Ignore","uncritical"]})";
}

TEST_F(Views, KnownErrorsAreListedWithTheirClassification)
{
    FServer.SetAnswer(cErrorAnswer);
    auto w = ErrorWindow(Settings("1.5.0", "1", false));
    ASSERT_TRUE(w->AppReadyToShow());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("KALVORA Fehlerliste"));
    EXPECT_EQ(Column(w->List(), 1), (QStringList{"K-1", "K-2", "K-3"}));
    // Each classification is shown as its number with a name: 2 critical, 1 relevant, 0
    // uncritical.
    EXPECT_EQ(Column(w->List(), 2), (QStringList{"2 (kritisch)", "1 (relevant)", "0 (unkritisch)"}));
    EXPECT_EQ(Column(w->List(), 3), (QStringList{"Absturz beim Speichern", "Falsche Summe", "Tippfehler"}));
    // An empty workaround becomes a child row with a placeholder text.
    EXPECT_EQ(w->List()->topLevelItem(1)->child(0)->text(0), QStringLiteral("kein Workaround vorhanden"));
    EXPECT_EQ(w->List()->topLevelItem(0)->background(1).color(), QColor(255, 240, 245));
    EXPECT_EQ(w->List()->topLevelItem(3 - 2)->background(1).color(), QColor(255, 255, 224));
    EXPECT_EQ(w->List()->topLevelItem(2)->toolTip(3),
              QStringLiteral("[Doppelklick zeigt die Details des Fehlers] - Tippfehler"));
    EXPECT_TRUE(w->List()->topLevelItem(0)->isExpanded()); // workarounds shown

    // The details of the first row, K-1.
    std::unique_ptr<TFormDetails> details(w->CreateDetailsDialog(0));
    EXPECT_EQ(details->windowTitle(), QStringLiteral("Fehlerdetails"));
    EXPECT_EQ(details->Number()->text(), QStringLiteral("K-1"));
    EXPECT_EQ(details->Classification()->text(), QStringLiteral("2 (kritisch)"));
    EXPECT_EQ(details->Workaround()->toPlainText(), QStringLiteral("Vorher sichern"));
    EXPECT_EQ(details->Captions(), (QStringList{"Fehlernummer:", "Einstufung:", "Beschreibung:", "Workaround:"}));
    EXPECT_EQ(details->Hints().at(0),
              QStringLiteral("<B><U>Aufbau der Fehlernummer:</U></B><BR><BR>[F+<B>Jahr</B> + </B>laufende Nummer]"));
    EXPECT_TRUE(details->Hints().at(3).contains(QLatin1String("Wie Sie den Fehler umgehen")));

    // English takes the second half of every text.
    gFreeWebJsonRequest();
    // Freeing the request object drops the kept answer. Trust has to be set again so the next
    // window fetches anew through the test server.
    Trust(FCertificates.Ca);
    TParameterConfig english = Settings("1.5.0", "1", false);
    english.AppLanguage = appEN;
    auto en = ErrorWindow(english);
    EXPECT_EQ(Column(en->List(), 3), (QStringList{"Crash on save", "Wrong sum", "Typo"}));
    EXPECT_EQ(en->windowTitle(), QStringLiteral("KALVORA known errors"));
}

TEST_F(Views, NothingPublishedIsNothingToShowUnlessForced)
{
    FServer.SetAnswer(R"({"v":["1.5.0","1","a|b","normal","1"]}|||{})");
    EXPECT_FALSE(ErrorWindow(Settings("1.5.0", "1", false))->AppReadyToShow());
    EXPECT_TRUE(ErrorWindow(Settings("1.5.0", "1", true))->AppReadyToShow());
}

TEST_F(Views, HiddenErrorsAreRememberedButCriticalOnesCannotBeHidden)
{
    FServer.SetAnswer(cErrorAnswer);
    {
        auto w = ErrorWindow(Settings("1.5.0", "1", false));
        // Checking the critical row has no effect, as the next check shows, while row 1, K-2, is
        // hidden.
        w->SetRowChecked(0, true); // critical
        w->SetRowChecked(1, true);
        EXPECT_EQ(w->List()->topLevelItem(0)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(Column(w->List(), 1), (QStringList{"K-1", "K-3"}));
        // Showing all brings K-2 back with its box checked.
        w->SetShowAll(true);
        EXPECT_EQ(Column(w->List(), 1), (QStringList{"K-1", "K-2", "K-3"}));
        EXPECT_EQ(w->List()->topLevelItem(1)->checkState(0), Qt::Checked);
        w->CloseView();
    }
    // The stored value lists hidden numbers with a '#' suffix; K-2, which had no workaround, is
    // stored as "K-2#0".
    EXPECT_EQ(Stored(), QStringLiteral("K-2#0"));
    // The next run hides it again.
    auto again = ErrorWindow(Settings("1.5.0", "1", false));
    EXPECT_EQ(Column(again->List(), 1), (QStringList{"K-1", "K-3"}));
}

TEST_F(Views, AWorkaroundPublishedLaterBringsTheErrorBack)
{
    // K-2 hidden without workaround, K-3 hidden with one; no longer published: K-9.
    Store(QStringLiteral("K-2#0|K-3#-1|K-9#0|K-1#banana"));
    FServer.SetAnswer(R"({}|||{"e2":["K-2","Falsche Summe|Wrong sum","Neu rechnen|Recalculate","relevant"],)"
                      R"("e3":["K-3","Tippfehler|Typo","Anders ignorieren|Ignore otherwise","uncritical"],)"
                      R"("e1":["K-1","Absturz|Crash","|","relevant"]})");
    auto fresh = ErrorWindow(Settings("1.5.0", "1", false));
    // K-2 comes back because it now has a workaround, and K-3 stays hidden. K-9 is no longer
    // published and is dropped. K-1, whose suffix is not a number, is listed again.
    EXPECT_EQ(Column(fresh->List(), 1), (QStringList{"K-2", "K-1"}));
    EXPECT_EQ(fresh->List()->topLevelItem(0)->child(0)->text(0), QStringLiteral("Neu rechnen"));
    EXPECT_EQ(fresh->HiddenList(), QStringList{"K-3#-1"});
    fresh->CloseView();
    // Only K-3's entry is written back.
    EXPECT_EQ(Stored(), QStringLiteral("K-3#-1"));
}

TEST_F(Views, ClosingTheErrorListLeadsOnToTheUpdateInformation)
{
    FServer.SetAnswer(R"({"v1":["1.5.0","1","a|b","normal","1"],"v2":["1.6.0","1","neu|new","recommended","2"]}|||)"
                      R"({"e":["K-2","Summe|Sum","|","relevant"]})");
    TParameterConfig both = Settings("1.5.0", "1", false, gMessageTypeBit(webErrorList) | gMessageTypeBit(webUpdateInfo));
    // The width given on the command line is applied to the main window.
    both.AppWidth = 640;
    BuildAppConfig(both);
    TFMain main;
    main.AssignParameterConfig(both);
    ASSERT_TRUE(main.ShowRequestedView());
    main.show();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("KALVORA Fehlerliste"));
    EXPECT_EQ(main.width(), 640);
    // Hides K-2 before the first close.
    main.ErrorListView()->SetRowChecked(0, true);
    // With both views requested, the first close is refused and the window switches to the update
    // information. The hidden error is already stored by then.
    EXPECT_FALSE(main.close()); // refused: the update information comes next
    EXPECT_EQ(main.windowTitle(), QStringLiteral("KALVORA Versionsinformation"));
    EXPECT_TRUE(main.ErrorListView()->isHidden());
    EXPECT_EQ(Stored(), QStringLiteral("K-2#0"));
    // The second close is accepted.
    EXPECT_TRUE(main.close());
    // Both views use the single fetch.
    EXPECT_EQ(FServer.RequestCount(), 1);
}

TEST_F(Views, AConnectionFailureIsShownOnlyWhenAsked)
{
    // An authority unrelated to the server's certificate makes every connection fail.
    Trust(gMakeTestCertificates(cServiceHost).Ca);
    {
        auto quiet = ErrorWindow(Settings("1.5.0", "1", false));
        // Not forced, so the failure passes silently.
        EXPECT_FALSE(quiet->AppReadyToShow()); // no box: none is scripted
    }
    gFreeWebJsonRequest();
    Trust(gMakeTestCertificates(cServiceHost).Ca);
    // Answers the single box with OK and records it.
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    auto forced = ErrorWindow(Settings("1.5.0", "1", true));
    EXPECT_FALSE(forced->AppReadyToShow());
    ASSERT_EQ(dialogs.Shown().size(), 1);
    // The text starts with the German heading, followed by the error reported by the connection.
    EXPECT_TRUE(dialogs.Shown()[0].Text.startsWith(
        QStringLiteral("<B>NetCheck: Verbindung fehlgeschlagen</B>\n\nKALVORA konnte den Update-Dienst nicht erreichen.\r\nFehler: Connection error: ")))
        << dialogs.Shown()[0].Text.toStdString();
}

// Developer aid, not run by CTest: grabs the helper's windows to PNG files
// in $KVTEST_SCREENSHOT_DIR for a look at them under a real X server.
TEST_F(Views, DISABLED_Screenshots)
{
    const QString dir = qEnvironmentVariable("KVTEST_SCREENSHOT_DIR");
    // Fails at once when no target folder is given.
    ASSERT_FALSE(dir.isEmpty());
    FServer.SetAnswer(R"({"v1":["1.5.0","1","Erste Ausgabe|First release","defective","1"],)"
                      R"("v2":["1.6.0","2","Korrigiert Summen|Fixes sums","recommended","2"]}|||)" + cErrorAnswer.mid(cErrorAnswer.indexOf("|||") + 3));
    TParameterConfig both = Settings("1.5.0", "1", true, gMessageTypeBit(webErrorList) | gMessageTypeBit(webUpdateInfo));
    both.AppWidth = 700;
    both.AppHeight = 500;
    TFMain main;
    main.AssignParameterConfig(both);
    ASSERT_TRUE(main.ShowRequestedView());
    main.show();
    // Lets the window lay itself out and paint before it is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(main.grab().save(dir + QStringLiteral("/errorlist.png")));
    std::unique_ptr<TFormDetails> details(main.ErrorListView()->CreateDetailsDialog(0));
    details->show();
    QApplication::processEvents();
    EXPECT_TRUE(details->grab().save(dir + QStringLiteral("/details.png")));
    details->hide();
    // Both views were requested, so closing switches to the update information that is grabbed
    // next.
    main.close();
    QApplication::processEvents();
    EXPECT_TRUE(main.grab().save(dir + QStringLiteral("/updateinfo.png")));
}

// A long list of known errors, half of them hidden by the user: opening the
// window grows with the list, not with its square. Measured as the ratio of
// a list eight times as long to the short one (medians of three).
TEST_F(Views, ALongErrorListOpensInLinearTime)
{
    // With aCount 2 this gives {}|||{"e0":[...K-0...],"e1":[...K-1...]}: no version records and
    // numbered relevant errors.
    auto answer = [](int aCount) {
        QByteArray errors = "{";
        for (int i = 0; i < aCount; ++i)
            errors += (i ? "," : "") + QByteArray("\"e") + QByteArray::number(i) + "\":[\"K-" + QByteArray::number(i) +
                      "\",\"Fehler|Error\",\"Abhilfe|Workaround\",\"relevant\"]";
        return QByteArray("{}|||") + errors + "}";
    };
    // Hides every even number, for example "K-0#-1|K-2#-1" for a count of 4, which is half the
    // list.
    auto hidden = [](int aCount) {
        QStringList ids;
        for (int i = 0; i < aCount; i += 2)
            ids << QStringLiteral("K-%1#-1").arg(i);
        return ids.join(QLatin1Char('|'));
    };
    auto median = [&](int aCount) {
        FServer.SetAnswer(answer(aCount));
        Store(hidden(aCount));
        // A fresh request object, so the untimed first window fetches the new answer.
        gFreeWebJsonRequest();
        Trust(FCertificates.Ca);
        ErrorWindow(Settings("1.5.0", "1", false)); // fetched once; the runs read the answer kept
        std::vector<qint64> times;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer clock;
            clock.start();
            auto w = ErrorWindow(Settings("1.5.0", "1", false));
            times.push_back(clock.nsecsElapsed());
            EXPECT_EQ(w->List()->topLevelItemCount(), aCount / 2);
            EXPECT_EQ(w->HiddenList().size(), aCount / 2);
        }
        // The median of three runs is the middle element after sorting.
        std::sort(times.begin(), times.end());
        return double(times[1]);
    };
    // The short list is one eighth of the most records the request accepts, so the long list is
    // eight times as long.
    const int small = TWebJsonRequest::cMaxRecords / 8;
    const double shortList = median(small);
    const double longList = median(TWebJsonRequest::cMaxRecords);
    // Written to the test report with the results.
    RecordProperty("short_list_ms", QString::number(shortList / 1e6, 'f', 1).toStdString());
    RecordProperty("long_list_ms", QString::number(longList / 1e6, 'f', 1).toStdString());
    // Linear: about 8; the square would be 64.
    EXPECT_LT(longList / shortList, 24.0) << shortList / 1e6 << " ms vs " << longList / 1e6 << " ms";
}
