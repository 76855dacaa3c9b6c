/*
 * Fetches one HTTPS answer from the NetCheck service and splits it into a version list and an
 * error list. AssigNetCheckURL enforces https, checks the address, serves repeated addresses from
 * an in-memory cache, and otherwise calls Fetch. Fetch blocks in a local event loop under size,
 * connect and total-time limits. The answer text is cut at the "}|||{" separator. MemberTexts
 * walks each JSON object in document order and re-serialises every member compactly. CollectValues
 * then extracts the member's string array for TWebQRMVersion or TWebQRMError. One object lives
 * behind gWebJsonRequest() until gFreeWebJsonRequest() destroys it. After the first failed
 * request, no further request is made until ClearCache.
 */
#include "netcheck/src/WebJsonRequest.h"

#include "netcheck/src/WebQRMFunc.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVDialogs.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace {

// The string values of one member's array, in order. The collection stops at
// the first empty value ("") and when no further pair of quotes follows.
QStringList CollectValues(const QString &aText)
{
    QStringList values;
    // The search finds the first `":["` sequence. Because MemberTexts produces compact text, the
    // values are separated by `","` with no blanks, which is what the fixed offsets below rely on.
    const qsizetype start = aText.indexOf(QLatin1String("\":[\""));
    if (start < 0 || start + 4 >= aText.size())
        return values;
    qsizetype pos = start + 3; // the quote that opens the first element
    for (;;) {
        const qsizetype open = aText.indexOf(QLatin1Char('"'), pos);
        if (open < 0)
            break;
        const qsizetype close = aText.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0 || close == open + 1)
            break;
        values << gTrimControl(aText.mid(open + 1, close - open - 1));
        if (close + 1 >= aText.size())
            break;
        // With compact text, close + 1 is the comma and close + 2 is the quote that opens the next
        // value. After the closing `]` no further quote follows, so the next search fails and the
        // loop ends.
        pos = close + 2; // behind the comma between two elements
    }
    return values;
}

// One language of a "German|English" text: both or nothing.
QString LanguagePart(const QString &aFull, QChar aDelimiter, int aIndex, int aMaxChars)
{
    // The text must split into exactly two parts. For example, "Fehler|Error" gives "Fehler" for
    // index 0. A text without the delimiter, or with two delimiters, gives an empty string in both
    // languages.
    const QStringList parts = gSplitDelimited(aFull, aDelimiter);
    if (parts.size() != 2)
        return {};
    return parts.at(aIndex).left(aMaxChars);
}

// --- The members of a JSON object in document order ------------------------
// QJsonObject keeps its members sorted by name; the service's order is what
// counts, so the members are found by walking the (already validated) text.

qsizetype SkipBlanks(const QByteArray &aText, qsizetype aPos)
{
    while (aPos < aText.size() && (aText[aPos] == ' ' || aText[aPos] == '\t' || aText[aPos] == '\n' ||
                                   aText[aPos] == '\r'))
        ++aPos;
    return aPos;
}

qsizetype SkipString(const QByteArray &aText, qsizetype aPos)
{
    ++aPos; // opening quote
    while (aPos < aText.size()) {
        // A backslash skips itself and the escaped character, so an escaped quote inside a name or
        // value does not end the string.
        if (aText[aPos] == '\\')
            aPos += 2;
        else if (aText[aPos] == '"')
            return aPos + 1;
        else
            ++aPos;
    }
    return aPos;
}

qsizetype SkipValue(const QByteArray &aText, qsizetype aPos)
{
    if (aPos >= aText.size())
        return aPos;
    if (aText[aPos] == '"')
        return SkipString(aText, aPos);
    // The depth counter tracks brackets and braces together, and strings are skipped whole, so a
    // `]` inside a quoted value does not end the array early.
    if (aText[aPos] == '[' || aText[aPos] == '{') {
        int depth = 0;
        while (aPos < aText.size()) {
            const char c = aText[aPos];
            if (c == '"') {
                aPos = SkipString(aText, aPos);
                continue;
            }
            if (c == '[' || c == '{')
                ++depth;
            else if (c == ']' || c == '}') {
                if (--depth == 0)
                    return aPos + 1;
            }
            ++aPos;
        }
        return aPos;
    }
    // Numbers, true, false and null end at the next separator or blank, which SkipBlanks then
    // passes over.
    while (aPos < aText.size() && aText[aPos] != ',' && aText[aPos] != '}' && aText[aPos] != ']' &&
           aText[aPos] != ' ' && aText[aPos] != '\n' && aText[aPos] != '\r' && aText[aPos] != '\t')
        ++aPos;
    return aPos;
}

