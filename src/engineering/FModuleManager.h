#pragma once

#include "src/common/FKALVORAAbs.h"
#include "src/engineering/Module.h"

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class TModuleList;
class TModuleParameter;

// The module manager: a modal window that edits the module library of a
// project. It lists the templates and their parameters; every edit goes into
// the library in memory at once, "Änderungen übernehmen" writes the file and
// reads it again, and closing with unsaved changes asks first.
//
// Use: create it with the opening window as parent, SetFBIniFilename(the
// library beside the workbook), ShowModal(); afterwards reread the project's
// list with gReadFBIniFile(folder, false) when the file exists.
class TfrmModuleManager : public TFormKALVORAAbs {
    Q_OBJECT
public:
    explicit TfrmModuleManager(QWidget *aParent = nullptr);
    ~TfrmModuleManager() override;

    // The library file shown and edited (full name).
    QString FBIniFilename() const { return FFBIniFilename; }
    void SetFBIniFilename(const QString &aFileName);

    // The library being edited; nullptr before the window is shown and when
    // the file could not be read.
    TModuleList *ModuleList() const { return FModuleList.get(); }

    // The handlers the buttons reach.
    void AddModule();
    void ToggleRemoveModule();
    void AddParameter();
    void ToggleRemoveParameter();
    // Writes the file and reloads it; false when the write failed (the user
    // was told).
    bool ApplyChanges();
    void OpenEditor();

    // Selects the module of that row (-1: none) and its parameter row.
    void SelectModule(int aRow);
    void SelectParameter(int aRow);
    TModule *SelectedModule() const;
    TModuleParameter *SelectedParameter() const;

protected:
    QRect DefaultPlacement() const override;
    void showEvent(QShowEvent *aEvent) override;
    void closeEvent(QCloseEvent *aEvent) override;

private:
    void BuildWindow();
    void LoadLibrary();
    void ListChanged();
    void RefreshModuleItems();
    void RefreshParameterItems();
    void ShowModule();
    void ShowParameter();
    void UpdateControls();
    void StyleItem(QListWidgetItem *aItem, const QString &aCaption, const QString &aDefaultCaption,
                   const QString &aDefaultFont, bool aDeleted, bool aChanged);
    void ModuleFieldEdited(int aField, const QString &aText);
    void ParameterFieldEdited(bool aValue, const QString &aText);
    // Puts the stored text back and says why when aText holds a character
    // the library's line format cannot carry in that field.
    bool RefuseEntry(QLineEdit *aEdit, TModuleText aField, const QString &aText, const QString &aStored);

    QString FFBIniFilename;
    std::unique_ptr<TModuleList> FModuleList;
    bool FFilling = false;
    bool FFirstShow = true;

    QLineEdit *FedtFileName = nullptr;
    QPlainTextEdit *FmemInfo = nullptr;
    QListWidget *FlbModules = nullptr;
    QListWidget *FlbParameters = nullptr;
    QLineEdit *FModuleFields[7] = {};
    QLineEdit *FedtParamName = nullptr;
    QLineEdit *FedtParamValue = nullptr;
    QPushButton *FbtnAddModule = nullptr;
    QPushButton *FbtnRemoveModule = nullptr;
    QPushButton *FbtnAddParameter = nullptr;
    QPushButton *FbtnRemoveParameter = nullptr;
    QPushButton *FbtnApply = nullptr;
    QPushButton *FbtnEditor = nullptr;
    QPushButton *FbtnClose = nullptr;
};
