#pragma once

#include "netcheck/src/WebJsonRequest.h"
#include "netcheck/src/WebQRMFunc.h"
#include "tests/netcheck/NetCheckTestServer.h"
#include "tests/support/KVTempProgram.h"
#include "tests/support/KVTestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

// The host of the helper's shipped address template.
inline const QString cServiceHost = QStringLiteral("updates.example.com");

// A program folder holding the shipped helper library, a fresh request
// object that trusts the test's authority and goes through the local
// server, and a server that answers with what the test sets.
class TNetCheckFixture : public ::testing::Test {
protected:
    TNetCheckFixture() : FCertificates(gMakeTestCertificates(cServiceHost)), FServer(FCertificates)
    {
        QFile shipped(kvtest::SourceDir() + QStringLiteral("resources/language/NetCheck.kvt"));
        EXPECT_TRUE(shipped.open(QIODevice::ReadOnly));
        FProgram.Write(QStringLiteral("language/NetCheck.kvt"), shipped.readAll());
        gUnloadNetCheckLibrary();
        gSetLanguageOffset(0);
        gFreeWebJsonRequest();
        Trust(FCertificates.Ca);
    }
    ~TNetCheckFixture() override
    {
        gFreeWebJsonRequest();
        gUnloadNetCheckLibrary();
        gSetStayOnTop(false);
    }
    void Trust(const QSslCertificate &aCa) { gWebJsonRequest().SetTestTransport({aCa}, FServer.Proxy()); }

    // The address the helper builds for KALVORA 1.5.0 build 1.
    static QString Address() { return QStringLiteral("https://updates.example.com/kalvora/netcheck?version=1.5.0&build=1"); }

    TTempProgram FProgram;
    TTestCertificates FCertificates;
    TNetCheckTestServer FServer;
};
