// kalvora-cli started as a process on copies of the shipped workbooks, some
// changed with openpyxl the way a colleague's spreadsheet program would.
#include "tests/support/KVPython.h"
#include "tests/support/KVTestEnv.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct TRun {
    int ExitCode = -1;
    QString Out, Err;
};

TRun RunCli(const QStringList &aArgs, int aTimeoutMs = 120000)
{
    QProcess p;
    // The program must need no display of its own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(kvtest::InstalledProgramDir() + QStringLiteral("kalvora-cli"), aArgs);
    TRun run;
    if (!p.waitForFinished(aTimeoutMs) || p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "kalvora-cli did not finish: " << p.readAllStandardError().toStdString();
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.ExitCode = p.exitCode();
    run.Out = QString::fromUtf8(p.readAllStandardOutput());
    run.Err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

QByteArray Md5Of(const QString &aFile)
{
    QFile f(aFile);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << aFile.toStdString();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex();
}

// Sets cells of a workbook with openpyxl: each argument "sheet|cell|value".
void SetCells(const QString &aFile, const QStringList &aCells)
{
    kvtest::RunPythonWithOpenpyxl(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for spec in sys.argv[2:]:
    sheet, cell, value = spec.split('|', 2)
    wb[sheet][cell] = value
wb.save(sys.argv[1])
)"),
                                  QStringList{aFile} + aCells);
}

// The project checksum as anyone can recompute it from the sheets, with
// Python's zlib and hashlib over openpyxl's cells: every sheet in workbook
// order but the persons and the documents sheet, then the documents sheet,
// each cell trimmed and as UTF-16LE, the file name, last change and checksum
// cells left out; the persons sheet alone for characters 9-16. Prints the
// stored and the recomputed checksum.
const char *const cChecksumScript = R"PY(
import sys, zlib, hashlib, openpyxl
path, persons, documents, prompt = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == '1'
wb = openpyxl.load_workbook(path)
blanks = ''.join(chr(i) for i in range(33))
project = wb.worksheets[0]
bookkeeping, stored = set(), ''
for row in project.iter_rows():
    for c in row:
        if c.value in ('P2', 'P4', 'P5'):
            cell = project.cell(row=c.row, column=c.column + 2)
            bookkeeping.add(cell.coordinate)
            if c.value == 'P5':
                stored = cell.value or ''
def stream(ws, skip=()):
    out = bytearray()
    for row in ws.iter_rows():
        for c in row:
            if c.value is None or c.coordinate in skip:
                continue
            text = str(c.value).strip(blanks)
            if text:
                out += text.encode('utf-16-le')
    return out
tables = bytearray()
for ws in wb.worksheets:
    if ws.title not in (persons, documents):
        tables += stream(ws, bookkeeping if ws is project else ())
tables += stream(wb[documents])
persons_crc = '%08X' % zlib.crc32(bytes(stream(wb[persons])))
digest = hashlib.md5(persons_crc.encode()).hexdigest()
if prompt:
    digest = hashlib.md5(digest.encode()).hexdigest()
print(stored, '%08X' % zlib.crc32(bytes(tables)) + digest[2:10].upper())
)PY";

// The stored and the independently recomputed checksum of a project of that
// language ("Personen"/"Documents" sheets named as the project texts do).
QStringList StoredAndRecomputed(const QString &aFile, bool aGerman, bool aPasswordPrompt = false)
{
    const QByteArray out = kvtest::RunPythonWithOpenpyxl(
        QString::fromLatin1(cChecksumScript),
        {aFile, aGerman ? QStringLiteral("Person") : QStringLiteral("Project team"), QStringLiteral("Documents"),
         aPasswordPrompt ? QStringLiteral("1") : QStringLiteral("0")});
    return QString::fromUtf8(out).trimmed().split(QLatin1Char(' '));
}

class CliTest : public ::testing::Test {
protected:
    // A shipped workbook copied alone into the test's project folder.
    QString Copy(const QString &aShipped, const QString &aName = QString())
    {
        const QString target = FDir.filePath(aName.isEmpty() ? aShipped : aName);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(kvtest::InstalledProgramDir() + aShipped, target)) << aShipped.toStdString();
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
    QStringList FolderContent() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir FDir;
};

