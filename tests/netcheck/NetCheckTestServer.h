#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>

// A local HTTPS server for the helper's tests, reached through itself as an
// HTTP proxy (CONNECT), so that the helper's real addresses are requested
// without any name lookup and nothing leaves the machine.

// A certificate authority made for the test and a server certificate for
// aHost signed by it.
struct TTestCertificates {
    QSslCertificate Ca;
    QSslCertificate Server;
    QSslKey Key;
};
TTestCertificates gMakeTestCertificates(const QString &aHost);

class TNetCheckTestServer : public QTcpServer {
    Q_OBJECT
public:
    explicit TNetCheckTestServer(const TTestCertificates &aCertificates);

    // What every request is answered with.
    void SetAnswer(const QByteArray &aBody, int aStatus = 200);
    // The reason phrase of the status line ("" for the usual one).
    void SetReason(const QByteArray &aReason) { FReason = aReason; }
    // Sends the body one byte every aIntervalMs instead of at once (0: at once).
    void SetTrickle(int aIntervalMs) { FTrickleMs = aIntervalMs; }
    // Requests answered (one GET each) and tunnels opened.
    int RequestCount() const { return FRequests.size(); }
    int TunnelCount() const { return FTunnels; }
    // "GET <target>" of each request, and the hosts asked for by CONNECT.
    const QStringList &Requests() const { return FRequests; }
    const QStringList &TunnelHosts() const { return FTunnelHosts; }
    QNetworkProxy Proxy() const;

protected:
    void incomingConnection(qintptr aHandle) override;

private:
    TTestCertificates FCertificates;
    QByteArray FBody;
    int FStatus = 200;
    QByteArray FReason;
    int FTrickleMs = 0;
    QStringList FRequests;
    QStringList FTunnelHosts;
    int FTunnels = 0;
};
