#pragma once

#include "src/common/FKALVORAAbs.h"

class QCheckBox;
class QLabel;
class QPushButton;

// The splash window shown at start-up (terms of use the user accepts) and,
// from the Help menu, as the program's info window.
class TfrmSplash : public TFormKALVORAAbs {
    Q_OBJECT
public:
    TfrmSplash(QWidget *aOwner, bool aInfoForm);

    // "<version triple> build <build number>".
    static QString VersionLine();
    static QString NormLine();
    // The notice built from the splash texts of the message catalog.
    static QString NoticeHtml();

    QCheckBox *HideCheckBox() const { return FHide; }
    QPushButton *AcceptButton() const { return FAccept; }
    QPushButton *QuitButton() const { return FQuit; }

signals:
    // The user chose to leave the program instead of accepting.
    void QuitRequested();

private:
    QCheckBox *FHide;
    QPushButton *FAccept;
    QPushButton *FQuit;
};
