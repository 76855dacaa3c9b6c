#pragma once

#include "qelconfigmanager/src/QELConfigMgrAbs.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QLabel;
class QListWidget;
class QStackedWidget;
class QWidget;

// The options dialog: one page per option page of the store (a vertical tab
// bar on the left), a group box per group, an editor row per option by its
// editor kind with its description beside it. Built once, on first show, in
// the calling thread. Every valid edit goes to the store at once (and so to
// the registry); a value that does not fit is refused with a red frame and a
// hint and nothing is written until it fits.
class TFormConfigMgrUI : public QDialog {
    Q_OBJECT
public:
    // aBuildInThread is kept for the callers' sake; the dialog always builds
    // in the calling (user-interface) thread.
    TFormConfigMgrUI(TQELConfigMgrAbs &aStore, bool aBuildInThread, QWidget *aParent = nullptr);

    void BuildGUI();
    // Shows the dialog with the store's current values; modal runs it.
    int ShowGUI(bool aModal);
    void SetFont(const QString &aName, int aSize);

    bool IsBuilt() const { return FBuilt; }
    // The page names of the tab bar, in order.
    QStringList PageNames() const;
    // Shows page aIndex, as a click on its tab does.
    void SelectPage(int aIndex);
    // The hint shown under an option's editor ("" while its value fits).
    QString HintOf(const QString &aName) const;

    // Asks for the file of "Export..." (aSave) or "Import..."; "" cancels.
    // Replaced by tests.
    std::function<QString(bool aSave)> FAskFileName;

protected:
    void showEvent(QShowEvent *aEvent) override;

private:
    void AddMainGroup(const QString &aPage, const std::vector<TCfgGUIGroup> &aGroups);
    QWidget *CreateRow(const TCfgPropData &aRecord, QWidget *aParent);
    // Puts the store's values into the editors.
    void RefreshValues();
    // Takes aText for the option when it fits; else marks the editor.
    bool Apply(const QString &aName, const QString &aText);
    void MarkInvalid(const QString &aName, const QString &aHint);
    void ExportOptions();
    void ImportOptions();

    TQELConfigMgrAbs &FStore;
    bool FBuilt = false;
    QListWidget *FPages = nullptr;
    QStackedWidget *FStack = nullptr;
    QHash<QString, QWidget *> FEditors;
    QHash<QString, QLabel *> FHints;
};