// The shipped workbooks are clean: nothing but notes, exit status 0, and the
// check leaves the folder as it found it (no settings file, no lock file,
// the workbook byte for byte).
TEST_F(CliTest, ShippedWorkbooksCheckCleanAndStayUntouched)
{
    for (const char *shipped : {"KALVORA_Vorlage.xlsx", "KALVORA_Template.xlsx", "KALVORA_Beispiel.xlsx",
                                "KALVORA_Example.xlsx"}) {
        SCOPED_TRACE(shipped);
        const QString file = Copy(QString::fromLatin1(shipped));
        const QByteArray before = Md5Of(file);
        const QStringList folder = FolderContent();
        for (const QStringList &options : {QStringList{}, QStringList{QStringLiteral("--json")}}) {
            const TRun run = RunCli(QStringList{QStringLiteral("check")} + options + QStringList{file});
            EXPECT_EQ(run.ExitCode, 0) << run.Out.toStdString() << run.Err.toStdString();
            EXPECT_FALSE(run.Out.contains(QLatin1String(": warning:")) || run.Out.contains(QLatin1String(": error:")))
                << run.Out.toStdString();
        }
        EXPECT_EQ(Md5Of(file), before);
        EXPECT_EQ(FolderContent(), folder);
        QFile::remove(file);
    }
}

// A sealed project changed outside the program in one cell: the check
// names the checksum, at the project sheet's checksum cell, with status 1.
TEST_F(CliTest, ACellChangedOutsideGivesTheChecksumFinding)
{
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    const TRun sealed = RunCli({QStringLiteral("checksum"), QStringLiteral("--update"), file});
    ASSERT_EQ(sealed.ExitCode, 0) << sealed.Err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(FDir.filePath(QStringLiteral("Press.$xlsx.backup"))));
    EXPECT_FALSE(QFileInfo::exists(FDir.filePath(QStringLiteral("Press.$xlsx.open"))));
    EXPECT_FALSE(QFileInfo::exists(FDir.filePath(QStringLiteral("~$Press.xlsx"))));
    const TRun clean = RunCli({QStringLiteral("check"), file});
    EXPECT_EQ(clean.ExitCode, 0) << clean.Out.toStdString();
    const TRun same = RunCli({QStringLiteral("checksum"), file});
    EXPECT_EQ(same.ExitCode, 0) << same.Out.toStdString();

    SetCells(file, {QStringLiteral("A3 Measures|B8|Changed outside the program")});
    const TRun run = RunCli({QStringLiteral("check"), QStringLiteral("--json"), file});
    EXPECT_EQ(run.ExitCode, 1) << run.Out.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    QStringList warnings;
    for (const QJsonValue &v : doc.value(QStringLiteral("findings")).toArray())
        if (v.toObject().value(QStringLiteral("severity")).toString() == QLatin1String("warning"))
            warnings << v.toObject().value(QStringLiteral("reference")).toString() + QLatin1Char(' ') +
                            v.toObject().value(QStringLiteral("text")).toString();
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QLatin1String("Project!C"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QLatin1String("checksum"))) << warnings[0].toStdString();
    const TRun differ = RunCli({QStringLiteral("checksum"), file});
    EXPECT_EQ(differ.ExitCode, 1) << differ.Out.toStdString();
}

