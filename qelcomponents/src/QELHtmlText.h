#pragma once

#include <QString>

// Texts written for the program's HTML labels give <FONT size="n"> in
// points; Qt's rich text reads that attribute as an HTML step (1-7). This
// turns such sizes into point sizes Qt understands, leaving the rest as is.
QString gHtmlFontSizesToPoints(const QString &aHtml);
