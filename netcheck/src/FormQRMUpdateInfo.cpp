/*
 * Shows whether a newer published version exists and how the running version is classified, using
 * the version list held by the shared gWebJsonRequest() object. Each setter stores its text and
 * calls Render at once, so the labels always reflect the latest settings. Render draws the
 * inherited title, then RenderBody chooses the status line, the alert line and the description
 * from NewestValidVersion and CurrentVersionEntry. ProcessNetCheckEvaluation uses the same two
 * look-ups only to decide whether the window is worth showing. The newest valid version is cloned
 * and cached in FNewValidVersion, so the first non-null result is kept for later calls.
 */
#include "netcheck/src/FormQRMUpdateInfo.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {

// Fills the one-line template with colour, size and the HTML-escaped text. The text goes in last,
// so if the text itself contains a placeholder name such as %DescriptionTextTitleColor%, that name
// is not replaced.
QString FillLine(QString aTemplate, const QString &aText, const QString &aSize, const QString &aColor)
{
    aTemplate.replace(QLatin1String("%DescriptionTextTitleColor%"), aColor);
    aTemplate.replace(QLatin1String("%DescriptionTextTitleSize%"), aSize);
    aTemplate.replace(QLatin1String("%DescriptionTextTitle%"), aText.toHtmlEscaped());
    return aTemplate;
}

} // namespace

// All labels and the frame are parented to this view or to the frame, so Qt deletes them with the
// view and the defaulted destructor needs no cleanup.
TFQRMUpdateInfo::TFQRMUpdateInfo(QWidget *aParent)
    : TFQRMViewAbs(aParent),
      FNormalLine(new TQRMHtmlLabel(this)),
      FAlertLine(new TQRMHtmlLabel(this)),
      FDescriptionBox(new QFrame(this)),
      FDescriptionHead(new TQRMHtmlLabel(FDescriptionBox)),
      FDescription(new TQRMHtmlLabel(FDescriptionBox)),
      FHomepage(new TQRMHtmlLabel(this)),
      FTemplateLine(QStringLiteral("<FONT color=\"%DescriptionTextTitleColor%\"><FONT size=\"%DescriptionTextTitleSize%\">"
                                   "%DescriptionTextTitle%</FONT></FONT>")),
      FTemplateDescriptionHead(QStringLiteral("<U><FONT color=\"%DescriptionTextHeadColor%\"><FONT size=\"%DescriptionTextHeadSize%\">"
                                              "%DescriptionTextHead%</FONT></FONT></U>")),
      FTemplateDescription(QStringLiteral("<FONT color=\"%DescriptionTextColor%\"><FONT size=\"%DescriptionTextSize%\">"
                                          "%DescriptionText%</FONT></FONT>")),
      FTemplateHomepage(QStringLiteral("<FONT size=\"%HomepageTextSize%\"><A href=\"%HomepageLink%\">%HomepageText%</A>"
                                       "</FONT></FONT>"))
{
    setObjectName(QStringLiteral("FQRMUpdateInfo"));
    FNormalLine->setObjectName(QStringLiteral("lblNormalLine"));
    FAlertLine->setObjectName(QStringLiteral("lblAlertLine"));
    FDescriptionBox->setObjectName(QStringLiteral("pnlDescription"));
    FDescriptionBox->setFrameShape(QFrame::StyledPanel);
    FHomepage->setObjectName(QStringLiteral("lblHomepage"));

    auto *box = new QVBoxLayout(FDescriptionBox);
    box->addWidget(FDescriptionHead, 0, Qt::AlignTop);
    box->addWidget(FDescription, 0, Qt::AlignTop);
    box->addStretch(1);

    // The description frame is the only item with stretch 1, so it takes the extra height when
    // RenderBody makes the window taller.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FTitle);
    layout->addWidget(FTitleDescription);
    layout->addSpacing(8);
    layout->addWidget(FNormalLine);
    layout->addWidget(FAlertLine);
    layout->addWidget(FDescriptionBox, 1);
    layout->addStretch(0);
    layout->addWidget(FHomepage);
    resize(500, 300);
}

TFQRMUpdateInfo::~TFQRMUpdateInfo() = default;

// Each setter redraws immediately, so calling them in any order leaves the labels up to date.
void TFQRMUpdateInfo::SetURLString(const QString &aUrl)
{
    FURLString = aUrl;
    Render();
}

void TFQRMUpdateInfo::SetTextHomepage(const QString &aText)
{
    FTextHomepage = aText;
    Render();
}

void TFQRMUpdateInfo::SetTextHomepageLink(const QString &aLink)
{
    FTextHomepageLink = aLink;
    Render();
}

