/*
 * Font helpers behind the program-wide font settings. The settings object is a function-local
 * static built on the first call. gApplyFontOverride copies the base font, swaps in the family
 * only when it is installed, and sets the offset size clamped to 6..60.
 */
#include "qelcomponents/src/QELGlobalFont.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>

TQELGlobalFontSettings &gGlobalFontSettings()
{
    static TQELGlobalFontSettings s;
    return s;
}

int gClampFontSize(int aSize) { return std::clamp(aSize, 6, 60); }

bool gIsFontInstalled(const QString &aFamily)
{
    if (aFamily.trimmed().isEmpty())
        return false;
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.begin(), families.end(),
                       [&](const QString &f) { return f.compare(aFamily, Qt::CaseInsensitive) == 0; });
}

QFont gApplyFontOverride(const QFont &aBase, const QString &aFamily, int aSize, int aOffset)
{
    QFont f = aBase;
    if (gIsFontInstalled(aFamily))
        f.setFamily(aFamily);
    f.setPointSize(gClampFontSize(aSize + aOffset));
    return f;
}
