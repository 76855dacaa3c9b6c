#pragma once

#include "src/common/FKALVORAAbs.h"

#include <QPointer>

#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TFormKALVORATableAbs;

// The column and row editors: one line per column (row) of a table with a
// check box (shown or suppressed) and its size. Nothing reaches the table
// before "Übernehmen" or "OK"; "Abbrechen" and closing discard the lines.
// An empty size field of a checked line keeps the current size.
class TfrmHiddenLinesAbs : public TFormKALVORAAbs {
    Q_OBJECT
public:
    explicit TfrmHiddenLinesAbs(QWidget *aOwner = nullptr);

    // Rebuilds the lines for aTable and shows the window.
    void ShowFor(TFormKALVORATableAbs *aTable);
    // Applies every line to the table.
    void Apply();

    struct TLine {
        int Index = 0; // virtual column or row
        QCheckBox *Check = nullptr;
        QLineEdit *Size = nullptr;
    };
    const std::vector<TLine> &Lines() const { return FLines; }
    QCheckBox *cbShowAll = nullptr;
    QLineEdit *edtAllSizes = nullptr;
    QPushButton *btnAllSizes = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    virtual int FirstIndex() const = 0;
    virtual int LastIndex() const = 0;
    virtual QString LineLabel(int aIndex) const = 0;
    virtual bool IsSuppressed(int aIndex) const = 0;
    virtual void Suppress(int aIndex, bool aSuppress) = 0;
    // The size the line has when shown.
    virtual int ShownSize(int aIndex) const = 0;
    virtual void SetSize(int aIndex, int aSize) = 0;
    virtual QString CaptionPrefix() const = 0;
    void SetAllSizesCaption(const QString &aCaption);
    // The table goes with its project, possibly while the editor is open.
    QPointer<TFormKALVORATableAbs> FTable;

private:
    void ClearLines();
    std::vector<TLine> FLines;
    QVBoxLayout *FLineLayout = nullptr;
    class QLabel *FAllSizesLabel = nullptr;
};

class TfrmHiddenColumns : public TfrmHiddenLinesAbs {
    Q_OBJECT
public:
    explicit TfrmHiddenColumns(QWidget *aOwner = nullptr);

protected:
    int FirstIndex() const override { return 1; }
    int LastIndex() const override;
    QString LineLabel(int aIndex) const override;
    bool IsSuppressed(int aIndex) const override;
    void Suppress(int aIndex, bool aSuppress) override;
    int ShownSize(int aIndex) const override;
    void SetSize(int aIndex, int aSize) override;
    QString CaptionPrefix() const override;
};

class TfrmHiddenRows : public TfrmHiddenLinesAbs {
    Q_OBJECT
public:
    explicit TfrmHiddenRows(QWidget *aOwner = nullptr);

protected:
    int FirstIndex() const override { return 1; }
    int LastIndex() const override;
    QString LineLabel(int aIndex) const override;
    bool IsSuppressed(int aIndex) const override;
    void Suppress(int aIndex, bool aSuppress) override;
    int ShownSize(int aIndex) const override;
    void SetSize(int aIndex, int aSize) override;
    QString CaptionPrefix() const override;
};

// Open the editors for a table (the main window's commands).
void ShowHiddenColumns(TFormKALVORATableAbs *aActiveForm);
void ShowHiddenRows(TFormKALVORATableAbs *aActiveForm);