void TFQRMUpdateInfo::SetTexts(const QString &aFormTitle, const QString &aDescriptionHead,
                               const QString &aFormTitleDescription, const QString &aUpdateAvailable,
                               const QString &aRecommended, const QString &aDefective,
                               const QString &aUpToDateWithVersion, const QString &aUpToDateWithoutVersion,
                               const QString &aCurrentDefective21, const QString &aCurrentDefective22,
                               const QString &aCurrentDefective11, const QString &aCurrentDefective12)
{
    FTextFormTitle = aFormTitle;
    FTextFormTitleDescriptionHead = aDescriptionHead;
    FTextFormTitleDescription = aFormTitleDescription;
    FTextMessageUpdateAvailable = aUpdateAvailable;
    FTextMessageDescriptionRecommended = aRecommended;
    FTextMessageDescriptionDefective = aDefective;
    FTextMessageDescriptionUpToDateWithVersion = aUpToDateWithVersion;
    FTextMessageDescriptionUpToDateWithoutVersion = aUpToDateWithoutVersion;
    FTextMessageDescriptionCurrentDefective_21 = aCurrentDefective21;
    FTextMessageDescriptionCurrentDefective_22 = aCurrentDefective22;
    FTextMessageDescriptionCurrentDefective_11 = aCurrentDefective11;
    FTextMessageDescriptionCurrentDefective_12 = aCurrentDefective12;
    Render();
}

// Only a non-null result is cached. While no newer version is found, every call fetches the state
// again and rescans the list.
const TWebQRMVersion *TFQRMUpdateInfo::NewestValidVersion()
{
    if (FNewValidVersion)
        return FNewValidVersion.get();
    UpdateWebJsonRequest();
    const TWebQRMVersions &versions = gWebJsonRequest().WebQRMVersions();
    const TWebQRMVersion *best = nullptr;
    for (int i = 0; i < versions.Count(); ++i) {
        const TWebQRMVersion *v = versions.Items(i);
        // Entries classified defective, unknown or any other type can never be offered as an
        // update.
        if (v->ContentType != TAppVersionType::normal && v->ContentType != TAppVersionType::recommended)
            continue;
        if (!best) {
            best = v;
            continue;
        }
        // A later entry replaces the best one only if it is strictly greater. Equal or
        // incomparable entries (no relation) keep the earlier candidate.
        const auto relation = CompareVersionBuild(v->QRMVersion, v->QRMBuild, best->QRMVersion, best->QRMBuild);
        if (relation && *relation == evrGreater)
            best = v;
    }
    if (!best)
        return nullptr;
    // The best candidate counts only if it is newer than the running version. If it is equal,
    // older or not comparable, the result is null.
    const auto relation = CompareVersionBuild(best->QRMVersion, best->QRMBuild, FAppVersion, FAppBuild);
    if (!relation || *relation != evrGreater)
        return nullptr;
    // A copy is stored because the shared list is cleared and refilled whenever a new answer
    // arrives.
    FNewValidVersion = best->Clone();
    return FNewValidVersion.get();
}

std::unique_ptr<TWebQRMVersion> TFQRMUpdateInfo::CurrentVersionEntry()
{
    UpdateWebJsonRequest();
    const TWebQRMVersions &versions = gWebJsonRequest().WebQRMVersions();
    const TWebQRMVersion *taken = nullptr;
    for (int i = 0; i < versions.Count(); ++i) {
        const TWebQRMVersion *v = versions.Items(i);
        const auto relation = CompareVersionBuild(v->QRMVersion, v->QRMBuild, FAppVersion, FAppBuild);
        if (!relation || *relation != evrEqual)
            continue;
        // The >= comparison on the numeric classification means that among entries for the same
        // version, a later entry with an equal or higher value replaces an earlier one. The caller
        // owns the returned clone.
        if (!taken || quint8(v->ContentType) >= quint8(taken->ContentType))
            taken = v;
    }
    return taken ? taken->Clone() : nullptr;
}

void TFQRMUpdateInfo::ProcessNetCheckEvaluation()
{
    // The flag is reset first, so a failed request or an early return leaves the window marked as
    // not ready.
    FAppReadyToShow = false;
    UpdateWebJsonRequest();
    if (!gWebJsonRequest().HTTPState())
        return;
    if (NewestValidVersion()) {
        FAppReadyToShow = true;
        return;
    }
    const auto current = CurrentVersionEntry();
    // With no newer version, the window is shown only when the running version has a published
    // entry that is not normal (recommended, defective or unknown), or when FForceMessage is set.
    // Running without any entry shows nothing.
    FAppReadyToShow = (current && current->ContentType != TAppVersionType::normal) || FForceMessage;
}

void TFQRMUpdateInfo::Render()
{
    RenderTitle();
    RenderBody();
}

