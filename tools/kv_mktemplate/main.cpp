// kv_mktemplate: writes the new-project template workbooks (German and
// English) from the table definitions, the project text library, the
// message library and the template content source.
//
//   kv_mktemplate --texts <KV_Template.kvt> --content <KV_TemplateContent.txt>
//                 --messages-de <KV_Language_DE.kvt> --messages-en <KV_Language_EN.kvt>
//                 --version <file version> --sheet-password <password> --out-dir <dir>
//                 --persons-key <key> --admin-password <password>
//                 [--example <KV_ExampleContent.txt>] [--modules <KV_ExampleModules.txt>]
//
// Each workbook is named after message 65 of base 30000 of its language's
// message library. With --example it also writes the example project, the
// example content laid over the template content, named after message 64.
// Every workbook is sealed with the project checksum, as a save would seal
// it. The sheet protection password is an installation setting passed in by
// the build; it is never part of this program.
// With --modules it also writes the module library "KALVORA_FB.ini" the
// shipped workbooks are opened with: the German header lines (catalog
// strings 70008 and 70009) and the module lines of the source.
#include "KVTemplateBuilder.h"
#include "KVTemplateContent.h"

#include "platform/workbook/KVXlsFile.h"
#include "src/project/KVContentChecksum.h"
#include "src/settings/KVTextLibrary.h"
#include "src/users/KVPersonsCrypto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int cTemplateFileMessage = 65 + 30000;
constexpr int cExampleFileMessage = 64 + 30000;
constexpr int cMaxText = 32768;
constexpr int cModuleHeader1 = 70008;
constexpr int cModuleHeader2 = 70009;
constexpr int cModuleFields = 7;

int Usage()
{
    std::cerr << "usage: kv_mktemplate --texts <file> --content <file> --messages-de <file> --messages-en <file>\n"
                 "                     --version <version> --sheet-password <password> --out-dir <dir>\n"
                 "                     --persons-key <key> --admin-password <password> [--example <file>]\n"
                 "                     [--modules <file>]\n";
    return 2;
}

TKVTextLibrary LoadLibrary(const QString &aFileName)
{
    TKVTextLibrary lib;
    if (!lib.Load(aFileName))
        throw std::runtime_error(aFileName.toStdString() + ": cannot read the text library");
    return lib;
}

// Opens the written file again: a workbook that does not read back with every
// sheet in order, and the protected sheets protected, fails the build.
void CheckReadBack(const QString &aFileName, const TKVTemplateTexts &aTexts)
{
    TXlsFile wb;
    wb.Open(aFileName.toStdString());
    const auto &defs = gTableDefinitions();
    if (wb.SheetCount() != int(defs.size()))
        throw std::runtime_error(aFileName.toStdString() + ": wrong number of sheets");
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (QString::fromStdString(wb.SheetName(int(i) + 1)) != aTexts.ProjectText(defs[i].SheetNumber))
            throw std::runtime_error(aFileName.toStdString() + ": sheet " + std::to_string(i + 1) + " misnamed");
        wb.SetActiveSheet(int(i) + 1);
        if (wb.IsSheetProtected() != defs[i].Protected)
            throw std::runtime_error(aFileName.toStdString() + ": protection of sheet " + wb.SheetName(int(i) + 1));
    }
}

// The checksum the program computes when it opens the workbook: every table
// tab's sheet in tab order, the documents sheet, the persons sheet alone.
// Shipped workbooks ask for no password at login.
QString ComputeChecksum(const QString &aFileName, const TKVTemplateTexts &aTexts)
{
    TXlsFile wb;
    wb.Open(aFileName.toStdString());
    QStringList tabs;
    QString documents, persons;
    for (const TKVTableDef &d : gTableDefinitions()) {
        const QString sheet = aTexts.ProjectText(d.SheetNumber);
        if (d.OnTab)
            tabs << sheet;
        else if (QLatin1String(d.Key) == QLatin1String("documents"))
            documents = sheet;
        else if (QLatin1String(d.Key) == QLatin1String("persons"))
            persons = sheet;
    }
    return gWorkbookChecksum(wb, tabs, documents, persons, false);
}

// Encrypted and hashed cells get a fresh salt each time they are made; the
// second build of a workbook must give the bytes the checksum was computed
// over, so each value is made once and then repeated in the same order.
class TRepeatedValues {
public:
    QString Next(const std::function<QString()> &aMake)
    {
        if (FNext == FValues.size())
            FValues.push_back(aMake());
        return FValues[FNext++];
    }
    void Rewind() { FNext = 0; }

private:
    std::vector<QString> FValues;
    std::size_t FNext = 0;
};

