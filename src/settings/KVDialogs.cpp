/*
 * Routes each message box request of the program. The g* helpers build a TMessageDlgRequest and
 * pass it to ShowBox, which gives it to an installed responder if there is one, otherwise shows
 * the styled TfrmMessageDlg or the platform's QMessageBox. Which of the two depends on whether the
 * options store is ready, not shut down, and asks for the custom dialog. Module state is the
 * responder, a default owner and a shutdown flag. A static initializer hands the message loader
 * and a notice function to the lower layers.
 */
#include "src/settings/KVDialogs.h"

#include "platform/os/KVUserNotice.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/FMessageDlg.h"
#include "src/settings/KVMessages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

IMessageDlgResponder *gResponder = nullptr;
// A QPointer becomes null when the widget is destroyed, so ShowBox then shows its box without an
// owner.
QPointer<QWidget> gDefaultOwner;
bool gShutdown = false;

QMessageBox::Icon IconOf(TMsgDlgType aType)
{
    switch (aType) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

// The platform's standard box, centred on the screen.
int ShowStandardDialog(const TMessageDlgRequest &aRequest, QWidget *aOwner)
{
    QMessageBox box(aOwner);
    box.setIcon(IconOf(aRequest.Type));
    box.setWindowTitle(gDialogCaption(aRequest.Type));
    box.setText(aRequest.Text);
    // Pairs each added button with its modal result; ActionRole keeps QMessageBox from giving the
    // buttons its own meanings.
    QList<QPair<QAbstractButton *, int>> results;
    for (TMsgDlgBtn b : aRequest.Buttons) {
        QPushButton *button = box.addButton(gDialogButtonCaption(b), QMessageBox::ActionRole);
        results.append({button, gModalResultOf(b)});
        if (b == aRequest.DefaultButton)
            box.setDefaultButton(button);
    }
    // With no matching default button, the first one becomes the default.
    if (!box.defaultButton() && !results.isEmpty())
        box.setDefaultButton(static_cast<QPushButton *>(results.first().first));
    box.adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    box.exec();
    // If the box closed without one of these buttons being clicked, nothing matches and the answer
    // is mrCancel.
    for (const auto &r : results)
        if (box.clickedButton() == r.first)
            return r.second;
    return mrCancel;
}

int ShowBox(const TMessageDlgRequest &aRequest, QWidget *aOwner)
{
    // A responder answers in place of any window, and the cursor is left untouched.
    if (gResponder)
        return gResponder->Respond(aRequest);
    if (!QApplication::instance())
        return mrCancel; // no GUI: nobody could answer

    QWidget *owner = aOwner ? aOwner : gDefaultOwner.data();
    // Whatever the program was busy with, the user answers with the arrow.
    QApplication::setOverrideCursor(Qt::ArrowCursor);

    int result = mrNone;
    // Until the options store is built (a box it shows while it reads) and
    // once it is gone, the standard dialog: asking the store then would
    // start a second build or meet a freed object.
    const TKVConfigMgr *options = gShutdown ? nullptr : gCfgMgrIfReady();
    const bool custom = options && options->UseCustomMessageDgl;
    if (custom) {
        TfrmMessageDlg dlg(aRequest, owner);
        result = dlg.exec();
    } else {
        result = ShowStandardDialog(aRequest, owner);
    }

    QApplication::restoreOverrideCursor();
    return result;
}

// The layers below the catalog (the registry, the options store) speak to
// the user through these boxes and texts; wherever boxes are linked in, they
// are in place before main() runs.
void ShowNotice(TKVNoticeKind aKind, const QString &aText)
{
    if (aKind == TKVNoticeKind::eError)
        gShowError(aText);
    else
        gShowInfo(aText);
}
// The comma expression runs gSetUserNotice during static initialization; keeping this constant is
// what performs the registration.
const bool gNoticeInstalled = (gSetUserNotice({&gLoadMessage, &ShowNotice}), true);

} // namespace

