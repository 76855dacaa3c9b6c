// The in-place editor widgets of the grid view, one per editor kind, behind
// one small interface so the view can open, read and close any of them.
#pragma once

#include "platform/grid/KVGridTypes.h"

#include <QFrame>
#include <QString>
#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QWidget;

// The memo drop-down: a multi-line memo with a footer (26 pixels high) that
// holds the word-wrap check box "cbInlineMemoWordWrap". Switching the box
// changes the memo's wrapping (with wrap: vertical scroll bar only; without:
// both) and keeps caret, selection and modified state.
class TKVGridMemoDropDown : public QFrame {
    Q_OBJECT
public:
    explicit TKVGridMemoDropDown(QWidget* aParent = nullptr);

    QPlainTextEdit* Memo() const { return FMemo; }
    QCheckBox* WordWrapBox() const { return FWordWrap; }
    void SetWordWrap(bool aOn);
    bool WordWrap() const;
    void SetWordWrapCaption(const QString& aCaption);

signals:
    void WordWrapChanged(bool aOn);

private:
    QPlainTextEdit* FMemo;
    QCheckBox* FWordWrap;
};

// What the view needs of an open editor.
class TKVGridEditor {
public:
    virtual ~TKVGridEditor() = default;
    virtual QWidget* Widget() = 0;          // the widget placed over the cell
    virtual QWidget* FocusWidget() = 0;     // the one that takes the keyboard
    virtual QString Text() const = 0;       // the value to commit
    virtual TGridEditorType Type() const = 0;
};

struct TGridEditorSetup {
    TGridEditorType FType = eedNormal;
    QString FText;                 // the cell's current text
    QStringList FComboItems;
    QString FDateFormat;
    QString FDateTimeFormat;
    bool FMemoWordWrap = true;
    QString FMemoWordWrapCaption;
    QString FTypedText;            // a typed key that opened the editor
};

// Creates the editor of aSetup.FType (not eedNone) as a child of aParent.
TKVGridEditor* gCreateGridEditor(const TGridEditorSetup& aSetup, QWidget* aParent);
