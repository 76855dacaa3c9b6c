#pragma once

#include "netcheck/src/WebJsonRequest.h"
#include "netcheck/src/WebQRMFunc.h"

#include <memory>

class QFrame;

// The update-information view: whether a newer version of the served
// product exists and whether the running version is recommended for update
// or defective.
class TFQRMUpdateInfo : public TFQRMViewAbs {
    Q_OBJECT
public:
    explicit TFQRMUpdateInfo(QWidget *aParent = nullptr);
    ~TFQRMUpdateInfo() override;

    void SetURLString(const QString &aUrl) override;
    void SetTextHomepage(const QString &aText);
    void SetTextHomepageLink(const QString &aLink);
    // Texts 10, 17, 11, 12, 13, 14, 15, 32, 18, 19, 30, 31 in this order.
    void SetTexts(const QString &aFormTitle, const QString &aDescriptionHead, const QString &aFormTitleDescription,
                  const QString &aUpdateAvailable, const QString &aRecommended, const QString &aDefective,
                  const QString &aUpToDateWithVersion, const QString &aUpToDateWithoutVersion,
                  const QString &aCurrentDefective21, const QString &aCurrentDefective22,
                  const QString &aCurrentDefective11, const QString &aCurrentDefective12);

    void ProcessNetCheckEvaluation() override;
    void Render() override;

    // The newest published version classified normal or recommended that is
    // newer than the running one; found once and kept.
    const TWebQRMVersion *NewestValidVersion();
    // The published entry of the running version (the last one with the
    // highest classification when there are several); null when none.
    std::unique_ptr<TWebQRMVersion> CurrentVersionEntry();

    // What the window shows, for the main window and for tests.
    TQRMHtmlLabel *NormalLine() const { return FNormalLine; }
    TQRMHtmlLabel *AlertLine() const { return FAlertLine; }
    TQRMHtmlLabel *DescriptionHead() const { return FDescriptionHead; }
    TQRMHtmlLabel *Description() const { return FDescription; }
    TQRMHtmlLabel *Homepage() const { return FHomepage; }
    bool DescriptionBoxShown() const;

private:
    void RenderBody();

    QString FTextHomepage;
    QString FTextHomepageLink;
    QString FTextFormTitleDescriptionHead;
    QString FTextMessageUpdateAvailable;
    QString FTextMessageDescriptionRecommended;
    QString FTextMessageDescriptionDefective;
    QString FTextMessageDescriptionUpToDateWithVersion;
    QString FTextMessageDescriptionUpToDateWithoutVersion;
    QString FTextMessageDescriptionCurrentDefective_21;
    QString FTextMessageDescriptionCurrentDefective_22;
    QString FTextMessageDescriptionCurrentDefective_11;
    QString FTextMessageDescriptionCurrentDefective_12;
    std::unique_ptr<TWebQRMVersion> FNewValidVersion;

    TQRMHtmlLabel *FNormalLine;
    TQRMHtmlLabel *FAlertLine;
    QFrame *FDescriptionBox;
    TQRMHtmlLabel *FDescriptionHead;
    TQRMHtmlLabel *FDescription;
    TQRMHtmlLabel *FHomepage;

    const QString FTemplateLine;
    const QString FTemplateDescriptionHead;
    const QString FTemplateDescription;
    const QString FTemplateHomepage;
};