// Two rows "SF3" and an IO symbol used twice: both findings with their
// cells, as lines and as a JSON document, in English and German.
TEST_F(CliTest, DuplicatesAreListedWithTheirCells)
{
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    SetCells(file, {QStringLiteral("A1 Safety functions|A13|SF3"), QStringLiteral("A2.4 IO list|C9|S1_NotHalt")});

    const TRun json = RunCli({QStringLiteral("check"), QStringLiteral("--json"), file});
    EXPECT_EQ(json.ExitCode, 1) << json.Err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.Out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.Out.toStdString();
    // The doubled number is what would close the project in the program: an
    // error of the table; the formal checks then name both rows.
    QStringList found;
    for (const QJsonValue &v : doc.object().value(QStringLiteral("findings")).toArray()) {
        const QJsonObject f = v.toObject();
        if (f.value(QStringLiteral("severity")).toString() != QLatin1String("note"))
            found << QStringLiteral("%1 %2 %3")
                         .arg(f.value(QStringLiteral("severity")).toString(),
                              f.value(QStringLiteral("reference")).toString())
                         .arg(f.value(QStringLiteral("message")).toInt());
    }
    // Changed outside the program: the checksum says so first.
    EXPECT_EQ(found, QStringList({QStringLiteral("warning Project!C12 0"), QStringLiteral("error A1 Safety functions 0"),
                                  QStringLiteral("warning A1 Safety functions!A12 2409"),
                                  QStringLiteral("warning A1 Safety functions!A13 2409"),
                                  QStringLiteral("warning A2.4 IO list!C9 5203"),
                                  // The module reading the replaced symbol lost its signal.
                                  QStringLiteral("warning B3 Module architecture!D8 6604"),
                                  // The matrix still shows I2's old symbol.
                                  QStringLiteral("warning B4 Matrix C+E!E7 0")}));
    EXPECT_TRUE(doc.object().value(QStringLiteral("opened")).toBool());

    // Reading the checksum opens the project as the program does: the
    // doubled number ends it, with the reason.
    const TRun checksum = RunCli({QStringLiteral("checksum"), file});
    EXPECT_EQ(checksum.ExitCode, 2);
    EXPECT_TRUE(checksum.Err.contains(QLatin1String("\"SF3\""))) << checksum.Err.toStdString();

    const struct {
        const char *Lang, *Warning, *Duplicate, *Closing;
    } cases[] = {{"en", ": warning: ", "Duplicate entry: I1",
                  "A1 Safety functions: error: KALVORA would close the project on opening it: "},
                 {"de", ": Warnung: ", "Doppelter Eintrag: I1",
                  "A1 Safety functions: Fehler: KALVORA würde das Projekt beim Öffnen schließen: "}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Lang);
        const TRun text = RunCli({QStringLiteral("--lang"), QString::fromLatin1(c.Lang), QStringLiteral("check"), file});
        EXPECT_EQ(text.ExitCode, 1);
        const QStringList lines = text.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        auto line = [&](const QString &aPrefix) {
            for (const QString &l : lines)
                if (l.startsWith(aPrefix + QString::fromUtf8(c.Warning)))
                    return l;
            return QString();
        };
        EXPECT_TRUE(line(QStringLiteral("A1 Safety functions!A13")).contains(QLatin1String("SF3")))
            << text.Out.toStdString();
        EXPECT_TRUE(line(QStringLiteral("A2.4 IO list!C9")).contains(QString::fromUtf8(c.Duplicate)))
            << text.Out.toStdString();
        // The program's own words on the doubled number, as what it would do.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString &l) {
            return l.startsWith(QString::fromUtf8(c.Closing)) && l.contains(QLatin1String("SF3"));
        })) << text.Out.toStdString();
    }
}

// The findings of a run, severity and reference, then the text, one a line.
QStringList JsonFindings(const TRun &aRun)
{
    QStringList found;
    for (const QJsonValue &v : QJsonDocument::fromJson(aRun.Out.toUtf8()).object().value(QStringLiteral("findings")).toArray()) {
        const QJsonObject f = v.toObject();
        found << f.value(QStringLiteral("severity")).toString() + QLatin1Char(' ') +
                     f.value(QStringLiteral("reference")).toString() + QLatin1Char(' ') +
                     f.value(QStringLiteral("text")).toString();
    }
    return found;
}

