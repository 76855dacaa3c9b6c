// Projects of older versions: persons cells in the reversible form (made by
// the openssl command line and put in with openpyxl, as such files come),
// older persons tables without user management, and checksums sealed
// before the persons table was counted.
#include "UserTestSupport.h"

#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectChecksum.h"
#include "src/settings/KVMessages.h"
#include "src/users/FAdmin.h"
#include "src/users/FLoginLogout.h"
#include "src/users/FPersons.h"
#include "src/users/KVPersonsCrypto.h"
#include "tests/support/KVPython.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Persons sheet of the example: data rows 6 (U1) to 12 (U7); password H,
// question K, answer L.
const char *const cSetCells = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for spec in sys.argv[2:]:
    sheet, cell, value = spec.split('|', 2)
    wb[sheet][cell] = value
wb.save(sys.argv[1])
)";

// The persons sheet's role, password, question and answer cells of every
// user row, and whether any part of the package holds one of the needles.
const char *const cReadPersons = R"(
import sys, json, zipfile, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['Person']
rows = []
for r in range(6, ws.max_row + 1):
    nr = ws.cell(r, 1).value
    if nr and str(nr).startswith('U'):
        rows.append([str(ws.cell(r, c).value or '') for c in (2, 7, 8, 11, 12)])
found = []
with zipfile.ZipFile(sys.argv[1]) as z:
    data = b''.join(z.read(n) for n in z.namelist())
for needle in sys.argv[2:]:
    if needle.encode('utf-8') in data:
        found.append(needle)
print(json.dumps({'rows': rows, 'found': found}))
)";

class OlderProjects : public UserProjectTest {
protected:
    static void SetCells(const QString &aFile, const QStringList &aCells)
    {
        kvtest::RunPythonWithOpenpyxl(QString::fromUtf8(cSetCells), QStringList{aFile} + aCells);
    }
    static QJsonObject ReadPersons(const QString &aFile, const QStringList &aNeedles)
    {
        return QJsonDocument::fromJson(
                   kvtest::RunPythonWithOpenpyxl(QString::fromUtf8(cReadPersons), QStringList{aFile} + aNeedles))
            .object();
    }
    static QStringList Texts(const TScriptedDialogs &aDialogs)
    {
        QStringList texts;
        for (const TMessageDlgRequest &r : aDialogs.Shown())
            texts << r.Text;
        return texts;
    }
};

} // namespace

