#pragma once

#include "netcheck/src/WebQRMEnums.h"

#include <QHash>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;

// The records the update service publishes and the one request that fetches
// them.
//
// The answer is two JSON objects joined by "|||": first one member per
// published version (an array of five strings: version triple, build,
// "German|English" description, classification, position), then one member
// per known error (four strings: number, description, workaround,
// classification). Member names are not read; their order is.

// One published version.
class TWebQRMVersion {
public:
    TWebQRMVersion() = default;
    // A cleared record filled from one member's compact JSON text.
    TWebQRMVersion(const QString &aText, int aContentIndex);

    // Reads the five values of a member; with another number of values the
    // record stays cleared. Throws when the position is not an integer.
    void ReadDataFromText(const QString &aText, int aContentIndex);
    void Clear();
    // Copies every stored field but the length limit and the separator.
    void Assign(const TWebQRMVersion &aSource);
    std::unique_ptr<TWebQRMVersion> Clone() const;
    QString AsString() const;

    QString DescriptionDE() const;
    QString DescriptionEN() const;

    int ContentNo = -1;
    QString QRMVersion;
    QString QRMBuild;
    TAppVersionType ContentType = TAppVersionType::unknown;
    QString DescriptionFull;
    int PosIndex = -1;
    int DescriptionMaxCharCount = 10240;
    QChar DescriptionDelimited = QLatin1Char('|');
};

// One known error.
class TWebQRMError {
public:
    TWebQRMError() = default;
    TWebQRMError(const QString &aText, int aContentIndex);

    void ReadDataFromText(const QString &aText, int aContentIndex);
    void Clear();
    void Assign(const TWebQRMError &aSource);
    QString AsString() const;

    QString DescriptionDE() const;
    QString DescriptionEN() const;
    QString WorkaroundDE() const;
    QString WorkaroundEN() const;
    bool WorkaroundAvailable() const;
    // The identity under which a hidden error is remembered: the number, "#"
    // and "-1" when a workaround was available, "0" when not.
    QString ItemIDString() const;

    int ContentNo = -1;
    QString ErrorNo;
    QString DescriptionFull;
    QString WorkaroundFull;
    TAppErrorType ErrorType = TAppErrorType::uncritical;
    int DescriptionMaxCharCount = 10240;
    QChar DescriptionDelimited = QLatin1Char('|');
    int WorkaroundMaxCharCount = 10240;
    QChar WorkaroundDelimited = QLatin1Char('|');
};

// A list that owns its records.
template <class T>
class TWebQRMList {
public:
    // Creates, appends and returns a new cleared record.
    T *Add()
    {
        FItems.push_back(std::make_unique<T>());
        return FItems.back().get();
    }
    // Takes ownership and appends; -1 (and nothing taken) when that same
    // object is already in the list.
    int Add(std::unique_ptr<T> aItem)
    {
        for (const auto &item : FItems)
            if (item.get() == aItem.get()) {
                (void)aItem.release();
                return -1;
            }
        FItems.push_back(std::move(aItem));
        return int(FItems.size()) - 1;
    }
    // Replaces the contents by copies.
    void Assign(const TWebQRMList &aSource)
    {
        FItems.clear();
        for (const auto &item : aSource.FItems)
            Add()->Assign(*item);
    }
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    T *Items(int aIndex) const { return FItems.at(size_t(aIndex)).get(); }
    void SetItems(int aIndex, const T &aValue) { FItems.at(size_t(aIndex))->Assign(aValue); }
    QString AsString() const
    {
        QString s;
        for (const auto &item : FItems)
            s += item->AsString() + QLatin1String("\r\n");
        return s;
    }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

using TWebQRMVersions = TWebQRMList<TWebQRMVersion>;
using TWebQRMErrors = TWebQRMList<TWebQRMError>;

// The request to the update service. One object per run, shared by every
// window, so the answer is fetched once; after the first failure nothing is
// requested again and nothing reported again.
//
// Only https is ever requested, with TLS 1.2 or newer and the server's
// certificate verified against the system's trust store.
class TWebJsonRequest : public QObject {
    Q_OBJECT
public:
    using TConnectionFailedListener = std::function<void(QObject *aSender, const QString &aError)>;

