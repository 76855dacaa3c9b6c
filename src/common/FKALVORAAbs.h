#pragma once

#include <QWidget>
#include <functional>

// Base class of every window of the program. It keeps the window's
// placement in the registry (under "Forms\" + class name), gives every
// control the program's fonts, closes on Escape when asked to, swallows
// Alt+F4, and runs an after-show hook once the window is on screen.
class TFormKALVORAAbs : public QWidget {
    Q_OBJECT
public:
    explicit TFormKALVORAAbs(QWidget *aParent = nullptr, Qt::WindowFlags aFlags = {});
    ~TFormKALVORAAbs() override;

    bool FormClosed() const { return FFormClosed; }
    void SetFormClosed(bool aClosed);
    bool CloseWindowsOnExcape() const { return FCloseWindowsOnExcape; }
    void SetCloseWindowsOnExcape(bool aOn) { FCloseWindowsOnExcape = aOn; }
    bool EnableAfterFormShow() const { return FEnableAfterFormShow; }
    void SetEnableAfterFormShow(bool aOn) { FEnableAfterFormShow = aOn; }
    bool DebugMode() const { return FDebugMode; }
    void SetDebugMode(bool aOn) { FDebugMode = aOn; }

    // Asked per control during SetupComponents; clearing the flag keeps the
    // program's fonts away from that control.
    std::function<void(QWidget *aComponent, bool &aApplyGlobalSettings)> OnSetupComponent;

    // Placement persistence; only top-level windows unless aEmbedded is set.
    void SaveFormState(bool aEmbedded = false);
    void LoadFormState(bool aEmbedded = false);
    // Applies the program's fonts and the look of edit boxes to every control.
    void SetupComponents();

    // Registry section of this window's placement: "Forms\" + class name
    // without "Tfrm"/"TForm".
    QString FormStateSection() const;

    // Runs modally until the window closes; returns the modal result.
    int ShowModal();
    void SetModalResult(int aResult);
    int ModalResult() const { return FModalResult; }

signals:
    void OnFormStateChanged(TFormKALVORAAbs *aSender);

protected:
    // Hooks, in this order after the inherited ones.
    virtual void AfterFormShow() {}
    virtual void AfterCreate() {}
    virtual void FormKeyDown(QKeyEvent *aEvent);
    virtual void FormKeyPress(QKeyEvent *aEvent);

    // Placement used when nothing is stored; the current one by default.
    virtual QRect DefaultPlacement() const;
    // Class name used for the registry section.
    virtual QString FormClassName() const;

    void keyPressEvent(QKeyEvent *aEvent) override;
    void showEvent(QShowEvent *aEvent) override;
    void closeEvent(QCloseEvent *aEvent) override;

private:
    bool FFormClosed = false;
    bool FCloseWindowsOnExcape = false;
    bool FEnableAfterFormShow = false;
    bool FDebugMode = false;
    int FModalResult = 0;
    class QEventLoop *FModalLoop = nullptr;
};

// VCL-compatible window states as stored in the registry.
enum : int { cWindowStateNormal = 0, cWindowStateMinimized = 1, cWindowStateMaximized = 2 };
