/*
 * Builds the program's styled message box: a frameless modal QDialog stacked from a caption bar
 * that also drags the window, a painted body panel holding a scrollable rich-text label, and a
 * centred button row. Free helpers turn the request's type and buttons into captions, pictures and
 * results, convert the plain message into restricted HTML and work out the size limit and button
 * colours. The constructor builds the parts top to bottom and lets BuildButtons create the buttons
 * and choose the default. ApplyGeometry runs last because it measures the finished label to size
 * and centre the window. Fonts and size limits come from the options store, with fixed values when
 * it throws EKVError.
 */
#include "src/settings/FMessageDlg.h"

#include "qelcomponents/src/QELGlobalFont.h"
#include "qelcomponents/src/QELHtmlText.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVMessages.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Also subtracted in ApplyGeometry from the height left for text; the 24 px picture drawn 3 px
// down is centred in it (3 + 24 + 3 = 30).
constexpr int cCaptionBarHeight = 30;
// Used for the body's left, right and top padding and the button row's sides; ApplyGeometry counts
// it twice in the horizontal chrome.
constexpr int cMargin = 16;
constexpr int cCornerRadius = 5;
// Applied after the font override, so a large configured default font cannot make the body text
// bigger than this.
constexpr int cBodyFontCap = 14;
// Lower bound in pixels for the text width in every clamp of ApplyGeometry, even on a tiny work
// area.
constexpr int cMinTextWidth = 200;
// Characters of the body font on one line of a long message.
constexpr int cReadableLineChars = 80;

// A rectangle with only its top corners rounded.
QPainterPath TopRoundedRect(const QRectF &r, qreal radius)
{
    // The path runs clockwise from the bottom-left. Each quadTo uses the corner itself as control
    // point to curve between the points one radius away. closeSubpath draws the square bottom edge
    // back to the start.
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.left(), r.top(), r.left() + radius, r.top());
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

// Caption bar: blue, rounded top corners, picture and white caption; the
// dialog has no system frame, so the bar also moves it.
class TCaptionBar : public QWidget {
public:
    // The font is set on the widget so that the painter in paintEvent draws the caption with it.
    TCaptionBar(const QString &aCaption, const QIcon &aIcon, const QFont &aFont, QWidget *aParent)
        : QWidget(aParent), FCaption(aCaption), FIcon(aIcon)
    {
        setFixedHeight(cCaptionBarHeight);
        setFont(aFont);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(TopRoundedRect(rect(), cCornerRadius), cMsgDlgCaptionFill);
        // Left edge of the caption text: 8 px padding, moved 32 px further (24 px picture plus 8
        // px gap) only when there is a picture.
        int x = 8;
        if (!FIcon.isNull()) {
            FIcon.paint(&p, QRect(x, 3, 24, 24));
            x += 32;
        }
        p.setPen(Qt::white);
        // Full bar height with AlignVCenter centres the caption vertically; 8 px are kept free on
        // the right.
        p.drawText(QRect(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, FCaption);
    }
    // Remembers where the press was relative to the window's top-left. For example, window at
    // (100,100) pressed at global (150,110) gives offset (50,10); dragging to (300,200) then moves
    // the window to (250,190).
    void mousePressEvent(QMouseEvent *e) override { FDragOffset = e->globalPosition().toPoint() - window()->pos(); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // Only a held left button drags; other buttons still reset the offset on press but never
        // move the window.
        if (e->buttons() & Qt::LeftButton)
            window()->move(e->globalPosition().toPoint() - FDragOffset);
    }

private:
    QString FCaption;
    QIcon FIcon;
    QPoint FDragOffset;
};

// Body: pale yellow with a black border and rounded top corners.
class TBodyPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1 px pen on pixel centres, so the border is sharp and not
        // cut off at the widget's edge.
        const QPainterPath path = TopRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cCornerRadius);
        p.fillPath(path, cMsgDlgBodyFill);
        p.setPen(QPen(Qt::black, 1));
        p.drawPath(path);
    }
};