QJsonValue ParseValue(const QByteArray &aSpan)
{
    // The span is wrapped in an array so that a bare string or number parses as a document, and
    // its single element is returned.
    return QJsonDocument::fromJson(QByteArray("[") + aSpan + QByteArray("]")).array().at(0);
}

// Each member rendered as compact JSON text: "name":[...].
QStringList MemberTexts(const QString &aJson)
{
    const QByteArray text = aJson.toUtf8();
    QJsonParseError error;
    // The whole text is validated first. The hand-written walk below therefore only runs over
    // well-formed JSON. Invalid text or a top-level array gives an empty list.
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    QStringList members;
    // Leading blanks are skipped, and the + 1 passes the opening brace. The same + 1 after the
    // name passes the colon.
    qsizetype pos = SkipBlanks(text, 0) + 1; // behind '{'
    for (;;) {
        pos = SkipBlanks(text, pos);
        if (pos >= text.size() || text[pos] != '"')
            break;
        const qsizetype nameEnd = SkipString(text, pos);
        // Parsing the quoted span decodes any escapes in the member name.
        const QString name = ParseValue(text.mid(pos, nameEnd - pos)).toString();
        pos = SkipBlanks(text, nameEnd) + 1; // behind ':'
        pos = SkipBlanks(text, pos);
        const qsizetype valueEnd = SkipValue(text, pos);
        QJsonObject one;
        one.insert(name, ParseValue(text.mid(pos, valueEnd - pos)));
        // A one-member object is serialised compactly, and its outer braces are cut off. For
        // example, {"7": ["a", "b"]} becomes "7":["a","b"]. Duplicate names stay separate entries
        // because the text is walked rather than looked up.
        QByteArray compact = QJsonDocument(one).toJson(QJsonDocument::Compact);
        members << QString::fromUtf8(compact.mid(1, compact.size() - 2));
        pos = SkipBlanks(text, valueEnd);
        if (pos < text.size() && text[pos] == ',')
            ++pos;
    }
    return members;
}

template <class TList>
void FillList(TList &aList, const QString &aJson)
{
    // The list is emptied first, so an invalid or empty text leaves it empty.
    aList.Clear();
    const QStringList members = MemberTexts(aJson);
    // At most cMaxRecords members are read. Any members after that are ignored.
    const int count = std::min<int>(int(members.size()), TWebJsonRequest::cMaxRecords);
    for (int k = 0; k < count; ++k) {
        try {
            // The element type is taken from what Items returns. The member's index k is passed on
            // as the content number.
            aList.Add(std::make_unique<std::remove_pointer_t<decltype(aList.Items(0))>>(members.at(k), k));
        } catch (const std::exception &) {
            return; // a malformed member ends the list; what was read stays
        }
    }
}

std::unique_ptr<TWebJsonRequest> &Instance()
{
    // This is a function-local static owner, so creation is lazy and gFreeWebJsonRequest can
    // destroy the object and allow a fresh one to be made.
    static std::unique_ptr<TWebJsonRequest> s;
    return s;
}

} // namespace

QStringList gSplitDelimited(const QString &aText, QChar aDelimiter)
{
    QStringList parts;
    const qsizetype n = aText.size();
    if (n == 0)
        return parts;
    qsizetype i = 0;
    for (;;) {
        QString part;
        // A leading quote starts a quoted part in which a doubled quote stands for one quote. For
        // example, `"a""b"|c` with delimiter `|` gives `a"b` and `c`. Characters after the closing
        // quote, up to the delimiter, are appended to the part. Empty input gives no parts at all.
        if (i < n && aText.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (aText.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && aText.at(i + 1) == QLatin1Char('"')) {
                        part += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += aText.at(i++);
            }
        }
        while (i < n && aText.at(i) != aDelimiter)
            part += aText.at(i++);
        parts << part;
        if (i >= n)
            break;
        ++i; // the delimiter
        if (i == n) {
            parts << QString(); // a trailing delimiter leaves an empty last part
            break;
        }
    }
    return parts;
}

// --- TWebQRMVersion ----------------------------------------------------------

TWebQRMVersion::TWebQRMVersion(const QString &aText, int aContentIndex) { ReadDataFromText(aText, aContentIndex); }

