#include "qelcomponents/src/QELProxyStyle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPalette>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace {

// Qt takes a hint down after about ten seconds; a hint here stays until the
// mouse leaves its control (the hint window goes on the control's Leave), so
// it is shown with a display time no user reaches.
constexpr int cHintDisplayTime = 24 * 60 * 60 * 1000;

class THintKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override
    {
        if (aEvent->type() != QEvent::ToolTip || !aWatched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(aWatched);
        if (widget->toolTip().isEmpty())
            return false; // views and other controls that compose their own hints
        const auto *help = static_cast<QHelpEvent *>(aEvent);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), cHintDisplayTime);
        return true;
    }
};

} // namespace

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
    static QPointer<THintKeeper> keeper;
    if (!keeper) {
        keeper = new THintKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
    QPalette p = QToolTip::palette();
    p.setColor(QPalette::ToolTipBase, QColor(0, 255, 255));
    p.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(p);
}
