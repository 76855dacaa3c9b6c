/*
 * Builds a throwaway certificate authority and a server certificate signed by it with OpenSSL,
 * then hands both to Qt through PEM text. The server listens on the loopback address, and each
 * connection passes through two phases. In the first, plain text must carry an HTTP CONNECT, which
 * is answered with 200. In the second, the same socket switches to TLS with the generated
 * certificate and answers every GET with the body, status and reason currently set, either all at
 * once or one byte per timer tick. Per-connection state lives in shared pointers captured by the
 * readyRead handler, while tunnel and request counts accumulate on the server for the tests to
 * read.
 */
#include "tests/netcheck/NetCheckTestServer.h"

#include <QSslSocket>
#include <QTimer>

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace {

// Builds the extension from an OpenSSL configuration string in the context of issuer and subject,
// so that values such as "hash" and "keyid" can be worked out from the keys. "keyid" reads the
// issuer's subject key identifier, so the authority must receive "hash" before a certificate it
// signs asks for "keyid". A string that does not parse throws. X509_add_ext stores its own copy,
// which is why the local extension is freed straight after.
void AddExtension(X509 *aCert, X509 *aIssuer, int aNid, const char *aValue)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, aIssuer, aCert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, aNid, aValue);
    if (!ext)
        throw std::runtime_error("certificate extension");
    X509_add_ext(aCert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509 *NewCertificate(EVP_PKEY *aKey, const char *aCommonName, long aSerial)
{
    X509 *cert = X509_new();
    // Version numbers count from zero, so 2 means X.509 v3, the version that carries extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), aSerial);
    // Valid from one hour in the past to one day ahead, so small clock differences do not make a
    // new certificate look not yet valid. The caller still has to set the issuer, add extensions,
    // sign and free the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, aKey);
    // A length of -1 makes OpenSSL take the string up to its terminating zero.
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(aCommonName), -1, -1, 0);
    return cert;
}

// Lets each PEM writer fill a memory BIO. The bytes are then copied into a QByteArray before the
// BIO is freed, because BIO_get_mem_data only points into the BIO's own buffer.
template <class TWrite>
QByteArray PemOf(TWrite aWrite)
{
    BIO *bio = BIO_new(BIO_s_mem());
    aWrite(bio);
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(n));
    BIO_free(bio);
    return pem;
}

QByteArray Pem(X509 *aCert) { return PemOf([&](BIO *aBio) { PEM_write_bio_X509(aBio, aCert); }); }

QByteArray Pem(EVP_PKEY *aKey)
{
    // With no cipher the private key is written unencrypted, so QSslKey can read it without a
    // passphrase.
    return PemOf([&](BIO *aBio) { PEM_write_bio_PrivateKey(aBio, aKey, nullptr, nullptr, 0, nullptr, nullptr); });
}

} // namespace

TTestCertificates gMakeTestCertificates(const QString &aHost)
{
    // Increments across calls, so every certificate carries its own serial number; the first call
    // numbers its authority 1001 and its server certificate 1002.
    static long serial = 1000;
    EVP_PKEY *caKey = EVP_EC_gen("P-256");
    X509 *ca = NewCertificate(caKey, "KALVORA test authority", ++serial);
    X509_set_issuer_name(ca, X509_get_subject_name(ca));
    // Marks the certificate as an authority, so a client that trusts it accepts the certificates
    // it signs.
    AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(ca, ca, NID_subject_key_identifier, "hash");
    X509_sign(ca, caKey, EVP_sha256());

    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *server = NewCertificate(key, aHost.toLatin1().constData(), ++serial);
    X509_set_issuer_name(server, X509_get_subject_name(ca));
    AddExtension(server, ca, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(server, ca, NID_key_usage, "critical,digitalSignature");
    AddExtension(server, ca, NID_ext_key_usage, "serverAuth");
    // Clients match the requested host name against this DNS entry; the common name alone would
    // not be enough.
    AddExtension(server, ca, NID_subject_alt_name, ("DNS:" + aHost.toLatin1()).constData());
    AddExtension(server, ca, NID_authority_key_identifier, "keyid");
    // Signed with the authority's key, not with the server's own key, so the chain ends at the
    // test authority.
    X509_sign(server, caKey, EVP_sha256());

    // The Qt objects are built from PEM before the OpenSSL objects below are freed.
    TTestCertificates result{QSslCertificate(Pem(ca)), QSslCertificate(Pem(server)),
                             QSslKey(Pem(key), QSsl::Ec, QSsl::Pem)};
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(key);
    EVP_PKEY_free(caKey);
    return result;
}

TNetCheckTestServer::TNetCheckTestServer(const TTestCertificates &aCertificates) : FCertificates(aCertificates)
{
    // With no port given, the system picks a free one; Proxy() and the tests read it back through
    // serverPort().
    listen(QHostAddress::LocalHost);
}

void TNetCheckTestServer::SetAnswer(const QByteArray &aBody, int aStatus)
{
    FBody = aBody;
    FStatus = aStatus;
}

QNetworkProxy TNetCheckTestServer::Proxy() const
{
    // Points the client at this same server, so the client tunnels through it to reach it.
    return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), serverPort());
}

