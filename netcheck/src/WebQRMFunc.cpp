/*
 * Turns the command line into settings, builds the service address and texts from the helper's
 * string library, and creates the update-information and error-list windows. ParseCommandLine
 * fills TParameterConfig. BuildAppConfig sets the program-wide language offset and derives
 * TAppConfig. Each Create function configures a window, triggers the shared request, and completes
 * the window only when that request succeeded. Texts are read by number plus language offset from
 * a library loaded on first use, and the product and filter pictures are drawn in code and served
 * to the HTML labels by name.
 */
#include "netcheck/src/WebQRMFunc.h"

#include "netcheck/src/FormQRMErrorList.h"
#include "netcheck/src/FormQRMUpdateInfo.h"
#include "netcheck/src/WebJsonRequest.h"
#include "qelcomponents/src/QELHtmlText.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVFormat.h"
#include "src/settings/KVLibraryNames.h"
#include "src/settings/KVTextLibrary.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The name under which the helper's library is known; it maps to our
// string-table file like every other library of the installation.
const QString cNetCheckLibraryName = QStringLiteral("language\\NetCheck.dll");
// Buffer size passed to every Text read of the library.
constexpr int cLibraryReadBuffer = 1024;

struct TNetCheckLibrary {
    TKVTextLibrary Library;
    bool Tried = false;
};

// Loads at most once per load cycle: Tried stays set even when loading fails, so a missing file is
// not retried until gUnloadNetCheckLibrary clears it.
TNetCheckLibrary &Library()
{
    static TNetCheckLibrary s;
    if (!s.Tried) {
        s.Tried = true;
        s.Library.Load(gTextLibraryFile(cNetCheckLibraryName));
    }
    return s;
}

// Language offset that gText adds to every text number; BuildAppConfig sets it.
int gOffset = 0;
bool gTopmost = false;

// A product picture: a rounded tile with the product's initial.
QImage ProductPicture(int aSize, const QColor &aColor, QChar aLetter)
{
    // The image starts fully transparent, so only the rounded tile and the letter are opaque.
    QImage img(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(aColor);
    // The half-pixel inset keeps the antialiased edge inside the image; a 32-pixel tile gets
    // corner radius 6.4 and, below, a 21-pixel letter.
    p.drawRoundedRect(QRectF(0.5, 0.5, aSize - 1, aSize - 1), aSize / 5.0, aSize / 5.0);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(aSize * 2 / 3);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, aSize, aSize), Qt::AlignCenter, QString(aLetter));
    return img;
}

// A funnel; crossed out when the filter is switched off.
QImage FilterPicture(bool aCrossed)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath funnel;
    // Points sit on half pixels so the 1-pixel outline falls onto whole pixels.
    funnel.moveTo(1.5, 2.5);
    funnel.lineTo(14.5, 2.5);
    funnel.lineTo(9.5, 8.5);
    funnel.lineTo(9.5, 14.5);
    funnel.lineTo(6.5, 12.5);
    funnel.lineTo(6.5, 8.5);
    funnel.closeSubpath();
    p.setPen(QPen(QColor(40, 80, 140), 1));
    p.setBrush(QColor(120, 170, 230));
    p.drawPath(funnel);
    if (aCrossed) {
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(QPointF(2, 14), QPointF(14, 2));
    }
    return img;
}

} // namespace

// --- Command line ------------------------------------------------------------

