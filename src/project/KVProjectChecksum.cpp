#include "src/project/KVProjectChecksum.h"

#include "qelcomponents/src/QELAdvTabSheet.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/project/KVProject.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/table/FKALVORATableAbs.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

#include <zlib.h>

namespace {

// Catalog strings of the identifiers P2, P4 and P5 of the project sheet.
constexpr int cIdentFileName = 2951;
constexpr int cIdentLastChange = 2953;
constexpr int cIdentChecksum = 2954;

// The loadable-table tab shows a foreign sheet read-only; it is no part of
// the project's content.
const char *const cLoadableTablePage = "tbsDynamicTab";

QString Md5Hex(const QByteArray &aBytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(aBytes, QCryptographicHash::Md5).toHex());
}

} // namespace

QString gCrcText(const QByteArray &aStream)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most uInt bytes per call.
    const char *data = aStream.constData();
    qsizetype left = aStream.size();
    while (left > 0) {
        const uInt chunk = uInt(std::min<qsizetype>(left, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), chunk);
        data += chunk;
        left -= chunk;
    }
    return QStringLiteral("%1").arg(quint32(crc), 8, 16, QLatin1Char('0')).toUpper();
}

QString gPersonsHashPart(const QString &aPersonsCrcText, bool aTwice)
{
    QString hex = Md5Hex(aPersonsCrcText.toLatin1());
    if (aTwice)
        hex = Md5Hex(hex.toLatin1());
    return hex.mid(2, 8).toUpper();
}

QString gProjectChecksum(const QString &aTableCrcText, const QString &aPersonsCrcText, bool aPasswordPrompt)
{
    return aTableCrcText + gPersonsHashPart(aPersonsCrcText, aPasswordPrompt);
}

QByteArray gProjectTableStream()
{
    TKVProject &project = gProject();
    QByteArray stream;
    stream.reserve(1000);
    for (int i = 0; i < project.PageCount(); ++i) {
        const TQELAdvTabSheet *page = project.Page(i);
        if (!page || page->objectName() == QLatin1String(cLoadableTablePage))
            continue;
        if (const TFormKALVORATableAbs *t = project.Table(i))
            t->ExportTableToStream(nullptr, stream);
    }
    if (const TFormKALVORATableAbs *documents = project.DocumentsTable())
        documents->ExportTableToStream(nullptr, stream);
    return stream;
}

QByteArray gProjectPersonsStream()
{
    QByteArray stream;
    stream.reserve(10);
    if (const TFormKALVORATableAbs *persons = gProject().PersonsTable())
        persons->ExportTableToStream(nullptr, stream);
    return stream;
}

// ----- Project sheet fields ------------------------------------------------------

TKVProjectSheetFields::TKVProjectSheetFields(TFormKALVORATableAbs *aProjectTable) : FTable(aProjectTable)
{
    if (!FTable || FTable->FRowLastX < FTable->FRowFirstX)
        return;
    const QString fileName = gLoadMessage(cIdentFileName, 0).trimmed();
    const QString lastChange = gLoadMessage(cIdentLastChange, 0).trimmed();
    const QString checksum = gLoadMessage(cIdentChecksum, 0).trimmed();
    for (int r = FTable->FRowFirstX; r <= FTable->FRowLastX; ++r) {
        const QString id = FTable->GetCellOrEmpty(FTable->FColNr, r).trimmed();
        if (id == fileName)
            FRowFileName = r;
        else if (id == lastChange)
            FRowLastChange = r;
        else if (id == checksum)
            FRowChecksum = r;
    }
}

QString TKVProjectSheetFields::Get(int aRow) const
{
    return FTable && aRow >= 0 ? FTable->GetCellOrEmpty(FTable->FColText, aRow) : QString();
}

void TKVProjectSheetFields::SetNoChange(int aRow, const QString &aText)
{
    if (FTable && aRow >= 0)
        FTable->SetCellNoChange(FTable->FColText, aRow, aText);
}

QString TKVProjectSheetFields::FileName() const { return Get(FRowFileName); }
QString TKVProjectSheetFields::LastChange() const { return Get(FRowLastChange); }
QString TKVProjectSheetFields::Checksum() const { return Get(FRowChecksum); }

QString TKVProjectSheetFields::GetInitFileNameNoChange()
{
    const QString v = FileName();
    SetNoChange(FRowFileName, QString());
    return v;
}

QString TKVProjectSheetFields::GetInitLastChangeNoChange()
{
    const QString v = LastChange();
    SetNoChange(FRowLastChange, QString());
    return v;
}

QString TKVProjectSheetFields::GetInitChecksumNoChange()
{
    const QString v = Checksum();
    SetNoChange(FRowChecksum, QString());
    return v;
}

void TKVProjectSheetFields::SetFileNameNoChange(const QString &aText) { SetNoChange(FRowFileName, aText); }
void TKVProjectSheetFields::SetLastChangeNoChange(const QString &aText) { SetNoChange(FRowLastChange, aText); }
void TKVProjectSheetFields::SetChecksumNoChange(const QString &aText) { SetNoChange(FRowChecksum, aText); }

