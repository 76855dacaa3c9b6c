#pragma once

#include <QString>
#include <stdexcept>

// An error whose text is meant for the user (already localised or one of the
// fixed English programming-error texts).
class EKVError : public std::runtime_error {
public:
    explicit EKVError(const QString &aMessage);
    QString Message() const { return QString::fromUtf8(what()); }
};