// A faulty project whose settings switch every formal check off: the run
// says, check by check, that it did not look, rather than passing for a
// clean result; --all-checks runs them all and finds the fault.
TEST_F(CliTest, SwitchedOffChecksAreNotedAndAllChecksRunsThem)
{
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    // A name given twice, sealed by the program: only a switched-off check
    // could find it (the module architecture uses no names).
    SetCells(file, {QStringLiteral("A2.4 IO list|B9|Emergency stop control desk")});
    ASSERT_EQ(RunCli({QStringLiteral("checksum"), QStringLiteral("--update"), file}).ExitCode, 0);
    ASSERT_TRUE(QFile::remove(FDir.filePath(QStringLiteral("Press.$xlsx.backup"))));
    {
        QFile ini(FDir.filePath(QStringLiteral("KALVORA.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[SafetyFunctions]\r\n");
        for (const char *key : {"FCheck_SF_ProperControlOfActuator", "FCheck_SF_ProperResetElementsPerSF",
                                "FCheck_SF_ProperResetElementsPerColumn", "FCheck_SF_OnlyOneResetElementPerSF",
                                "FCheck_SF_PropertiesComplete"})
            ini.write(QByteArray(key) + "=False\r\n");
        ini.write("[IOList]\r\n");
        for (const char *key : {"FCheck_IO_NoDuplicatesInVariables", "FCheck_IO_VariablesWithNameAddress",
                                "FCheck_IO_VariablesWithDataType"})
            ini.write(QByteArray(key) + "=False\r\n");
    }
    const QString a1 = QStringLiteral("A1 Safety functions: note: The formal check \"%1\" is switched off in "
                                      "KALVORA.ini and was not run (--all-checks runs it).");
    const QString io = QStringLiteral("A2.4 IO list: note: The formal check \"%1\" is switched off in "
                                      "KALVORA.ini and was not run (--all-checks runs it).");
    const QStringList notes{a1.arg("Equipment controlled without conflict"),
                            a1.arg("Reset values per safety function valid"),
                            a1.arg("Reset columns unambiguous"),
                            a1.arg("Exactly one reset per safety function"),
                            a1.arg("Safety function details complete and unique"),
                            io.arg("No duplicate symbols, addresses or names"),
                            io.arg("Name, symbol and address complete"),
                            io.arg("Data type given")};

    const TRun text = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("check"), file});
    EXPECT_EQ(text.ExitCode, 0) << text.Out.toStdString();
    QStringList lines = text.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeIf([](const QString &l) { return !l.contains(QLatin1String("switched off")); });
    EXPECT_EQ(lines, notes);

    const TRun json = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("check"),
                              QStringLiteral("--json"), file});
    EXPECT_EQ(json.ExitCode, 0);
    QStringList off = JsonFindings(json);
    off.removeIf([](const QString &l) { return !l.contains(QLatin1String("switched off")); });
    ASSERT_EQ(off.size(), 8) << json.Out.toStdString();
    EXPECT_EQ(off[5], QStringLiteral("note A2.4 IO list The formal check \"No duplicate symbols, addresses or "
                                     "names\" is switched off in KALVORA.ini and was not run (--all-checks runs it)."));

    const TRun all = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("check"),
                             QStringLiteral("--json"), QStringLiteral("--all-checks"), file});
    EXPECT_EQ(all.ExitCode, 1) << all.Out.toStdString();
    const QStringList found = JsonFindings(all);
    EXPECT_TRUE(found.contains(QStringLiteral("warning A2.4 IO list!B9 Duplicate entry: I1"))) << all.Out.toStdString();
    EXPECT_FALSE(all.Out.contains(QLatin1String("switched off"))) << all.Out.toStdString();
    // The settings file is read, never written.
    EXPECT_EQ(FolderContent().join(QLatin1Char(' ')), QStringLiteral("KALVORA.ini Press.xlsx"));

    const TRun german = RunCli({QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral("check"), file});
    EXPECT_TRUE(german.Out.contains(QString::fromUtf8(
        "A2.4 IO list: Hinweis: Die formale Prüfung „Datentyp angegeben“ ist in der KALVORA.ini ausgeschaltet")))
        << german.Out.toStdString();
}

// A column title used twice (two B1 columns in A1) is a warning on the
// later title cell, naming the column of the first.
TEST_F(CliTest, AColumnTitleThatOccursTwiceIsAWarningOnItsCell)
{
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    SetCells(file, {QStringLiteral("A1 Safety functions|K6|B1")});
    const TRun text = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("check"), file});
    EXPECT_EQ(text.ExitCode, 1) << text.Out.toStdString();
    EXPECT_TRUE(text.Out.contains(QStringLiteral(
        "A1 Safety functions!K6: warning: The column title \"B1\" occurs more than once (also in column J); "
        "references to this column are ambiguous.\n")))
        << text.Out.toStdString();
    const TRun json = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("check"),
                              QStringLiteral("--json"), file});
    EXPECT_TRUE(JsonFindings(json).contains(QStringLiteral(
        "warning A1 Safety functions!K6 The column title \"B1\" occurs more than once (also in column J); "
        "references to this column are ambiguous.")))
        << json.Out.toStdString();
}