void TWebQRMVersion::ReadDataFromText(const QString &aText, int aContentIndex)
{
    Clear();
    // Exactly five values are required: version, build, description, type and position. With any
    // other count the entry stays cleared, with ContentNo -1 and type unknown, and no error is
    // raised.
    const QStringList values = CollectValues(aText);
    if (values.size() != 5)
        return;
    bool ok = false;
    const int position = values.at(4).toInt(&ok);
    // A position that is not a number throws. FillList catches this and stops reading, keeping the
    // entries before this one.
    if (!ok)
        throw std::invalid_argument("invalid position of a published version");
    QRMVersion = values.at(0);
    QRMBuild = values.at(1);
    DescriptionFull = values.at(2);
    ContentType = gStrToAppVersionType(values.at(3));
    PosIndex = position;
    ContentNo = aContentIndex;
}

void TWebQRMVersion::Clear()
{
    ContentNo = -1;
    QRMVersion.clear();
    QRMBuild.clear();
    ContentType = TAppVersionType::unknown;
    DescriptionFull.clear();
    PosIndex = -1;
}

void TWebQRMVersion::Assign(const TWebQRMVersion &aSource)
{
    ContentNo = aSource.ContentNo;
    QRMVersion = aSource.QRMVersion;
    QRMBuild = aSource.QRMBuild;
    ContentType = aSource.ContentType;
    DescriptionFull = aSource.DescriptionFull;
    PosIndex = aSource.PosIndex;
}

std::unique_ptr<TWebQRMVersion> TWebQRMVersion::Clone() const
{
    // The copy is independent of the list it came from, so it survives a refill of that list.
    auto copy = std::make_unique<TWebQRMVersion>();
    copy->Assign(*this);
    return copy;
}

QString TWebQRMVersion::DescriptionDE() const
{
    // The German part is index 0 and the English part is index 1, each cut to
    // DescriptionMaxCharCount characters.
    return LanguagePart(DescriptionFull, DescriptionDelimited, 0, DescriptionMaxCharCount);
}
QString TWebQRMVersion::DescriptionEN() const
{
    return LanguagePart(DescriptionFull, DescriptionDelimited, 1, DescriptionMaxCharCount);
}

QString TWebQRMVersion::AsString() const
{
    return QStringLiteral("ContentNo: %1 | QRMVersion: %2 | QRMBuild: %3 | ContentType: %4 (%5) | DescriptionDE: %6 | "
                          "DescriptionEN: %7 | PosIndex: %8")
        .arg(ContentNo)
        .arg(QRMVersion, QRMBuild)
        .arg(int(ContentType))
        .arg(gAppVersionTypeName(ContentType), DescriptionDE(), DescriptionEN())
        .arg(PosIndex);
}

// --- TWebQRMError ------------------------------------------------------------

TWebQRMError::TWebQRMError(const QString &aText, int aContentIndex) { ReadDataFromText(aText, aContentIndex); }

void TWebQRMError::ReadDataFromText(const QString &aText, int aContentIndex)
{
    Clear();
    const QStringList values = CollectValues(aText);
    if (values.size() != 4)
        return;
    ErrorNo = values.at(0);
    DescriptionFull = values.at(1);
    WorkaroundFull = values.at(2);
    ErrorType = gStrToAppErrorType(values.at(3));
    ContentNo = aContentIndex;
}

void TWebQRMError::Clear()
{
    ContentNo = -1;
    ErrorNo.clear();
    DescriptionFull.clear();
    WorkaroundFull.clear();
    ErrorType = TAppErrorType::uncritical;
}

void TWebQRMError::Assign(const TWebQRMError &aSource)
{
    ContentNo = aSource.ContentNo;
    ErrorNo = aSource.ErrorNo;
    DescriptionFull = aSource.DescriptionFull;
    WorkaroundFull = aSource.WorkaroundFull;
    ErrorType = aSource.ErrorType;
}

