/*
 * Holds an Office Open XML workbook package in memory for reading, editing and saving it sheet by
 * sheet. Opening loads the zip package, then Load reads the content types, relationships, the
 * workbook part with its sheet list, styles, theme and shared strings; most other calls act on the
 * active sheet. A sheet is read from its part text until something writes it. From then on its
 * shell document and TXlsSheetContent hold it and its part text is emptied. SaveToBytes rebuilds
 * such sheets with their comments and notes drawing, then writes back the modified workbook-level
 * parts. Sheets share one cell budget through their Cells charges.
 */
#include "platform/workbook/KVXlsFile.h"

#include "platform/workbook/KVXlsComments.h"
#include "platform/workbook/KVXlsDrawing.h"
#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsPackageParts.h"
#include "platform/workbook/KVXlsProtection.h"
#include "platform/workbook/KVXlsSharedStrings.h"
#include "platform/workbook/KVXlsStyles.h"
#include "platform/workbook/KVXlsWorksheet.h"
#include "platform/workbook/KVXlsXml.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

using namespace xlsxml;

namespace {

// Content types given as overrides or defaults to the parts this file creates or rewrites.
constexpr const char *cWorksheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char *cCommentsType = "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";
constexpr const char *cVmlType = "application/vnd.openxmlformats-officedocument.vmlDrawing";
constexpr const char *cStylesType = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

// Upper-cases ASCII and Latin-1 letters of a UTF-8 text, for comparing sheet names.
std::string FoldName(const std::string &aName)
{
    std::string out;
    out.reserve(aName.size());
    for (std::size_t i = 0; i < aName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(aName[i]);
        if (c >= 'a' && c <= 'z') {
            out += char(c - 32);
        } else if (c == 0xC3 && i + 1 < aName.size()) {
            unsigned char d = static_cast<unsigned char>(aName[i + 1]);
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7)
                d = static_cast<unsigned char>(d - 0x20);
            out += char(c);
            out += char(d);
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Counts UTF-16 code units. Each byte that is not a continuation byte starts a character, and lead
// bytes from F0 up start four-byte sequences, which need a surrogate pair: "a" followed by one
// emoji gives 3.
std::size_t Utf16Length(const std::string &aText)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < aText.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(aText[i]);
        if ((c & 0xC0) != 0x80)
            n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

void CheckSheetName(const std::string &aName)
{
    if (aName.empty() || Utf16Length(aName) > 31)
        throw EXlsError("The sheet name \"" + aName + "\" must have 1 to 31 characters.");
    if (aName.find_first_of(":\\/?*[]") != std::string::npos || aName.front() == '\'' || aName.back() == '\'')
        throw EXlsError("The sheet name \"" + aName + "\" contains a character a sheet name cannot hold.");
}

// The smallest package Load accepts: content types, root relationships pointing at
// xl/workbook.xml, a workbook with an empty sheet list and active tab 0, and empty workbook
// relationships.
const char *const cNewContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "</Types>";
const char *const cNewRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
const char *const cNewWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<bookViews><workbookView activeTab=\"0\"/></bookViews><sheets/></workbook>";
const char *const cNewWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>";

} // namespace

// One entry per sheet element of the workbook, in list order.
struct TXlsFile::TSheet {
    std::string Name;
    std::string Part;                  // package path of the sheet part
    bool IsWorksheet = true;
    // Points into TImpl::Workbook, so it is valid only while that document lives; renaming edits
    // its name attribute.
    pugi::xml_node Node;               // <sheet> in the workbook part
    // Once the sheet is written by this layer, these hold it until the save.
    std::unique_ptr<pugi::xml_document> Shell;
    std::unique_ptr<TXlsSheetContent> Content;
    // Cells of the workbook's budget this sheet holds: the most it was read
    // or imported with.
    mutable long long Cells = 0;
};

// Everything parsed from or built for one package, so replacing FImpl as a whole swaps workbooks.
// The Modified flags tell SaveToBytes which workbook-level parts to serialize again.
struct TXlsFile::TImpl {
    TZipPackage Package;
    TXlsContentTypes ContentTypes;
    std::string WorkbookPart;
    pugi::xml_document Workbook;
    TXlsRelationships WorkbookRels;
    TXlsStyles Styles;
    std::vector<std::string> SharedStrings;
    bool Date1904 = false;
    bool WorkbookModified = false;
    bool WorkbookRelsModified = false;
};

// The name is checked before anything is built. Load(true) must run before AddSheet, because
// AddSheet relies on the parsed workbook part and its relationships. AddSheet then adds the first
// sheet and makes it active.
TXlsFile::TXlsFile(const std::string &aFirstSheet) : FImpl(std::make_unique<TImpl>())
{
    CheckSheetName(aFirstSheet);
    FImpl->Package.Set("[Content_Types].xml", cNewContentTypes);
    FImpl->Package.Set("_rels/.rels", cNewRootRels);
    FImpl->Package.Set("xl/workbook.xml", cNewWorkbook);
    FImpl->Package.Set("xl/_rels/workbook.xml.rels", cNewWorkbookRels);
    Load(true);
    AddSheet(aFirstSheet);
}

TXlsFile::~TXlsFile() = default;

// The size is checked against MaxTotalSize before any byte is read, so an oversize file is refused
// without allocating its size. A negative tellg fails the same way.
void TXlsFile::Open(const std::string &aFileName, const TXlsLimits &aLimits)
{
    std::ifstream in(aFileName, std::ios::binary);
    if (!in)
        throw EXlsError("The workbook \"" + aFileName + "\" cannot be opened.");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || std::uint64_t(size) > aLimits.MaxTotalSize)
        throw EXlsError("The workbook \"" + aFileName + "\" is too large.");
    in.seekg(0);
    std::string bytes(std::size_t(size), '\0');
    if (!in.read(bytes.data(), size))
        throw EXlsError("The workbook \"" + aFileName + "\" cannot be read.");
    OpenFromBytes(bytes, aLimits);
}

void TXlsFile::OpenFromBytes(const std::string &aBytes, const TXlsLimits &aLimits)
{
    // Build the new state aside, so a failed open leaves the previous workbook intact.
    auto impl = std::make_unique<TImpl>();
    // A package that fails to load throws here, before the swap, leaving every member untouched.
    impl->Package.LoadFromBytes(aBytes, aLimits);
    std::swap(FImpl, impl);
    std::vector<std::unique_ptr<TSheet>> sheets;
    std::swap(FSheets, sheets);
    // FLimits must hold the new limits while Load runs, since Load reads them. The old limits,
    // sheets and active index are kept for the restore.
    const TXlsLimits limits = FLimits;
    const int active = FActive;
    FLimits = aLimits;
    try {
        Load();
    } catch (...) {
        // Swapping back restores the previous package, sheets, limits and active index before
        // rethrowing.
        std::swap(FImpl, impl);
        std::swap(FSheets, sheets);
        FLimits = limits;
        FActive = active;
        throw;
    }
}

// Rebuilds the sheet list and workbook state in a fixed order: content types, root relationships,
// workbook part, its relationships, sheets, styles with theme, shared strings, active tab. Each
// missing or malformed part raises EXlsError. aAllowNoSheets lets the template workbook with its
// empty sheet list load.
void TXlsFile::Load(bool aAllowNoSheets)
{
    TImpl &m = *FImpl;
    FSheets.clear();
    FActive = 0;
    const std::string *types = m.Package.Find("[Content_Types].xml");
    if (!types)
        throw EXlsError("The file is not an Office Open XML workbook (the package has no content types).");
    m.ContentTypes.Load(*types, FLimits);

    const std::string *rootRelsXml = m.Package.Find("_rels/.rels");
    if (!rootRelsXml)
        throw EXlsError("The workbook package has no relationships part.");
    TXlsRelationships rootRels;
    rootRels.Load(*rootRelsXml, "_rels/.rels", FLimits);
    const TXlsRelationships::TRel *office = rootRels.FindByType(xlsrel::cOfficeDocument);
    if (!office || office->External)
        throw EXlsError("The package is not a workbook (it has no main document).");
    // The root relationship's target resolves against the package root, giving for example
    // "xl/workbook.xml".
    m.WorkbookPart = TXlsRelationships::ResolveTarget("", office->Target);
    const std::string *workbookXml = m.Package.Find(m.WorkbookPart);
    if (!workbookXml)
        throw EXlsError("The workbook part \"" + m.WorkbookPart + "\" is missing from the package.");
    Parse(m.Workbook, *workbookXml, m.WorkbookPart, FLimits);
    const pugi::xml_node wb = m.Workbook.document_element();
    if (!Is(wb, "workbook"))
        throw EXlsError("The workbook part \"" + m.WorkbookPart + "\" is not a workbook.");
    const std::string relsPart = TXlsRelationships::RelsPartOf(m.WorkbookPart);
    const std::string *relsXml = m.Package.Find(relsPart);
    if (!relsXml)
        throw EXlsError("The workbook has no relationships part (\"" + relsPart + "\").");
    m.WorkbookRels.Load(*relsXml, relsPart, FLimits);
    m.Date1904 = BoolAttr(Child(wb, "workbookPr"), "date1904", false);

    const pugi::xml_node sheets = Child(wb, "sheets");
    if (!sheets)
        throw EXlsError("The workbook has no worksheet list.");
    std::set<std::string> names;
    for (pugi::xml_node s : sheets.children()) {
        if (!Is(s, "sheet"))
            continue;
        auto sheet = std::make_unique<TSheet>();
        sheet->Name = s.attribute("name").value();
        sheet->Node = s;
        if (sheet->Name.empty())
            throw EXlsError("The workbook lists a sheet without a name.");
        // Names are compared folded, so "Data" and "DATA" count as duplicates, as in FindSheet.
        if (!names.insert(FoldName(sheet->Name)).second)
            throw EXlsError("The workbook has two sheets named \"" + sheet->Name + "\".");
        const std::string rid = Attr(s, "id").value();
        const TXlsRelationships::TRel *rel = m.WorkbookRels.FindById(rid);
        if (!rel || rel->External)
            throw EXlsError("The sheet \"" + sheet->Name + "\" has no part in the workbook package.");
        sheet->Part = TXlsRelationships::ResolveTarget(m.WorkbookPart, rel->Target);
        if (!m.Package.Contains(sheet->Part))
            throw EXlsError("The part \"" + sheet->Part + "\" of sheet \"" + sheet->Name + "\" is missing.");
        const std::string &type = rel->Type;
        // Only a relationship type ending in "/worksheet" marks a worksheet. Other sheet kinds
        // stay listed but refuse cell reads and writes.
        sheet->IsWorksheet = type.size() >= 10 && type.compare(type.size() - 10, 10, "/worksheet") == 0;
        FSheets.push_back(std::move(sheet));
    }
    // A brand-new workbook is given its first sheet by the constructor.
    if (FSheets.empty() && !aAllowNoSheets)
        throw EXlsError("The workbook has no worksheets.");

    const TXlsRelationships::TRel *styles = m.WorkbookRels.FindByType(xlsrel::cStyles);
    const TXlsRelationships::TRel *theme = m.WorkbookRels.FindByType(xlsrel::cTheme);
    const std::string *stylesXml = nullptr, *themeXml = nullptr;
    std::string stylesPart, themePart;
    if (styles) {
        stylesPart = TXlsRelationships::ResolveTarget(m.WorkbookPart, styles->Target);
        stylesXml = m.Package.Find(stylesPart);
        if (!stylesXml)
            throw EXlsError("The styles part \"" + stylesPart + "\" of the workbook is missing.");
    }
    if (theme) {
        themePart = TXlsRelationships::ResolveTarget(m.WorkbookPart, theme->Target);
        themeXml = m.Package.Find(themePart);
        if (!themeXml)
            throw EXlsError("The theme part \"" + themePart + "\" of the workbook is missing.");
    }
    // Either part may be absent, in which case a null text is passed.
    m.Styles.Load(stylesXml, themeXml, FLimits, stylesPart, themePart);

    if (const TXlsRelationships::TRel *sst = m.WorkbookRels.FindByType(xlsrel::cSharedStrings)) {
        const std::string part = TXlsRelationships::ResolveTarget(m.WorkbookPart, sst->Target);
        const std::string *xml = m.Package.Find(part);
        if (!xml)
            throw EXlsError("The shared strings part \"" + part + "\" of the workbook is missing.");
        // No string can be shown without a cell to show it in.
        gXlsReadSharedStrings(*xml, part, FLimits.MaxXmlDepth, FLimits.MaxCells, m.SharedStrings);
    }

    const int activeTab = Child(Child(wb, "bookViews"), "workbookView").attribute("activeTab").as_int(0);
    // An out-of-range activeTab is clamped: 5 with three sheets selects the third sheet, and an
    // empty list gives 0.
    FActive = std::clamp(activeTab, 0, std::max(0, int(FSheets.size()) - 1));
}

// Every active-sheet call goes through here; it fails only when the workbook has no sheets.
TXlsFile::TSheet &TXlsFile::Active() const
{
    if (FSheets.empty())
        throw EXlsError("The workbook has no worksheets.");
    return *FSheets[std::size_t(FActive)];
}

// Sheet numbers are 1-based here and in SetActiveSheet, FindSheet and AddSheet, while FActive is
// 0-based.
std::string TXlsFile::SheetName(int aIndex) const
{
    if (aIndex < 1 || aIndex > SheetCount())
        throw EXlsError("There is no sheet number " + std::to_string(aIndex) + " in the workbook.");
    return FSheets[std::size_t(aIndex - 1)]->Name;
}

void TXlsFile::SetActiveSheet(int aIndex)
{
    if (aIndex < 1 || aIndex > SheetCount())
        throw EXlsError("There is no sheet number " + std::to_string(aIndex) + " in the workbook.");
    FActive = aIndex - 1;
}

// Returns the 1-based position of the first sheet whose folded name matches, or 0 when none does.
int TXlsFile::FindSheet(const std::string &aName) const
{
    const std::string folded = FoldName(aName);
    for (std::size_t i = 0; i < FSheets.size(); ++i)
        if (FoldName(FSheets[i]->Name) == folded)
            return int(i) + 1;
    return 0;
}

void TXlsFile::SetActiveSheetByName(const std::string &aName)
{
    const int index = FindSheet(aName);
    if (index == 0)
        throw EXlsError("The workbook has no sheet named \"" + aName + "\".");
    FActive = index - 1;
}

int TXlsFile::AddSheet(const std::string &aName)
{
    CheckSheetName(aName);
    if (FindSheet(aName) != 0)
        throw EXlsError("The workbook already has a sheet named \"" + aName + "\".");
    TImpl &m = *FImpl;
    // New sheet parts go into a worksheets folder beside the workbook part. Numbering starts at
    // the sheet count plus one and skips taken names: with two sheets and xl/worksheets/sheet3.xml
    // present, the new part is sheet4.xml.
    const std::size_t slash = m.WorkbookPart.rfind('/');
    const std::string folder = (slash == std::string::npos ? "" : m.WorkbookPart.substr(0, slash + 1)) + "worksheets/";
    int n = int(FSheets.size()) + 1;
    std::string part;
    do
        part = folder + "sheet" + std::to_string(n++) + ".xml";
    while (m.Package.Contains(part));
    const std::string rid = m.WorkbookRels.Add(xlsrel::cWorksheet, TXlsRelationships::RelativeTarget(m.WorkbookPart, part));
    m.WorkbookRelsModified = true;

    pugi::xml_node wb = m.Workbook.document_element();
    pugi::xml_node sheets = Child(wb, "sheets");
    // The new sheetId is one more than the largest existing id, so it differs from every id in the
    // list.
    unsigned maxId = 0;
    for (pugi::xml_node s : sheets.children())
        maxId = std::max(maxId, s.attribute("sheetId").as_uint(0));
    pugi::xml_node node = sheets.append_child((Prefix(wb) + "sheet").c_str());
    node.append_attribute("name") = aName.c_str();
    node.append_attribute("sheetId") = maxId + 1;
    // The id attribute needs whatever prefix the workbook binds to the relationships namespace.
    // When none is bound, "r" is used and declared on the root if not yet present.
    std::string rPrefix = "r";
    for (pugi::xml_attribute a = wb.first_attribute(); a; a = a.next_attribute())
        if (std::strncmp(a.name(), "xmlns:", 6) == 0
            && std::strcmp(a.value(), "http://schemas.openxmlformats.org/officeDocument/2006/relationships") == 0)
            rPrefix = a.name() + 6;
    if (rPrefix == "r" && !wb.attribute("xmlns:r"))
        wb.append_attribute("xmlns:r") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    node.append_attribute((rPrefix + ":id").c_str()) = rid.c_str();
    m.WorkbookModified = true;
    m.ContentTypes.SetOverride(part, cWorksheetType);
    // The new part starts as the empty-worksheet text. The new sheet becomes active, and its
    // 1-based number is returned.
    m.Package.Set(part, cXlsEmptyWorksheet);

    auto sheet = std::make_unique<TSheet>();
    sheet->Name = aName;
    sheet->Part = part;
    sheet->Node = node;
    FSheets.push_back(std::move(sheet));
    FActive = int(FSheets.size()) - 1;
    return FActive + 1;
}

void TXlsFile::RenameActiveSheet(const std::string &aNewName)
{
    TSheet &sheet = Active();
    CheckSheetName(aNewName);
    // A match with the active sheet itself is allowed, so a sheet can be renamed to another case
    // of its own name.
    const int other = FindSheet(aNewName);
    if (other != 0 && other != FActive + 1)
        throw EXlsError("The workbook already has a sheet named \"" + aNewName + "\".");
    // Defined names (print areas, filter ranges) refer to the sheet by name.
    auto quoted = [](const std::string &aName) {
        std::string q = "'";
        for (char c : aName)
            q += c == '\'' ? std::string("''") : std::string(1, c);
        return q + "'!";
    };
    for (pugi::xml_node d : Child(FImpl->Workbook.document_element(), "definedNames").children()) {
        std::string text = d.child_value();
        // Both the quoted and the bare form of the old name before "!" are replaced by the quoted
        // new name, with apostrophes doubled. Renaming Data to Q1 Data turns "Data!$A$1" into "'Q1
        // Data'!$A$1". Each search resumes after the text just inserted.
        for (const std::string &from : {quoted(sheet.Name), sheet.Name + "!"}) {
            std::size_t at = 0;
            while ((at = text.find(from, at)) != std::string::npos) {
                text.replace(at, from.size(), quoted(aNewName));
                at += quoted(aNewName).size();
            }
        }
        d.text().set(text.c_str());
    }
    sheet.Node.attribute("name").set_value(aNewName.c_str());
    sheet.Name = aNewName;
    FImpl->WorkbookModified = true;
}

namespace {

// A sheet counts as protected only when sheetProtection exists with its sheet attribute true.
bool ProtectedIn(const pugi::xml_node &aRoot)
{
    const pugi::xml_node p = Child(aRoot, "sheetProtection");
    return p && BoolAttr(p, "sheet", false);
}

void SetProtection(pugi::xml_node aRoot, const std::string &aPassword)
{
    // All existing attributes are removed first, so earlier flags or an old password hash do not
    // survive.
    pugi::xml_node p = gXlsWorksheetChild(aRoot, "sheetProtection");
    while (p.first_attribute())
        p.remove_attribute(p.first_attribute());
    const std::string hash = gXlsLegacyPasswordHash(aPassword);
    // An empty hash writes no password attribute.
    if (!hash.empty())
        p.append_attribute("password") = hash.c_str();
    // Only the contents are protected: objects and scenarios stay editable,
    // every formatting and structure change stays forbidden (the defaults).
    p.append_attribute("sheet") = "1";
    p.append_attribute("objects") = "0";
    p.append_attribute("scenarios") = "0";
}

} // namespace

// A held shell is checked directly. For part text, a plain substring search skips parsing when the
// element name does not occur at all.
bool TXlsFile::IsSheetProtected() const
{
    const TSheet &sheet = Active();
    if (sheet.Shell)
        return ProtectedIn(sheet.Shell->document_element());
    const std::string &xml = FImpl->Package.Get(sheet.Part);
    if (xml.find("sheetProtection") == std::string::npos)
        return false;
    return gXlsWorksheetProtected(xml, sheet.Part, FLimits);
}

void TXlsFile::ProtectSheet(const std::string &aPassword)
{
    TSheet &sheet = Active();
    if (!sheet.IsWorksheet)
        throw EXlsError("The sheet \"" + sheet.Name + "\" is not a worksheet.");
    // A held shell is changed in place and written at save. An untouched sheet has its part
    // parsed, changed and serialized at once, while it stays unheld.
    if (sheet.Shell) {
        SetProtection(sheet.Shell->document_element(), aPassword);
        return;
    }
    // An untouched sheet keeps its cells as they are; only the protection changes.
    pugi::xml_document doc;
    Parse(doc, FImpl->Package.Get(sheet.Part), sheet.Part, FLimits);
    if (!Is(doc.document_element(), "worksheet"))
        throw EXlsError("The part \"" + sheet.Part + "\" is not a worksheet.");
    SetProtection(doc.document_element(), aPassword);
    FImpl->Package.Set(sheet.Part, Serialize(doc));
}

void TXlsFile::UnprotectSheet()
{
    TSheet &sheet = Active();
    if (sheet.Shell) {
        if (pugi::xml_node p = Child(sheet.Shell->document_element(), "sheetProtection"))
            sheet.Shell->document_element().remove_child(p);
        return;
    }
    // An untouched sheet that is not protected is left alone, so its part is not rewritten.
    if (!IsSheetProtected())
        return;
    pugi::xml_document doc;
    Parse(doc, FImpl->Package.Get(sheet.Part), sheet.Part, FLimits);
    // IsSheetProtected returned true, so the element exists here.
    doc.document_element().remove_child(Child(doc.document_element(), "sheetProtection"));
    FImpl->Package.Set(sheet.Part, Serialize(doc));
}

namespace {

// True for an internal relationship whose type ends with aTail, such as "/drawing".
bool RelTypeIs(const TXlsRelationships::TRel &aRel, const char *aTail)
{
    const std::size_t n = std::strlen(aTail);
    return !aRel.External && aRel.Type.size() >= n && aRel.Type.compare(aRel.Type.size() - n, n, aTail) == 0;
}

} // namespace

// Returns a copy of the active sheet's content. A sheet held since a write gives its held content,
// whose comments are already current, with the pictures read again. Otherwise the part is parsed
// under the cell budget left by the other sheets, the count is charged to this sheet, and comments
// come from its comments parts. With aPictures false, no drawing is read.
TXlsSheetContent TXlsFile::ReadActiveSheet(bool aPictures) const
{
    const TSheet &sheet = Active();
    if (!sheet.IsWorksheet)
        throw EXlsError("The sheet \"" + sheet.Name + "\" is not a worksheet.");
    const TImpl &m = *FImpl;
    const std::string relsPart = TXlsRelationships::RelsPartOf(sheet.Part);
    // The drawing is never rewritten, so its pictures come from the package
    // even for a sheet written in this session.
    auto readPictures = [&](TXlsSheetContent &aContent) {
        const std::string *relsXml = aPictures ? m.Package.Find(relsPart) : nullptr;
        if (!relsXml)
            return;
        TXlsRelationships rels;
        rels.Load(*relsXml, relsPart, FLimits);
        for (const TXlsRelationships::TRel &rel : rels.Rels()) {
            if (!RelTypeIs(rel, "/drawing"))
                continue;
            const std::string part = TXlsRelationships::ResolveTarget(sheet.Part, rel.Target);
            if (!m.Package.Contains(part))
                throw EXlsError("The drawing part \"" + part + "\" of sheet \"" + sheet.Name + "\" is missing.");
            gXlsReadDrawingPictures(m.Package, part, FLimits, aContent.Pictures);
        }
    };
    if (sheet.Content) {
        TXlsSheetContent content = *sheet.Content;
        content.Pictures.clear();
        readPictures(content);
        return content;
    }
    TXlsSheetContent content;
    {
        TXlsSheetReadContext context;
        context.Styles = &m.Styles;
        context.SharedStrings = &m.SharedStrings;
        context.Date1904 = m.Date1904;
        context.PartName = sheet.Part;
        context.MaxXmlDepth = FLimits.MaxXmlDepth;
        // The budget is what MaxCells leaves after the other sheets' charges, so reading one large
        // sheet cannot push the workbook total over the limit.
        context.MaxCells = CellsLeftForActiveSheet();
        gXlsReadWorksheet(m.Package.Get(sheet.Part), context, content);
        long long cells = 0;
        for (const TXlsRow &row : content.Rows)
            cells += (long long)row.Cells.size();
        // The charge keeps the largest count seen, so reading the same sheet twice does not count
        // it twice.
        ChargeActiveSheetCells(cells);
    }
    if (const std::string *relsXml = m.Package.Find(relsPart)) {
        TXlsRelationships rels;
        rels.Load(*relsXml, relsPart, FLimits);
        for (const TXlsRelationships::TRel &rel : rels.Rels()) {
            if (!RelTypeIs(rel, "/comments"))
                continue;
            const std::string part = TXlsRelationships::ResolveTarget(sheet.Part, rel.Target);
            const std::string *xml = m.Package.Find(part);
            if (!xml)
                throw EXlsError("The comments part \"" + part + "\" of sheet \"" + sheet.Name + "\" is missing.");
            gXlsReadComments(*xml, part, FLimits, content.Comments);
        }
    }
    readPictures(content);
    return content;
}

void TXlsFile::ReleasePartText(TSheet &aSheet)
{
    // The shell and the content now describe the sheet and the save writes the
    // part anew: its old text would only be a second copy of the sheet.
    FImpl->Package.Set(aSheet.Part, std::string());
}

// aSheet must be the active sheet, because its content comes from ReadActiveSheet. The content and
// the shell are both taken from the part text before ReleasePartText empties it; the other order
// would read an empty part.
void TXlsFile::MakeEditable(TSheet &aSheet)
{
    if (aSheet.Shell)
        return;
    if (!aSheet.IsWorksheet)
        throw EXlsError("The sheet \"" + aSheet.Name + "\" is not a worksheet.");
    auto content = std::make_unique<TXlsSheetContent>(ReadActiveSheet(false));
    auto shell = std::make_unique<pugi::xml_document>();
    gXlsLoadWorksheetShell(*shell, FImpl->Package.Get(aSheet.Part), aSheet.Part, FLimits);
    aSheet.Shell = std::move(shell);
    aSheet.Content = std::move(content);
    ReleasePartText(aSheet);
}

void TXlsFile::WriteActiveSheet(TXlsSheetContent aContent)
{
    TSheet &sheet = Active();
    if (!sheet.IsWorksheet)
        throw EXlsError("The sheet \"" + sheet.Name + "\" is not a worksheet.");
    // Each row must lie in 0..MaxRows-1, and its first and last cells in 0..MaxCols-1. Only those
    // two cells of a row are checked.
    for (const TXlsRow &r : aContent.Rows)
        if (r.Row < 0 || r.Row >= MaxRows || (!r.Cells.empty() && (r.Cells.front().Col < 0 || r.Cells.back().Col >= MaxCols)))
            throw EXlsError("The content does not fit into a worksheet (" + std::to_string(MaxRows) + " rows, "
                            + std::to_string(MaxCols) + " columns).");
    // The shell is loaded from the part text on the first write only. Later writes reuse it, so
    // everything outside the cell data carries over.
    if (!sheet.Shell) {
        auto shell = std::make_unique<pugi::xml_document>();
        gXlsLoadWorksheetShell(*shell, FImpl->Package.Get(sheet.Part), sheet.Part, FLimits);
        sheet.Shell = std::move(shell);
    }
    sheet.Content.reset();   // the old content goes before the new one is held
    sheet.Content = std::make_unique<TXlsSheetContent>(std::move(aContent));
    ReleasePartText(sheet);
}

void TXlsFile::SetRangeLocked(int aFirstRow, int aFirstCol, int aLastRow, int aLastCol, bool aLocked)
{
    // The range is 1-based and inclusive; it is turned into 0-based rows and columns below.
    if (aFirstRow < 1 || aFirstCol < 1 || aLastRow < aFirstRow || aLastCol < aFirstCol || aLastRow > MaxRows
        || aLastCol > MaxCols)
        throw EXlsError("Invalid cell range for the Locked format.");
    TSheet &sheet = Active();
    MakeEditable(sheet);
    TXlsSheetContent &content = *sheet.Content;
    // Format 0 is the format of cells without an entry.
    const bool defaultLocked = content.Formats[0].Locked;
    const long long cells = (long long)(aLastRow - aFirstRow + 1) * (aLastCol - aFirstCol + 1);
    // Cells must be created only when the wanted flag differs from the default, since absent cells
    // already carry the default. Only then is the area bounded by MaxCells: B2:D11 is 10 × 3 = 30
    // cells.
    const bool create = aLocked != defaultLocked;
    if (create && cells > FLimits.MaxCells)
        throw EXlsError("The cell range for the Locked format is too large.");
    // Maps an old format index to the same format with the new flag, each computed once.
    // FormatIndex may add formats, so the map grows to fit.
    std::vector<int> newFormat(content.Formats.size(), -1);
    auto relock = [&](int aFormat) {
        if (aFormat >= int(newFormat.size()))
            newFormat.resize(std::size_t(aFormat) + 1, -1);
        if (newFormat[std::size_t(aFormat)] < 0) {
            TXlsCellFormat f = content.Formats[std::size_t(aFormat)];
            f.Locked = aLocked;
            newFormat[std::size_t(aFormat)] = content.FormatIndex(f);
        }
        return newFormat[std::size_t(aFormat)];
    };
    for (int r = aFirstRow - 1; r < aLastRow; ++r) {
        // Without creation, rows the content lacks are skipped, and only existing cells inside the
        // columns change.
        if (!create && !content.FindRow(r))
            continue;
        TXlsRow &row = content.RowAt(r);
        if (!create) {
            for (TXlsCell &cell : row.Cells)
                if (cell.Col >= aFirstCol - 1 && cell.Col < aLastCol)
                    cell.Format = relock(cell.Format);
            continue;
        }
        // Cells the range covers but the row lacks are created with the flag.
        std::vector<TXlsCell> merged;
        merged.reserve(row.Cells.size() + std::size_t(aLastCol - aFirstCol + 1));
        std::size_t k = 0;
        // Merges the range columns with the row's cells in column order. Cells before the range
        // move unchanged, a cell in range is relocked, and a gap gets a new cell with format 0
        // relocked. A row with cells at columns 0 and 2, for range B..C (columns 1..2), becomes: 0
        // unchanged, 1 new, 2 relocked.
        for (int c = aFirstCol - 1; c < aLastCol; ++c) {
            while (k < row.Cells.size() && row.Cells[k].Col < c)
                merged.push_back(std::move(row.Cells[k++]));
            if (k < row.Cells.size() && row.Cells[k].Col == c) {
                merged.push_back(std::move(row.Cells[k++]));
                merged.back().Format = relock(merged.back().Format);
            } else {
                TXlsCell cell;
                cell.Col = c;
                cell.Format = relock(0);
                merged.push_back(std::move(cell));
            }
        }
        // Cells right of the range follow the merged ones in their order.
        while (k < row.Cells.size())
            merged.push_back(std::move(row.Cells[k++]));
        row.Cells = std::move(merged);
    }
}

// Sheets without a shell keep their part text as it is, and each held sheet is rebuilt here.
// Shells and contents stay held afterwards, so a later save rebuilds them again.
std::string TXlsFile::SaveToBytes()
{
    TImpl &m = *FImpl;
    bool anyWritten = false;
    for (std::size_t i = 0; i < FSheets.size(); ++i) {
        TSheet &sheet = *FSheets[i];
        if (!sheet.Shell)
            continue;
        anyWritten = true;
        const std::string relsPart = TXlsRelationships::RelsPartOf(sheet.Part);
        TXlsRelationships rels;
        if (const std::string *xml = m.Package.Find(relsPart))
            rels.Load(*xml, relsPart, FLimits);
        // Comments and their drawing are written anew, into the parts they had before.
        std::string oldComments, oldVml;
        std::vector<std::string> dropIds, dropParts;
        // Every internal comments and notes-drawing relationship is removed. The last part of each
        // kind is remembered, so the new parts can reuse its name.
        for (const TXlsRelationships::TRel &rel : rels.Rels()) {
            const bool comments = rel.Type.size() >= 9 && rel.Type.compare(rel.Type.size() - 9, 9, "/comments") == 0;
            const bool vml = rel.Type.size() >= 11 && rel.Type.compare(rel.Type.size() - 11, 11, "/vmlDrawing") == 0;
            if (rel.External || !(comments || vml))
                continue;
            const std::string part = TXlsRelationships::ResolveTarget(sheet.Part, rel.Target);
            (comments ? oldComments : oldVml) = part;
            dropParts.push_back(part);
            dropIds.push_back(rel.Id);
        }
        for (const std::string &id : dropIds)
            rels.Remove(id);
        std::string vmlRid, commentsPart, vmlPart;
        const TXlsSheetContent &content = *sheet.Content;
        if (!content.Comments.empty()) {
            const std::size_t slash = m.WorkbookPart.rfind('/');
            const std::string folder = slash == std::string::npos ? "" : m.WorkbookPart.substr(0, slash + 1);
            // An old part keeps its name. Otherwise numbering starts at the sheet's position plus
            // one and skips parts already present: sheet index 1, with no old comments and
            // xl/comments2.xml taken, gets xl/comments3.xml.
            int n = int(i) + 1;
            commentsPart = oldComments;
            vmlPart = oldVml;
            while (commentsPart.empty() || (commentsPart != oldComments && m.Package.Contains(commentsPart)))
                commentsPart = folder + "comments" + std::to_string(n++) + ".xml";
            n = int(i) + 1;
            while (vmlPart.empty() || (vmlPart != oldVml && m.Package.Contains(vmlPart)))
                vmlPart = folder + "drawings/vmlDrawing" + std::to_string(n++) + ".vml";
            m.Package.Set(commentsPart, gXlsWriteComments(content.Comments));
            // Block i + 1 keeps each sheet's note shape ids apart, because gXlsWriteCommentsVml
            // numbers shapes per block.
            m.Package.Set(vmlPart, gXlsWriteCommentsVml(content.Comments, int(i) + 1));
            m.ContentTypes.SetOverride(commentsPart, cCommentsType);
            m.ContentTypes.EnsureDefault("vml", cVmlType);
            rels.Add(xlsrel::cComments, TXlsRelationships::RelativeTarget(sheet.Part, commentsPart));
            vmlRid = rels.Add(xlsrel::cVmlDrawing, TXlsRelationships::RelativeTarget(sheet.Part, vmlPart));
        }
        // Old parts that were not reused are removed with their content type overrides, so a sheet
        // whose comments were all deleted leaves none behind.
        for (const std::string &part : dropParts)
            if (part != commentsPart && part != vmlPart) {
                m.Package.Remove(part);
                m.ContentTypes.RemoveOverride(part);
            }
        // vmlRid stays empty when the sheet has no comments. A relationships part left empty is
        // removed rather than written.
        m.Package.Set(sheet.Part, gXlsWriteWorksheet(*sheet.Shell, content, m.Styles, vmlRid));
        if (rels.Rels().empty())
            m.Package.Remove(relsPart);
        else
            m.Package.Set(relsPart, rels.Serialize());
        m.ContentTypes.SetOverride(sheet.Part, cWorksheetType);
    }

    if (anyWritten) {
        // The calculation chain lists formula cells; rewritten sheets may no longer have them.
        if (const TXlsRelationships::TRel *calc = m.WorkbookRels.FindByType(xlsrel::cCalcChain)) {
            const std::string part = TXlsRelationships::ResolveTarget(m.WorkbookPart, calc->Target);
            m.Package.Remove(part);
            m.ContentTypes.RemoveOverride(part);
            m.WorkbookRels.Remove(calc->Id);
            m.WorkbookRelsModified = true;
        }
    }

    // Modified styles go back to their part. When the workbook had none, they go to a new
    // styles.xml beside the workbook part, with its relationship and content type.
    if (m.Styles.Modified()) {
        std::string part;
        if (const TXlsRelationships::TRel *styles = m.WorkbookRels.FindByType(xlsrel::cStyles)) {
            part = TXlsRelationships::ResolveTarget(m.WorkbookPart, styles->Target);
        } else {
            const std::size_t slash = m.WorkbookPart.rfind('/');
            part = (slash == std::string::npos ? "" : m.WorkbookPart.substr(0, slash + 1)) + "styles.xml";
            m.WorkbookRels.Add(xlsrel::cStyles, TXlsRelationships::RelativeTarget(m.WorkbookPart, part));
            m.WorkbookRelsModified = true;
            m.ContentTypes.SetOverride(part, cStylesType);
        }
        m.Package.Set(part, m.Styles.Serialize());
    }
    // Only parts marked as changed are serialized again; every other part keeps its package bytes.
    if (m.WorkbookModified)
        m.Package.Set(m.WorkbookPart, Serialize(m.Workbook));
    if (m.WorkbookRelsModified)
        m.Package.Set(TXlsRelationships::RelsPartOf(m.WorkbookPart), m.WorkbookRels.Serialize());
    if (m.ContentTypes.Modified())
        m.Package.Set("[Content_Types].xml", m.ContentTypes.Serialize());
    return m.Package.SaveToBytes();
}

// The bytes go to "<name>.kvtmp" first and are renamed onto the target only after all were
// written, so a failed write leaves the existing file in place. The temporary file is removed on
// each failure path.
void TXlsFile::Save(const std::string &aFileName)
{
    const std::string bytes = SaveToBytes();
    namespace fs = std::filesystem;
    const fs::path target(aFileName);
    fs::path temp = target;
    temp += ".kvtmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw EXlsError("The workbook \"" + aFileName + "\" cannot be written.");
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(temp, ignored);
            throw EXlsError("The workbook \"" + aFileName + "\" cannot be written completely.");
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw EXlsError("The workbook \"" + aFileName + "\" cannot be replaced: " + ec.message() + ".");
    }
}

