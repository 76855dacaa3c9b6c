#pragma once

#include "src/common/KVGlobalFunc.h"
#include "src/engineering/Module.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The library file changed since it was read in a way the line numbers of
// the modules no longer fit (lines edited or removed outside the manager).
class EModuleLibraryChangedOutside : public EKVError {
public:
    using EKVError::EKVError;
};

// The module library in memory: the modules read from the file plus those
// added in the manager, and a copy of the file's lines so that writing can
// keep comments and unchanged lines where they are.
class TModuleList {
public:
    TModuleList() = default;
    TModuleList(const TModuleList &) = delete;
    TModuleList &operator=(const TModuleList &) = delete;

    int Count() const { return int(FItems.size()); }
    TModule *Items(int aIndex) const { return FItems.at(std::size_t(aIndex)).get(); }
    // Appends a module the list then owns (a new empty one when none given).
    TModule *Add(std::unique_ptr<TModule> aModule = nullptr);

    QString ModulsIniFilename() const { return FModulsIniFilename; }
    // Stores the name and, when the file exists, reloads the line buffer.
    // Throws EKVError when the file exists but cannot be read.
    void SetModulsIniFilename(const QString &aFileName);

    bool IsChanged() const { return FIsChanged; }

    // Reads the modules of the file. Only into an empty list: otherwise an
    // error box says so and nothing is loaded. Throws EKVError when the file
    // cannot be read.
    void LoadFromFile();
    // Writes the library (see ModuleList.cpp for the rules). The file is read
    // again first: lines appended to it meanwhile (in an editor) are kept;
    // any other change outside throws EModuleLibraryChangedOutside unless
    // aOverwriteOutsideChanges. Throws EKVError when a changed module would
    // read back different, or the file cannot be read or written; the file
    // and this list are then as they were.
    void WriteListToFile(bool aOverwriteOutsideChanges = false);
    void ClearModulList();

    // The line buffer as last read or written.
    const QStringList &Lines() const { return FLines; }

    std::function<void(TModuleList *aSender)> OnListItemChange;

private:
    void ReloadLines();
    void ModuleChanged();

    std::vector<std::unique_ptr<TModule>> FItems;
    QString FModulsIniFilename;
    QStringList FLines;
    QString FLineBreak;
    bool FIsChanged = false;
};