// An empty or unknown name, as for custom boxes, gives a null icon, which makes the caption bar
// leave out the picture.
QIcon LoadDialogIcon(const QString &aName, const QStyle *aStyle)
{
    // The pictures are the platform's own message-box pictures, looked up by
    // the names the dialog uses for them.
    if (aName == QLatin1String("KV_ICO_WARNING_32"))
        return aStyle->standardIcon(QStyle::SP_MessageBoxWarning);
    if (aName == QLatin1String("KV_ICO_ERROR_32"))
        return aStyle->standardIcon(QStyle::SP_MessageBoxCritical);
    if (aName == QLatin1String("KV_ICO_INFORMATION_32"))
        return aStyle->standardIcon(QStyle::SP_MessageBoxInformation);
    if (aName == QLatin1String("KV_ICO_QUESTION_32"))
        return aStyle->standardIcon(QStyle::SP_MessageBoxQuestion);
    return {};
}

// The fixed family and size are the starting point; gApplyFontOverride adjusts them from the
// options' default font, size and offset.
QFont OverriddenFont(const QString &aFamily, int aSize)
{
    QFont f(aFamily);
    f.setPointSize(aSize);
    try {
        const TKVConfigMgr &cfg = gCfgMgr();
        return gApplyFontOverride(f, cfg.DefaultFont, cfg.DefaultFontSize, cfg.DefaultFontOffset);
    } catch (const EKVError &) {
        return f; // options gone at shutdown: the dialog's own fonts
    }
}

} // namespace

// Custom boxes get an empty caption; their caption bar is hidden anyway.
QString gDialogCaption(TMsgDlgType aType)
{
    switch (aType) {
    case mtWarning: return gLoadMessage(7720, 30000);
    case mtError: return gLoadMessage(7721, 30000);
    case mtInformation: return gLoadMessage(7722, 30000);
    case mtConfirmation: return gLoadMessage(7723, 30000);
    case mtCustom: break;
    }
    return {};
}

QString gDialogButtonCaption(TMsgDlgBtn aBtn)
{
    struct TEntry { int Number; const char *Fallback; };
    // Indexed directly by the TMsgDlgBtn value, so the entries must stay in the enum's order, not
    // in the order of their numbers.
    static const TEntry cCaptions[] = {
        {7724, "Yes"}, {7725, "No"}, {7726, "OK"}, {7727, "Cancel"}, {7731, "Abort"}, {7732, "Retry"},
        {7733, "Ignore"}, {7734, "All"}, {7735, "No to all"}, {7736, "Yes to all"}, {7728, "Help"}, {7737, "Close"},
    };
    const TEntry &e = cCaptions[aBtn];
    const QString text = gLoadMessage(e.Number, 30000);
    // Without a message library a box would have blank buttons the user
    // cannot tell apart; the English word keeps it answerable.
    return text.isEmpty() ? QString::fromLatin1(e.Fallback) : text;
}

QString gDialogIconName(TMsgDlgType aType)
{
    switch (aType) {
    case mtWarning: return QStringLiteral("KV_ICO_WARNING_32");
    case mtError: return QStringLiteral("KV_ICO_ERROR_32");
    case mtInformation: return QStringLiteral("KV_ICO_INFORMATION_32");
    case mtConfirmation: return QStringLiteral("KV_ICO_QUESTION_32");
    case mtCustom: break;
    }
    return {};
}

// Works character by character. LF is dropped and CR becomes <BR>, so CRLF yields one break and a
// lone LF none. For example "a<b\r\nc" becomes "a&lt;b<BR>c".
QString gMessageTextToHtml(const QString &aText)
{
    // Besides the three tags, the escapes of text that came from outside
    // (QString::toHtmlEscaped) show as the characters they stand for.
    static const QString cKeptTags[] = {QStringLiteral("<B>"),    QStringLiteral("</B>"),  QStringLiteral("<BR>"),
                                        QStringLiteral("&lt;"),   QStringLiteral("&gt;"),  QStringLiteral("&amp;"),
                                        QStringLiteral("&quot;")};
    QString html;
    html.reserve(aText.size() + 32);
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText.at(i);
        if (c == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('\r')) {
            html += QLatin1String("<BR>");
            continue;
        }
        if (c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            bool kept = false;
            for (const QString &tag : cKeptTags) {
                // Tags are matched case-sensitively at position i and the first match wins. i
                // skips the tag's remaining characters; the loop's ++i adds the last one (for
                // "<BR>", i += 3 then ++i).
                if (QStringView(aText).mid(i).startsWith(tag)) {
                    html += tag;
                    i += tag.size() - 1;
                    kept = true;
                    break;
                }
            }
            if (kept)
                continue;
            // Anything not in the kept list is escaped, so "<I>" or a lower-case "<b>" appears
            // literally in the message.
            html += c == QLatin1Char('&') ? QLatin1String("&amp;")
                    : c == QLatin1Char('<') ? QLatin1String("&lt;")
                                            : QLatin1String("&gt;");
            continue;
        }
        html += c;
    }
    return html;
}

