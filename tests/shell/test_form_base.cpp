// The window base class every window of the program derives from.
#include "qelcomponents/src/QELGlobalFont.h"
#include "src/common/FKALVORAAbs.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// The probe counts AfterFormShow calls and inherits the base constructors.
class TfrmProbe : public TFormKALVORAAbs {
public:
    using TFormKALVORAAbs::TFormKALVORAAbs;
    int AfterShowCalls = 0;

protected:
    void AfterFormShow() override { ++AfterShowCalls; }
};

} // namespace

// Escape leaves the window open until SetCloseWindowsOnExcape(true), and Alt+F4 never closes it.
TEST(FormBase, EscapeClosesOnlyWhenAskedAndAltF4IsSwallowed)
{
    TfrmProbe form;
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(&form, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(form.isVisible());
    form.SetCloseWindowsOnExcape(true);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST(FormBase, AfterShowHookRunsOnlyWhenEnabled)
{
    TfrmProbe quiet;
    quiet.show();
    // Pending events are processed so that a deferred hook would have had its chance to run.
    QCoreApplication::processEvents();
    EXPECT_EQ(quiet.AfterShowCalls, 0);

    TfrmProbe hooked;
    hooked.SetEnableAfterFormShow(true);
    hooked.show();
    // The hook is deferred past show() and runs exactly once after events are processed.
    EXPECT_EQ(hooked.AfterShowCalls, 0); // not while the window is still being shown
    QCoreApplication::processEvents();
    EXPECT_EQ(hooked.AfterShowCalls, 1);
}

TEST(FormBase, FormClosedNotifiesItsListeners)
{
    TfrmProbe form;
    QSignalSpy spy(&form, &TFormKALVORAAbs::OnFormStateChanged);
    form.SetFormClosed(true);
    EXPECT_TRUE(form.FormClosed());
    // One SetFormClosed(true) must emit exactly one state signal.
    EXPECT_EQ(spy.count(), 1);
}

TEST(FormBase, ComponentSetupAppliesClampedFontsAndAsksPerControl)
{
    TQELGlobalFontSettings saved = gGlobalFontSettings();
    gGlobalFontSettings().FontSize = 58;
    gGlobalFontSettings().FontOffset = 10;
    gGlobalFontSettings().ContentFontSize = 3;
    gGlobalFontSettings().ContentFontOffset = 0;
    gGlobalFontSettings().FontName = QStringLiteral("No Such Font Family");

    TfrmProbe form;
    auto *edit = new QLineEdit(&form);
    edit->setPlaceholderText(QStringLiteral("Name des Projekts"));
    auto *memo = new QTextEdit(&form);
    auto *kept = new QLineEdit(&form);
    kept->setObjectName(QStringLiteral("kept"));
    QFont keptFont = kept->font();
    keptFont.setPointSize(21);
    kept->setFont(keptFont);
    const QString familyBefore = edit->font().family();
    // Setting aApply to false vetoes the font setup for that widget, so "kept" keeps its 21-point
    // font.
    form.OnSetupComponent = [](QWidget *aComponent, bool &aApply) {
        if (aComponent->objectName() == QLatin1String("kept"))
            aApply = false;
    };
    form.SetupComponents();

    // Sizes are clamped: 58 + 10 = 68 becomes 60, and content size 3 becomes 6. An uninstalled
    // family is not applied, and a placeholder text is copied to the tool tip.
    EXPECT_EQ(edit->font().pointSize(), 60);       // 58 + 10, clamped
    EXPECT_EQ(memo->font().pointSize(), 6);        // content font 3, clamped
    EXPECT_EQ(edit->font().family(), familyBefore); // not installed: not replaced
    EXPECT_EQ(kept->font().pointSize(), 21);
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Name des Projekts"));
    // The global font settings are restored; with no ASSERT above, this line always runs.
    gGlobalFontSettings() = saved;
}