// Files that are no project: status 2 and the reason on standard error.
TEST_F(CliTest, AFileThatCannotBeOpenedGivesStatusTwoAndTheReason)
{
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Cut.xlsx"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.resize(f.size() / 2);
    }
    const QString missing = FDir.filePath(QStringLiteral("Missing.xlsx"));
    for (const QString &f : {file, missing}) {
        for (const QString &command : {QStringLiteral("check"), QStringLiteral("checksum")}) {
            SCOPED_TRACE((command + QLatin1Char(' ') + f).toStdString());
            const TRun run = RunCli({command, f});
            EXPECT_EQ(run.ExitCode, 2);
            EXPECT_TRUE(run.Err.contains(QDir::toNativeSeparators(f))) << run.Err.toStdString();
            EXPECT_TRUE(run.Err.contains(f == file ? QStringLiteral("cannot be opened") : QStringLiteral("does not exist")))
                << run.Err.toStdString();
        }
    }
}

// A project whose sheet inflates a thousandfold (a few hundred kilobytes on
// disk): both commands refuse it with status 2 and a message naming the
// part, and neither writes anything into the folder.
TEST_F(CliTest, AWorkbookBeyondTheReadingLimitsGivesStatusTwoNamingThePart)
{
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Bomb.xlsx"));
    const QByteArray part = kvtest::RunPythonWithOpenpyxl(QStringLiteral(R"(
import sys, zipfile
src = sys.argv[1]
with zipfile.ZipFile(src) as z:
    items = [(i, z.read(i.filename)) for i in z.infolist()]
part = sorted(i.filename for i, _ in items if i.filename.startswith('xl/worksheets/sheet'))[0]
with zipfile.ZipFile(src, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for info, data in items:
        z.writestr(info.filename, data + b' ' * (200 << 20) if info.filename == part else data)
print(part)
)"),
                                                          {file}).trimmed();
    ASSERT_TRUE(part.startsWith("xl/worksheets/")) << part.toStdString();
    EXPECT_LT(QFileInfo(file).size(), 2 << 20);
    const QByteArray before = Md5Of(file);
    const QStringList folder = FolderContent();
    for (const QStringList &args : {QStringList{QStringLiteral("check"), file},
                                    QStringList{QStringLiteral("checksum"), QStringLiteral("--update"), file}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const TRun run = RunCli(QStringList{QStringLiteral("--lang"), QStringLiteral("en")} + args);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(part))) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("exceeds what the program reads safely"))) << run.Err.toStdString();
        EXPECT_EQ(Md5Of(file), before);
        EXPECT_EQ(FolderContent(), folder);
    }
}

// While a lock or owner file says the project is open elsewhere, the
// checksum is not renewed and the file stays as it is.
TEST_F(CliTest, ChecksumUpdateRefusesAProjectOpenElsewhere)
{
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    const QByteArray before = Md5Of(file);
    for (const char *marker : {"Press.$xlsx.open", "~$Press.xlsx"}) {
        SCOPED_TRACE(marker);
        QFile m(FDir.filePath(QString::fromLatin1(marker)));
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.close();
        const TRun run = RunCli({QStringLiteral("checksum"), QStringLiteral("--update"), file});
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(run.Err.contains(QLatin1String("open elsewhere"))) << run.Err.toStdString();
        EXPECT_EQ(Md5Of(file), before);
        EXPECT_FALSE(QFileInfo::exists(FDir.filePath(QStringLiteral("Press.$xlsx.backup"))));
        EXPECT_TRUE(QFileInfo::exists(m.fileName()));
        m.remove();
    }
}