QString TWebQRMError::DescriptionDE() const
{
    return LanguagePart(DescriptionFull, DescriptionDelimited, 0, DescriptionMaxCharCount);
}
QString TWebQRMError::DescriptionEN() const
{
    return LanguagePart(DescriptionFull, DescriptionDelimited, 1, DescriptionMaxCharCount);
}
QString TWebQRMError::WorkaroundDE() const
{
    return LanguagePart(WorkaroundFull, WorkaroundDelimited, 0, WorkaroundMaxCharCount);
}
QString TWebQRMError::WorkaroundEN() const
{
    return LanguagePart(WorkaroundFull, WorkaroundDelimited, 1, WorkaroundMaxCharCount);
}
// A workaround text that does not split into exactly two parts counts as no workaround, because
// both language parts then come back empty.
bool TWebQRMError::WorkaroundAvailable() const { return !WorkaroundDE().isEmpty() || !WorkaroundEN().isEmpty(); }

QString TWebQRMError::ItemIDString() const
{
    // The identity depends on whether a workaround exists. For example, error number "12" has the
    // identity "12#0" until a workaround is published, and "12#-1" after that.
    return ErrorNo + (WorkaroundAvailable() ? QLatin1String("#-1") : QLatin1String("#0"));
}

QString TWebQRMError::AsString() const
{
    return QStringLiteral("ContentNo: %1 | EErrorNo: %2 | DescriptionDE: %3 | DescriptionEN: %4 | WorkaroundDE: %5 | "
                          "WorkaroundEN: %6 | ErrorType: %7 (%8)")
        .arg(ContentNo)
        .arg(ErrorNo, DescriptionDE(), DescriptionEN(), WorkaroundDE(), WorkaroundEN())
        .arg(int(ErrorType))
        .arg(gErrorTypeText(ErrorType));
}

// --- TWebJsonRequest ---------------------------------------------------------