void TKVProjectSheetFields::SetFileName(const QString &aPath)
{
    if (FTable && FRowFileName >= 0)
        FTable->SetCell(FTable->FColText, FRowFileName, aPath);
}

bool TKVProjectSheetFields::ChecksumCell(int &aCol, int &aRow) const
{
    if (!Exists())
        return false;
    aCol = FTable->FColText;
    aRow = FRowChecksum;
    return true;
}

// ----- Verification and renewal --------------------------------------------------

TKVChecksumCheck gCompareChecksum(const QString &aStored, const QString &aTableCrcText, const QString &aPersonsCrcText)
{
    TKVChecksumCheck check;
    const QString stored = aStored.trimmed().toUpper();
    const QString personsPart = stored.mid(8, 8);
    // Projects saved while the program had no persons window sealed the
    // persons part over an empty stream. They keep the prompt flag they were
    // saved with; the next save seals the persons table itself.
    const QString emptyCrcText = gCrcText(QByteArray());
    if (gPersonsHashPart(aPersonsCrcText, false) == personsPart) {
        check.PasswordPrompt = false;
    } else if (gPersonsHashPart(aPersonsCrcText, true) == personsPart) {
        check.PasswordPrompt = true;
    } else if (gPersonsHashPart(emptyCrcText, false) == personsPart) {
        check.PasswordPrompt = false;
    } else {
        // Not matching either way: the safer assumption is that passwords
        // are asked for.
        check.PasswordPrompt = true;
        check.PersonsMatch = gPersonsHashPart(emptyCrcText, true) == personsPart;
    }
    check.TablesMatch = aTableCrcText == stored.left(8);
    return check;
}

namespace {

// The streams with the three fields blanked; the fields are put back
// unchanged afterwards, also when making a stream fails.
struct TStreams {
    QString Stored, TableCrc, PersonsCrc;
};

TStreams MakeStreams(TKVProjectSheetFields &aFields)
{
    TStreams s;
    s.Stored = aFields.GetInitChecksumNoChange();
    const QString fileName = aFields.GetInitFileNameNoChange();
    const QString lastChange = aFields.GetInitLastChangeNoChange();
    auto restore = [&] {
        aFields.SetFileNameNoChange(fileName);
        aFields.SetLastChangeNoChange(lastChange);
    };
    try {
        s.TableCrc = gCrcText(gProjectTableStream());
        s.PersonsCrc = gCrcText(gProjectPersonsStream());
    } catch (...) {
        restore();
        aFields.SetChecksumNoChange(s.Stored);
        throw;
    }
    restore();
    return s;
}

} // namespace

void gVerifyProjectChecksum()
{
    TKVProjectSheetFields fields(gProject().ProjectTable());
    if (!fields.Exists())
        return;
    QElapsedTimer timer;
    timer.start();
    const TStreams s = MakeStreams(fields);
    fields.SetChecksumNoChange(s.Stored);
    if (gCfgMgr().EnableTimeRecortForLoadingSavingXLS)
        gShowInfo(QStringLiteral("TimeRecord: Loading XLS file = %1 ms.").arg(timer.elapsed()));

    // A workbook no save has sealed yet (the template, the shipped example)
    // carries no checksum: there is nothing to compare, and a new project
    // must not be greeted with a warning about changes made outside.
    if (s.Stored.trimmed().isEmpty()) {
        gProject().State().PasswordPrompt = false;
        return;
    }
    const TKVChecksumCheck check = gCompareChecksum(s.Stored, s.TableCrc, s.PersonsCrc);
    gProject().State().PasswordPrompt = check.PasswordPrompt;
    if (!check.PersonsMatch)
        gShowWarning(gLoadMessage(70, 30000));
    if (!check.TablesMatch)
        gShowWarning(gLoadMessage(46, 30000, {gProjectFileName()}));
}

QString gComputeProjectChecksum()
{
    TKVProjectSheetFields fields(gProject().ProjectTable());
    if (!fields.Exists())
        return QString();
    const TStreams s = MakeStreams(fields);
    fields.SetChecksumNoChange(s.Stored);
    return gProjectChecksum(s.TableCrc, s.PersonsCrc, gProject().State().PasswordPrompt);
}

bool gRenewProjectChecksum()
{
    TKVProjectSheetFields fields(gProject().ProjectTable());
    if (!fields.Exists())
        return false;
    QElapsedTimer timer;
    timer.start();
    const TStreams s = MakeStreams(fields);
    fields.SetChecksumNoChange(gProjectChecksum(s.TableCrc, s.PersonsCrc, gProject().State().PasswordPrompt));
    if (gCfgMgr().EnableTimeRecortForLoadingSavingXLS)
        gShowInfo(QStringLiteral("TimeRecord: Saving XLS file = %1 ms.").arg(timer.elapsed()));
    return true;
}