QString gMessageDlgProductLine()
{
    return QStringLiteral("%1 (v.%2)").arg(QStringLiteral("KALVORA"), gGetFullVersion());
}

QString gMessageDlgBodyHtml(const QString &aText, int aBodyFontSize)
{
    // The product line is 4 steps smaller than the body but at least 6: body 14 gives 10, body 10
    // and below give 6.
    const int productSize = aBodyFontSize >= 10 ? aBodyFontSize - 4 : 6;
    // The appended "\r\n\r\n" turns into two <BR>, leaving a blank line between the message and
    // the right-aligned product line.
    return QStringLiteral("<P align=\"left\">%1</P><P align=\"right\"><FONT color=\"#565656\" size=\"%2\">%3</FONT></P>")
        .arg(gMessageTextToHtml(aText + QLatin1String("\r\n\r\n")))
        .arg(productSize)
        .arg(gMessageDlgProductLine());
}

QSize gMessageDlgMaxSize(int aOptionWidth, int aOptionHeight, const QRect &aWorkArea)
{
    // Integer percentages truncate: a 1920x1080 work area with both options at 0 gives 1824x1026.
    const int w = aOptionWidth < 1 ? int(aWorkArea.width() * 95 / 100) : aOptionWidth;
    const int h = aOptionHeight < 1 ? int(aWorkArea.height() * 95 / 100) : aOptionHeight;
    return {w, h};
}

QColor gLightenColor(const QColor &aColor, int aPercent)
{
    // Each channel moves aPercent of its distance to 255; lround rounds halves away from zero. For
    // example 208 lightened by 50 % gives 208 + round(23.5) = 232.
    auto ch = [&](int c) { return std::clamp(c + int(std::lround((255 - c) * aPercent / 100.0)), 0, 255); };
    return QColor(ch(aColor.red()), ch(aColor.green()), ch(aColor.blue()));
}

QColor gDarkenColor(const QColor &aColor, int aPercent)
{
    // Each channel loses aPercent of its own value: 255 darkened by 30 % gives 255 - round(76.5) =
    // 178.
    auto ch = [&](int c) { return std::clamp(c - int(std::lround(c * aPercent / 100.0)), 0, 255); };
    return QColor(ch(aColor.red()), ch(aColor.green()), ch(aColor.blue()));
}