void TNetCheckTestServer::incomingConnection(qintptr aHandle)
{
    // Parented to the server so it cannot outlive it; the disconnected signal also deletes it
    // earlier.
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(aHandle);
    socket->setLocalCertificate(FCertificates.Server);
    socket->setPrivateKey(FCertificates.Key);
    // Shared pointers keep this connection's buffer and phase alive for as long as the copied
    // handler holds them.
    auto buffer = std::make_shared<QByteArray>();
    auto tunnelled = std::make_shared<bool>(false);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer, tunnelled] {
        *buffer += socket->readAll();
        // Bytes collect until a complete header block has arrived; a partial header simply waits
        // for the next readyRead.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer->left(end);
        // Anything after the header block is dropped, because request bodies are never used.
        buffer->clear();
        const QByteArray firstLine = head.left(head.indexOf("\r\n"));
        if (!*tunnelled) {
            // The proxy step: only a tunnel is offered, then TLS begins.
            if (!firstLine.startsWith("CONNECT ")) {
                // Any other first request ends the connection; a plain GET sent without a tunnel
                // gets no answer.
                socket->disconnectFromHost();
                return;
            }
            *tunnelled = true;
            ++FTunnels;
            // From a request line such as "CONNECT host:443 HTTP/1.1", the second space-separated
            // field "host:443" is recorded.
            FTunnelHosts << QString::fromLatin1(firstLine.split(' ').value(1));
            socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
            // The 200 line has to leave in plain text before the TLS handshake begins on the same
            // socket.
            socket->flush();
            socket->startServerEncryption();
            return;
        }
        // Waits until the handshake has finished before any request is taken as one.
        if (!socket->isEncrypted())
            return;
        // Drops the protocol at the end, so "GET /a?b=1 HTTP/1.1" is recorded as "GET /a?b=1".
        FRequests << QString::fromLatin1(firstLine.left(firstLine.lastIndexOf(' ')));
        // A reason set with SetReason wins; otherwise 200 gives "OK", 404 gives "Not Found", and
        // any other status, such as 500, gives "Error".
        const QByteArray reason = !FReason.isEmpty() ? FReason
                                  : FStatus == 200   ? QByteArray("OK")
                                  : FStatus == 404   ? QByteArray("Not Found")
                                                     : QByteArray("Error");
        // Content-Length and Connection: close tell the client where the body ends and that the
        // connection ends with it.
        const QByteArray answerHead = "HTTP/1.1 " + QByteArray::number(FStatus) + ' ' + reason +
                                "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                                QByteArray::number(FBody.size()) + "\r\nConnection: close\r\n\r\n";
        if (FTrickleMs <= 0) {
            socket->write(answerHead + FBody);
            socket->disconnectFromHost();
            return;
        }
        // A byte now and then: each one is progress to the client.
        socket->write(answerHead);
        // Parented to the socket, so the timer is deleted along with it.
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [this, socket, sent, timer] {
            // With a five-byte body the first five ticks send one byte each, and the sixth stops
            // the timer and closes the connection.
            if (*sent >= FBody.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(FBody.mid((*sent)++, 1));
        });
        timer->start(FTrickleMs);
    });
}
