/*
 * Shows errors in error boxes: uncaught ones are wrapped in a catalog message, and whatever a
 * handler throws is caught and shown.
 */
#include "src/settings/KVErrorReport.h"

#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

void gReportUncaughtError(const char *aWhat)
{
    const QString detail = gLoadMessage(133, 28000, {QString::fromUtf8(aWhat)});
    // Without a catalog text, the bare error text is shown.
    gShowError(detail.isEmpty() ? QString::fromUtf8(aWhat) : detail);
}

void gRunAndReport(const std::function<void()> &aHandler)
{
    try {
        aHandler();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        gShowError(QString::fromUtf8(e.what()));
    }
}