TEST_F(OlderProjects, UsersLogInWithTheirOldPasswordsAndASaveKeepsOnlyHashes)
{
    ASSERT_EQ(gPersonsCipherKey(), QStringLiteral("Kv8#pT2qLm")) << "the fixture cells need the default key";
    const QString file = CopyShipped(64);
    // Cells made with: printf '%s' "$PLAIN" | iconv -t windows-1252 |
    //   openssl enc -aes-128-cfb8 -K <key, zero-padded> -iv 0 -nosalt | base64
    SetCells(file, {QStringLiteral("Person|H6|J2i3V6NC1Q=="),                        // Anna: Geheim1
                    QStringLiteral("Person|H7|LTDmtk+c4oY="),                        // Jonas: Müller!9
                    QStringLiteral("Person|H12|") + gDefaultAdminPassword(),         // Admin: the plain default
                    QStringLiteral("Person|K12|N7msk4O4ATuMNog3SDokxXsFlYpXuGCQ7owugA=="),
                    QStringLiteral("Person|L12|IqB/XQ==")});                         // answer: Blau
    const QJsonArray before = ReadPersons(file, {}).value(QStringLiteral("rows")).toArray();
    {
        // The cells were set outside the program after the shipped example
        // was sealed: the persons part of the checksum says so.
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        Open(file);
        EXPECT_EQ(Texts(dialogs), QStringList{gLoadMessage(70, 30000)});
    }
    ASSERT_TRUE(gProject().IsOpen());
    gProject().State().PasswordPrompt = true;
    TfrmPersons &persons = Persons();
    EXPECT_TRUE(persons.ReversibleSecretCells().isEmpty());
    EXPECT_TRUE(persons.GetGridChanged()); // the hashes are yet to be saved

    for (const auto &[user, password] : {std::pair{QStringLiteral("Anna Keller"), QStringLiteral("Geheim1")},
                                         {QStringLiteral("Jonas Brandt"), QStringLiteral("Müller!9")}}) {
        SCOPED_TRACE(user.toStdString());
        {
            TScriptedDialogs dialogs;
            dialogs.Answer(mrOk);
            Run("actExtrasLogin", [&] {
                TfrmLoginLogout &w = Login();
                w.cbUser->setCurrentIndex(w.cbUser->findText(user));
                w.edPassword->setText(password);
                w.btnLogin->click();
            });
            EXPECT_EQ(Texts(dialogs), QStringList{gLoadMessage(84, 30000)});
        }
        EXPECT_TRUE(gProject().State().LoggedIn);
        if (user == QStringLiteral("Anna Keller")) {
            TScriptedDialogs dialogs;
            dialogs.Answer(mrNo).Answer(mrOk); // save question 89, 88
            Run("actExtrasLogin", [&] { Login().btnLogout->click(); });
        }
    }
    EXPECT_EQ(persons.CheckPassword(QStringLiteral("Admin"), QStringLiteral("Firma"), gDefaultAdminPassword()),
              TfrmPersons::epcOk);
    EXPECT_TRUE(persons.CheckLostPWAuthentificationAnswer(QStringLiteral("Admin"), QStringLiteral("Firma"),
                                                          QStringLiteral("Blau")));
    QString question;
    persons.GetLostPWAuthentificationQuestion(QStringLiteral("Admin"), QStringLiteral("Firma"), question, false);
    EXPECT_EQ(question, QStringLiteral("Was ist Ihre Lieblingsfarbe?"));
    {
        TScriptedDialogs none;
        ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false));
    }

    const QStringList secrets{QStringLiteral("Geheim1"), QStringLiteral("Müller!9"), QStringLiteral("J2i3V6NC1Q=="),
                              QStringLiteral("LTDmtk+c4oY="), QStringLiteral("IqB/XQ==")};
    const QJsonObject after = ReadPersons(file, secrets);
    EXPECT_EQ(after.value(QStringLiteral("found")).toArray(), QJsonArray()); // no byte of the package
    const QJsonArray rows = after.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), before.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonArray row = rows[i].toArray(), old = before[i].toArray();
        SCOPED_TRACE(row[0].toString().toStdString());
        EXPECT_EQ(row[1], old[1]); // the role code stays readable for others
        EXPECT_EQ(row[3], old[3]); // so does the question
        for (int c : {2, 4}) {
            const QString cell = row[c].toString();
            EXPECT_TRUE(cell.isEmpty() || cell.startsWith(QLatin1String("$argon2id$"))) << cell.toStdString();
        }
    }
    EXPECT_TRUE(rows[0].toArray()[2].toString().startsWith(QLatin1String("$argon2id$")));
    EXPECT_TRUE(rows[6].toArray()[4].toString().startsWith(QLatin1String("$argon2id$")));
    const QByteArray settings = SettingsBytes();
    for (const QString &secret : secrets)
        EXPECT_FALSE(settings.contains(secret.toUtf8())) << secret.toStdString();
}