bool ParseCommandLine(const QStringList &aArguments, TParameterConfig &aConfig)
{
    // Set by the first i or o; a second product argument then fails, and the result needs it set.
    bool productGiven = false;
    // Each argument is key or key:value, e.g. "-v:1.2.3" gives key "v" and value "1.2.3"; an empty
    // argument or a second colon rejects the whole command line.
    for (const QString &argument : aArguments) {
        if (argument.isEmpty())
            return false;
        const QStringList parts = argument.split(QLatin1Char(':'));
        if (parts.size() > 2)
            return false;
        QString key = parts.at(0);
        // The value is lowercased, so version and build are stored in lower case too.
        const QString value = parts.size() == 2 ? parts.at(1).toLower() : QString();
        // Only the first dash is removed, wherever it stands, so "v" and "-v" are the same key.
        const qsizetype dash = key.indexOf(QLatin1Char('-'));
        if (dash >= 0)
            key.remove(dash, 1);
        key = key.toLower();

        if (key == QLatin1String("v")) {
            // The control-trimmed value must be non-empty, but the untrimmed value is what gets
            // stored.
            if (gTrimControl(value).isEmpty())
                return false;
            aConfig.AppVersion = value;
        } else if (key == QLatin1String("b")) {
            if (gTrimControl(value).isEmpty())
                return false;
            aConfig.AppBuild = value;
        } else if (key == QLatin1String("l")) {
            static const char *const cCodes[] = {"de", "en", "es", "fi", "fr", "it", "jp"};
            int found = -1;
            // The code order equals TAppLanguageType, so the found index is cast directly: "fr"
            // gives 4, appFR.
            for (int i = 0; i < int(std::size(cCodes)); ++i)
                if (value == QLatin1String(cCodes[i]))
                    found = i;
            if (found < 0)
                return false;
            aConfig.AppLanguage = TAppLanguageType(found);
        } else if (key == QLatin1String("i") || key == QLatin1String("o")) {
            // Only one of i and o may appear; a second one, even the same letter, fails.
            if (productGiven)
                return false;
            productGiven = true;
            aConfig.AppSoftwareType = key == QLatin1String("i") ? webTORVALE : webKALSVORA;
        } else if (key == QLatin1String("e") || key == QLatin1String("u")) {
            const TAppMessageType wanted = key == QLatin1String("e") ? webErrorList : webUpdateInfo;
            // The first e or u sets its bit and the other letter may then add its own; with only e
            // set another e fails, and with only u set another u fails.
            if (aConfig.AppFormMessageTypes == 0)
                aConfig.AppFormMessageTypes |= gMessageTypeBit(wanted);
            else if (aConfig.Wants(webErrorList) && wanted == webUpdateInfo)
                aConfig.AppFormMessageTypes |= gMessageTypeBit(webUpdateInfo);
            else if (aConfig.Wants(webUpdateInfo) && wanted == webErrorList)
                aConfig.AppFormMessageTypes |= gMessageTypeBit(webErrorList);
            else
                return false;
        } else if (key == QLatin1String("f")) {
            aConfig.AppForceState = true;
        } else if (key == QLatin1String("c")) {
            aConfig.AppForceMessageInternetConnection = true;
        } else if (key == QLatin1String("t")) {
            aConfig.AppStayOnTop = true;
        } else if (key == QLatin1String("w") || key == QLatin1String("h")) {
            bool ok = false;
            int size = value.toInt(&ok);
            // A non-numeric size or one outside 11..999 stores -1, e.g. "w:5" gives AppWidth -1;
            // the argument itself does not fail.
            if (!ok || size < 11 || size > 999)
                size = -1;
            (key == QLatin1String("w") ? aConfig.AppWidth : aConfig.AppHeight) = size;
        }
        // any other key is ignored
    }
    // Valid only with version, build, a product and at least one message type; unknown keys never
    // make it valid.
    return !aConfig.AppVersion.isEmpty() && !aConfig.AppBuild.isEmpty() && productGiven &&
           aConfig.AppFormMessageTypes != 0;
}

TAppConfig BuildAppConfig(const TParameterConfig &aConfig)
{
    // Sets the program-wide offset before any gText call below, so name and address come in the
    // requested language: appEN (1) reads text 2 as 1002.
    gSetLanguageOffset(1000 * int(aConfig.AppLanguage));
    TAppConfig config;
    QString addressTemplate;
    // For webUnknown the name and the address template stay empty.
    if (aConfig.AppSoftwareType == webTORVALE) {
        config.AppName = gText(2);
        addressTemplate = gText(101);
    } else if (aConfig.AppSoftwareType == webKALSVORA) {
        config.AppName = gText(1);
        addressTemplate = gText(100);
    }
    // Version and build are filled into the address template in that order; gFillText keeps the
    // template as it is when formatting fails.
    config.AppRequestURL_http = gFillText(addressTemplate, {aConfig.AppVersion, aConfig.AppBuild});
    // Product name and version fill the two %s placeholders in order.
    config.AppRegDir = gFillText(QStringLiteral("Software\\QEL\\%s\\%s"), {config.AppName, aConfig.AppVersion});
    config.AppRegSection = gText(102);
    config.AppRegErrorListKeyName = gText(103);
    return config;
}

