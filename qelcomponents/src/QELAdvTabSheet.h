#pragma once

#include <QColor>
#include <QWidget>

class QVBoxLayout;

// One page of a tab control: a named page whose client area hosts a window
// (a table window is embedded here). The caption is what the tab shows.
class TQELAdvTabSheet : public QWidget {
    Q_OBJECT
public:
    TQELAdvTabSheet(const QString &aName, const QString &aCaption, QWidget *aParent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &aCaption);
    // Colour of the caption on the tab; invalid: the tab's own.
    QColor CaptionColor() const { return FCaptionColor; }
    void SetCaptionColor(const QColor &aColor);

    // Places aWidget as the page's only content, aligned to the client area.
    void SetContent(QWidget *aWidget);
    QWidget *Content() const { return FContent; }

    // The window that works on this page (a table window); none when empty.
    QWidget *OperatorWindow() const { return FOperatorWindow; }
    void SetOperatorWindow(QWidget *aWindow) { FOperatorWindow = aWindow; }

signals:
    void CaptionChanged(const QString &aCaption);
    void CaptionColorChanged(const QColor &aColor);

private:
    QString FCaption;
    QColor FCaptionColor;
    QVBoxLayout *FLayout;
    QWidget *FContent = nullptr;
    QWidget *FOperatorWindow = nullptr;
};
