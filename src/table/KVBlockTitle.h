#pragma once

#include <QChar>
#include <QString>

// The title of a numbered block column: the block's letter and digits only
// ("Q3", "B12", "I7", "O1").
inline bool gIsBlockTitle(const QString &aTitle, QChar aPrefix)
{
    if (aTitle.size() < 2 || aTitle.at(0) != aPrefix)
        return false;
    for (qsizetype i = 1; i < aTitle.size(); ++i)
        if (!aTitle.at(i).isDigit())
            return false;
    return true;
}
