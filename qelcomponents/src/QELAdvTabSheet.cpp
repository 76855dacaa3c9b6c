/*
 * A tab page whose zero-margin vertical layout holds at most one content widget. The caption
 * setters emit their signals only when the value really changes.
 */
#include "qelcomponents/src/QELAdvTabSheet.h"

#include <QVBoxLayout>

TQELAdvTabSheet::TQELAdvTabSheet(const QString &aName, const QString &aCaption, QWidget *aParent)
    : QWidget(aParent), FCaption(aCaption), FLayout(new QVBoxLayout(this))
{
    setObjectName(aName);
    FLayout->setContentsMargins(0, 0, 0, 0);
}

void TQELAdvTabSheet::SetCaption(const QString &aCaption)
{
    if (aCaption == FCaption)
        return;
    FCaption = aCaption;
    emit CaptionChanged(aCaption);
}

void TQELAdvTabSheet::SetCaptionColor(const QColor &aColor)
{
    if (aColor == FCaptionColor)
        return;
    FCaptionColor = aColor;
    emit CaptionColorChanged(aColor);
}

void TQELAdvTabSheet::SetContent(QWidget *aWidget)
{
    if (FContent == aWidget)
        return;
    // removeWidget only takes the old widget out of the layout; it stays a child of this page and
    // is not deleted.
    if (FContent)
        FLayout->removeWidget(FContent);
    FContent = aWidget;
    if (FContent)
        FLayout->addWidget(FContent);
}
