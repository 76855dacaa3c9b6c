// libFuzzer target: open a workbook and import every sheet into a grid (as
// a project table and as a loadable table with pictures and locked cells),
// then export it back and save. The first byte chooses what the rest
// replaces: the whole package, or one part (sheet, styles, shared strings,
// workbook, comments, relationships, drawing) of a sound package, so the
// fuzzer reaches the XML readers behind the ZIP checksums.
#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsFile.h"
#include "platform/workbook/KVZipPackage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TXlsLimits FuzzLimits()
{
    TXlsLimits limits;
    limits.MaxEntrySize = 8u << 20;
    limits.MaxTotalSize = 32u << 20;
    limits.MaxCells = 200000;
    return limits;
}

const TZipPackage &BasePackage()
{
    static const TZipPackage package = [] {
        TKVGridStore grid(4, 6);
        grid.SetCellsEx(0, 0, QStringLiteral("a"));
        grid.SetColors(1, 1, clLime);
        grid.SetComments(2, 2, QStringLiteral("note"));
        grid.MergeCells(0, 3, 2, 2);
        grid.AddNode(1, 3);
        TGridCellLook framed;
        framed.FBorders[ebeLeft] = {ebsThin, clNone};
        framed.FBorders[ebeBottom] = {ebsDouble, clRed};
        framed.FComment = QStringLiteral("framed");
        framed.FCommentAuthor = QStringLiteral("author");
        framed.FLocked = true;
        grid.SetCellLook(3, 4, framed);
        grid.AddColGroup(1, 2, true);
        TXlsFile workbook("One");
        TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
        workbook.AddSheet("Two");
        TZipPackage p;
        p.LoadFromBytes(workbook.SaveToBytes(), TXlsLimits());
        // A picture on the first sheet, as spreadsheet programs anchor them.
        std::string sheet = p.Get("xl/worksheets/sheet1.xml");
        sheet.insert(sheet.rfind("</worksheet>"), "<drawing r:id=\"rIdFuzzDrawing\"/>");
        if (sheet.find("xmlns:r=") == std::string::npos)
            sheet.insert(sheet.find("<worksheet") + 10,
                         " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
        p.Set("xl/worksheets/sheet1.xml", sheet);
        std::string rels = p.Get("xl/worksheets/_rels/sheet1.xml.rels");
        rels.insert(rels.rfind("</Relationships>"),
                    "<Relationship Id=\"rIdFuzzDrawing\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/drawing\" Target=\"../drawings/drawing1.xml\"/>");
        p.Set("xl/worksheets/_rels/sheet1.xml.rels", rels);
        p.Set("xl/drawings/drawing1.xml",
              "<?xml version=\"1.0\"?><xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
              "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><xdr:twoCellAnchor>"
              "<xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff>"
              "</xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>0"
              "</xdr:rowOff></xdr:to><xdr:pic><xdr:blipFill><a:blip r:embed=\"rId1\"/></xdr:blipFill></xdr:pic>"
              "<xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>");
        p.Set("xl/drawings/_rels/drawing1.xml.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
              "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
              "2006/relationships/image\" Target=\"../media/image1.png\"/></Relationships>");
        p.Set("xl/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8));
        // A shared strings part, as spreadsheet programs write them, tied in
        // by the workbook's relationships and used by two cells; without the
        // relationship the reader never opens the part.
        p.Set("xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/"
                                      "spreadsheetml/2006/main\"><si><t>s0</t></si><si><r><t>s</t></r><r><t>1</t></r></si></sst>");
        std::string wbRels = p.Get("xl/_rels/workbook.xml.rels");
        wbRels.insert(wbRels.rfind("</Relationships>"),
                      "<Relationship Id=\"rIdFuzzSst\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>");
        p.Set("xl/_rels/workbook.xml.rels", wbRels);
        std::string types = p.Get("[Content_Types].xml");
        types.insert(types.rfind("</Types>"),
                     "<Default Extension=\"png\" ContentType=\"image/png\"/><Override PartName=\"/xl/sharedStrings.xml\" "
                     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                     "<Override PartName=\"/xl/drawings/drawing1.xml\" "
                     "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>");
        p.Set("[Content_Types].xml", types);
        // Shared-string and number cells, so that replaced string and style
        // parts are looked up.
        sheet = p.Get("xl/worksheets/sheet1.xml");
        const auto replace = [&](const std::string &aOld, const std::string &aNew) {
            if (const auto at = sheet.find(aOld); at != std::string::npos)
                sheet.replace(at, aOld.size(), aNew);
        };
        replace("<c r=\"B1\" s=\"2\"/>", "<c r=\"B1\" s=\"2\" t=\"s\"><v>0</v></c>");
        replace("<c r=\"C1\" s=\"2\"/>", "<c r=\"C1\" s=\"3\" t=\"s\"><v>1</v></c>");
        replace("<c r=\"D1\" s=\"2\"/>", "<c r=\"D1\" s=\"1\"><v>0.25</v></c>");
        replace("<c r=\"A6\" s=\"2\"/>", "<c r=\"A6\" s=\"4\"><v>45000.5</v></c>");
        p.Set("xl/worksheets/sheet1.xml", sheet);
        return p;
    }();
    return package;
}

const char *const cTargets[] = {"xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/sharedStrings.xml",
                                "xl/workbook.xml", "xl/comments1.xml", "xl/_rels/workbook.xml.rels",
                                "[Content_Types].xml", "xl/worksheets/_rels/sheet1.xml.rels",
                                "xl/drawings/drawing1.xml", "xl/drawings/_rels/drawing1.xml.rels"};
constexpr unsigned cModes = 1 + sizeof(cTargets) / sizeof(cTargets[0]);

void Run(const std::string &aBytes)
{
    TXlsFile workbook;
    workbook.OpenFromBytes(aBytes, FuzzLimits());
    for (int i = 1; i <= workbook.SheetCount(); ++i) {
        workbook.SetActiveSheet(i);
        TKVGridStore foreign;
        TAdvGridExcelImport loadable(foreign, workbook);
        loadable.Options = TImportOptions::LoadableTable();
        loadable.ImportActiveSheet();
        TKVGridStore grid;
        TAdvGridExcelImport(grid, workbook).ImportActiveSheet();
        (void)workbook.IsSheetProtected();
        TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
    }
    TXlsFile again;
    again.OpenFromBytes(workbook.SaveToBytes(), FuzzLimits());
}

} // namespace

// KV_FUZZ_WRITE_BASE=<folder>: write the sound package and each of its
// replaceable parts, mode byte in front, as starting points for seeds; then
// stop. The kept seeds in corpus/workbook grew from these by hand.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *folder = std::getenv("KV_FUZZ_WRITE_BASE");
    if (!folder)
        return 0;
    const auto write = [&](unsigned aMode, const std::string &aBytes) {
        std::ofstream out(std::string(folder) + "/base-" + std::to_string(aMode), std::ios::binary);
        out.put(char(aMode));
        out << aBytes;
    };
    write(0, BasePackage().SaveToBytes());
    for (unsigned mode = 1; mode < cModes; ++mode)
        write(mode, BasePackage().Get(cTargets[mode - 1]));
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *aData, std::size_t aSize)
{
    if (aSize < 1)
        return 0;
    const unsigned mode = aData[0] % cModes;
    std::string rest(reinterpret_cast<const char *>(aData + 1), aSize - 1);
    try {
        if (mode == 0) {
            Run(rest);
        } else {
            TZipPackage package = BasePackage();
            package.Set(cTargets[mode - 1], std::move(rest));
            Run(package.SaveToBytes());
        }
    } catch (const EXlsError &) {
        // A clear error is the expected outcome for damaged input.
    }
    return 0;
}
