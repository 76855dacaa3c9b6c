#pragma once

#include "netcheck/src/WebJsonRequest.h"
#include "netcheck/src/WebQRMFunc.h"

#include <QSet>

class QCheckBox;
class QTreeWidget;
class QTreeWidgetItem;
class TFormDetails;

// The known-errors view: the published errors of the running version. The
// user hides errors he has read; they are remembered per version in the
// registry and come back when a workaround is published for them later.
class TFQRMErrorList : public TFQRMViewAbs {
    Q_OBJECT
public:
    explicit TFQRMErrorList(QWidget *aParent = nullptr);
    ~TFQRMErrorList() override;

    // Clears the hidden list, stores the address, loads the hidden list and
    // rebuilds the list.
    void SetURLString(const QString &aUrl) override;
    void SetRegistryNames(const QString &aRegDir, const QString &aRegSection, const QString &aRegErrorListKey);
    QString RegDir() const { return FRegDir; }
    QString RegSection() const { return FRegSection; }
    QString RegErrorListKey() const { return FRegErrorListKey; }
    // Texts 50, 51, 60, 61, 62 and the four column captions 70-73.
    void SetTexts(const QString &aFormTitle, const QString &aFormTitleDescription, const QString &aCheckboxFilterView,
                  const QString &aCheckboxWorkaroundShow, const QString &aUnknownWorkaround,
                  const QStringList &aColumnCaptions);
    void SetColors(const TErrorListColors &aColors);
    void SetShowWorkaroundEntryIfNewIsFound(bool aOn) { FShowWorkaroundEntryIfNewIsFound = aOn; }

    void ProcessNetCheckEvaluation() override;
    void Render() override;

    void LoadHiddenErrors();
    void SaveHiddenErrors();
    void HideError(const TWebQRMError &aError);
    void UnhideError(const TWebQRMError &aError);
    void RebuildList();
    void ApplyFilter();
    // The view is closed: the hidden list is stored.
    void CloseView();

    // The identities of the hidden errors, in order.
    QStringList HiddenList() const;

    // The user's actions, as the controls trigger them.
    void SetRowChecked(int aRow, bool aChecked);
    void SetShowAll(bool aOn);
    void SetShowWorkaround(bool aOn);
    // The details dialog of a row, filled but not shown.
    TFormDetails *CreateDetailsDialog(int aRow);

    QTreeWidget *List() const { return FList; }
    QCheckBox *ShowAllBox() const { return FShowAll; }
    QCheckBox *ShowWorkaroundBox() const { return FShowWorkaround; }
    // The show-all box's caption as rendered from its template.
    QString ShowAllCaptionHtml() const { return FShowAllCaptionHtml; }

private:
    struct THidden {
        QString Id;
        TWebQRMError Error;
    };
    bool IsHidden(const TWebQRMError &aError) const;
    void RenderShowAllCaption();
    void ListItemChanged(QTreeWidgetItem *aItem, int aColumn);
    void ListDoubleClicked(QTreeWidgetItem *aItem);
    const TWebQRMError *ErrorOfRow(const QTreeWidgetItem *aItem) const;
    void ApplyWorkaroundView();

    QString FRegDir = QStringLiteral("Software\\QEL\\TORVALE\\2.0.7");
    QString FRegSection = QStringLiteral("opt");
    QString FRegErrorListKey = QStringLiteral("NetCheckErrorListKnown");
    QString FTextCheckboxFilterView;
    QString FTextCheckboxWorkaroundShow;
    QString FTextUnknownWorkaround = QStringLiteral("kein Woraround vorhanden");
    QString FTextTip;
    TErrorListColors FColors;
    bool FShowWorkaroundEntryIfNewIsFound = true;
    QList<THidden> FFilterList;
    QSet<QString> FHiddenIds; // the Ids of FFilterList, for the look-up of every row
    QList<TWebQRMError> FRows; // the error of each top-level row
    bool FRebuilding = false;
    QString FShowAllCaptionHtml;

    QTreeWidget *FList;
    QCheckBox *FShowAll;
    QCheckBox *FShowWorkaround;
    const QString FTemplateCheckboxFilterView = QStringLiteral("%TextCheckboxFilterView%");
};