// A renewal whose save cannot make the backup still saves, but says so on
// standard error in the program's words and exits with 1: the pipeline must
// not take the run for one that kept the previous version.
TEST_F(CliTest, ChecksumUpdateThatCannotMakeTheBackupSaysSoAndExitsOne)
{
    const struct {
        const char *Blocked; // the name a folder takes
        const char *Said;    // what standard error says
    } cases[] = {{"Press.$xlsx.backup", "The old backup file"},
                 {"Press.$xlsx.backup.new", "No backup file of the project file"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Blocked);
        const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
        const QByteArray before = Md5Of(file);
        const QString blocked = FDir.filePath(QString::fromLatin1(c.Blocked));
        ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
        const TRun run = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("checksum"),
                                 QStringLiteral("--update"), file});
        EXPECT_EQ(run.ExitCode, 1) << run.Out.toStdString() << run.Err.toStdString();
        const QStringList said = run.Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(said.size(), 1) << run.Err.toStdString();
        EXPECT_TRUE(said[0].startsWith(QString::fromLatin1(c.Said))) << said[0].toStdString();
        EXPECT_FALSE(run.Out.contains(QLatin1String("kept as the backup"))) << run.Out.toStdString();
        // The renewal itself was saved; nothing else changed in the folder.
        EXPECT_NE(Md5Of(file), before);
        EXPECT_EQ(RunCli({QStringLiteral("checksum"), file}).ExitCode, 0);
        EXPECT_TRUE(QFileInfo(blocked).isDir());
        EXPECT_EQ(FolderContent().join(QLatin1Char(' ')), QStringLiteral("KALVORA.ini Press.xlsx"));
        ASSERT_TRUE(QDir(blocked).removeRecursively());
        QFile::remove(FDir.filePath(QStringLiteral("KALVORA.ini")));
    }
    // With the way clear, the same renewal keeps the backup and says so.
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    const TRun run = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("checksum"),
                             QStringLiteral("--update"), file});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains(QLatin1String("kept as the backup"))) << run.Out.toStdString();
    EXPECT_TRUE(QFileInfo(FDir.filePath(QStringLiteral("Press.$xlsx.backup"))).isFile());
}

// A workbook of an older program version is brought up to date while it
// opens, in memory only: the check names the version, the file and its
// folder stay as they are, and the checksum is not renewed over it (the
// program saves such a workbook only under a new name).
TEST_F(CliTest, AnOlderWorkbookIsUpdatedInMemoryOnly)
{
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Old.xlsx"));
    SetCells(file, {QStringLiteral("Project|C10|1.4.4.18")});
    const QByteArray before = Md5Of(file);
    const QStringList folder = FolderContent();

    const TRun check = RunCli({QStringLiteral("check"), file});
    EXPECT_EQ(check.ExitCode, 1);
    EXPECT_TRUE(check.Out.contains(QLatin1String("Project: warning: ")) && check.Out.contains(QLatin1String("1.4.4.18")))
        << check.Out.toStdString();
    const TRun update = RunCli({QStringLiteral("checksum"), QStringLiteral("--update"), file});
    EXPECT_EQ(update.ExitCode, 2);
    EXPECT_TRUE(update.Err.contains(QLatin1String("only under a new name"))) << update.Err.toStdString();

    EXPECT_EQ(Md5Of(file), before);
    EXPECT_EQ(FolderContent(), folder);
}

// A wrong command line says what is wrong and how to call the program.
TEST_F(CliTest, AWrongCommandLineShowsTheUsage)
{
    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("frobnicate")},
                                    QStringList{QStringLiteral("check")},
                                    QStringList{QStringLiteral("--lang"), QStringLiteral("fr"), QStringLiteral("check"), QStringLiteral("x.xlsx")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const TRun run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 3);
        EXPECT_TRUE(run.Err.contains(QLatin1String("Usage: kalvora-cli"))) << run.Err.toStdString();
    }
    const TRun help = RunCli({QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral("--help")});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.startsWith(QLatin1String("Aufruf: kalvora-cli"))) << help.Out.toStdString();
}

} // namespace

// Passwords and security answers an older version stored reversibly are
// findings on their cells, so that a release pipeline can refuse the file;
// the check itself changes nothing (the program hashes them when it saves).
TEST_F(CliTest, PasswordsInTheOldReversibleFormAreFindingsOnTheirCells)
{
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    // Made by the openssl command line (AES-128-CFB8, zero IV, the default key), as older versions wrote them.
    SetCells(file, {QStringLiteral("Project team|H6|J2i3V6NC1Q=="), QStringLiteral("Project team|L12|IqB/XQ==")});
    const QByteArray before = Md5Of(file);
    const TRun run = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("check"), file});
    EXPECT_EQ(run.ExitCode, 1) << run.Out.toStdString() << run.Err.toStdString();
    // Changed outside the program: the checksum's persons part says so.
    QStringList warnings;
    for (const QString &line : run.Out.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String(": warning:")))
            warnings << line;
    ASSERT_EQ(warnings.size(), 3) << run.Out.toStdString();
    EXPECT_TRUE(warnings.takeFirst().startsWith(QLatin1String("Project!C12: warning: "))) << run.Out.toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QLatin1String("Project team!H6: warning: Password or security answer"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].startsWith(QLatin1String("Project team!L12: warning: Password or security answer"))) << warnings[1].toStdString();
    EXPECT_EQ(Md5Of(file), before);
}

