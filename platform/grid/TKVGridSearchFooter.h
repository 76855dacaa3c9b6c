// The search footer under a grid view: search text, find next, find
// previous, match case and close. It searches every cell, fixed cells
// included, and when the found row is folded away it unfolds the nearest
// folded group above it (through the store, so the owner's fold events run).
// Its texts come from the program through TGridSearchCaptions; the grid
// library has no message catalog of its own.
#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QToolButton;
class TKVGridView;

// The footer's eight texts, in the order of the program's messages 1100..1107.
struct TGridSearchCaptions {
    QString FFindNextCaption = QStringLiteral("Find next");
    QString FFindPrevCaption = QStringLiteral("Find previous");
    QString FMatchCaseCaption = QStringLiteral("Match case");
    QString FHighlightCaption = QStringLiteral("Highlight");
    QString FHintClose = QStringLiteral("Close search bar");
    QString FHintFindNext = QStringLiteral("Find the next occurrence");
    QString FHintFindPrev = QStringLiteral("Find the previous occurrence");
    QString FHintHighlight = QStringLiteral("Highlight all occurrences");

    // From eight texts in message order; missing texts keep their default.
    static TGridSearchCaptions FromTexts(const QStringList& aTexts);
};

class TKVGridSearchFooter : public QWidget {
    Q_OBJECT
public:
    explicit TKVGridSearchFooter(TKVGridView& aView, QWidget* aParent = nullptr);

    void SetCaptions(const TGridSearchCaptions& aCaptions);
    const TGridSearchCaptions& Captions() const { return FCaptions; }

    QLineEdit* SearchEdit() const { return FEdit; }
    QCheckBox* MatchCaseBox() const { return FMatchCase; }
    QToolButton* FindNextButton() const { return FFindNext; }
    QToolButton* FindPrevButton() const { return FFindPrev; }
    QToolButton* CloseButton() const { return FClose; }

    // Search from the current cell; true when found (the cell becomes current).
    bool FindNext();
    bool FindPrev();

protected:
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    bool Find(bool aForward);

    TKVGridView& FView;
    TGridSearchCaptions FCaptions;
    QLineEdit* FEdit;
    QToolButton* FFindNext;
    QToolButton* FFindPrev;
    QCheckBox* FMatchCase;
    QToolButton* FClose;
};
