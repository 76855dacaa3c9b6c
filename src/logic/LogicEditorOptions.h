#pragma once

// Which signals the logic editor offers and how module outputs read. Kept in
// the project settings (KALVORA.ini, section LogicEditor), all off by
// default.
struct TLogicEditorDisplayOptions {
    bool ShowInputSignals = false;
    bool ShowOutputSignals = false;
    bool ShowOutputModules = false;
    bool ShowInputModules = false;
    bool AddInstanceNameToOutput = false;

    bool operator==(const TLogicEditorDisplayOptions &) const = default;
};

// The options as the project settings hold them now.
TLogicEditorDisplayOptions gReadLogicEditorDisplayOptions();
// Writes aOptions into the project settings file when they differ from what
// it holds. On a failed write the settings keep their former values and the
// result is false (the caller tells the user).
bool gWriteLogicEditorDisplayOptions(const TLogicEditorDisplayOptions &aOptions);
