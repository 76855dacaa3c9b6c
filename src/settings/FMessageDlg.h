#pragma once

#include "src/settings/KVDialogs.h"

#include <QColor>
#include <QDialog>
#include <QRect>

class QLabel;
class QPushButton;
class QScrollArea;

// The program's styled message dialog: a blue caption bar with picture and
// caption, a pale yellow body with the message (bold and line-break markup
// only) and a product line, and a grey button area.
class TfrmMessageDlg : public QDialog {
    Q_OBJECT
public:
    // aWorkArea: the screen work area the size limits refer to; empty means
    // the work area of the owner's screen.
    TfrmMessageDlg(const TMessageDlgRequest &aRequest, QWidget *aOwner, const QRect &aWorkArea = QRect());

    QString BodyHtml() const { return FBodyHtml; }
    QList<QPushButton *> Buttons() const { return FButtons; }
    QPushButton *DefaultButton() const;
    QFont BodyFont() const { return FBodyFont; }

protected:
    void reject() override;

private:
    void BuildButtons(const TMessageDlgRequest &aRequest);
    void ApplyGeometry(const QRect &aWorkArea, QWidget *aOwner);

    QString FBodyHtml;
    QFont FBodyFont;
    QLabel *FBody = nullptr;
    QScrollArea *FScroll = nullptr;
    TMsgDlgBtn FDefaultKind = mbOK;
    QList<QPushButton *> FButtons;
    QList<TMsgDlgBtn> FKinds;
};

// Texts of the dialog, from the message catalog.
QString gDialogCaption(TMsgDlgType aType);
QString gDialogButtonCaption(TMsgDlgBtn aBtn);
// Name of the title-bar picture for a dialog type (empty for custom boxes).
QString gDialogIconName(TMsgDlgType aType);

// The message as HTML: CR becomes <BR>, LF is dropped, "<B>", "</B>" and
// "<BR>" are kept, and so are the escapes "&lt;", "&gt;", "&amp;" and
// "&quot;" (text from outside is put into a message escaped); every other
// '&', '<', '>' is written as an entity.
QString gMessageTextToHtml(const QString &aText);
// "KALVORA (v.<full version>)".
QString gMessageDlgProductLine();
// The body: converted message (with two line breaks appended) and the product
// line in a smaller grey font.
QString gMessageDlgBodyHtml(const QString &aText, int aBodyFontSize);

// Largest dialog size: each option value below 1 means 95 % of the work area.
QSize gMessageDlgMaxSize(int aOptionWidth, int aOptionHeight, const QRect &aWorkArea);

// Button colour arithmetic: each channel moves towards white (lighten) or
// black (darken) by aPercent, rounded to the nearest integer.
QColor gLightenColor(const QColor &aColor, int aPercent);
QColor gDarkenColor(const QColor &aColor, int aPercent);

// The fixed colours of the dialog.
inline const QColor cMsgDlgCaptionFill(0x00, 0x4A, 0x95);
inline const QColor cMsgDlgBodyFill(0xFF, 0xFF, 0xD0);
inline const QColor cMsgDlgButtonAreaFill(0xD9, 0xD9, 0xD9);
