#pragma once

#include <QString>
#include <QVariantList>

// How code below the message catalog speaks to the user: a catalog text by
// number and a message box. The catalog and its box functions sit above this
// layer and put themselves in place when they are linked into the program;
// without them a text is empty and a box goes to the log.

enum class TKVNoticeKind { eError, eInformation };

struct TKVUserNotice {
    QString (*CatalogText)(int aNumber, int aBase, const QVariantList &aArgs) = nullptr;
    void (*ShowBox)(TKVNoticeKind aKind, const QString &aText) = nullptr;
};

void gSetUserNotice(const TKVUserNotice &aNotice);

// Text aNumber of group base aBase of the message catalog.
QString gNoticeText(int aNumber, int aBase, const QVariantList &aArgs = {});
void gNoticeError(const QString &aText);
void gNoticeInformation(const QString &aText);