// The active sheet's own charge is left out, so re-reading it does not count against itself. With
// MaxCells 1000 and the other sheets charged 300 and 500, 200 remain; the result is never below 0.
long long TXlsFile::CellsLeftForActiveSheet() const
{
    const TSheet &active = Active();
    long long others = 0;
    for (const auto &sheet : FSheets)
        if (sheet.get() != &active)
            others += sheet->Cells;
    return std::max(0LL, FLimits.MaxCells - others);
}

void TXlsFile::ChargeActiveSheetCells(long long aCells) const
{
    TSheet &sheet = Active();
    sheet.Cells = std::max(sheet.Cells, aCells);
}

std::string TXlsFile::ActiveSheetPart() const { return Active().Part; }

const std::vector<std::string> &TXlsFile::DroppedParts() const { return FImpl->Package.DroppedNames(); }

pugi::xml_document &TXlsFile::WorkbookDocument() const { return FImpl->Workbook; }

const std::string &TXlsFile::WorkbookPart() const { return FImpl->WorkbookPart; }

const TXlsRelationships &TXlsFile::WorkbookRelationships() const { return FImpl->WorkbookRels; }

// Callers that edit WorkbookDocument directly must mark it here, or SaveToBytes leaves the
// workbook part unwritten.
void TXlsFile::WorkbookChanged() { FImpl->WorkbookModified = true; }

TZipPackage &TXlsFile::Package() const { return FImpl->Package; }

// Gives a copy of the held shell, or a shell loaded from the part text when the sheet was not
// written yet; the sheet itself is not changed.
void TXlsFile::ReadActiveSheetShell(pugi::xml_document &aShell) const
{
    const TSheet &sheet = Active();
    if (!sheet.IsWorksheet)
        throw EXlsError("The sheet \"" + sheet.Name + "\" is not a worksheet.");
    if (sheet.Shell) {
        aShell.reset(*sheet.Shell);
        return;
    }
    gXlsLoadWorksheetShell(aShell, FImpl->Package.Get(sheet.Part), sheet.Part, FLimits);
}

// Makes the active sheet editable, then hands the callback the shell root and the held content.
// Whatever it changes is written by the next save.
void TXlsFile::EditActiveSheet(const std::function<void(pugi::xml_node aRoot, TXlsSheetContent &aContent)> &aEdit)
{
    TSheet &sheet = Active();
    MakeEditable(sheet);
    aEdit(sheet.Shell->document_element(), *sheet.Content);
}
