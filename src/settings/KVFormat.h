#pragma once

#include <QString>
#include <QVariantList>

// printf-like formatting of catalog texts: %s, %d, %u, %x, %e, %f, %g, %n, %m,
// with an optional argument index ("%1:s"), '-' for left alignment, width and
// precision ("%3d %%"); "%%" is a percent sign. Arguments are checked: too few
// or one of the wrong kind is a failure, extra arguments are ignored.
using TKVArgs = QVariantList;

// Formats aFormat; returns false (and leaves aResult unspecified) on failure.
bool gTryFormat(const QString &aFormat, const TKVArgs &aArgs, QString &aResult);
