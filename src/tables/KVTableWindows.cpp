#include "src/tables/KVTableWindows.h"

#include "src/engineering/FSFTable.h"
#include "src/engineering/FIOList.h"
#include "src/table/KVTableWindowFactory.h"

void gRegisterTableWindows()
{
    // One line per table unit, e.g. for the project sheet:
    //   gRegisterTableWindow(QStringLiteral("TfrmProject"), [](QObject *s, TQELAdvTabSheet *p, QWidget *w) {
    //       return new TfrmProject(s, p, w); });
    gRegisterTableWindow(QStringLiteral("TfrmSFTable"),
                         [](QObject *s, TQELAdvTabSheet *p, QWidget *w) { return new TfrmSFTable(s, p, w); });
    gRegisterTableWindow(QStringLiteral("TfrmIOList"), [](QObject *s, TQELAdvTabSheet *p, QWidget *w) {
        return new TfrmIOList(s, p, w); });
}
