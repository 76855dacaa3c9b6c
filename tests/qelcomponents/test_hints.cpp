// Hints of the program's controls: they stay up while the mouse rests on
// the control and go when it leaves.
#include "qelcomponents/src/QELProxyStyle.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

QWidget *VisibleHintWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    return nullptr;
}

void RestMouseOn(QWidget &aControl)
{
    const QPoint local(5, 5);
    QHelpEvent help(QEvent::ToolTip, local, aControl.mapToGlobal(local));
    QApplication::sendEvent(&aControl, &help);
}

} // namespace

TEST(Hints, StayUntilTheMouseLeavesTheControl)
{
    gSetupApplicationHints();
    QPushButton button(QStringLiteral("Speichern"));
    button.setToolTip(QStringLiteral("Speichert das Projekt"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));

    RestMouseOn(button);
    QWidget *hint = VisibleHintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Speichert das Projekt"));
    // No timer takes the hint down while the mouse stays: Qt's own expires
    // after about ten seconds.
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(hint);
    for (const auto &t : timers)
        EXPECT_GE(t.interval, 60 * 60 * 1000) << "a timer of " << t.interval << " ms would hide the hint";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 2000);
}

TEST(Hints, ControlsWithoutHintShowNone)
{
    gSetupApplicationHints();
    QPushButton button(QStringLiteral("OK"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    RestMouseOn(button);
    EXPECT_EQ(VisibleHintWindow(), nullptr);
}