// The module library beside the shipped workbooks. A source line that is
// not a module line of seven fields fails the build rather than the user's
// first open.
void WriteModuleLibrary(const QString &aSource, const QString &aOutDir, const TKVTextLibrary &aMessages)
{
    QFile source(aSource);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error(aSource.toStdString() + ": cannot read the module source");
    QStringList lines{aMessages.Text(quint32(cModuleHeader1), cMaxText), aMessages.Text(quint32(cModuleHeader2), cMaxText)};
    for (const QString &header : lines)
        if (!header.startsWith(QLatin1Char(';')))
            throw std::runtime_error("the module library's header lines must be comments");
    int lineNo = 0;
    for (const QString &line : QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString text = QString(line).remove(QLatin1Char('\r'));
        if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        if (text.trimmed().startsWith(QLatin1Char(';')) || text.count(QLatin1Char(';')) != cModuleFields - 1)
            throw std::runtime_error(aSource.toStdString() + ":" + std::to_string(lineNo) + ": not a module line");
        lines << text;
    }
    QFile out(QDir(aOutDir).filePath(QStringLiteral("KALVORA_FB.ini")));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0 || !out.flush())
        throw std::runtime_error(out.fileName().toStdString() + ": cannot write the module library");
    std::cout << "kv_mktemplate: " << out.fileName().toStdString() << "\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::map<std::string, QString> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) != 0 || i + 1 >= argc)
            return Usage();
        args[a.substr(2)] = QString::fromLocal8Bit(argv[++i]);
    }
    for (const char *required : {"texts", "content", "messages-de", "messages-en", "version", "sheet-password", "out-dir",
                                 "persons-key", "admin-password"})
        if (!args.count(required) || args[required].isEmpty())
            return Usage();

    try {
        const TKVTextLibrary projectTexts = LoadLibrary(args["texts"]);
        const TKVTemplateContent content = gReadTemplateContent(args["content"]);
        TKVTemplateContent example = content;
        const bool withExample = args.count("example") && !args["example"].isEmpty();
        if (withExample)
            gOverlayTemplateContent(example, gReadTemplateContent(args["example"]));
        struct TLanguage {
            const char *Lang, *Code, *Messages;
            int Offset;
        };
        for (const TLanguage &l : {TLanguage{"de", "DE", "messages-de", 10000}, TLanguage{"en", "EN", "messages-en", 20000}}) {
            const TKVTextLibrary messages = LoadLibrary(args[l.Messages]);
            TKVTemplateTexts texts;
            texts.ProjectText = [&projectTexts, offset = l.Offset](int aNumber) {
                return projectTexts.Text(quint32(aNumber + offset), cMaxText);
            };
            texts.CatalogString = [&messages](int aIdent) { return messages.Text(quint32(aIdent), cMaxText); };
            texts.Lang = QLatin1String(l.Lang);
            texts.LangCode = QLatin1String(l.Code);
            texts.Version = args["version"];
            auto secrets = std::make_shared<TRepeatedValues>();
            texts.RoleCode = [key = args["persons-key"], secrets](const QString &aHexMask) {
                return secrets->Next([&] { return gEncryptPersonsCell(aHexMask, key); });
            };
            texts.AdminPasswordHash = [password = args["admin-password"], secrets] {
                return secrets->Next([&] { return gHashSecret(password); });
            };

            QDir().mkpath(args["out-dir"]);
            auto write = [&](int aNameMessage, const TKVTemplateContent &aContent) {
                const QString name = messages.Text(quint32(aNameMessage), cMaxText).trimmed();
                if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
                    throw std::runtime_error(args[l.Messages].toStdString() + ": message " +
                                             std::to_string(aNameMessage - 30000) + " of base 30000 is no file name");
                const QString file = QDir(args["out-dir"]).filePath(name);
                // Sealed like a save seals a project: built with an empty
                // checksum cell, the checksum computed over what was written,
                // then built again with it, so the workbook opens without a
                // warning about changes made outside the program.
                *secrets = TRepeatedValues();
                texts.Checksum.clear();
                gWriteTemplateWorkbook(file, aContent, texts, args["sheet-password"].toStdString());
                texts.Checksum = ComputeChecksum(file, texts);
                secrets->Rewind();
                gWriteTemplateWorkbook(file, aContent, texts, args["sheet-password"].toStdString());
                CheckReadBack(file, texts);
                std::cout << "kv_mktemplate: " << file.toStdString() << "\n";
            };
            write(cTemplateFileMessage, content);
            if (withExample)
                write(cExampleFileMessage, example);
        }
        if (args.count("modules") && !args["modules"].isEmpty())
            WriteModuleLibrary(args["modules"], args["out-dir"], LoadLibrary(args["messages-de"]));
    } catch (const std::exception &e) {
        std::cerr << "kv_mktemplate: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