// Every shipped workbook is sealed by its generator with the checksum the
// program computes, and that is the checksum anyone recomputes from the
// sheets: the tables without a window in this build count like the others.
TEST_F(CliTest, ShippedWorkbooksAreSealedWithTheChecksumRecomputedFromTheirSheets)
{
    if (!kvtest::HaveOpenpyxl())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    for (const char *shipped : {"KALVORA_Vorlage.xlsx", "KALVORA_Template.xlsx", "KALVORA_Beispiel.xlsx",
                                "KALVORA_Example.xlsx"}) {
        SCOPED_TRACE(shipped);
        const QString file = Copy(QString::fromLatin1(shipped));
        const QStringList sums = StoredAndRecomputed(file, QByteArray(shipped).contains("_Vorlage") || QByteArray(shipped).contains("_Beispiel"));
        ASSERT_EQ(sums.size(), 2) << sums.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sums[0].size(), 16);
        EXPECT_EQ(sums[0], sums[1]);
        const TRun run = RunCli({QStringLiteral("checksum"), file});
        EXPECT_EQ(run.ExitCode, 0) << run.Out.toStdString();
        QFile::remove(file);
    }
}

// A cell changed outside in a table this build shows no window for (B3)
// is a change like any other; the program's renewed checksum is again the
// one recomputed from the sheets.
TEST_F(CliTest, AChangeInATableWithoutWindowCountsAndTheRenewedChecksumIsRecomputable)
{
    if (!kvtest::HaveOpenpyxl())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    SetCells(file, {QStringLiteral("B3 Module architecture|B9|changed outside"),
                    QStringLiteral("Documents|B9|changed outside too")});
    const QStringList changed = StoredAndRecomputed(file, false);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_NE(changed[0], changed[1]);
    const TRun differ = RunCli({QStringLiteral("checksum"), file});
    EXPECT_EQ(differ.ExitCode, 1) << differ.Out.toStdString();

    const TRun update = RunCli({QStringLiteral("checksum"), QStringLiteral("--update"), file});
    ASSERT_EQ(update.ExitCode, 0) << update.Err.toStdString();
    const QStringList renewed = StoredAndRecomputed(file, false);
    ASSERT_EQ(renewed.size(), 2);
    EXPECT_EQ(renewed[0], renewed[1]);
    EXPECT_NE(renewed[0], changed[0]);
}

// An emptied checksum cell hides nothing: it is a mismatch like any other.
TEST_F(CliTest, AnEmptiedChecksumIsAFinding)
{
    if (!kvtest::HaveOpenpyxl())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    SetCells(file, {QStringLiteral("A3 Measures|B8|Changed outside the program")});
    kvtest::ClearStoredChecksum(file);
    EXPECT_EQ(StoredAndRecomputed(file, false).size(), 1) << "only the recomputed value: the cell is empty";
    const TRun check = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("check"), file});
    EXPECT_EQ(check.ExitCode, 1) << check.Out.toStdString();
    EXPECT_TRUE(check.Out.contains(QLatin1String("checksum"))) << check.Out.toStdString();
    const TRun checksum = RunCli({QStringLiteral("checksum"), file});
    EXPECT_EQ(checksum.ExitCode, 1) << checksum.Out.toStdString();
}

// A module reading a symbol the IO list does not have, and an instance name
// used twice: both are findings on their cells, with status 1.
TEST_F(CliTest, ModuleArchitectureFindingsNameTheirCells)
{
    if (!kvtest::HaveOpenpyxl())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    SetCells(file, {QStringLiteral("B3 Module architecture|D8|B20_LV_OSSD\nUnlisted_X"),
                    QStringLiteral("B3 Module architecture|C9|EStop_Desk")});
    const TRun run = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("check"), file});
    EXPECT_EQ(run.ExitCode, 1) << run.Out.toStdString();
    QStringList b3;
    for (const QString &line : run.Out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("B3 ")))
            b3 << line;
    EXPECT_EQ(b3, (QStringList{
                      QStringLiteral("B3 Module architecture!D8: warning: The signal \"Unlisted_X\" of module IM2 is not "
                                     "in the matching section of the IO list. [6604]"),
                      QStringLiteral("B3 Module architecture!C9: warning: The instance name \"EStop_Desk\" is already "
                                     "used by IM1 (here: IM3). [6605]")}))
        << run.Out.toStdString();
}

