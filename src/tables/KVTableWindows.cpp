/*
 * Registers each table window class with the table-window factory, under a name written as the
 * class name. The registered function creates a new instance of that class from the sender, tab
 * sheet and panel it is given. Adding a table type needs one more Register line here, with its
 * header included above.
 */
#include "src/tables/KVTableWindows.h"

#include "src/engineering/FIOList.h"
#include "src/engineering/FModules.h"
#include "src/engineering/FSFTable.h"
#include "src/logic/FCEMatrix.h"
#include "src/table/KVTableWindowFactory.h"
#include "src/tables/FCodeReview.h"
#include "src/tables/FMeasures.h"
#include "src/tables/FProject.h"
#include "src/tables/FProtocol.h"
#include "src/tables/FRequirements.h"
#include "src/tables/FValidation.h"
#include "src/users/FPersons.h"

namespace {
template <class TTable>
void Register(const char *aWindowClass)
{
    gRegisterTableWindow(QString::fromLatin1(aWindowClass),
                         [](QObject *s, TQELAdvTabSheet *p, QWidget *w) -> TfrmMasterTable * { return new TTable(s, p, w); });
}
} // namespace

void gRegisterTableWindows()
{
    Register<TfrmProject>("TfrmProject");
    Register<TfrmMeasures>("TfrmMeasures");
    Register<TfrmRequirements>("TfrmRequirements");
    Register<TfrmCodeReview>("TfrmCodeReview");
    Register<TfrmValidation>("TfrmValidation");
    Register<TfrmSFTable>("TfrmSFTable");
    Register<TfrmIOList>("TfrmIOList");
    Register<TfrmModule>("TfrmModule");
    Register<TfrmCEMatrix>("TfrmCEMatrix");
    Register<TfrmProtocol>("TfrmProtocol");
    Register<TfrmPersons>("TfrmPersons");
}
