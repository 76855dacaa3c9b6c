#include "qelcomponents/src/QELProxyStyle.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>

int TQELProxyStyle::styleHint(StyleHint aHint, const QStyleOption *aOption, const QWidget *aWidget,
                              QStyleHintReturn *aReturnData) const
{
    switch (aHint) {
    case SH_ToolTip_WakeUpDelay:
        return 1000;
    case SH_ToolTip_FallAsleepDelay:
        return 0;
    default:
        return QProxyStyle::styleHint(aHint, aOption, aWidget, aReturnData);
    }
}

void gSetupApplicationHints()
{
    if (!dynamic_cast<TQELProxyStyle *>(QApplication::style()))
        QApplication::setStyle(new TQELProxyStyle);
    QPalette p = QToolTip::palette();
    p.setColor(QPalette::ToolTipBase, QColor(0, 255, 255));
    p.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(p);
}
