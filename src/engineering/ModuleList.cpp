#include "src/engineering/ModuleList.h"

#include "src/engineering/ModuleLibraryFile.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

TModule *TModuleList::Add(std::unique_ptr<TModule> aModule)
{
    if (!aModule)
        aModule = std::make_unique<TModule>();
    aModule->OnChange = [this](TModule *) { ModuleChanged(); };
    FItems.push_back(std::move(aModule));
    ModuleChanged();
    return FItems.back().get();
}

void TModuleList::SetModulsIniFilename(const QString &aFileName)
{
    FModulsIniFilename = aFileName;
    ReloadLines();
}

void TModuleList::ReloadLines()
{
    if (!QFileInfo(FModulsIniFilename).isFile())
        return;
    TModuleLibraryText text = gReadModuleLibraryFile(FModulsIniFilename);
    FLines = std::move(text.Lines);
    FLineBreak = text.LineBreak;
}

void TModuleList::ModuleChanged()
{
    bool changed = false;
    for (const auto &m : FItems) {
        if (m->IsNew() ? !m->IsDeleted() : m->IsChanged()) {
            changed = true;
            break;
        }
    }
    FIsChanged = changed;
    if (OnListItemChange)
        OnListItemChange(this);
}

void TModuleList::LoadFromFile()
{
    if (!FItems.empty()) {
        gShowError(QStringLiteral("Error, invalid count of ModulList Items!"));
        return;
    }
    ReloadLines();
    for (int i = 0; i < FLines.size(); ++i) {
        const QString line = FLines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        auto module = std::make_unique<TModule>();
        module->SetLineNumber(i);
        module->SetAsINIString(line);
        module->SetIsNew(false);
        module->SetIsChanged(false);
        FItems.push_back(std::move(module));
        FItems.back()->OnChange = [this](TModule *) { ModuleChanged(); };
    }
    ModuleChanged();
}

// Comment lines and the lines of unchanged modules keep their text and
// place: changed modules replace their own line, removed modules lose theirs
// (from the last line to the first, so the indexes stay valid), new modules
// are appended. A new file starts with two comment lines. Empty lines, and
// so the lines of modules whose name was cleared, are dropped.
void TModuleList::WriteListToFile(bool aOverwriteOutsideChanges)
{
    // A line is only written when it reads back as the user sees it in the
    // manager: a module that would lose or shift a field stops the write.
    for (const auto &m : FItems) {
        const bool written = !m->IsDeleted() && (m->IsNew() || m->IsChanged());
        if (!written)
            continue;
        if (const std::optional<TModuleText> field = m->FirstTextNotReadBack())
            throw EKVError(gLoadMessage(70013, 0, {m->Name().trimmed(), gModuleTextCaption(*field)}));
    }

    const bool exists = QFileInfo(FModulsIniFilename).isFile();
    // Built on a copy: after a failed write the buffer must still match the
    // file, or a second attempt would replace and delete the wrong lines.
    QStringList lines = FLines;
    if (exists) {
        // The file may have been edited since it was read ("Editor"). Lines
        // only appended leave every line number valid and are kept; any other
        // change would be overwritten, so the caller asks first.
        const QStringList current = gReadModuleLibraryFile(FModulsIniFilename).Lines;
        if (current != FLines) {
            const bool appended = current.size() > FLines.size() && std::equal(FLines.begin(), FLines.end(), current.begin());
            if (appended)
                lines = current;
            else if (!aOverwriteOutsideChanges)
                throw EModuleLibraryChangedOutside(gLoadMessage(70012, 0, {QDir::toNativeSeparators(FModulsIniFilename)}));
        }
        for (const auto &m : FItems) {
            if (!m->IsDeleted() && m->IsChanged() && m->LineNumber() >= 0 && m->LineNumber() < lines.size())
                lines[m->LineNumber()] = m->AsINIString();
        }
        std::vector<int> removed;
        for (const auto &m : FItems) {
            if (m->IsDeleted() && m->LineNumber() >= 0 && m->LineNumber() < lines.size())
                removed.push_back(m->LineNumber());
        }
        std::sort(removed.begin(), removed.end(), std::greater<int>());
        removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
        for (int line : removed)
            lines.removeAt(line);
        for (const auto &m : FItems) {
            if (m->IsNew() && !m->IsDeleted())
                lines << m->AsINIString();
        }
    } else {
        lines = QStringList{gLoadMessage(70008, 0), gLoadMessage(70009, 0)};
        for (const auto &m : FItems) {
            if (!m->IsDeleted())
                lines << m->AsINIString();
        }
    }
    lines.removeIf([](const QString &aLine) { return aLine.trimmed().isEmpty(); });

    gWriteModuleLibraryFile(FModulsIniFilename, lines, FLineBreak);
    FLines = lines;
}

void TModuleList::ClearModulList()
{
    FItems.clear();
    ModuleChanged();
}
