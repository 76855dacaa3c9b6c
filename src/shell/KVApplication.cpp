/*
 * Wraps every event dispatch in a try block, so an exception leaving a handler is reported, or
 * silently swallowed for EAbort, and the event loop carries on.
 */
#include "src/shell/KVApplication.h"

#include "src/common/KVGlobalFunc.h"

bool TKVApplication::notify(QObject *aReceiver, QEvent *aEvent)
{
    try {
        return QApplication::notify(aReceiver, aEvent);
    } catch (const EAbort &) {
        return true;
    } catch (const std::exception &e) {
        gReportUncaughtError(e.what());
        return true;
    } catch (...) {
        gReportUncaughtError("unknown error");
        return true;
    }
}
