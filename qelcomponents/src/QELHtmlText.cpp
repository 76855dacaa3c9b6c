/*
 * Moves each FONT size attribute into a point style, e.g. <FONT color="red" size="12" becomes
 * <FONT color="red" style="font-size:12pt".
 */
#include "qelcomponents/src/QELHtmlText.h"

#include <QRegularExpression>

QString gHtmlFontSizesToPoints(const QString &aHtml)
{
    static const QRegularExpression fontSize(QStringLiteral("<FONT([^>]*?)\\ssize=\"(\\d+)\""),
                                             QRegularExpression::CaseInsensitiveOption);
    QString html = aHtml;
    html.replace(fontSize, QStringLiteral("<FONT\\1 style=\"font-size:\\2pt\""));
    return html;
}
