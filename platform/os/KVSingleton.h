#pragma once

#include "platform/os/KVError.h"

#include <QScopeGuard>

#include <functional>
#include <memory>

// A long-lived service reached through a global accessor that creates it on
// first use. Once finalisation has freed it, any further access is a
// programming error and raises the fixed text naming the accessor.
//
// A service that must be built after it exists (read from its store) names
// that step as aBuild. While the step runs, the accessor hands out the object
// being built instead of starting a second build, and Ready() is false: code
// the step reaches (a message box it shows) can tell that it must not rely on
// the service yet.
template <class T>
class TKVSingleton {
public:
    explicit TKVSingleton(const char *aAccessorName, std::function<void(T &)> aBuild = {})
        : FName(aAccessorName), FBuild(std::move(aBuild))
    {
    }

    T &Get()
    {
        if (FShutDown)
            throw EKVError(
                QStringLiteral("Error, call singleton-instance after shutting down. Name: %1")
                    .arg(QString::fromLatin1(FName)));
        if (!FInstance) {
            FInstance = std::make_unique<T>();
            if (FBuild) {
                FBuilding = true;
                const auto built = qScopeGuard([this] { FBuilding = false; });
                FBuild(*FInstance);
            }
        }
        return *FInstance;
    }

    bool Exists() const { return FInstance != nullptr; }
    bool IsShutDown() const { return FShutDown; }
    // The object once it exists and its build step has finished; nullptr
    // before, during the build and after finalisation. Never creates it.
    T *Ready() const { return FBuilding ? nullptr : FInstance.get(); }

    // Puts aInstance in place without the build step (for processes that
    // must not read the service's store).
    void Install(std::unique_ptr<T> aInstance) { FInstance = std::move(aInstance); }

    // Frees the object; later accesses raise.
    void Finalize()
    {
        FInstance.reset();
        FShutDown = true;
    }

private:
    const char *FName;
    std::function<void(T &)> FBuild;
    std::unique_ptr<T> FInstance;
    bool FShutDown = false;
    bool FBuilding = false;
};