// --- Text library ------------------------------------------------------------

int gLanguageOffset() { return gOffset; }
void gSetLanguageOffset(int aOffset) { gOffset = aOffset; }

QString GetLibraryText(int aNumber, int aLanguageOffset, TLibraryTextMode aMode)
{
    const TKVTextLibrary &lib = Library().Library;
    QString text = lib.Text(quint32(aNumber + aLanguageOffset), cLibraryReadBuffer);
    // From appES on (offset 2000 and up) a missing text falls back to offset 1000, the one
    // BuildAppConfig gives appEN: text 10 in Spanish tries 2010, then 1010. appDE and appEN have
    // no fallback.
    if (text.isEmpty() && aLanguageOffset >= 2000)
        text = lib.Text(quint32(aNumber + 1000), cLibraryReadBuffer);
    // Normalising to LF first lets the last step turn lone LFs into CRLF without doubling existing
    // CRLF pairs.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (aMode == eltNoLineFeeds)
        text.remove(QLatin1Char('\n'));
    else
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString gText(int aNumber, TLibraryTextMode aMode) { return GetLibraryText(aNumber, gOffset, aMode); }

void gUnloadNetCheckLibrary()
{
    Library().Library.Unload();
    // Clearing Tried makes the next Library() call load the file again.
    Library().Tried = false;
}

QString gFillText(const QString &aText, const QStringList &aArgs)
{
    TKVArgs args;
    for (const QString &a : aArgs)
        args << a;
    QString result;
    // When gTryFormat reports failure the unfilled text is returned, not an empty one.
    return gTryFormat(aText, args, result) ? result : aText;
}

QString gErrorTypeText(TAppErrorType aType)
{
    switch (aType) {
    case TAppErrorType::uncritical: return gText(20);
    case TAppErrorType::relevant: return gText(21);
    case TAppErrorType::critical: return gText(22);
    }
    // Values outside the three, such as the raw 255 an unknown name yields, get an empty text.
    return {};
}

// --- Versions ----------------------------------------------------------------

std::optional<TVersionRelation> CompareVersionBuild(const QString &aVersionA, const QString &aBuildA,
                                                    const QString &aVersionB, const QString &aBuildB)
{
    // Yields major, minor, patch and build as numbers, or nothing when the version has not exactly
    // three dot-separated parts or any part is no integer after gTrimControl.
    auto numbers = [](const QString &aVersion, const QString &aBuild) -> std::optional<QList<qint64>> {
        const QStringList parts = aVersion.split(QLatin1Char('.'));
        if (parts.size() != 3)
            return std::nullopt;
        QList<qint64> n;
        for (const QString &p : parts + QStringList{aBuild}) {
            bool ok = false;
            const qint64 v = gTrimControl(p).toLongLong(&ok);
            if (!ok)
                return std::nullopt;
            n << v;
        }
        return n;
    };
    const auto a = numbers(aVersionA, aBuildA);
    const auto b = numbers(aVersionB, aBuildB);
    // Either side unreadable means no relation at all rather than a guess.
    if (!a || !b)
        return std::nullopt;
    // The first differing field decides: "1.2.10" build 5 against "1.2.9" build 7 is greater at
    // the third field, and the build is only consulted when the triples are equal.
    for (int i = 0; i < 4; ++i) {
        if (a->at(i) > b->at(i))
            return evrGreater;
        if (a->at(i) < b->at(i))
            return evrLess;
    }
    return evrEqual;
}

QString gVersionText(const QString &aVersion, const QString &aBuild)
{
    return aVersion + QLatin1String(" build ") + aBuild;
}

// --- Program-wide settings -----------------------------------------------------

bool gStayOnTop() { return gTopmost; }
void gSetStayOnTop(bool aOn) { gTopmost = aOn; }

const TErrorListColors &gErrorListColors()
{
    // Built on first call and shared by every caller.
    static const TErrorListColors s;
    return s;
}

// --- Pictures ------------------------------------------------------------------

QImage gQRMPicture(const QString &aName)
{
    // Any name not listed yields a null image, which makes loadResource fall back to the default
    // lookup.
    static const QColor cKalvora(0, 94, 160), cTorvale(0, 130, 90);
    if (aName == QLatin1String("QRM_KALVORA_32"))
        return ProductPicture(32, cKalvora, QLatin1Char('K'));
    if (aName == QLatin1String("QRM_KALVORA_16"))
        return ProductPicture(16, cKalvora, QLatin1Char('K'));
    if (aName == QLatin1String("QRM_ICON_32"))
        return ProductPicture(32, cTorvale, QLatin1Char('T'));
    if (aName == QLatin1String("QRM_ICON_16"))
        return ProductPicture(16, cTorvale, QLatin1Char('T'));
    if (aName == QLatin1String("FILTER_ENABLE_16"))
        return FilterPicture(false);
    if (aName == QLatin1String("FILTER_DISABLE_16"))
        return FilterPicture(true);
    return {};
}

QIcon gProductIcon(TAppNameType aProduct)
{
    const bool kalvora = aProduct == webKALSVORA;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(gQRMPicture(kalvora ? QStringLiteral("QRM_KALVORA_16") : QStringLiteral("QRM_ICON_16"))));
    icon.addPixmap(QPixmap::fromImage(gQRMPicture(kalvora ? QStringLiteral("QRM_KALVORA_32") : QStringLiteral("QRM_ICON_32"))));
    return icon;
}

