/*
 * Implements the base window used across the program. Placement is written to and read from the
 * registry through gWriteRegInt and gReadRegInt, but only while the option
 * SaveAndRestoreFormProperty is on. SetupComponents gives every child control the global fonts.
 * Keys pass through FormKeyDown, then FormKeyPress, then QWidget. ShowModal, closeEvent,
 * SetModalResult and the destructor share FModalLoop: closing the window ends the modal loop, and
 * ShowModal then returns the stored result.
 */
#include "src/common/FKALVORAAbs.h"

#include "qelcomponents/src/QELGlobalFont.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/Configurator/KVRegistry.h"
#include "src/common/KVGlobalFunc.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

namespace {

// Panels whose sizes are remembered with the window, and which size.
const struct {
    // Object name looked up with findChild; it also starts the registry value name.
    const char *Name;
    // Chooses width or height, and the suffix "Width" or "Height" on the value name.
    bool Width;
} cRememberedPanels[] = {
    {"panelModulManagerParameter", true},
    {"panelModulManagerLeft", true},
    {"panelIniConfigManagerSFOpModes", false},
};
// Floor used on both save and load, so a collapsed panel never comes back narrower than 20 pixels.
constexpr int cMinPanelSize = 20;

bool OptionSaveAndRestore()
{
    try {
        // gCfgMgr can throw EKVError once the options are freed; in that case nothing is saved or
        // restored.
        return gCfgMgr().SaveAndRestoreFormProperty;
    } catch (const EKVError &) {
        // A window that outlives the options (freed at program end) keeps
        // its placement as it is: nothing is left to store it in.
        return false;
    }
}

} // namespace

TFormKALVORAAbs::TFormKALVORAAbs(QWidget *aParent, Qt::WindowFlags aFlags) : QWidget(aParent, aFlags) {}

TFormKALVORAAbs::~TFormKALVORAAbs()
{
    // Ends a modal loop that is still running when the window is destroyed.
    if (FModalLoop)
        FModalLoop->quit();
}

void TFormKALVORAAbs::SetFormClosed(bool aClosed)
{
    FFormClosed = aClosed;
    // Emitted on every call, even when the value is unchanged.
    emit OnFormStateChanged(this);
}

QString TFormKALVORAAbs::FormClassName() const
{
    // remove drops every occurrence, not just a prefix: "TFormMain" gives "Main" and "TfrmOptions"
    // gives "Options".
    QString name = QString::fromLatin1(metaObject()->className());
    name.remove(QStringLiteral("Tfrm"));
    name.remove(QStringLiteral("TForm"));
    return name;
}

QString TFormKALVORAAbs::FormStateSection() const { return QStringLiteral("Forms\\") + FormClassName(); }

// For a top-level window, normalGeometry gives the restored rectangle even while the window is
// maximised.
QRect TFormKALVORAAbs::DefaultPlacement() const { return isWindow() ? normalGeometry() : geometry(); }

void TFormKALVORAAbs::SaveFormState(bool aEmbedded)
{
    // Child widgets are handled only when aEmbedded is set.
    if (!OptionSaveAndRestore() || (!isWindow() && !aEmbedded))
        return;
    try {
        const QString section = FormStateSection();
        int state = cWindowStateNormal;
        // Minimised is tested first, so a window flagged both minimised and maximised is stored as
        // minimised.
        if (windowState() & Qt::WindowMinimized)
            state = cWindowStateMinimized;
        else if (windowState() & Qt::WindowMaximized)
            state = cWindowStateMaximized;
        // The normal-position rectangle, so that a maximised window comes
        // back to its former size when restored.
        const QRect r = isWindow() ? normalGeometry() : geometry();
        gWriteRegInt(section, QStringLiteral("WindowState"), state);
        gWriteRegInt(section, QStringLiteral("Top"), r.top());
        gWriteRegInt(section, QStringLiteral("Left"), r.left());
        // Right and Bottom hold left+width and top+height, not QRect::right(). For example, left
        // 100 and width 800 store Right 900, and LoadFormState subtracts back to width 800.
        gWriteRegInt(section, QStringLiteral("Right"), r.left() + r.width());
        gWriteRegInt(section, QStringLiteral("Bottom"), r.top() + r.height());
        for (const auto &p : cRememberedPanels) {
            // A panel missing from this window is skipped, so its stored value stays as it was.
            if (QWidget *panel = findChild<QWidget *>(QString::fromLatin1(p.Name))) {
                const QString name = QString::fromLatin1(p.Name) + (p.Width ? QStringLiteral("Width") : QStringLiteral("Height"));
                gWriteRegInt(section, name, std::max(cMinPanelSize, p.Width ? panel->width() : panel->height()));
            }
        }
    } catch (...) {
        // The window keeps its placement; registry errors were shown already.
    }
}