TEST_F(OlderProjects, AnOlderPersonsTableBecomesOneUserPerNameWithAllHisRolesAndAnAdmin)
{
    {
        TScriptedDialogs none;
        Open(CopyShipped(64));
    }
    TfrmPersons &persons = Persons();
    // The table as older versions kept it: a row per role, the role by name.
    const struct {
        const char *Name, *Company;
        int Role;
    } rows[] = {{"Max Muster", "QEL", 1}, {"Max Muster", "QEL", 4}, {"Max Muster", "Muster AG", 5},
                {"Eva Beispiel", "QEL", 7}, {"Eva Beispiel", "Beispiel KG", 2}, {"Max Muster", "QEL", 9}};
    while (persons.FRowLastX > persons.FRowFirstX)
        persons.DeleteRow(persons.FRowLastX);
    int r = persons.FRowFirstX;
    for (const auto &row : rows) {
        if (r > persons.FRowLastX)
            persons.InsertRowBelow(&persons, persons.FRowLastX, persons.FRowLastX, persons.FColNr, QString(), clNone,
                                   eschNone);
        persons.SetCell(persons.FColNr, r, QStringLiteral("U%1").arg(r - persons.FRowFirstX + 1));
        persons.SetCell(persons.FColName, r, QString::fromUtf8(row.Name));
        persons.SetCell(persons.FColCompany, r, QString::fromUtf8(row.Company));
        persons.SetCell(persons.FColRole, r, gRoleName(row.Role));
        persons.SetCell(persons.FColPassword, r, QStringLiteral("x"));
        ++r;
    }
    TScriptedDialogs dialogs;
    dialogs.Answer(mrNo).Answer(mrYes); // Max at Muster AG stays apart; Eva's rows become one
    ASSERT_TRUE(persons.IntitiateUsermanagement(persons.FColName, persons.FColRole, persons.FColCompany,
                                                persons.FColPassword));
    EXPECT_EQ(Texts(dialogs),
              (QStringList{gLoadMessage(200, 30000, {"Max Muster", "QEL", "Muster AG", "QEL"}),
                           gLoadMessage(200, 30000, {"Eva Beispiel", "QEL", "Beispiel KG", "QEL"})}));
    QStringList nrs, names, roles, companies;
    persons.GetMA(nrs, names, roles, companies);
    EXPECT_EQ(names, (QStringList{"Max Muster", "Max Muster", "Eva Beispiel", "Admin"}));
    EXPECT_EQ(companies, (QStringList{"QEL", "Muster AG", "QEL", gLoadMessage(2, 40400)}));
    EXPECT_EQ(nrs.last(), QStringLiteral("U7"));
    // The old administrator name becomes the superuser; superuser itself
    // was no old role name and counts as read mode.
    const struct {
        QString Name, Company;
        int Mask;
    } expected[] = {{"Max Muster", "QEL", 0b01001001},
                    {"Max Muster", "Muster AG", 0b00010000},
                    {"Eva Beispiel", "QEL", 0b10000010},
                    {"Admin", gLoadMessage(2, 40400), 256}};
    for (const auto &e : expected) {
        int mask = 0;
        EXPECT_TRUE(persons.GetRolesOfUser(e.Name, e.Company, mask)) << e.Name.toStdString();
        EXPECT_EQ(mask, e.Mask) << e.Name.toStdString() << " " << e.Company.toStdString();
    }
    // No password anyone could guess: empty until the administrator sets one.
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        EXPECT_EQ(persons.GetCell(persons.FColPassword, persons.FindUser(names[i], companies[i])), QString());
    EXPECT_EQ(persons.CheckPassword(QStringLiteral("Admin"), gLoadMessage(2, 40400), gDefaultAdminPassword()),
              TfrmPersons::epcOk);
}

TEST_F(OlderProjects, AChecksumSealedBeforeThePersonsTableCountedKeepsItsPromptFlag)
{
    const QString file = CopyShipped(64);
    QString tableCrc;
    {
        TScriptedDialogs none;
        Open(file);
        tableCrc = gComputeProjectChecksum().left(8);
        gProject().Discard();
    }
    const struct {
        const char *Why;
        QString PersonsPart;
        bool Prompt;
        QStringList Boxes;
    } cases[] = {
        {"prompt was off", gPersonsHashPart(gCrcText(QByteArray()), false), false, {}},
        {"prompt was on", gPersonsHashPart(gCrcText(QByteArray()), true), true, {}},
        {"changed outside", QStringLiteral("0BADF00D"), true, {gLoadMessage(70, 30000)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Why);
        // P5 of the project sheet, column C, holds the checksum.
        kvtest::RunPythonWithOpenpyxl(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
for r in range(1, ws.max_row + 1):
    if str(ws.cell(r, 1).value or '').strip() == 'P5':
        ws.cell(r, 3).value = sys.argv[2]
wb.save(sys.argv[1])
)"),
                                      {file, tableCrc + c.PersonsPart});
        TScriptedDialogs dialogs;
        for (int i = 0; i < c.Boxes.size(); ++i)
            dialogs.Answer(mrOk);
        Open(file);
        EXPECT_EQ(gProject().State().PasswordPrompt, c.Prompt);
        EXPECT_EQ(Texts(dialogs), c.Boxes);
        gProject().Discard();
    }
}
