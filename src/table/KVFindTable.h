#pragma once

#include "src/project/KVProject.h"
#include "src/table/FKALVORATableAbs.h"

// The open project's table window of class T (on a page or standalone);
// none when this build or this project has no such window. Every table finds
// another table this one way.
template <class T> T *gFindTable()
{
    for (TFormKALVORATableAbs *t : gProject().Tables())
        if (T *found = qobject_cast<T *>(t))
            return found;
    return nullptr;
}
