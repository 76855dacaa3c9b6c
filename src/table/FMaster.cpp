#include "src/table/FMaster.h"

void TfrmMasterTable::PopupMenuHandler()
{
    TFormKALVORATableAbs::PopupMenuHandler();
    RefreshActions();
    RefreshPopupMenu();
}
