/*
 * Keeps one process-wide copy of the hooks given to gSetUserNotice; every catalog lookup and box
 * goes through it, giving an empty text or a critical log line while the matching hook is null.
 */
#include "platform/os/KVUserNotice.h"

#include <QtGlobal>

namespace {
TKVUserNotice gNotice;

void Show(TKVNoticeKind aKind, const QString &aText)
{
    if (gNotice.ShowBox)
        gNotice.ShowBox(aKind, aText);
    else
        qCritical().noquote() << aText;
}
} // namespace

void gSetUserNotice(const TKVUserNotice &aNotice) { gNotice = aNotice; }

QString gNoticeText(int aNumber, int aBase, const QVariantList &aArgs)
{
    return gNotice.CatalogText ? gNotice.CatalogText(aNumber, aBase, aArgs) : QString();
}

void gNoticeError(const QString &aText) { Show(TKVNoticeKind::eError, aText); }
void gNoticeInformation(const QString &aText) { Show(TKVNoticeKind::eInformation, aText); }
