#pragma once

#include <QString>

#include <sys/resource.h>

// Test environment shared by all test executables.
namespace kvtest {

// Folder of the current test's private settings root (registry stand-in).
// Every test starts with an empty one.
QString SettingsRoot();

// Program folder of the built installation tree (build/install/).
QString InstalledProgramDir();

// Source tree root, with trailing slash.
QString SourceDir();

// While it lives, no file this process writes may grow beyond aBytes: a
// write fails as on a full disk, for every user, root included.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t aBytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    struct rlimit FOld {};
    void (*FOldSignal)(int) = nullptr;
};

} // namespace kvtest
