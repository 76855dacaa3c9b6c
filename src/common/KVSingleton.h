#pragma once

#include "src/common/KVGlobalFunc.h"

#include <memory>

// A long-lived service reached through a global accessor that creates it on
// first use. Once finalisation has freed it, any further access is a
// programming error and raises the fixed text naming the accessor.
template <class T>
class TKVSingleton {
public:
    explicit TKVSingleton(const char *aAccessorName) : FName(aAccessorName) {}

    T &Get()
    {
        if (FShutDown)
            throw EKVError(
                QStringLiteral("Error, call singleton-instance after shutting down. Name: %1")
                    .arg(QString::fromLatin1(FName)));
        if (!FInstance)
            FInstance = std::make_unique<T>();
        return *FInstance;
    }

    bool Exists() const { return FInstance != nullptr; }
    bool IsShutDown() const { return FShutDown; }

    // Frees the object; later accesses raise.
    void Finalize()
    {
        FInstance.reset();
        FShutDown = true;
    }

private:
    const char *FName;
    std::unique_ptr<T> FInstance;
    bool FShutDown = false;
};