// A named pipe under the settings name (committed to the repository the
// pipeline checks out) neither hangs the check nor is taken for settings:
// the check says which file it refused and why the switches are defaults.
TEST_F(CliTest, APipeAsTheSettingsFileDoesNotHangTheCheck)
{
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    const QString pipe = FDir.filePath(QStringLiteral("KALVORA.ini"));
    QFile::remove(pipe);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const TRun run = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("check"), file}, 20000);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Out.contains(QStringLiteral("KALVORA.ini\" is no regular file"))) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains(QStringLiteral("warning: Error reading the project settings"))) << run.Out.toStdString();
}

// The logic of the matrix's output cells: an expression that is no
// condition and a reference to a signal the IO list does not have, each a
// warning on its cell.
TEST_F(CliTest, LogicCellsThatAreNoConditionOrNameAMissingSignalAreWarningsOnTheirCells)
{
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    SetCells(file, {QStringLiteral("B4 Matrix C+E|N13|ON\nAND\nAND"),
                    QStringLiteral("B4 Matrix C+E|O13|OFF\nnot (*I9*) Ghost")});
    const TRun json = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("check"),
                              QStringLiteral("--json"), file});
    EXPECT_EQ(json.ExitCode, 1) << json.Out.toStdString();
    QStringList logic = JsonFindings(json);
    logic.removeIf([](const QString &l) { return !l.contains(QLatin1String("B4 Matrix C+E!")); });
    ASSERT_EQ(logic.size(), 2) << logic.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logic[0].startsWith(QLatin1String("warning B4 Matrix C+E!N13 Line 1 of the logic is not allowed here: \"AND\".")))
        << logic[0].toStdString();
    EXPECT_TRUE(logic[1].startsWith(QLatin1String("warning B4 Matrix C+E!O13 ")) && logic[1].contains(QLatin1String("I9")))
        << logic[1].toStdString();
    const TRun text = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("check"), file});
    EXPECT_TRUE(text.Out.contains(QLatin1String("B4 Matrix C+E!N13: warning: Line 1 of the logic"))) << text.Out.toStdString();
}

// A matrix that no longer shows what A1 and the IO list say: every cell an
// update would change is a warning, and the matrix stays as it is.
TEST_F(CliTest, WhatAnUpdateOfTheMatrixWouldChangeIsListedWithItsCells)
{
    const QString file = Copy(QStringLiteral("KALVORA_Example.xlsx"), QStringLiteral("Press.xlsx"));
    SetCells(file, {QStringLiteral("A1 Safety functions|D11|Light curtain: stop all drives"),
                    QStringLiteral("A2.4 IO list|C8|S1_EStop")});
    const TRun json = RunCli({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("check"),
                              QStringLiteral("--json"), file});
    EXPECT_EQ(json.ExitCode, 1) << json.Out.toStdString();
    QStringList matrix = JsonFindings(json);
    matrix.removeIf([](const QString &l) { return !l.contains(QLatin1String("B4 Matrix C+E")); });
    EXPECT_TRUE(matrix.contains(QStringLiteral(
        "warning B4 Matrix C+E!M10 The cell differs from A1: \"Intrusion into the light curtain: stop the press "
        "cylinder, halt the rotary table\" instead of \"Light curtain: stop all drives\".")))
        << matrix.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(matrix.contains(QStringLiteral(
        "warning B4 Matrix C+E!D7 The signal text differs from the IO list: \"S1_NotHalt [EStop_Desk]\" instead of "
        "\"S1_EStop [EStop_Desk]\".")))
        << matrix.join(QLatin1Char('\n')).toStdString();
    for (const char *cell : {"N13", "O13"})
        EXPECT_TRUE(matrix.contains(QStringLiteral("warning B4 Matrix C+E!%1 The logic names outdated symbols; "
                                                   "\"Update table\" adapts them.")
                                        .arg(QLatin1String(cell))))
            << cell << matrix.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(matrix.size(), 4) << matrix.join(QLatin1Char('\n')).toStdString();
}