    TWebJsonRequest();
    ~TWebJsonRequest() override;

    void ClearCache();
    // Fetches (or takes from the cache) and processes the answer of aUrl.
    void AssigNetCheckURL(const QString &aUrl);
    // Splits an answer text and fills both lists.
    void AssigNetCheckMessage(const QString &aMessage);

    const QString &JsonUpdatesInfo() const { return FJsonUpdatesInfo; }
    const QString &JsonErrorsInfo() const { return FJsonErrorsInfo; }
    const TWebQRMVersions &WebQRMVersions() const { return FWebQRMVersions; }
    const TWebQRMErrors &WebQRMErrors() const { return FWebQRMErrors; }
    bool HTTPState() const { return FHTTPState; }

    // Who hears of a failed request; the listener is dropped when aOwner is
    // destroyed. Without one, a plain message box tells the user.
    void SetOnShowMessageConnectionFailed(QObject *aOwner, TConnectionFailedListener aListener);

    // Longest answer accepted; a longer one counts as a failed request.
    static constexpr qint64 cMaxAnswerBytes = 4 * 1024 * 1024;
    static constexpr int cConnectTimeoutMs = 5000;
    static constexpr int cResponseTimeoutMs = 7000;
    // The whole request, however the server paces its bytes, ends by then.
    static constexpr int cRequestDeadlineMs = cConnectTimeoutMs + cResponseTimeoutMs;
    // Records read of each list; the rest of a longer answer is left out.
    // A version's known errors are a few dozen.
    static constexpr int cMaxRecords = 2000;

    // --- Seam for tests only; the program itself never calls it ----------
    // Also trusts aExtraCa and sends through aProxy, so that a test reaches
    // a local server with a certificate of its own.
    void SetTestTransport(const QList<QSslCertificate> &aExtraCa, const QNetworkProxy &aProxy);
    // A shorter deadline for the whole request, so that a test of a slow
    // server need not wait the real one out.
    void SetTestDeadline(int aMs) { FDeadlineMs = aMs; }

private:
    void Report(const QString &aText);
    // The GET; returns true with the body, or false with the failure text.
    bool Fetch(const QString &aUrl, QString &aBody, QString &aFailure);

    QHash<QString, QString> FCache;
    std::unique_ptr<QNetworkAccessManager> FClient;
    QString FJsonUpdatesInfo;
    QString FJsonErrorsInfo;
    bool FHTTPState = false;
    bool FDebugMode = false;
    int FHTTPRequestFailedCount = 0;
    TWebQRMVersions FWebQRMVersions;
    TWebQRMErrors FWebQRMErrors;
    QPointer<QObject> FListenerOwner;
    TConnectionFailedListener FOnShowMessageConnectionFailed;
    QList<QSslCertificate> FTestExtraCa;
    int FDeadlineMs = cRequestDeadlineMs;
};

// The run's request object, created on first use.
TWebJsonRequest &gWebJsonRequest();
// Frees it (program end; tests start each case with a fresh one).
void gFreeWebJsonRequest();

// Whether aUrl may be requested: the address pattern the service's addresses
// follow, and https only.
bool gIsRequestableAddress(const QString &aUrl);
// The first "http://" (any letter case) replaced by "https://".
QString gForceHttps(const QString &aUrl);

// "a|b" -> {"a", "b"}: split at aDelimiter only (blanks do not separate), a
// part enclosed in double quotes loses them ("" inside stands for one quote).
// An empty text has no parts.
QStringList gSplitDelimited(const QString &aText, QChar aDelimiter);

