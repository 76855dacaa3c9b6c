/*
 * Builds the splash and info window in code: the product name, the version and norm lines, the
 * rich-text notice, a check box for hiding the window at start-up, and the quit and accept
 * buttons. Accept stores the check box in the configuration and ends the modal with 1. Quit ends
 * it with 2 and emits QuitRequested. In info mode the quit button is hidden and accept reads OK.
 * VersionLine, NormLine and NoticeHtml are static, so the texts can be had without building a
 * window.
 */
#include "src/shell/FSplash.h"

#include "qelcomponents/src/QELHtmlText.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVMessages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSplash::TfrmSplash(QWidget *aOwner, bool aInfoForm)
    : TFormKALVORAAbs(aOwner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("KALVORA"));
    // WA_StyledBackground lets the style sheet paint this widget's own background; the selector
    // names the class, so only the window gets the white background and border, not its labels.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("TfrmSplash { background: white; border: 1px solid #004A95; }"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);

    auto *product = new QLabel(QStringLiteral("KALVORA"), this);
    product->setObjectName(QStringLiteral("lblProduct"));
    QFont pf = product->font();
    pf.setPointSize(28);
    pf.setBold(true);
    product->setFont(pf);
    product->setStyleSheet(QStringLiteral("color: #004A95;"));
    layout->addWidget(product);

    auto *version = new QLabel(VersionLine(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(version);
    auto *norm = new QLabel(NormLine(), this);
    norm->setObjectName(QStringLiteral("lblNorm"));
    layout->addWidget(norm);

    auto *notice = new QLabel(this);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setTextFormat(Qt::RichText);
    notice->setWordWrap(true);
    notice->setText(gHtmlFontSizesToPoints(NoticeHtml()));
    // The minimum width keeps the word-wrapped notice from shrinking to a narrow column when
    // adjustSize below computes the window's size.
    notice->setMinimumWidth(520);
    layout->addSpacing(12);
    // Stretch factor 1 gives the notice any extra height, so the check box and buttons stay at the
    // bottom.
    layout->addWidget(notice, 1);

    FHide = new QCheckBox(QStringLiteral("Dieses Fenster beim Programmstart nicht mehr anzeigen"), this);
    FHide->setObjectName(QStringLiteral("chkHideStartupSplash"));
    // The check box starts from the stored setting, so reopening the window shows the user's last
    // choice.
    FHide->setChecked(gCfgMgr().GetHideStartupSplash());
    layout->addWidget(FHide);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FQuit = new QPushButton(QStringLiteral("KALVORA verlassen"), this);
    FQuit->setObjectName(QStringLiteral("btnQuit"));
    FAccept = new QPushButton(QStringLiteral("Ich akzeptiere die Bedingungen"), this);
    FAccept->setObjectName(QStringLiteral("btnAccept"));
    FAccept->setDefault(true);
    buttons->addWidget(FQuit);
    buttons->addWidget(FAccept);
    layout->addLayout(buttons);

    // Info mode has nothing to refuse: only one button is left, and it still runs the accept
    // handler below.
    if (aInfoForm) {
        FQuit->hide();
        FAccept->setText(QStringLiteral("OK"));
    }

    connect(FAccept, &QPushButton::clicked, this, [this] {
        // Only accepting writes the check box back; quitting leaves the stored setting as it was.
        gCfgMgr().SetHideStartupSplash(FHide->isChecked());
        SetModalResult(1);
    });
    connect(FQuit, &QPushButton::clicked, this, [this] {
        SetModalResult(2);
        emit QuitRequested();
    });

    adjustSize();
    // Centred on the owner's frame, which includes the title bar; without an owner the window
    // stays where Qt places it.
    if (aOwner)
        move(aOwner->frameGeometry().center() - rect().center());
}

QString TfrmSplash::VersionLine() { return gGetVersionTriple() + QStringLiteral(" build ") + gGetBuildNumber(); }

QString TfrmSplash::NormLine() { return QStringLiteral("ISO 13849-1:2023, ISO 13849-2:2012"); }

QString TfrmSplash::NoticeHtml()
{
    // The notice is a heading from the first catalog text, then the next two texts separated by a
    // line break, in a smaller Arial font.
    return QStringLiteral("<FONT size=\"10\"><B><U>") + gLoadMessage(0, 37300) + QStringLiteral("</U></B></FONT><br>") +
           QStringLiteral("<FONT  size=\"9\" face=\"Arial\">") + gLoadMessage(1, 37300) + QStringLiteral("<br>") +
           gLoadMessage(2, 37300) + QStringLiteral("</FONT>");
}