QList<TMsgDlgBtn> gButtonList(TMsgDlgButtons aButtons)
{
    QList<TMsgDlgBtn> list;
    // Bit b of the set stands for button b, so the list comes out in enum order from mbYes to
    // mbClose, whatever order the caller named them.
    for (int b = mbYes; b <= mbClose; ++b)
        if (aButtons & (1u << b))
            list.append(TMsgDlgBtn(b));
    return list;
}

int gModalResultOf(TMsgDlgBtn aBtn)
{
    switch (aBtn) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
    }
    // A value outside the enum gives mrNone.
    return mrNone;
}

int gMessageDlgButtons(const QString &aText, TMsgDlgType aType, const QList<TMsgDlgBtn> &aButtons, QWidget *aOwner,
                       int, TMsgDlgBtn aDefaultButton)
{
    TMessageDlgRequest request;
    request.Type = aType;
    request.Text = aText;
    request.Buttons = aButtons;
    // The default is the requested button when present, else the first.
    request.DefaultButton = aButtons.contains(aDefaultButton) || aButtons.isEmpty() ? aDefaultButton : aButtons.first();
    return ShowBox(request, aOwner);
}

int gMessageDlgDef(const QString &aText, TMsgDlgType aType, TMsgDlgButtons aButtons, QWidget *aOwner,
                   int aHelpContext, TMsgDlgBtn aDefaultButton)
{
    return gMessageDlgButtons(aText, aType, gButtonList(aButtons), aOwner, aHelpContext, aDefaultButton);
}

int gMessageDlg(const QString &aText, TMsgDlgType aType, TMsgDlgButtons aButtons, QWidget *aOwner, int aHelpContext)
{
    return gMessageDlgDef(aText, aType, aButtons, aOwner, aHelpContext, mbOK);
}

void gShowWarning(const QString &aText, QWidget *aOwner) { gMessageDlg(aText, mtWarning, gBtn(mbOK), aOwner); }
void gShowError(const QString &aText, QWidget *aOwner) { gMessageDlg(aText, mtError, gBtn(mbOK), aOwner); }
void gShowInfo(const QString &aText, QWidget *aOwner) { gMessageDlg(aText, mtInformation, gBtn(mbOK), aOwner); }

bool gAskYesNo(const QString &aText, QWidget *aOwner, TMsgDlgBtn aDefaultButton)
{
    // Only mrYes counts as true; No, Escape (which answers No in the styled box) or a box closed
    // otherwise give false.
    return gMessageDlgDef(aText, mtConfirmation, gBtns(mbYes, mbNo), aOwner, 0, aDefaultButton) == mrYes;
}

bool gAskOkCancel(const QString &aText, QWidget *aOwner, TMsgDlgBtn aDefaultButton)
{
    return gMessageDlgDef(aText, mtConfirmation, gBtns(mbOK, mbCancel), aOwner, 0, aDefaultButton) == mrOk;
}

bool gAskOkAbort(const QString &aText, QWidget *aOwner, TMsgDlgBtn aDefaultButton)
{
    return gMessageDlgDef(aText, mtConfirmation, gBtns(mbOK, mbAbort), aOwner, 0, aDefaultButton) == mrOk;
}

void gSetDefaultDialogOwner(QWidget *aOwner) { gDefaultOwner = aOwner; }
QWidget *gGetDefaultDialogOwner() { return gDefaultOwner.data(); }
// While set, ShowBox does not touch the options store and always shows the standard box.
void gSetDialogShutdown(bool aShutdown) { gShutdown = aShutdown; }

// Returns the previous responder so a caller can put it back; null restores real boxes.
IMessageDlgResponder *gSetMessageDlgResponder(IMessageDlgResponder *aResponder)
{
    IMessageDlgResponder *previous = gResponder;
    gResponder = aResponder;
    return previous;
}