TQRMHtmlLabel::TQRMHtmlLabel(QWidget *aParent) : QTextBrowser(aParent)
{
    // Shaped as a transparent, borderless label: no scroll bars and a fixed height fitted to the
    // document, while links still open externally.
    setFrameShape(QFrame::NoFrame);
    setReadOnly(true);
    setOpenExternalLinks(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    document()->setDocumentMargin(2);
}

void TQRMHtmlLabel::SetHtml(const QString &aHtml)
{
    FHtml = aHtml;
    // FHtml keeps the text as given; the widget shows it after gHtmlFontSizesToPoints.
    setHtml(gHtmlFontSizesToPoints(aHtml));
    FitHeight();
}

QVariant TQRMHtmlLabel::loadResource(int aType, const QUrl &aName)
{
    // Image names in the HTML, such as the title's icon name, are served from gQRMPicture; any
    // other resource goes to the default lookup.
    if (aType == QTextDocument::ImageResource) {
        const QImage img = gQRMPicture(aName.toString());
        if (!img.isNull())
            return img;
    }
    return QTextBrowser::loadResource(aType, aName);
}

// The 2 extra pixels match FitHeight, so the hint and the fixed height agree.
QSize TQRMHtmlLabel::sizeHint() const { return {200, int(document()->size().height()) + 2}; }
QSize TQRMHtmlLabel::minimumSizeHint() const { return {50, int(document()->size().height()) + 2}; }

void TQRMHtmlLabel::resizeEvent(QResizeEvent *aEvent)
{
    QTextBrowser::resizeEvent(aEvent);
    // Only width changes refit: FitHeight sets the height itself, so refitting on height changes
    // would trigger another resize.
    if (aEvent->size().width() != aEvent->oldSize().width())
        FitHeight();
}

void TQRMHtmlLabel::FitHeight()
{
    // Before the first layout the viewport width can be 0; 200 is then used as the wrap width.
    document()->setTextWidth(viewport()->width() > 0 ? viewport()->width() : 200);
    setFixedHeight(int(document()->size().height()) + 2);
}

void ShowMessageToFront(const QString &aText, const QString &aCaption)
{
    // The helper runs in the background; the user should still notice.
    if (QWidget *window = QApplication::activeWindow() ? QApplication::activeWindow() : gGetDefaultDialogOwner()) {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
        QApplication::alert(window);
    }
    // With a caption the message becomes "<B>caption</B>", a blank line, then the text.
    const QString text = aCaption.isEmpty() ? aText : QStringLiteral("<B>%1</B>\n\n%2").arg(aCaption, aText);
    gMessageDlg(text, mtInformation, gBtn(mbOK));
}

// --- Base of both windows ----------------------------------------------------

TFQRMViewAbs::TFQRMViewAbs(QWidget *aParent)
    : QWidget(aParent, aParent ? Qt::Widget : Qt::Tool),
      FTitle(new TQRMHtmlLabel(this)),
      FTitleDescription(new TQRMHtmlLabel(this)),
      FTemplateTitle(QStringLiteral("<P align=\"center\"><IMG src=\"%icon%\"><B> </B><B><FONT size=\"12\">"
                                    "%TextFormTitle%</FONT></B></P>")),
      FTemplateTitleDescription(
          QStringLiteral("<P align=\"center\"><FONT size=\"10\">%TextFormTitleDescription%</FONT></P>"))
{
    FTitle->setObjectName(QStringLiteral("lblTitle"));
    FTitleDescription->setObjectName(QStringLiteral("lblTitleDescription"));
    // The TORVALE icon is the default until SetProduct picks the product's own.
    setWindowIcon(gProductIcon(webTORVALE));
}

void TFQRMViewAbs::SetLanguageUsed(TAppLanguageType aLanguage)
{
    // Each setter stores its value and re-renders at once, so the setters may be called in any
    // order.
    FLanguageUsed = aLanguage;
    Render();
}

void TFQRMViewAbs::SetAppName(const QString &aName)
{
    FAppName = aName;
    Render();
}

void TFQRMViewAbs::SetTextFormTitle(const QString &aText)
{
    FTextFormTitle = aText;
    Render();
}

void TFQRMViewAbs::SetTextFormTitleDescription(const QString &aText)
{
    FTextFormTitleDescription = aText;
    Render();
}

void TFQRMViewAbs::UpdateWebJsonRequest()
{
    // The listener is registered before the fetch so a failure during AssigNetCheckURL reaches
    // this window; it is tied to this window and dropped when the window is destroyed.
    gWebJsonRequest().SetOnShowMessageConnectionFailed(
        this, [this](QObject *, const QString &aError) { ShowConnectionFailed(aError); });
    gWebJsonRequest().AssigNetCheckURL(FURLString);
}

void TFQRMViewAbs::ShowConnectionFailed(const QString &aError)
{
    // A failed connection is shown only when either force option from the command line (f or c) is
    // set.
    if (!FForceMessage && !FForceMessageInternetConnection)
        return;
    ShowMessageToFront(gFillText(FTextMessageConnectionFailed, {FAppName, aError}), gText(82));
}

void TFQRMViewAbs::SetProduct(TAppNameType aProduct)
{
    setWindowIcon(gProductIcon(aProduct));
    // The picture name becomes the %icon% source that loadResource draws.
    FIconPictureName = aProduct == webKALSVORA ? QStringLiteral("QRM_KALVORA_32") : QStringLiteral("QRM_ICON_32");
    FAppName = gText(aProduct == webKALSVORA ? 1 : 2);
    Render();
}

void TFQRMViewAbs::ShowTORVALEIcon() { SetProduct(webTORVALE); }
void TFQRMViewAbs::ShowKALVORAIcon() { SetProduct(webKALSVORA); }

void TFQRMViewAbs::Render() { RenderTitle(); }

void TFQRMViewAbs::RenderTitle()
{
    const QString title = gFillText(FTextFormTitle, {FAppName});
    const QString description = gFillText(FTextFormTitleDescription, {FAppName, FAppVersion, FAppBuild});
    // Placeholders are replaced line by line; %TextFormTitle% takes the title filled with the
    // product name.
    QStringList lines = FTemplateTitle.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        line.replace(QLatin1String("%TextFormTitle%"), title);
        line.replace(QLatin1String("%icon%"), FIconPictureName);
    }
    FTitle->SetHtml(lines.join(QLatin1Char('\n')));
    QString descriptionHtml = FTemplateTitleDescription;
    descriptionHtml.replace(QLatin1String("%TextFormTitleDescription%"), description);
    FTitleDescription->SetHtml(descriptionHtml);
    // The window caption is the filled title without HTML.
    setWindowTitle(title);
}

