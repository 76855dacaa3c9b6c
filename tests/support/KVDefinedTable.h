#pragma once

// A table window configured only from its table definition, through the
// setup every table window uses: its titles and labels are the texts the
// caller supplies; the labelled rows' indices land in slots of its own. It
// stands in for the real table windows where a test needs a table bound to a
// template sheet.

#include "src/table/FMaster.h"
#include "src/table/KVTableDefinitions.h"

#include <QString>
#include <functional>
#include <map>
#include <string>

class TQELAdvTabSheet;

class TfrmDefinedTable : public TfrmMasterTable {
public:
    // aProjectText: project text by number without offset; aCatalogString:
    // message library text by full identifier.
    TfrmDefinedTable(const TKVTableDef &aDef, const std::function<QString(int)> &aProjectText,
                     const std::function<QString(int)> &aCatalogString, TQELAdvTabSheet *aPage, QWidget *aPanel);
    // With the running program's texts (the open project's language).
    TfrmDefinedTable(const TKVTableDef &aDef, TQELAdvTabSheet *aPage, QWidget *aPanel);

    // Reads its worksheet and scans it.
    void OpenTable(QObject *aSender) override;
    bool IsTableInPhase(int) override { return true; }
    // Every right in every role but read mode.
    void SetUserAccessRights(int aUserRole) override;
    // As the engine, and the data columns of a numbered, unlocked row take a
    // normal editor with right 7 (as the concrete tables give their own).
    void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType) override;
    QString WorksheetName() const override { return FSheetName; }

    int Index(const char *aRole) const;
    int RowIndex(const char *aRole) const { return FOtherFields.at(aRole); }

protected:
    bool IdentifierZeroAllowed() const override { return FDef.IdentifierZeroAllowed; }
    bool AcceptsForeignIdentifiers() const override { return false; }
    bool IsProjectSheet() const override { return QLatin1String(FDef.Key) == QLatin1String("project"); }

private:
    const TKVTableDef &FDef;
    std::map<std::string, int> FOtherFields;
    QString FSheetName;
};

// Registers a creator of TfrmDefinedTable (with the program's texts) under
// the window class of every table definition; the keys in aOnly, when given,
// restrict it to those tables.
void gRegisterDefinedTableWindows(const QStringList &aOnly = {});
