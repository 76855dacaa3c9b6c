#pragma once

#include <QString>

// Test environment shared by all test executables.
namespace kvtest {

// Folder of the current test's private settings root (registry stand-in).
// Every test starts with an empty one.
QString SettingsRoot();

// Program folder of the built installation tree (build/install/).
QString InstalledProgramDir();

// Source tree root, with trailing slash.
QString SourceDir();

} // namespace kvtest