// --- Creating the windows ------------------------------------------------------

namespace {

void CentreOnScreen(QWidget *aWindow)
{
    // Uses the window's current size, so it is called after the window is set up; without a
    // primary screen the window stays where it is.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        aWindow->move(screen->availableGeometry().center() - aWindow->rect().center());
}

} // namespace

TFQRMUpdateInfo *CreateUpdateInfoForm(QWidget *aOwner, const TParameterConfig &aSettings, const TAppConfig &aConfig)
{
    std::unique_ptr<TFQRMUpdateInfo> form;
    // Any std::exception while building discards the half-built window through the unique_ptr and
    // returns null.
    try {
        form = std::make_unique<TFQRMUpdateInfo>(aOwner);
        form->SetAppVersion(aSettings.AppVersion);
        form->SetAppBuild(aSettings.AppBuild);
        form->SetAppName(aConfig.AppName);
        if (aSettings.AppSoftwareType == webTORVALE) {
            form->SetTextHomepage(gFillText(gText(90), {gText(2)}));
            form->SetTextHomepageLink(gText(96));
        } else {
            form->SetTextHomepage(gFillText(gText(90), {gText(1)}));
            form->SetTextHomepageLink(gText(95));
        }
        form->SetTextMessageConnectionFailed(gText(80) + QLatin1String("\r\n\r\n") + gText(81));
        form->SetForceMessage(aSettings.AppForceState);
        form->SetForceMessageInternetConnection(aSettings.AppForceMessageInternetConnection);
        // The address must be set before UpdateWebJsonRequest, which requests it.
        form->SetURLString(aConfig.AppRequestURL_http);
        form->UpdateWebJsonRequest();
        // Icon, language, texts and position are set only when the request succeeded; otherwise
        // the window is returned without them.
        if (gWebJsonRequest().HTTPState()) {
            form->ShowTORVALEIcon();
            form->SetLanguageUsed(aSettings.AppLanguage);
            form->SetTexts(gText(10), gText(17), gText(11), gText(12), gText(13), gText(14), gText(15), gText(32),
                           gText(18), gText(19), gText(30), gText(31));
            CentreOnScreen(form.get());
        }
    } catch (const std::exception &) {
        return nullptr;
    }
    // The caller takes ownership of the released window.
    return form.release();
}

