#pragma once

#include "netcheck/src/WebQRMEnums.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QWidget>
#include <optional>

class QLabel;
class TFQRMUpdateInfo;
class TFQRMErrorList;

// Functions shared by the helper's program flow and its two windows: the
// command line, the derived configuration, the text library, version
// comparison, pictures, and the base of both windows.

// --- Command line ----------------------------------------------------------

struct TParameterConfig {
    QString AppVersion;
    QString AppBuild;
    TAppLanguageType AppLanguage = appDE;
    TAppNameType AppSoftwareType = webUnknown;
    TAppMessageTypes AppFormMessageTypes = 0;
    bool AppForceState = false;
    bool AppForceMessageInternetConnection = false;
    qint32 AppWidth = -1;
    qint32 AppHeight = -1;
    bool AppStayOnTop = false;

    bool Wants(TAppMessageType aType) const { return (AppFormMessageTypes & gMessageTypeBit(aType)) != 0; }
};

struct TAppConfig {
    QString AppName;
    QString AppRequestURL_http;
    QString AppRegDir;
    QString AppRegSection;
    QString AppRegErrorListKeyName;
};

// Parses the program arguments (without the program name) into aConfig,
// which starts from the values before parsing; false when the command line
// is invalid. AppStayOnTop is left as it is unless "-t" is given.
bool ParseCommandLine(const QStringList &aArguments, TParameterConfig &aConfig);
// Sets the language offset and derives names, address and registry names.
TAppConfig BuildAppConfig(const TParameterConfig &aConfig);

// --- Text library ----------------------------------------------------------

// 1000 x the language's ordinal; set by BuildAppConfig.
int gLanguageOffset();
void gSetLanguageOffset(int aOffset);

enum TLibraryTextMode { eltLineBreaks, eltNoLineFeeds };
// Text aNumber + aLanguageOffset of the helper's library ("NetCheck.dll",
// which is language/NetCheck.kvt here), loaded on first use. A text missing
// in a language other than German or English falls back to English. Normal
// mode turns line feeds into CR LF; eltNoLineFeeds removes them.
QString GetLibraryText(int aNumber, int aLanguageOffset, TLibraryTextMode aMode = eltLineBreaks);
// The same in the current language.
QString gText(int aNumber, TLibraryTextMode aMode = eltLineBreaks);
// The library is read again on the next lookup (tests change the folder).
void gUnloadNetCheckLibrary();
// A library text with its "%s" placeholders filled in order; the text itself
// when the arguments do not fit.
QString gFillText(const QString &aText, const QStringList &aArgs);
// Name of a known error's classification (texts 20, 21, 22).
QString gErrorTypeText(TAppErrorType aType);

// --- Versions --------------------------------------------------------------

enum TVersionRelation { evrLess = -1, evrEqual = 0, evrGreater = 1 };
// Compares "a.b.c" + build numerically; nothing when either is malformed.
std::optional<TVersionRelation> CompareVersionBuild(const QString &aVersionA, const QString &aBuildA,
                                                    const QString &aVersionB, const QString &aBuildB);
// "<version> build <build>".
QString gVersionText(const QString &aVersion, const QString &aBuild);

// --- Program-wide settings -------------------------------------------------

bool gStayOnTop();
void gSetStayOnTop(bool aOn);

// Row colours of the known-errors list by classification.
struct TErrorListColors {
    QColor ColorBrushUncritical = QColor(255, 255, 255);
    QColor ColorBrushRelevant = QColor(255, 255, 224);
    QColor ColorBrushCritical = QColor(255, 240, 245);
    QColor ColorFontUncritical = QColor(0, 0, 0);
    QColor ColorFontRelevant = QColor(0, 0, 0);
    QColor ColorFontCritical = QColor(0, 0, 0);
};
const TErrorListColors &gErrorListColors();

// Hints stay up this long once shown.
inline constexpr int cHintHidePauseMs = 10000000;

// --- Pictures --------------------------------------------------------------

// The pictures the windows' texts name ("QRM_KALVORA_32", "QRM_ICON_32",
// "QRM_KALVORA_16", "QRM_ICON_16", "FILTER_ENABLE_16", "FILTER_DISABLE_16");
// a null image for any other name.
QImage gQRMPicture(const QString &aName);
// Window icon of a product.
QIcon gProductIcon(TAppNameType aProduct);

