/*
 * Keeps a process-wide registry from window class name to creator. Registering the same name again
 * replaces the earlier creator, because QHash::insert overwrites.
 */
#include "src/table/KVTableWindowFactory.h"

#include <QHash>

namespace {
QHash<QString, TKVTableWindowCreator> &Creators()
{
    // A function-local static is constructed on first use, so registrations made during static
    // initialisation find it ready.
    static QHash<QString, TKVTableWindowCreator> creators;
    return creators;
}
} // namespace

void gRegisterTableWindow(const QString &aWindowClass, TKVTableWindowCreator aCreator)
{
    Creators().insert(aWindowClass, std::move(aCreator));
}

bool gHasTableWindow(const QString &aWindowClass) { return Creators().contains(aWindowClass); }

TfrmMasterTable *gCreateTableWindow(const QString &aWindowClass, QObject *aSender, TQELAdvTabSheet *aSheet,
                                    QWidget *aPanel)
{
    const auto it = Creators().constFind(aWindowClass);
    return it == Creators().constEnd() ? nullptr : (*it)(aSender, aSheet, aPanel);
}