void TFQRMUpdateInfo::RenderBody()
{
    // Each line starts with empty text, size and colour. A line that no branch fills stays hidden,
    // because its visibility is tied to an empty text below.
    struct TLine {
        QString Text, Size, Color;
    } normal, alert, description;
    const QString running = gVersionText(FAppVersion, FAppBuild);
    const TWebQRMVersion *newest = NewestValidVersion();
    const auto current = CurrentVersionEntry();
    const auto describe = [this](const TWebQRMVersion &aEntry) {
        return FLanguageUsed == appDE ? aEntry.DescriptionDE() : aEntry.DescriptionEN();
    };
    const QString black = QStringLiteral("#000000"), red = QStringLiteral("#FF0000"), ten = QStringLiteral("10");

    // A newer version wins over everything else. The status line names it, and the alert line
    // appears only when the running version is recommended or defective.
    if (newest) {
        normal = {gFillText(FTextMessageUpdateAvailable, {FAppName, gVersionText(newest->QRMVersion, newest->QRMBuild)}),
                  ten, black};
        description.Size = ten;
        description.Color = black;
        if (current) {
            if (current->ContentType == TAppVersionType::recommended)
                alert = {gFillText(FTextMessageDescriptionRecommended, {FAppName, running}), ten, black};
            else if (current->ContentType == TAppVersionType::defective)
                alert = {gFillText(FTextMessageDescriptionDefective, {FAppName, running}), ten, red};
            description.Text = describe(*current);
        }
    } else if (current) {
        // In the default case the description text is still set but gets no size or colour, so the
        // placeholders in its template are replaced with empty strings.
        bool formatted = true;
        switch (current->ContentType) {
        case TAppVersionType::normal:
            normal = {gFillText(FTextMessageDescriptionUpToDateWithVersion,
                                {FAppName, gVersionText(current->QRMVersion, current->QRMBuild)}),
                      ten, black};
            break;
        case TAppVersionType::recommended:
            normal = {gFillText(FTextMessageDescriptionCurrentDefective_11, {FAppName, running}), ten, black};
            alert = {FTextMessageDescriptionCurrentDefective_12, ten, red};
            break;
        case TAppVersionType::defective:
            normal = {gFillText(FTextMessageDescriptionCurrentDefective_21, {FAppName, running}), ten, black};
            alert = {FTextMessageDescriptionCurrentDefective_22, ten, red};
            break;
        default:
            formatted = false; // an unknown classification: no status line
            break;
        }
        if (formatted) {
            description.Size = ten;
            description.Color = black;
        }
        description.Text = describe(*current);
    } else {
        // Without a newer version or an entry for the running version, the description text stays
        // empty, so the frame is hidden and the height falls back to 300.
        normal = {gFillText(FTextMessageDescriptionUpToDateWithoutVersion, {FAppName}), ten, black};
    }

    QString homepage = FTemplateHomepage;
    homepage.replace(QLatin1String("%HomepageText%"), FTextHomepage.toHtmlEscaped());
    homepage.replace(QLatin1String("%HomepageLink%"), FTextHomepageLink.toHtmlEscaped());
    homepage.replace(QLatin1String("%HomepageTextSize%"), ten);

    // The head text goes in after the colour and size for the same reason as in FillLine. It is
    // drawn even when the frame that contains it is hidden.
    QString head = FTemplateDescriptionHead;
    head.replace(QLatin1String("%DescriptionTextHeadColor%"), description.Color);
    head.replace(QLatin1String("%DescriptionTextHeadSize%"), description.Size);
    head.replace(QLatin1String("%DescriptionTextHead%"), FTextFormTitleDescriptionHead.toHtmlEscaped());
    QString body = FTemplateDescription;
    body.replace(QLatin1String("%DescriptionTextColor%"), description.Color);
    body.replace(QLatin1String("%DescriptionTextSize%"), description.Size);
    // Escaping comes before the line-break conversion, so the inserted <BR> tags stay markup while
    // any markup in the published text is shown as plain text.
    body.replace(QLatin1String("%DescriptionText%"),
                 description.Text.toHtmlEscaped().replace(QLatin1String("\n"), QLatin1String("<BR>")));

    FNormalLine->SetHtml(FillLine(FTemplateLine, normal.Text, normal.Size, normal.Color));
    // An empty line is hidden instead of shown blank, so the layout closes the gap.
    FNormalLine->setVisible(!normal.Text.isEmpty());
    FAlertLine->SetHtml(FillLine(FTemplateLine, alert.Text, alert.Size, alert.Color));
    FAlertLine->setVisible(!alert.Text.isEmpty());
    FDescriptionHead->SetHtml(head);
    FDescription->SetHtml(body);
    FHomepage->SetHtml(homepage);

    // A description made only of whitespace also hides the frame. The window grows to 450 pixels
    // high only when a description is shown.
    const bool hasDescription = !description.Text.trimmed().isEmpty();
    FDescriptionBox->setVisible(hasDescription);
    resize(width(), hasDescription ? 450 : 300);
}

// isHidden reports the frame's own flag, so the answer is correct even before the window itself is
// shown.
bool TFQRMUpdateInfo::DescriptionBoxShown() const { return !FDescriptionBox->isHidden(); }
