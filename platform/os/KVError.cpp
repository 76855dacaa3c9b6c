/*
 * Keeps the message as UTF-8 text via toStdString, which Message decodes back.
 */
#include "platform/os/KVError.h"

EKVError::EKVError(const QString &aMessage) : std::runtime_error(aMessage.toStdString()) {}
