// libFuzzer target: the update service's answer as the helper program reads
// it: the two JSON objects split at "}|||{", each member's values collected
// into a published version or a known error, and what the helper's windows
// then ask of those records.
#include "KVFuzzSupport.h"
#include "netcheck/src/WebJsonRequest.h"
#include "netcheck/src/WebQRMFunc.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *aArgc, char ***aArgv)
{
    static QCoreApplication app(*aArgc, *aArgv);
    gFuzzAnswerMessageBoxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *aData, std::size_t aSize)
{
    TWebJsonRequest &request = gWebJsonRequest();
    request.AssigNetCheckMessage(QString::fromUtf8(reinterpret_cast<const char *>(aData), qsizetype(aSize)));
    const TWebQRMVersions &versions = request.WebQRMVersions();
    for (int i = 0; i < versions.Count(); ++i) {
        const TWebQRMVersion *v = versions.Items(i);
        (void)v->DescriptionDE();
        (void)v->DescriptionEN();
        (void)v->Clone()->AsString();
        (void)CompareVersionBuild(v->QRMVersion, v->QRMBuild, QStringLiteral("1.5.0"), QStringLiteral("1"));
        (void)gVersionText(v->QRMVersion, v->QRMBuild);
    }
    const TWebQRMErrors &errors = request.WebQRMErrors();
    for (int i = 0; i < errors.Count(); ++i) {
        const TWebQRMError *e = errors.Items(i);
        (void)e->DescriptionDE();
        (void)e->DescriptionEN();
        (void)e->WorkaroundDE();
        (void)e->WorkaroundEN();
        (void)e->WorkaroundAvailable();
        (void)e->ItemIDString();
        (void)gErrorTypeText(e->ErrorType);
    }
    (void)versions.AsString();
    (void)errors.AsString();
    return 0;
}
