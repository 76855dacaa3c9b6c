#pragma once

#include <QList>
#include <QString>

class QWidget;

// Message boxes. Every box of the program goes through these functions; they
// show the program's styled dialog (option UseCustomMessageDgl) or the
// platform's standard one, and return the modal result of the pressed button.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };

// A set of buttons: bit n stands for the button with ordinal n.
using TMsgDlgButtons = quint16;
constexpr TMsgDlgButtons gBtn(TMsgDlgBtn aBtn) { return TMsgDlgButtons(1u << aBtn); }
template <class... B>
constexpr TMsgDlgButtons gBtns(B... aBtns) { return TMsgDlgButtons((0u | ... | (1u << aBtns))); }
// The buttons of a set, in ordinal order.
QList<TMsgDlgBtn> gButtonList(TMsgDlgButtons aButtons);

// Modal results.
enum : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14
};
int gModalResultOf(TMsgDlgBtn aBtn);

int gMessageDlg(const QString &aText, TMsgDlgType aType, TMsgDlgButtons aButtons, QWidget *aOwner = nullptr,
                int aHelpContext = 0);
int gMessageDlgDef(const QString &aText, TMsgDlgType aType, TMsgDlgButtons aButtons, QWidget *aOwner,
                   int aHelpContext, TMsgDlgBtn aDefaultButton);
int gMessageDlgButtons(const QString &aText, TMsgDlgType aType, const QList<TMsgDlgBtn> &aButtons, QWidget *aOwner,
                       int aHelpContext, TMsgDlgBtn aDefaultButton);

void gShowWarning(const QString &aText, QWidget *aOwner = nullptr);
void gShowError(const QString &aText, QWidget *aOwner = nullptr);
void gShowInfo(const QString &aText, QWidget *aOwner = nullptr);
bool gAskYesNo(const QString &aText, QWidget *aOwner = nullptr, TMsgDlgBtn aDefaultButton = mbYes);
bool gAskOkCancel(const QString &aText, QWidget *aOwner = nullptr, TMsgDlgBtn aDefaultButton = mbOK);
bool gAskOkAbort(const QString &aText, QWidget *aOwner = nullptr, TMsgDlgBtn aDefaultButton = mbOK);

// The window that owns boxes shown without an owner (the main window).
void gSetDefaultDialogOwner(QWidget *aOwner);
QWidget *gGetDefaultDialogOwner();

// Once shutdown has begun, boxes use the platform's standard dialog.
void gSetDialogShutdown(bool aShutdown);

// --- Seam for tests -------------------------------------------------------
// A box about to be shown, as the user would see it.
struct TMessageDlgRequest {
    TMsgDlgType Type = mtInformation;
    QString Text;
    QList<TMsgDlgBtn> Buttons;
    TMsgDlgBtn DefaultButton = mbOK;
};

// When installed, answers every box instead of showing it.
class IMessageDlgResponder {
public:
    virtual ~IMessageDlgResponder() = default;
    virtual int Respond(const TMessageDlgRequest &aRequest) = 0;
};
// Installs a responder (nullptr removes it); returns the previous one.
IMessageDlgResponder *gSetMessageDlgResponder(IMessageDlgResponder *aResponder);
