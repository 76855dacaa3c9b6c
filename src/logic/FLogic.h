#pragma once

#include "src/common/FKALVORAAbs.h"
#include "src/logic/LogicEditorOptions.h"
#include "src/logic/LogicColors.h"
#include "src/logic/LogicInputList.h"

#include "platform/grid/KVGridTypes.h"

#include <QStringList>

class ILogicEditorHost;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The logic editor: the expression of one output cell of the cause and
// effect matrix, assembled from lists of signals and operators by double
// click, never typed. It works on a copy of the cell's lines; nothing
// reaches the cell unless "Übernehmen" succeeds.
//
// No project table: it has no grid, no worksheet and no history of its own.
// The table whose cell it edits answers through ILogicEditorHost and decides
// beforehand whether the user may edit (SetEditLogic).
class TfrmLogic : public TFormKALVORAAbs {
    Q_OBJECT
public:
    explicit TfrmLogic(QWidget *aParent = nullptr);
    ~TfrmLogic() override;

    // Whether the shown cell may be changed: its row is unlocked and the
    // user holds the right to edit it. Set before each showing.
    void SetEditLogic(bool aEditLogic) { FEditLogic = aEditLogic; }
    bool EditLogic() const { return FEditLogic; }

    // Loads the host's current cell and shows the editor modally; the
    // modal result (mrOk after "Übernehmen", mrCancel otherwise).
    int Execute(ILogicEditorHost &aHost);
    // What showing does before the modal loop starts: controls, options,
    // the cell's lines, the output group and the signal list.
    void Prepare(ILogicEditorHost &aHost);

    // The state the user sees.
    const QStringList &Lines() const { return FLines; }
    int ActiveLine() const { return FActiveLine; }
    TColorRef MemoColor() const { return FColor; }
    const TLogicInputList &InputList() const { return FInputList; }
    const TLogicEditorDisplayOptions &DisplayOptions() const { return FOptions; }

    // ----- What a click reaches -----
    void SetActiveLine(int aLine);
    void SignalDoubleClicked(const QString &aEntry);
    void OperatorDoubleClicked(const QString &aOperator);
    void OutputCommandClicked(const QString &aCommand);
    void DisplaySwitchClicked();
    void SearchChanged();
    void btnDeleteClick();
    void btnMarkClick();
    void btnApplyClick();
    void btnCancelClick();

    // ----- Controls (named as the GUI language file knows them) -----
    QLabel *lblOutput = nullptr;
    QLabel *lblOutputName = nullptr;
    QLabel *lblCause = nullptr;
    QGroupBox *aorgSetOutput = nullptr;
    QRadioButton *rbOutputON = nullptr;
    QRadioButton *rbOutputOFF = nullptr;
    QRadioButton *rbOutputNOP = nullptr;
    QPushButton *btnMark = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
    QListWidget *lbSignals = nullptr;
    QPlainTextEdit *memoLogic = nullptr;
    QListWidget *lbOperators = nullptr;
    QGroupBox *gbFilter = nullptr;
    QLabel *lblSearch = nullptr;
    QLineEdit *edtSearch = nullptr;
    QGroupBox *gbSignals = nullptr;
    QGroupBox *gbModules = nullptr;
    QCheckBox *cbLEShowInputSignals = nullptr;
    QCheckBox *cbLEShowOutputSignals = nullptr;
    QCheckBox *cbLEShowInputModules = nullptr;
    QCheckBox *cbLEShowOutputModules = nullptr;
    QCheckBox *cbLEAddInstanceNameToOutput = nullptr;

protected:
    void closeEvent(class QCloseEvent *aEvent) override;

private:
    void BuildWindow();
    void ApplyCaptions();
    void ApplyEnabling();
    void LayoutOutputGroup();
    void OptionsToSwitches();
    void SwitchesToOptions();
    void RefreshSwitchHints();
    void BuildInputList();
    void RefreshSignalList();
    void RenderMemo();
    void HighlightActiveLine();
    void InsertLineAfterActive(const QString &aLine);
    TColorRef CommandColor() const;
    bool IsTestCaseRow() const;
    void CloseWith(int aResult);

    ILogicEditorHost *FHost = nullptr;
    bool FEditLogic = false;
    bool FSettingSwitches = false;
    QStringList FLines;
    int FActiveLine = 0;
    TColorRef FColor = cLogicColorNOP;
    TLogicInputList FInputList;
    TLogicEditorDisplayOptions FOptions;
};
