#include "src/tables/FProject.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/project/KVAccessMatrix.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/FIniConfigManager.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVFormatVersion.h"
#include "src/table/KVTableDefinitions.h"
#include "src/table/KVTableListSources.h"
#include "src/table/KVTableSetup.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The hint above the grid: only a logged-in user with the right may save.
constexpr int cHintSaveOnlyWithLogin = 7460;

// The rows the sheet treats on their own, by number: P2 .. P5 are written by
// the program, P6 holds the project state, P11 .. P16 the role holders, P17
// and P18 long texts, P19 a document link.
enum TProjectRow { eP2 = 2, eP3 = 3, eP4 = 4, eP5 = 5, eP6 = 6, eP11 = 11, eP16 = 16, eP17 = 17, eP18 = 18, eP19 = 19 };

// Date and time of a change as the user reads them.
QString NowText()
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           now.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

TfrmProject::TfrmProject(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TfrmConfiguredTable(aSender, aSheet, aPanel, "project", etwProject)
{
    // The panel above the grid.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlProject"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    lblHintProjectSaveOnlyWithLogin = new QLabel(gLoadMessage(cHintSaveOnlyWithLogin, 30000), panel);
    lblHintProjectSaveOnlyWithLogin->setObjectName(QStringLiteral("lblHintProjectSaveOnlyWithLogin"));
    lblHintProjectSaveOnlyWithLogin->setStyleSheet(QStringLiteral("color: red;"));
    lblHintProjectSaveOnlyWithLogin->setWordWrap(true);
    btnOpenKVIniManager = new QPushButton(QStringLiteral("KALVORA.ini"), panel);
    btnOpenKVIniManager->setObjectName(QStringLiteral("btnOpenKVIniManager"));
    btnOpenKVIniManager->setToolTip(gLoadMessage(3, 80000, {QStringLiteral("KALVORA.ini")}));
    row->addWidget(lblHintProjectSaveOnlyWithLogin, 1);
    row->addWidget(btnOpenKVIniManager);
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(0, panel);
    connect(btnOpenKVIniManager, &QPushButton::clicked, this,
            [this] { gRunAndReport([this] { gShowIniConfigManager(pgProject, this, !gMayChangeProject()); }); });

    FCanReorderColumns = true;
    ConnectStandardEvents(false, false, false);
    Configure();

    // The project states of the P6 pick list come from the project settings
    // unless the project installed another source.
    TKVTableListSources &sources = gTableListSources();
    if (!sources.ProjectStates)
        sources.ProjectStates = [] { return gKVIniMgr().ProjectStates(); };

    // Every table that saves itself records the date in this sheet.
    QPointer<TfrmProject> self(this);
    gOnProjectLastChange = [self] {
        if (self)
            self->SetLastChange(self);
    };
}

std::map<std::string, int *> TfrmProject::LabelledRowFields()
{
    std::map<std::string, int *> rows;
    for (int i = 0; i < int(FRowP.size()); ++i)
        rows["FRowP" + std::to_string(i)] = &FRowP[std::size_t(i)];
    return rows;
}

void TfrmProject::OpenTable(QObject *aSender)
{
    FOpened = false;
    FShownSinceOpening = false;
    // Titles and labels follow the language of the opened project.
    Configure();
    ImportTable(aSender);
    if (!ScanStartEndString(aSender, FColNr))
        TableFatal(QString());
    // The version decides whether the sheet (and every other table) is
    // brought up to date; an older sheet then carries the program's version.
    CheckWorkbookVersion(aSender);
    if (UpdateTable(aSender)) {
        SetGridChanged(true);
        SetProjectVersion(aSender);
    }
    ScanAndCheckTable(aSender);
    FOpened = true;
    // A project opened from another place than where it was saved is
    // changed at once: P2 names where it is now.
    SetFileName(aSender, gProjectFileName());
}

// ----- Bookkeeping cells ----------------------------------------------------------------

QString TfrmProject::GetProjectVersion(QObject *) const { return ReadVersionCell(); }

void TfrmProject::SetProjectVersion(QObject *) { WriteVersionCell(gProgramFormatVersion()); }

void TfrmProject::SetLastChange(QObject *)
{
    if (IsBookkeepingReady())
        SetCell(FColText, FRowP[eP4], NowText());
}

void TfrmProject::SetFileName(QObject *, const QString &aFileName)
{
    if (IsBookkeepingReady())
        SetCell(FColText, FRowP[eP2], aFileName);
}

void TfrmProject::SetFileNameNoChange(QObject *, const QString &aFileName)
{
    if (IsBookkeepingReady())
        SetCellNoChange(FColText, FRowP[eP2], aFileName);
}

void TfrmProject::SetLastChangeNoChange(QObject *, const QString &aText)
{
    if (IsBookkeepingReady())
        SetCellNoChange(FColText, FRowP[eP4], aText);
}

void TfrmProject::SetChecksumNoChange(QObject *, const QString &aChecksum)
{
    if (IsBookkeepingReady())
        SetCellNoChange(FColText, FRowP[eP5], aChecksum);
}

QString TfrmProject::TakeNoChange(int aRow)
{
    if (!IsBookkeepingReady())
        return QString();
    const QString value = GetCell(FColText, aRow);
    SetCellNoChange(FColText, aRow, QString());
    return value;
}

QString TfrmProject::GetInitFileNameNoChange(QObject *) { return TakeNoChange(FRowP[eP2]); }
QString TfrmProject::GetInitLastChangeNoChange(QObject *) { return TakeNoChange(FRowP[eP4]); }
QString TfrmProject::GetInitChecksumNoChange(QObject *) { return TakeNoChange(FRowP[eP5]); }

int TfrmProject::GetRoleFromRow(int aRow) const
{
    for (int p = eP11; p <= eP16; ++p)
        if (aRow == FRowP[std::size_t(p)])
            return p - eP11 + 1;
    return 0;
}

std::vector<TGridCoord> TfrmProject::HistoryExcludedCells() const
{
    if (!FOpened)
        return {};
    std::vector<TGridCoord> cells;
    for (int p : {eP2, eP4, eP5})
        cells.push_back({RealCol(FColText), RealRow(FRowP[std::size_t(p)])});
    return cells;
}

// ----- Editing ------------------------------------------------------------------------------

void TfrmProject::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    TfrmMasterTable::GridGetEditorType(aRealCol, aRealRow, aType);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (v.X != FColText || !IsRowX(v.Y) || !IsANr(v.Y) || IsRowLocked(v.Y) || !gHasRight(7))
        return;
    const int row = v.Y;
    auto is = [this, row](int aP) { return row == FRowP[std::size_t(aP)]; };
    if (is(eP2) || is(eP3) || is(eP4) || is(eP5) || is(eP19))
        aType = eedNone;
    else if (is(eP6))
        aType = MyGridIsSuppressedRow(row) ? eedNone : eedComboList;
    else if (GetRoleFromRow(row) > 0)
        aType = MyGridIsSuppressedRow(row) ? eedNone : eedComboList;
    else if (is(eP17) || is(eP18))
        aType = eedMemoDropDown;
    else
        aType = eedNormal;
}

void TfrmProject::GridGetEditorProp(int aRealCol, int aRealRow)
{
    TfrmMasterTable::GridGetEditorProp(aRealCol, aRealRow);
    TGridEditorType type = eedNone;
    GridGetEditorType(aRealCol, aRealRow, type);
    if (type != eedComboList)
        return;
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (v.X != FColText)
        return;
    if (v.Y == FRowP[eP6])
        AddProjectStatesToComboStrings();
    else if (const int role = GetRoleFromRow(v.Y); role > 0)
        AddNameRoleToComboStrings(v.X, v.Y, role);
}

void TfrmProject::GridClipboardBeforePasteCell(int aCol, int aRow, QString &, bool &aAllow)
{
    // Labels and values change by their editors only.
    const TGridCoord v = ConvertRealToVirt(aCol, aRow);
    if ((v.X == FColName || v.X == FColText) && !GridView()->IsEditing())
        aAllow = false;
}

void TfrmProject::RefreshActions()
{
    TfrmMasterTable::RefreshActions();
    gDisableHeadings(*this, gRowAndCellHeadings());
}
