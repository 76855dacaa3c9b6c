// The request to the update service and the reading of its answer.
#include "src/settings/FMessageDlg.h"
#include "tests/netcheck/NetCheckTestSupport.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QElapsedTimer>

namespace {

using WebRequest = TNetCheckFixture;

const QByteArray cVersions = R"({"b":["2.0.5","10","neu|new","normal","1"],"a":["2.0.7","3","Fix|fix","recommended","2"]})";
const QByteArray cErrors = R"({"e1":["F-1","Absturz|crash","Neustart|restart","critical"]})";

} // namespace

// Each case starts from a freshly released shared request, so no case sees the address or result
// of the one before it. Only the requested cases are also checked for the tunnel host and the
// request line the server received.
TEST_F(WebRequest, OnlyWellFormedHttpsAddressesAreRequested)
{
    // Url is the address handed to AssigNetCheckURL, and Requested says whether exactly one
    // request must reach the server.
    struct {
        QString Url;
        bool Requested;
    } cases[] = {
        {QStringLiteral("https://updates.example.com/kalvora?v=1"), true},
        {QStringLiteral("http://updates.example.com/kalvora?v=1"), true},
        {QStringLiteral("HTTP://updates.example.com/kalvora?v=1"), true},
        {QStringLiteral("hTtP://updates.example.com/kalvora?v=1"), true},
        {QStringLiteral("https://updates.example.c/kalvora"), false},   // one-letter top label
        {QStringLiteral("https://upd ates.example.com/kalvora"), false}, // blank in the host
        {QStringLiteral("https://updates.example.com/kal vora"), false}, // blank in the path
        {QStringLiteral("ftp://updates.example.com/kalvora"), false},    // not https
        {QStringLiteral("updates.example.com/kalvora"), false},
        {QString(), false},
    };
    // All cases get the same answer, so it is set once outside the loop.
    FServer.SetAnswer(cVersions + "|||" + cErrors);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Url.toStdString());
        // The shared instance is dropped for every case. Without this, a case repeating the
        // previous address would send nothing, as the same-address test below shows.
        gFreeWebJsonRequest();
        // The fresh instance is given the fixture's certificate authority before its first
        // request.
        Trust(FCertificates.Ca);
        // The server's count adds up over all cases, so only the difference made by this case is
        // compared.
        const int before = FServer.RequestCount();
        gWebJsonRequest().AssigNetCheckURL(c.Url);
        EXPECT_EQ(FServer.RequestCount() - before, c.Requested ? 1 : 0);
        // HTTPState is expected to be true exactly for the requested cases, since every one of
        // them gets the valid answer set above.
        EXPECT_EQ(gWebJsonRequest().HTTPState(), c.Requested);
        if (c.Requested) {
            // Every requested case reaches the server as a tunnel to port 443, the http spellings
            // included, followed by a GET of path and query only.
            EXPECT_EQ(FServer.TunnelHosts().last(), QStringLiteral("updates.example.com:443"));
            EXPECT_EQ(FServer.Requests().last(), QStringLiteral("GET /kalvora?v=1"));
        }
    }
}