// Frameless, so TCaptionBar stands in for the system title bar and does the moving; the window
// stays on top of others.
TfrmMessageDlg::TfrmMessageDlg(const TMessageDlgRequest &aRequest, QWidget *aOwner, const QRect &aWorkArea)
    : QDialog(aOwner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmMessageDlg"));
    setModal(true);
    const QString caption = gDialogCaption(aRequest.Type);
    setWindowTitle(caption);

    const QFont captionFont = OverriddenFont(QStringLiteral("Arial"), 10);
    FBodyFont = OverriddenFont(QStringLiteral("Tahoma"), 10);
    if (FBodyFont.pointSize() > cBodyFontCap)
        FBodyFont.setPointSize(cBodyFontCap);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *captionBar = new TCaptionBar(caption, LoadDialogIcon(gDialogIconName(aRequest.Type), style()),
                                       captionFont, this);
    // Custom boxes have no caption bar; the body's rounded top corners then form the dialog's top
    // edge.
    captionBar->setVisible(aRequest.Type != mtCustom);
    layout->addWidget(captionBar);

    auto *body = new TBodyPanel(this);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(cMargin, cMargin, cMargin, 0);
    auto *scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area and its viewport stay transparent so TBodyPanel's painted fill is what shows
    // behind the text.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    FBodyHtml = gMessageDlgBodyHtml(aRequest.Text, FBodyFont.pointSize());
    FBody = new QLabel;
    FBody->setObjectName(QStringLiteral("lblMessage"));
    FBody->setAutoFillBackground(false);
    FBody->setTextFormat(Qt::RichText);
    // FBodyHtml keeps the unconverted HTML for BodyHtml(); the label shows the converted form, and
    // ApplyGeometry measures that label text.
    FBody->setText(gHtmlFontSizesToPoints(FBodyHtml));
    FBody->setFont(FBodyFont);
    FBody->setWordWrap(true);
    FBody->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets the user select and copy the message; links and editing stay off.
    FBody->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroll->setWidget(FBody);
    FBody->setAutoFillBackground(false); // setWidget turned it on; the body fill shows through
    bodyLayout->addWidget(scroll);
    FScroll = scroll;
    layout->addWidget(body, 1);

    auto *buttonArea = new QWidget(this);
    buttonArea->setObjectName(QStringLiteral("pnlButtons"));
    // Without autoFillBackground the palette's Window colour would not be painted behind the
    // buttons.
    buttonArea->setAutoFillBackground(true);
    QPalette pal = buttonArea->palette();
    pal.setColor(QPalette::Window, cMsgDlgButtonAreaFill);
    buttonArea->setPalette(pal);
    auto *buttonLayout = new QHBoxLayout(buttonArea);
    buttonLayout->setContentsMargins(cMargin, 8, cMargin, 8);
    // Together with the stretch added after the buttons, this keeps the buttons centred in the
    // row.
    buttonLayout->addStretch(1);
    layout->addWidget(buttonArea);

    const QFont buttonFont = OverriddenFont(QStringLiteral("Arial"), 10);
    // Buttons are created without a parent; adding them to buttonLayout below places them in the
    // button area.
    BuildButtons(aRequest);
    for (QPushButton *b : std::as_const(FButtons)) {
        b->setFont(buttonFont);
        buttonLayout->addWidget(b);
    }
    buttonLayout->addStretch(1);

    // Must stay last: it measures the label and the finished layout to choose the window's size
    // and position.
    ApplyGeometry(aWorkArea, aOwner);
}

void TfrmMessageDlg::BuildButtons(const TMessageDlgRequest &aRequest)
{
    // Stored first because DefaultButton, called at the end of this method, looks it up.
    FDefaultKind = aRequest.DefaultButton;
    // Normal buttons are the grey lightened by 70 % (217 + round(38 × 0.7) = 244, #f4f4f4); hover
    // and focus use lightened body yellow, and pressed uses darkened body yellow.
    const QString style =
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; padding: 4px 16px; min-width: 64px; }"
                       "QPushButton:hover { background-color: %2; }"
                       "QPushButton:focus { background-color: %3; }"
                       "QPushButton:pressed { background-color: %4; }")
            .arg(gLightenColor(cMsgDlgButtonAreaFill, 70).name(), gLightenColor(cMsgDlgBodyFill, 50).name(),
                 gLightenColor(cMsgDlgBodyFill, 20).name(), gDarkenColor(cMsgDlgBodyFill, 30).name());
    for (TMsgDlgBtn kind : aRequest.Buttons) {
        auto *b = new QPushButton(gDialogButtonCaption(kind));
        b->setStyleSheet(style);
        // With autoDefault off, focusing another button does not make it the default, so Return
        // keeps answering with the chosen default.
        b->setAutoDefault(false);
        const int result = gModalResultOf(kind);
        // Each button ends the dialog with its modal result, which exec() then returns.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        FButtons.append(b);
        FKinds.append(kind);
    }
    QPushButton *def = DefaultButton();
    if (def) {
        def->setDefault(true);
        def->setFocus();
    }
}

