#pragma once

#include <QList>
#include <QString>

// The GUI languages installed: the files "Lang_??.lng" (letter case does not
// matter) in the folder "language" below the program folder that name
// themselves in their section MetaData.
struct TKVLanguageFile {
    QString Name;      // MetaData/LngName, shown in the language box
    QString Code;      // the two letters of the file name ("DE")
    int Offset = 0;    // MetaData/CfgMgrOffset: offset in the configuration texts
    QString FileName;  // "lang_" + code + ".lng", compared without regard to case
};

// In file name order; files without a display name or that cannot be read
// are left out.
QList<TKVLanguageFile> gFindLanguageFiles();

// The language code of the system's language (7 German, 9 English, 10
// Spanish, 11 Finnish, 12 French, 16 Italian, 17 Japanese); "" for others.
QString gSystemLanguageCode();