// A read-only HTML label: shows the windows' mini-HTML (font sizes in
// points), resolves the pictures above by name and opens links outside.
class TQRMHtmlLabel : public QTextBrowser {
    Q_OBJECT
public:
    explicit TQRMHtmlLabel(QWidget *aParent = nullptr);
    void SetHtml(const QString &aHtml);
    QString Html() const { return FHtml; }
    QVariant loadResource(int aType, const QUrl &aName) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *aEvent) override;

private:
    void FitHeight();
    QString FHtml;
};

// Shows an information box in front of everything, asking for the user's
// attention first when the helper is in the background.
void ShowMessageToFront(const QString &aText, const QString &aCaption);

// --- Base of both windows --------------------------------------------------

class TFQRMViewAbs : public QWidget {
    Q_OBJECT
public:
    explicit TFQRMViewAbs(QWidget *aParent);

    // Setting the address fetches the data and renders the window.
    virtual void SetURLString(const QString &aUrl) = 0;
    QString URLString() const { return FURLString; }
    TAppLanguageType LanguageUsed() const { return FLanguageUsed; }
    void SetLanguageUsed(TAppLanguageType aLanguage);
    bool ForceMessage() const { return FForceMessage; }
    void SetForceMessage(bool aOn) { FForceMessage = aOn; }
    bool ForceMessageInternetConnection() const { return FForceMessageInternetConnection; }
    void SetForceMessageInternetConnection(bool aOn) { FForceMessageInternetConnection = aOn; }
    QString AppName() const { return FAppName; }
    void SetAppName(const QString &aName);
    QString AppVersion() const { return FAppVersion; }
    void SetAppVersion(const QString &aVersion) { FAppVersion = aVersion; }
    QString AppBuild() const { return FAppBuild; }
    void SetAppBuild(const QString &aBuild) { FAppBuild = aBuild; }
    bool AppReadyToShow() const { return FAppReadyToShow; }
    QString TextFormTitle() const { return FTextFormTitle; }
    void SetTextFormTitle(const QString &aText);
    QString TextFormTitleDescription() const { return FTextFormTitleDescription; }
    void SetTextFormTitleDescription(const QString &aText);
    QString TextMessageConnectionFailed() const { return FTextMessageConnectionFailed; }
    void SetTextMessageConnectionFailed(const QString &aText) { FTextMessageConnectionFailed = aText; }

    virtual void ProcessNetCheckEvaluation() = 0;
    // Registers this window as the request's listener, then requests.
    void UpdateWebJsonRequest();
    void ShowTORVALEIcon();
    void ShowKALVORAIcon();
    // Renders everything again.
    virtual void Render();

    // The title as shown (tests and the main window read it).
    TQRMHtmlLabel *TitleLabel() const { return FTitle; }
    TQRMHtmlLabel *TitleDescriptionLabel() const { return FTitleDescription; }
    QString IconPictureName() const { return FIconPictureName; }

    // The connection-failure listener: a message only under -f or -c.
    void ShowConnectionFailed(const QString &aError);

protected:
    void RenderTitle();
    void SetProduct(TAppNameType aProduct);

    QString FURLString;
    TAppLanguageType FLanguageUsed = appDE;
    bool FForceMessage = false;
    bool FForceMessageInternetConnection = false;
    QString FAppName;
    QString FAppVersion;
    QString FAppBuild;
    bool FAppReadyToShow = false;
    QString FTextFormTitle;
    QString FTextFormTitleDescription;
    QString FTextMessageConnectionFailed;
    QString FIconPictureName = QStringLiteral("QRM_ICON_32");

    TQRMHtmlLabel *FTitle;
    TQRMHtmlLabel *FTitleDescription;

private:
    const QString FTemplateTitle;
    const QString FTemplateTitleDescription;
};

// Create and configure one window each; nothing when that failed.
TFQRMUpdateInfo *CreateUpdateInfoForm(QWidget *aOwner, const TParameterConfig &aSettings, const TAppConfig &aConfig);
TFQRMErrorList *CreateErrorListForm(QWidget *aOwner, const TParameterConfig &aSettings, const TAppConfig &aConfig);