QPushButton *TfrmMessageDlg::DefaultButton() const
{
    // No buttons gives nullptr; a default kind not among the buttons falls back to the first
    // button.
    if (FButtons.isEmpty())
        return nullptr;
    const int i = FKinds.indexOf(FDefaultKind);
    return FButtons.at(i >= 0 ? i : 0);
}

void TfrmMessageDlg::reject()
{
    // Escape answers like the button that means "leave it": Cancel, else No,
    // Abort, OK or Close; a box without such a button ignores Escape.
    for (TMsgDlgBtn kind : {mbCancel, mbNo, mbAbort, mbOK, mbClose}) {
        const int i = FKinds.indexOf(kind);
        if (i >= 0) {
            done(gModalResultOf(kind));
            return;
        }
    }
}

void TfrmMessageDlg::ApplyGeometry(const QRect &aWorkArea, QWidget *aOwner)
{
    QRect work = aWorkArea;
    // An empty work area means the owner's screen, else the primary screen, else a fixed 1024x768
    // area when no screen exists.
    if (work.isEmpty()) {
        QScreen *screen = aOwner && aOwner->screen() ? aOwner->screen() : QGuiApplication::primaryScreen();
        work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    }
    int optW = -1, optH = -1;
    try {
        optW = gCfgMgr().MessageBoxMaximumWidth;
        optH = gCfgMgr().MessageBoxMaximumHeight;
    } catch (const EKVError &) {
        // Boxes can appear during shutdown, after the options were freed:
        // the size the screen allows.
    }
    const QSize maxSize = gMessageDlgMaxSize(optW, optH, work);

    // A short text keeps its natural width; a long one wraps at a line
    // length the eye follows easily, whatever the size of the screen. Only
    // a single word longer than that line (a path, say) makes the box wider,
    // and never beyond the limit. The label breaks lines at word boundaries
    // only; the text is measured the same way.
    QTextDocument doc;
    doc.setDefaultFont(FBodyFont);
    QTextOption wrap = doc.defaultTextOption();
    wrap.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(wrap);
    doc.setHtml(FBody->text());
    // Horizontal space besides the text: the two body margins plus 4 px slack.
    const int chrome = 2 * cMargin + 4;
    const int widest = std::max(cMinTextWidth, maxSize.width() - chrome);
    const int readable = std::max(cMinTextWidth, QFontMetrics(FBodyFont).averageCharWidth() * cReadableLineChars);
    // Ideal width is the unwrapped width. With averageCharWidth 7 the readable limit is 560; a 300
    // px message gets 302, a long paragraph 560, and nothing goes below 200.
    int textWidth = std::clamp(int(std::ceil(doc.idealWidth())) + 2, cMinTextWidth, std::min(widest, readable));
    doc.setTextWidth(textWidth);
    // After wrapping at that width, idealWidth reports the widest line, which grows only for a
    // word that cannot be broken. A 700 px path gives 702, never more than widest.
    textWidth = std::min(widest, std::max(textWidth, int(std::ceil(doc.idealWidth())) + 2));
    // The height the label itself needs at that width: a document measured
    // apart lays the text out with other margins and came out short, so a
    // one-line message got a scroll bar and lost its product line.
    FBody->ensurePolished();
    const int textHeight = FBody->heightForWidth(textWidth);
    // Caption bar, button row and margins take the rest of the height.
    const int heightRoom = std::max(60, maxSize.height() - cCaptionBarHeight - cMargin - 60);
    const bool fits = textHeight <= heightRoom;
    FScroll->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // When the text does not fit, the scroll bar's width is added so the text keeps its measured
    // width beside it.
    const int scrollBar = fits ? 0 : FScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FScroll);
    FScroll->setMinimumSize(textWidth + scrollBar, std::min(textHeight, heightRoom));

    setMaximumSize(maxSize);
    adjustSize();
    // Clamps the size the layout asked for to the limit.
    resize(std::min(width(), maxSize.width()), std::min(height(), maxSize.height()));

    // Centres on a visible owner's frame, otherwise on the work area.
    const QPoint centre = aOwner && aOwner->isVisible() ? aOwner->frameGeometry().center() : work.center();
    move(centre - rect().center());
}