QString gForceHttps(const QString &aUrl)
{
    QString url = aUrl;
    const qsizetype at = url.indexOf(QLatin1String("http://"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        url.replace(at, 7, QLatin1String("https://"));
    return url;
}

bool gIsRequestableAddress(const QString &aUrl)
{
    static const QRegularExpression cAddress(
        QStringLiteral("^((https?|ftp)://)(([a-zA-Z0-9\\-_]+\\.)+[a-zA-Z]{2,})(:\\d+)?(/[^\\s]*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!cAddress.match(aUrl).hasMatch())
        return false;
    // The pattern lets plain http and ftp through; only https is ever sent.
    const QUrl url(aUrl, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

// The cache starts empty and the failure counter starts at zero.
TWebJsonRequest::TWebJsonRequest() : FClient(std::make_unique<QNetworkAccessManager>()) { ClearCache(); }

TWebJsonRequest::~TWebJsonRequest() = default;

void TWebJsonRequest::ClearCache()
{
    FCache.clear();
    FHTTPRequestFailedCount = 0;
}

void TWebJsonRequest::SetOnShowMessageConnectionFailed(QObject *aOwner, TConnectionFailedListener aListener)
{
    FListenerOwner = aOwner;
    FOnShowMessageConnectionFailed = std::move(aListener);
}

void TWebJsonRequest::SetTestTransport(const QList<QSslCertificate> &aExtraCa, const QNetworkProxy &aProxy)
{
    FTestExtraCa = aExtraCa;
    FClient->setProxy(aProxy);
}

void TWebJsonRequest::AssigNetCheckURL(const QString &aUrl)
{
    // The state is cleared first, so every early return below leaves HTTPState false and the lists
    // from the previous answer untouched.
    FHTTPState = false;
    const QString url = gForceHttps(aUrl);
    // A single failure blocks all later requests, including those for other addresses, until
    // ClearCache resets the counter. This prevents a failure message from appearing for every
    // view.
    if (!gIsRequestableAddress(url) || FHTTPRequestFailedCount > 0)
        return;
    const auto cached = FCache.constFind(url);
    if (cached != FCache.constEnd()) {
        FHTTPState = true;
        AssigNetCheckMessage(*cached);
        return;
    }
    QString body, failure;
    if (!Fetch(url, body, failure)) {
        ++FHTTPRequestFailedCount;
        Report(failure);
        return;
    }
    FHTTPState = true;
    // Only successful answers are cached. A failure is counted but not stored.
    FCache.insert(url, body);
    AssigNetCheckMessage(body);
}

bool TWebJsonRequest::Fetch(const QString &aUrl, QString &aBody, QString &aFailure)
{
    QNetworkRequest request{QUrl(aUrl)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("WebQRM/1.0"));
    request.setRawHeader("Connection", "close");
    // A redirect is an answer of its own, never followed: the only address
    // requested is the one checked above.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(cResponseTimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!FTestExtraCa.isEmpty())
        tls.addCaCertificates(FTestExtraCa);
    request.setSslConfiguration(tls);

    std::unique_ptr<QNetworkReply> reply(FClient->get(request));
    // The call blocks here. ExcludeUserInputEvents keeps clicks and key presses out of the nested
    // loop while timers and network events still run.
    QEventLoop loop;
    bool connected = false, tooLarge = false, connectTimedOut = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::encrypted, &loop, [&] { connected = true; });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 aReceived, qint64) {
        if (aReceived > cMaxAnswerBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // The transfer timeout starts again with every byte: a server that
    // sends one now and then would hold the helper for ever without this.
    bool deadlinePassed = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        if (!reply->isFinished()) {
            deadlinePassed = true;
            reply->abort();
        }
    });
    deadline.start(FDeadlineMs);
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, &loop, [&] {
        if (!connected && !reply->isFinished()) {
            connectTimedOut = true;
            reply->abort();
        }
    });
    connectTimer.start(cConnectTimeoutMs);
    // A reply that is already finished never emits finished again, so entering the loop would wait
    // until a timer aborted it.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The aborts set their flags before finished fires, so these flags are checked first. That way
    // an abort is reported by its cause rather than as a generic network error.
    if (tooLarge) {
        aFailure = QStringLiteral("Connection error: the answer is larger than %1 bytes").arg(cMaxAnswerBytes);
        return false;
    }
    if (connectTimedOut) {
        aFailure = QStringLiteral("Connection error: connection timed out");
        return false;
    }
    if (deadlinePassed) {
        aFailure = QStringLiteral("Connection error: no complete answer within %1 s").arg(FDeadlineMs / 1000.0);
        return false;
    }
    // Because redirects are not followed, a 3xx answer also ends up here as an HTTP error.
    if (status.isValid() && status.toInt() != 200) {
        // The reason phrase is the server's text; the failure goes into
        // message boxes that show markup, where it must stay text.
        aFailure = QStringLiteral("HTTP error code: ") + status.toString() + QLatin1Char(' ') +
                   reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().left(200).toHtmlEscaped();
        return false;
    }
    if (reply->error() != QNetworkReply::NoError || !status.isValid()) {
        // Qt's text quotes what the server said (a reason phrase, names in
        // its certificate).
        aFailure = QStringLiteral("Connection error: ") + reply->errorString().toHtmlEscaped();
        return false;
    }
    // The reply is owned by the unique_ptr, so it is deleted when this function returns, on every
    // path.
    aBody = QString::fromUtf8(reply->readAll());
    return true;
}

void TWebJsonRequest::Report(const QString &aText)
{
    // The listener is used only when both an owner and a callback have been set. Otherwise a modal
    // message box reports the failure.
    if (FOnShowMessageConnectionFailed && FListenerOwner) {
        FOnShowMessageConnectionFailed(this, aText);
        return;
    }
    gMessageDlg(QStringLiteral("NetCheck, connection failed! (Error: %1)").arg(aText), mtInformation, gBtn(mbOK));
}

void TWebJsonRequest::AssigNetCheckMessage(const QString &aMessage)
{
    FJsonUpdatesInfo.clear();
    FJsonErrorsInfo.clear();
    // The index points at the '}'. For "{a}|||{b}", at is 2 and p is 3, so left(3) gives "{a}".
    // The length 9 is greater than 7, so mid(6) gives "{b}". Without the separator, both parts
    // stay empty.
    const qsizetype at = aMessage.indexOf(QLatin1String("}|||{"));
    if (at >= 0) {
        const qsizetype p = at + 1; // 1-based position of the '}'
        FJsonUpdatesInfo = aMessage.left(p);
        if (aMessage.size() > p + 4)
            FJsonErrorsInfo = aMessage.mid(p + 3);
    }
    // Both lists are always refilled, so a missing part empties its list rather than keeping data
    // from an earlier answer.
    FillList(FWebQRMVersions, FJsonUpdatesInfo);
    FillList(FWebQRMErrors, FJsonErrorsInfo);
}

TWebJsonRequest &gWebJsonRequest()
{
    auto &s = Instance();
    // The object is created on first use, with an empty cache and a zero failure count.
    if (!s)
        s = std::make_unique<TWebJsonRequest>();
    return *s;
}

// After this call, the next gWebJsonRequest() builds a new object, dropping the cache, the failure
// count and the connection-failed listener.
void gFreeWebJsonRequest() { Instance().reset(); }
