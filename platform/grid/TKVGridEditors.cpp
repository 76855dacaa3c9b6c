#include "platform/grid/TKVGridEditors.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

#include <utility>

// ---- memo drop-down -----------------------------------------------------------

TKVGridMemoDropDown::TKVGridMemoDropDown(QWidget* aParent) : QFrame(aParent)
{
    setFrameShape(QFrame::Box);
    setObjectName(QStringLiteral("InlineMemoDropDown"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    FMemo = new QPlainTextEdit(this);
    layout->addWidget(FMemo, 1);
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("InlineMemoFooter"));
    footer->setFixedHeight(26);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(4, 0, 4, 0);
    FWordWrap = new QCheckBox(QStringLiteral("Automatic word wrap"), footer);
    FWordWrap->setObjectName(QStringLiteral("cbInlineMemoWordWrap"));
    footerLayout->addWidget(FWordWrap);
    footerLayout->addStretch(1);
    layout->addWidget(footer);
    SetWordWrap(true);
    connect(FWordWrap, &QCheckBox::toggled, this, [this](bool aOn) {
        SetWordWrap(aOn);
        emit WordWrapChanged(aOn);
    });
}

void TKVGridMemoDropDown::SetWordWrap(bool aOn)
{
    // Changing the wrap mode only reflows: caret, selection and the modified
    // flag of the document stay as they are.
    FMemo->setLineWrapMode(aOn ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    FMemo->setHorizontalScrollBarPolicy(aOn ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (FWordWrap->isChecked() != aOn) {
        const QSignalBlocker block(FWordWrap);
        FWordWrap->setChecked(aOn);
    }
}

bool TKVGridMemoDropDown::WordWrap() const
{
    return FWordWrap->isChecked();
}

void TKVGridMemoDropDown::SetWordWrapCaption(const QString& aCaption)
{
    if (!aCaption.isEmpty())
        FWordWrap->setText(aCaption);
}

// ---- the editor kinds ------------------------------------------------------------

namespace {

class TTextEditor : public TKVGridEditor {
public:
    TTextEditor(const TGridEditorSetup& aSetup, QWidget* aParent) : FEdit(new QPlainTextEdit(aParent))
    {
        FEdit->setFrameShape(QFrame::NoFrame);
        FEdit->setTabChangesFocus(true);
        // A cell's height leaves no room for scroll-bar arrows; the caret
        // keeps the line being typed in sight.
        FEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FEdit->setPlainText(aSetup.FTypedText.isEmpty() ? aSetup.FText : aSetup.FTypedText);
        FEdit->moveCursor(QTextCursor::End);
    }
    QWidget* Widget() override { return FEdit; }
    QWidget* FocusWidget() override { return FEdit; }
    QString Text() const override { return FEdit->toPlainText(); }
    TGridEditorType Type() const override { return eedNormal; }

private:
    QPlainTextEdit* FEdit;
};

class TComboEditor : public TKVGridEditor {
public:
    TComboEditor(const TGridEditorSetup& aSetup, QWidget* aParent)
        : FType(aSetup.FType), FCombo(new QComboBox(aParent))
    {
        FCombo->setEditable(FType == eedComboEdit);
        FCombo->addItems(aSetup.FComboItems);
        const int index = FCombo->findText(aSetup.FText);
        if (FType == eedComboEdit) {
            FCombo->setCurrentIndex(index);
            FCombo->setEditText(aSetup.FTypedText.isEmpty() ? aSetup.FText : aSetup.FTypedText);
        } else {
            FCombo->setCurrentIndex(index);
        }
    }
    QWidget* Widget() override { return FCombo; }
    QWidget* FocusWidget() override { return FCombo; }
    QString Text() const override
    {
        if (FType == eedComboEdit)
            return FCombo->currentText();
        // A list combo without a choice keeps the cell's text.
        return FCombo->currentIndex() >= 0 ? FCombo->currentText() : FOriginal;
    }
    TGridEditorType Type() const override { return FType; }
    QComboBox* Combo() const { return FCombo; }
    void SetOriginal(const QString& aText) { FOriginal = aText; }

private:
    TGridEditorType FType;
    QComboBox* FCombo;
    QString FOriginal;
};

// A date box that notes whether the user changed or chose a value. An empty
// or unreadable cell opens on today's date only as a place to start from: it
// is written back only when the user touched it.
// TBase is QDateEdit or QDateTimeEdit.
template <class TBase>
class TDateBox : public TBase {
public:
    explicit TDateBox(QWidget* aParent) : TBase(aParent)
    {
        this->setCalendarPopup(true);
        QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { FTouched = true; });
        // Choosing the date shown already changes nothing, yet is a choice.
        QCalendarWidget* calendar = this->calendarWidget();
        QObject::connect(calendar, &QCalendarWidget::clicked, this, [this] { FTouched = true; });
        QObject::connect(calendar, &QCalendarWidget::activated, this, [this] { FTouched = true; });
    }
    bool Touched() const { return FTouched; }
    // The keys that opened the editor, typed into its first section once it
    // has the keyboard (taking the focus redraws the value and would drop
    // a half-typed section).
    void SetTypedKeys(const QString& aText) { FTypedKeys = aText; }
    void TypePendingKeys()
    {
        const QString keys = std::exchange(FTypedKeys, QString());
        if (keys.isEmpty())
            return;
        this->setCurrentSection(this->sectionAt(0));
        this->setSelectedSection(this->sectionAt(0));
        for (const QChar ch : keys) {
            const int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_unknown;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(this, &press);
        }
    }

protected:
    void focusInEvent(QFocusEvent* aEvent) override
    {
        TBase::focusInEvent(aEvent);
        TypePendingKeys();
    }
    void keyPressEvent(QKeyEvent* aEvent) override
    {
        const int key = aEvent->key();
        if (!aEvent->text().isEmpty() || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown)
            FTouched = true;
        TBase::keyPressEvent(aEvent);
    }

private:
    bool FTouched = false;
    QString FTypedKeys;
};

template <class TBase>
class TDateEditor : public TKVGridEditor {
public:
    TDateEditor(const TGridEditorSetup& aSetup, QWidget* aParent)
        : FType(aSetup.FType),
          FFormat(FType == eedDatePicker ? aSetup.FDateFormat : aSetup.FDateTimeFormat),
          FOriginal(aSetup.FText),
          FEdit(new TDateBox<TBase>(aParent))
    {
        QDateTime value = QDateTime::fromString(aSetup.FText.trimmed(), FFormat);
        if (!value.isValid())
            value = QDateTime::currentDateTime();
        {
            const QSignalBlocker block(FEdit);  // setting up is no change by the user
            FEdit->setDisplayFormat(FFormat);
            FEdit->setDateTime(value);
        }
        FEdit->SetTypedKeys(aSetup.FTypedText);
    }
    QWidget* Widget() override { return FEdit; }
    QWidget* FocusWidget() override { return FEdit; }
    QString Text() const override
    {
        FEdit->TypePendingKeys();  // when the editor never had the keyboard
        if (!FEdit->Touched())
            return FOriginal;
        FEdit->interpretText();  // a section still being typed counts
        return FEdit->dateTime().toString(FFormat);
    }
    TGridEditorType Type() const override { return FType; }

private:
    TGridEditorType FType;
    QString FFormat;
    QString FOriginal;
    TDateBox<TBase>* FEdit;
};

class TMemoEditor : public TKVGridEditor {
public:
    TMemoEditor(const TGridEditorSetup& aSetup, QWidget* aParent) : FDropDown(new TKVGridMemoDropDown(aParent))
    {
        FDropDown->SetWordWrapCaption(aSetup.FMemoWordWrapCaption);
        FDropDown->SetWordWrap(aSetup.FMemoWordWrap);
        QPlainTextEdit* memo = FDropDown->Memo();
        memo->setPlainText(aSetup.FText);
        // The caret goes to the end and the key that opened the memo is typed there.
        memo->moveCursor(QTextCursor::End);
        const QString typed = aSetup.FTypedText.trimmed();
        if (!typed.isEmpty())
            memo->insertPlainText(typed);
    }
    QWidget* Widget() override { return FDropDown; }
    QWidget* FocusWidget() override { return FDropDown->Memo(); }
    QString Text() const override { return FDropDown->Memo()->toPlainText(); }
    TGridEditorType Type() const override { return eedMemoDropDown; }

private:
    TKVGridMemoDropDown* FDropDown;
};

}  // namespace

TKVGridEditor* gCreateGridEditor(const TGridEditorSetup& aSetup, QWidget* aParent)
{
    switch (aSetup.FType) {
    case eedNormal: return new TTextEditor(aSetup, aParent);
    case eedComboEdit:
    case eedComboList: {
        auto* editor = new TComboEditor(aSetup, aParent);
        editor->SetOriginal(aSetup.FText);
        return editor;
    }
    case eedDatePicker: return new TDateEditor<QDateEdit>(aSetup, aParent);
    case eedDateTimePicker: return new TDateEditor<QDateTimeEdit>(aSetup, aParent);
    case eedMemoDropDown: return new TMemoEditor(aSetup, aParent);
    case eedNone: break;
    }
    return nullptr;
}
