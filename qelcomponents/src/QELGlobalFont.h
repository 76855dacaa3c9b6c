#pragma once

#include <QFont>
#include <QString>

// The fonts every window of the program uses: a window font and a content
// font (memo and other text-content controls), each a family, a size and an
// offset added to the size. Filled from the options at start-up.
struct TQELGlobalFontSettings {
    QString FontName = QStringLiteral("Arial");
    QString ContentFontName = QStringLiteral("Tahoma");
    int FontSize = 10;
    int ContentFontSize = 10;
    int FontOffset = 0;
    int ContentFontOffset = 0;
};

TQELGlobalFontSettings &gGlobalFontSettings();

// Font sizes stay readable and sane whatever the options hold.
int gClampFontSize(int aSize);

// aBase with the configured family (only when that family is installed) and
// the size aSize + aOffset clamped to 6..60.
QFont gApplyFontOverride(const QFont &aBase, const QString &aFamily, int aSize, int aOffset);

// Whether a font family is installed on this system.
bool gIsFontInstalled(const QString &aFamily);