TFQRMErrorList *CreateErrorListForm(QWidget *aOwner, const TParameterConfig &aSettings, const TAppConfig &aConfig)
{
    std::unique_ptr<TFQRMErrorList> form;
    try {
        form = std::make_unique<TFQRMErrorList>(aOwner);
        form->SetAppName(aConfig.AppName);
        form->SetAppVersion(aSettings.AppVersion);
        form->SetAppBuild(aSettings.AppBuild);
        form->SetRegistryNames(aConfig.AppRegDir, aConfig.AppRegSection, aConfig.AppRegErrorListKeyName);
        // The error list joins the two texts with one line break, the update window with two.
        form->SetTextMessageConnectionFailed(gText(80) + QLatin1String("\r\n") + gText(81));
        form->SetForceMessage(aSettings.AppForceState);
        form->SetForceMessageInternetConnection(aSettings.AppForceMessageInternetConnection);
        form->SetURLString(aConfig.AppRequestURL_http);
        form->UpdateWebJsonRequest();
        // Colors, icon, language, texts and position are applied only after a successful request,
        // as in the update window.
        if (gWebJsonRequest().HTTPState()) {
            form->SetColors(gErrorListColors());
            form->ShowTORVALEIcon();
            form->SetLanguageUsed(aSettings.AppLanguage);
            form->SetTexts(gText(50), gText(51), gText(60), gText(61), gText(62),
                           {gText(70), gText(71), gText(72), gText(73)});
            form->SetShowWorkaroundEntryIfNewIsFound(true);
            CentreOnScreen(form.get());
        }
    } catch (const std::exception &) {
        return nullptr;
    }
    return form.release();
}