// Versions and Errors are the expected record counts. ErrorsJson is the expected JsonErrorsInfo
// text, which holds the errors JSON only when that part was read.
TEST_F(WebRequest, TheAnswerIsSplitAtTheFirstSeparator)
{
    struct {
        const char *Case;
        QByteArray Body;
        int Versions, Errors;
        QString ErrorsJson;
    } cases[] = {
        {"both objects", cVersions + "|||" + cErrors, 2, 1, QString::fromUtf8(cErrors)},
        {"no separator", cVersions + cErrors, 0, 0, QString()},
        {"ends after the brace", cVersions + "|||{", 2, 0, QString()},
        {"not JSON at all", "<html>maintenance</html>", 0, 0, QString()},
        {"empty", "", 0, 0, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        gFreeWebJsonRequest();
        Trust(FCertificates.Ca);
        FServer.SetAnswer(c.Body);
        gWebJsonRequest().AssigNetCheckURL(Address());
        // The transfer itself succeeds in every case, so HTTPState is true even when the body
        // yields no records at all.
        EXPECT_TRUE(gWebJsonRequest().HTTPState());
        // With "ends after the brace", the part before "|||" still gives both versions while the
        // broken "{" after it gives no errors. With no separator at all, neither list is filled.
        EXPECT_EQ(gWebJsonRequest().WebQRMVersions().Count(), c.Versions);
        EXPECT_EQ(gWebJsonRequest().WebQRMErrors().Count(), c.Errors);
        EXPECT_EQ(gWebJsonRequest().JsonErrorsInfo(), c.ErrorsJson);
    }
}

TEST_F(WebRequest, MembersAreReadInTheirOrderWithTheirValues)
{
    FServer.SetAnswer(cVersions + "|||" + cErrors);
    gWebJsonRequest().AssigNetCheckURL(Address());
    // The list is held by reference in the shared request and is read without copying it.
    const TWebQRMVersions &v = gWebJsonRequest().WebQRMVersions();
    ASSERT_EQ(v.Count(), 2);
    // "b" comes before "a" in the answer, and that order counts.
    EXPECT_EQ(v.Items(0)->QRMVersion, QStringLiteral("2.0.5"));
    // ContentNo is the record's position in its list: 0 here for "b", although b's fifth value is
    // "1".
    EXPECT_EQ(v.Items(0)->ContentNo, 0);
    EXPECT_EQ(v.Items(1)->QRMBuild, QStringLiteral("3"));
    // The fourth value "recommended" becomes the enum value.
    EXPECT_EQ(v.Items(1)->ContentType, TAppVersionType::recommended);
    // PosIndex comes from the fifth value, "2" for "a".
    EXPECT_EQ(v.Items(1)->PosIndex, 2);
    // The third value "Fix|fix" is split at "|" into the German and English sides.
    EXPECT_EQ(v.Items(1)->DescriptionDE(), QStringLiteral("Fix"));
    EXPECT_EQ(v.Items(1)->DescriptionEN(), QStringLiteral("fix"));
    const TWebQRMError *e = gWebJsonRequest().WebQRMErrors().Items(0);
    EXPECT_EQ(e->ErrorNo, QStringLiteral("F-1"));
    EXPECT_EQ(e->ErrorType, TAppErrorType::critical);
    EXPECT_EQ(e->WorkaroundEN(), QStringLiteral("restart"));
    // The text pins the form "number#n" for this record. For the record with workaround "|" in
    // MalformedMembers, the number after "#" is 0.
    EXPECT_EQ(e->ItemIDString(), QStringLiteral("F-1#-1"));
}

TEST(WebRecords, MalformedMembers)
{
    // Used directly, without the network: AssigNetCheckMessage parses an answer text handed to it.
    TWebJsonRequest request;
    // Four values: appended, but cleared.
    request.AssigNetCheckMessage(R"({"a":["2.0.5","10","x|y","normal"],"b":["2.0.6","1","x|y","normal","1"]}|||{"e":["1","d|d","w|w","relevant"]})");
    ASSERT_EQ(request.WebQRMVersions().Count(), 2);
    // The four-value record keeps its list position but is cleared: ContentNo -1, type unknown and
    // an empty version. The next record still gets ContentNo 1.
    EXPECT_EQ(request.WebQRMVersions().Items(0)->ContentNo, -1);
    EXPECT_EQ(request.WebQRMVersions().Items(0)->ContentType, TAppVersionType::unknown);
    EXPECT_TRUE(request.WebQRMVersions().Items(0)->QRMVersion.isEmpty());
    EXPECT_EQ(request.WebQRMVersions().Items(1)->ContentNo, 1);

    // A fifth value that is no number ends the version list before it.
    request.AssigNetCheckMessage(R"({"a":["2.0.5","10","x|y","normal","1"],"b":["2.0.6","1","x|y","normal","x"],"c":["2.0.7","1","x|y","normal","3"]}|||{})");
    ASSERT_EQ(request.WebQRMVersions().Count(), 1);
    EXPECT_EQ(request.WebQRMVersions().Items(0)->QRMVersion, QStringLiteral("2.0.5"));

    // An empty workaround ends the collection after two values: cleared.
    // "|" is a workaround in full that says nothing.
    request.AssigNetCheckMessage(R"({}|||{"e":["7","d|d","","relevant"],"f":["8","d|d","|","relevant"]})");
    ASSERT_EQ(request.WebQRMErrors().Count(), 2);
    EXPECT_EQ(request.WebQRMErrors().Items(0)->ContentNo, -1);
    EXPECT_TRUE(request.WebQRMErrors().Items(0)->ErrorNo.isEmpty());
    EXPECT_EQ(request.WebQRMErrors().Items(1)->ErrorNo, QStringLiteral("8"));
    EXPECT_FALSE(request.WebQRMErrors().Items(1)->WorkaroundAvailable());
    EXPECT_EQ(request.WebQRMErrors().Items(1)->ItemIDString(), QStringLiteral("8#0"));
}

// Descriptions split only at exactly one "|". None or two give empty sides. Surrounding double
// quotes are removed from a side, while blanks next to the separator are kept.
TEST(WebRecords, DescriptionsNeedExactlyOneSeparator)
{
    struct {
        QString Full, De, En;
    } cases[] = {
        {QStringLiteral("Deutsch|English"), QStringLiteral("Deutsch"), QStringLiteral("English")},
        {QStringLiteral("nur Deutsch"), QString(), QString()},
        {QStringLiteral("a|b|c"), QString(), QString()},
        {QStringLiteral("\"in Anführung\"|plain"), QStringLiteral("in Anführung"), QStringLiteral("plain")},
        {QStringLiteral("mit Blank | with blank"), QStringLiteral("mit Blank "), QStringLiteral(" with blank")},
        {QString(), QString(), QString()},
    };
    for (const auto &c : cases) {
        TWebQRMVersion v;
        v.DescriptionFull = c.Full;
        EXPECT_EQ(v.DescriptionDE(), c.De) << c.Full.toStdString();
        EXPECT_EQ(v.DescriptionEN(), c.En) << c.Full.toStdString();
    }
    // Error records split their descriptions in the same way. A German side of 20000 characters
    // comes back cut to 10240.
    TWebQRMError long_;
    long_.DescriptionFull = QString(20000, QLatin1Char('x')) + QStringLiteral("|y");
    EXPECT_EQ(long_.DescriptionDE().size(), 10240);
}

TEST(WebRecords, ClassificationTexts)
{
    // An empty text gives normal, and names are matched regardless of letter case.
    EXPECT_EQ(gStrToAppVersionType(QString()), TAppVersionType::normal);
    EXPECT_EQ(gStrToAppVersionType(QStringLiteral("Defective")), TAppVersionType::defective);
    // A numeric text is taken as the enum's number: "2" gives defective.
    EXPECT_EQ(gStrToAppVersionType(QStringLiteral("2")), TAppVersionType::defective);
    // 258 does not fit in 8 bits, and 258 - 256 = 2 is what remains.
    EXPECT_EQ(quint8(gStrToAppVersionType(QStringLiteral("258"))), 2); // low 8 bits
    // A name that is not known, and not numeric, gives cUnknownClassification.
    EXPECT_EQ(quint8(gStrToAppVersionType(QStringLiteral("obsolete"))), cUnknownClassification);
    EXPECT_EQ(gStrToAppErrorType(QStringLiteral("CRITICAL")), TAppErrorType::critical);
    EXPECT_EQ(quint8(gStrToAppErrorType(QStringLiteral("severe"))), cUnknownClassification);
}

TEST_F(WebRequest, ASecondCallWithTheSameAddressSendsNothing)
{
    FServer.SetAnswer(cVersions + "|||" + cErrors);
    gWebJsonRequest().AssigNetCheckURL(Address());
    // This second call, with a literal address, sends no request and keeps the first answer and
    // its two version records.
    gWebJsonRequest().AssigNetCheckURL(QStringLiteral("http://updates.example.com/kalvora/netcheck?version=1.5.0&build=1"));
    EXPECT_EQ(FServer.RequestCount(), 1);
    EXPECT_TRUE(gWebJsonRequest().HTTPState());
    EXPECT_EQ(gWebJsonRequest().WebQRMVersions().Count(), 2);
    // An address with an added query parameter does send a second request.
    gWebJsonRequest().AssigNetCheckURL(Address() + QStringLiteral("&x=1"));
    EXPECT_EQ(FServer.RequestCount(), 2);
}

// After a failure, further calls are not sent again, not even with a different address. This
// differs from a success, where a changed address triggers a new request.
TEST_F(WebRequest, FailuresAreReportedOnceAndNeverRetried)
{
    struct {
        const char *Case;
        bool Untrusted;
        int Status;
        QString Prefix;
    } cases[] = {
        {"certificate of an unknown authority", true, 200, QStringLiteral("Connection error: ")},
        {"service answers with an error", false, 404, QStringLiteral("HTTP error code: 404 Not Found")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        gFreeWebJsonRequest();
        // The other case's authority is trusted instead of the server's own.
        Trust(c.Untrusted ? gMakeTestCertificates(cServiceHost).Ca : FCertificates.Ca);
        FServer.SetAnswer(cVersions + "|||" + cErrors, c.Status);
        // The listener is tied to this owner, which lives only for one loop iteration.
        QObject owner;
        QStringList reports;
        gWebJsonRequest().SetOnShowMessageConnectionFailed(
            &owner, [&](QObject *, const QString &aError) { reports << aError; });
        // Tunnels are counted relative to the start of the case, because the server's count adds
        // up over the loop.
        const int tunnels = FServer.TunnelCount();
        gWebJsonRequest().AssigNetCheckURL(Address());
        gWebJsonRequest().AssigNetCheckURL(Address());
        gWebJsonRequest().AssigNetCheckURL(Address() + QStringLiteral("&other=1"));
        EXPECT_FALSE(gWebJsonRequest().HTTPState());
        // Three calls, yet only the first opens a tunnel.
        EXPECT_EQ(FServer.TunnelCount() - tunnels, 1);
        ASSERT_EQ(reports.size(), 1);
        // The untrusted case reports "Connection error: " with a detail, and the 404 case reports
        // "HTTP error code: 404 Not Found".
        EXPECT_TRUE(reports[0].startsWith(c.Prefix)) << reports[0].toStdString();
        EXPECT_EQ(gWebJsonRequest().WebQRMErrors().Count(), 0);
    }
}

TEST_F(WebRequest, WithoutAListenerAPlainBoxTellsOfTheFailure)
{
    // No listener is set in this test, so the failure goes to a message box instead.
    FServer.SetAnswer("", 500);
    TScriptedDialogs dialogs;
    // The scripted dialog answers Ok, so the box does not block the test.
    dialogs.Answer(mrOk);
    gWebJsonRequest().AssigNetCheckURL(Address());
    // For status 500 the server's reason phrase is "Error", and it appears in the text after the
    // code.
    EXPECT_EQ(dialogs.OnlyText(), QStringLiteral("NetCheck, connection failed! (Error: HTTP error code: 500 Error)"));
}

// A server that sends a byte now and then never lets the transfer timeout
// run out; the request still ends at its one deadline, as a failure.
TEST_F(WebRequest, ASlowServerEndsTheRequestAtItsDeadline)
{
    FServer.SetAnswer(cVersions + "|||" + cErrors);
    FServer.SetTrickle(50); // the whole answer would take several seconds
    // A deadline of 800 is set for this test, well under the time the trickled answer needs.
    gWebJsonRequest().SetTestDeadline(800);
    QObject owner;
    QStringList reports;
    gWebJsonRequest().SetOnShowMessageConnectionFailed(&owner,
                                                       [&](QObject *, const QString &aError) { reports << aError; });
    QElapsedTimer clock;
    clock.start();
    gWebJsonRequest().AssigNetCheckURL(Address());
    // Ending within 2500 shows that the request stopped at the deadline rather than after the
    // whole trickled answer.
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(gWebJsonRequest().HTTPState());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Connection error: no complete answer within"))) << reports[0].toStdString();
}

// The server's reason phrase is its own text: it reaches the message box
// escaped, so it shows as text and never as markup.
TEST_F(WebRequest, TheReasonPhraseReachesTheBoxAsText)
{
    FServer.SetAnswer("", 503);
    // The reason phrase carries markup: a link and an unclosed tag.
    FServer.SetReason("<a href=\"https://elsewhere.example\">Update here</a><B>");
    QObject owner;
    QStringList reports;
    gWebJsonRequest().SetOnShowMessageConnectionFailed(&owner,
                                                       [&](QObject *, const QString &aError) { reports << aError; });
    gWebJsonRequest().AssigNetCheckURL(Address());
    ASSERT_EQ(reports.size(), 1);
    // The reported text is converted as the message box does it. Markup characters must come out
    // as entities such as &lt; and &quot;.
    const QString html = gMessageTextToHtml(reports[0]);
    EXPECT_FALSE(html.contains(QLatin1String("<a"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1String("<B>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("&lt;a href=&quot;https://elsewhere.example&quot;&gt;Update here"))) << html.toStdString();
}

// An answer with more records than any version has known errors: the lists
// keep the first ones, in order.
TEST_F(WebRequest, TheRecordCountIsCapped)
{
    // The answer lists 500 records more than the cap in each part.
    QString versions = QStringLiteral("{"), errors = QStringLiteral("{");
    const int published = TWebJsonRequest::cMaxRecords + 500;
    for (int i = 0; i < published; ++i) {
        // The leading comma is left out for i = 0. Every fifth value is the number i, so no
        // version record ends the list early.
        versions += QStringLiteral("%1\"v%2\":[\"1.%2.0\",\"1\",\"a|b\",\"normal\",\"%2\"]").arg(i ? QStringLiteral(",") : QString()).arg(i);
        // The workaround "|" has two empty sides, so no error record is cleared.
        errors += QStringLiteral("%1\"e%2\":[\"K-%2\",\"a|b\",\"|\",\"relevant\"]").arg(i ? QStringLiteral(",") : QString()).arg(i);
    }
    gWebJsonRequest().AssigNetCheckMessage(versions + QStringLiteral("}|||") + errors + QStringLiteral("}"));
    EXPECT_EQ(gWebJsonRequest().WebQRMVersions().Count(), TWebJsonRequest::cMaxRecords);
    ASSERT_EQ(gWebJsonRequest().WebQRMErrors().Count(), TWebJsonRequest::cMaxRecords);
    // The last kept error is K-(cMaxRecords-1), which shows that the first records are kept, in
    // order.
    EXPECT_EQ(gWebJsonRequest().WebQRMErrors().Items(TWebJsonRequest::cMaxRecords - 1)->ErrorNo,
              QStringLiteral("K-%1").arg(TWebJsonRequest::cMaxRecords - 1));
}