void TFormKALVORAAbs::LoadFormState(bool aEmbedded)
{
    if (!OptionSaveAndRestore() || (!isWindow() && !aEmbedded))
        return;
    try {
        const QString section = FormStateSection();
        const QRect d = DefaultPlacement();
        const int top = gReadRegInt(section, QStringLiteral("Top"), d.top(), false);
        const int left = gReadRegInt(section, QStringLiteral("Left"), d.left(), false);
        const int right = gReadRegInt(section, QStringLiteral("Right"), d.left() + d.width(), false);
        const int bottom = gReadRegInt(section, QStringLiteral("Bottom"), d.top() + d.height(), false);
        const int state = gReadRegInt(section, QStringLiteral("WindowState"), cWindowStateNormal, false);
        // A stored rectangle with no positive size is ignored, and the window keeps its current
        // geometry.
        if (right > left && bottom > top)
            setGeometry(left, top, right - left, bottom - top);
        // A window stored minimised opens normal: the user would not find it.
        if (state == cWindowStateMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        else
            setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        for (const auto &p : cRememberedPanels) {
            QWidget *panel = findChild<QWidget *>(QString::fromLatin1(p.Name));
            const QString name = QString::fromLatin1(p.Name) + (p.Width ? QStringLiteral("Width") : QStringLiteral("Height"));
            // Without a stored value the panel keeps the size its layout gives; otherwise it would
            // be fixed at the floor.
            if (!panel || !gRegValueExists(section, name))
                continue;
            // Fixes the panel's size: a stored 5 becomes 20, and the layout can no longer resize
            // it.
            const int size = std::max(cMinPanelSize, gReadRegInt(section, name, cMinPanelSize, false));
            if (p.Width)
                panel->setFixedWidth(size);
            else
                panel->setFixedHeight(size);
        }
    } catch (...) {
    }
}

void TFormKALVORAAbs::SetupComponents()
{
    const TQELGlobalFontSettings &g = gGlobalFontSettings();
    const QFont windowFont = gApplyFontOverride(font(), g.FontName, g.FontSize, g.FontOffset);
    // The window's own font is set before the children's fonts, which are derived next.
    setFont(windowFont);
    const auto children = findChildren<QWidget *>();
    for (QWidget *w : children) {
        bool apply = true;
        // The callback may clear apply to leave this control untouched.
        if (OnSetupComponent)
            OnSetupComponent(w, apply);
        if (!apply)
            continue;
        // Memo-like controls show content and take the content font.
        const bool content = qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
        // Each control's font is built from its own current font, so other attributes are kept.
        w->setFont(content ? gApplyFontOverride(w->font(), g.ContentFontName, g.ContentFontSize, g.ContentFontOffset)
                           : gApplyFontOverride(w->font(), g.FontName, g.FontSize, g.FontOffset));
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // Replaces any style sheet the line edit already had.
            edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #A0A0A0; }"));
            if (edit->toolTip().isEmpty())
                edit->setToolTip(edit->placeholderText());
        }
    }
}

int TFormKALVORAAbs::ShowModal()
{
    // Reset so that a window closed without SetModalResult returns 0.
    FModalResult = 0;
    setWindowModality(Qt::ApplicationModal);
    // Keeps the object alive after close, so FModalResult can still be read once exec returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    show();
    QEventLoop loop;
    // Lets closeEvent and the destructor quit this loop.
    FModalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    FModalLoop = nullptr;
    return FModalResult;
}

void TFormKALVORAAbs::SetModalResult(int aResult)
{
    FModalResult = aResult;
    // A nonzero result closes the window, and closeEvent then ends the loop; a result of 0 is only
    // stored.
    if (aResult != 0)
        close();
}

void TFormKALVORAAbs::FormKeyDown(QKeyEvent *aEvent)
{
    // Alt+F4 is not a way to close the program's windows.
    if (aEvent->key() == Qt::Key_F4 && (aEvent->modifiers() & Qt::AltModifier)) {
        // Accepted, so keyPressEvent stops and QWidget never sees Alt+F4.
        aEvent->accept();
        return;
    }
    if (aEvent->key() == Qt::Key_Escape && FCloseWindowsOnExcape) {
        aEvent->accept();
        close();
        return;
    }
    // Marks the key as unhandled, so keyPressEvent passes it on.
    aEvent->ignore();
}

// By default nothing is handled, so keys that produce text reach QWidget.
void TFormKALVORAAbs::FormKeyPress(QKeyEvent *aEvent) { aEvent->ignore(); }

void TFormKALVORAAbs::keyPressEvent(QKeyEvent *aEvent)
{
    FormKeyDown(aEvent);
    if (aEvent->isAccepted())
        return;
    // FormKeyPress is called only for keys that produce text.
    if (!aEvent->text().isEmpty()) {
        FormKeyPress(aEvent);
        if (aEvent->isAccepted())
            return;
    }
    QWidget::keyPressEvent(aEvent);
}

void TFormKALVORAAbs::showEvent(QShowEvent *aEvent)
{
    QWidget::showEvent(aEvent);
    // Runs after the window is on screen and the showing code has returned.
    QTimer::singleShot(0, this, [this] {
        if (FEnableAfterFormShow)
            AfterFormShow();
    });
}

void TFormKALVORAAbs::closeEvent(QCloseEvent *aEvent)
{
    QWidget::closeEvent(aEvent);
    // If a handler refuses the close, the modal loop keeps running.
    if (aEvent->isAccepted() && FModalLoop)
        FModalLoop->quit();
}
