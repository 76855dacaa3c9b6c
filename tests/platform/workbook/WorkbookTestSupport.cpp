/*
 * Helpers shared by the workbook tests. Parts and Package are meant as a pair: split a package
 * into a map of name to bytes, change an entry, then rebuild the zip. TempDir gives each test a
 * folder for its files, and RunPython parses a script's output as JSON. DiffGrids compares two
 * grids and returns the first difference it finds as readable text.
 */
#include "tests/platform/workbook/WorkbookTestSupport.h"

#include "tests/support/KVPython.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace wbtest {

namespace {
// Holds the most recent folder. The next TempDir call replaces it, and QTemporaryDir deletes its
// folder on destruction by default, so a returned path works only until TempDir is called again.
std::unique_ptr<QTemporaryDir> gDir;
} // namespace

std::string Json(const QJsonValue &aValue)
{
    // A QJsonDocument can hold only an array or an object, so the value is wrapped first. The text
    // therefore always has outer brackets: the string "a" gives ["a"].
    QJsonArray wrapper{aValue};
    return QJsonDocument(wrapper).toJson(QJsonDocument::Compact).toStdString();
}

bool HaveOpenpyxl() { return kvtest::HaveOpenpyxl(); }

QString TempDir()
{
    gDir = std::make_unique<QTemporaryDir>();
    return gDir->path();
}

QJsonDocument RunPython(const QString &aScript, const QStringList &aArgs)
{
    // Output that is not valid JSON gives a null document, and object() on a null document is
    // empty.
    return QJsonDocument::fromJson(kvtest::RunPythonWithOpenpyxl(aScript, aArgs));
}

std::map<std::string, std::string> Parts(const std::string &aPackage)
{
    // The package is read with default limits.
    TZipPackage package;
    package.LoadFromBytes(aPackage, TXlsLimits());
    // The map sorts names alphabetically, so the entry order of the package is lost here.
    std::map<std::string, std::string> parts;
    for (const std::string &name : package.Names())
        parts[name] = package.Get(name);
    return parts;
}

std::string Package(const std::map<std::string, std::string> &aParts)
{
    TZipPackage package;
    // Content types first, as spreadsheet programs write them.
    if (auto it = aParts.find("[Content_Types].xml"); it != aParts.end())
        package.Set(it->first, it->second);
    // The remaining parts go in map order; the content-types entry is skipped because it was
    // already set.
    for (const auto &[name, data] : aParts)
        if (name != "[Content_Types].xml")
            package.Set(name, data);
    return package.SaveToBytes();
}

std::string DiffGrids(const TKVGridStore &aExpected, const TKVGridStore &aActual)
{
    std::ostringstream out;
    // Sizes are compared first so the loops below can index both grids with the same bounds.
    if (aExpected.AllColCount() != aActual.AllColCount() || aExpected.AllRowCount() != aActual.AllRowCount()) {
        out << "size " << aExpected.AllColCount() << "x" << aExpected.AllRowCount() << " vs "
            << aActual.AllColCount() << "x" << aActual.AllRowCount();
        return out.str();
    }
    for (int r = 0; r < aExpected.AllRowCount(); ++r) {
        // At most one row-level difference is recorded per row. The group state is compared only
        // when both rows are nodes.
        if (aExpected.SavedRowHeight(r) != aActual.SavedRowHeight(r))
            out << "row " << r << " height " << aExpected.SavedRowHeight(r) << " vs " << aActual.SavedRowHeight(r);
        else if (aExpected.IsHiddenRow(r) != aActual.IsHiddenRow(r))
            out << "row " << r << " hidden differs";
        else if (aExpected.IsSuppressedRow(r) != aActual.IsSuppressedRow(r))
            out << "row " << r << " suppression differs";
        else if (aExpected.IsNode(r) != aActual.IsNode(r) || aExpected.GetNodeSpan(r) != aActual.GetNodeSpan(r)
                 || (aExpected.IsNode(r) && aExpected.GetNodeState(r) != aActual.GetNodeState(r)))
            out << "row " << r << " group differs";
        // out is still empty here unless this row differed, because every earlier difference
        // already returned.
        if (!out.str().empty())
            return out.str();
        for (int c = 0; c < aExpected.AllColCount(); ++c) {
            // Cells are reported as column/row, for example "cell 2/5".
            if (aExpected.GetCellsEx(c, r) != aActual.GetCellsEx(c, r)) {
                out << "cell " << c << "/" << r << " text \"" << aExpected.GetCellsEx(c, r).toStdString() << "\" vs \""
                    << aActual.GetCellsEx(c, r).toStdString() << "\"";
                return out.str();
            }
            const TGridCellLook &e = aExpected.CellLook(c, r), &a = aActual.CellLook(c, r);
            if (!(e == a)) {
                // Colors are printed in hex, then std::dec switches back to decimal for the
                // remaining fields.
                out << "cell " << c << "/" << r << " look: color " << std::hex << e.FColor << "/" << a.FColor
                    << " font color " << e.FFontColor << "/" << a.FFontColor << std::dec << " style "
                    << int(e.FFontStyle) << "/" << int(a.FFontStyle) << " name " << e.FFontName.toStdString() << "/"
                    << a.FFontName.toStdString() << " size " << e.FFontSize << "/" << a.FFontSize << " align "
                    << int(e.FHAlign) << int(e.FVAlign) << "/" << int(a.FHAlign) << int(a.FVAlign) << " wrap "
                    << e.FWordWrap << "/" << a.FWordWrap << " rot " << e.FRotation << "/" << a.FRotation
                    << " comment " << e.FComment.toStdString() << "/" << a.FComment.toStdString();
                return out.str();
            }
        }
    }
    // Widths and hidden columns are checked only after every row and cell matched, so a width
    // difference never hides a cell difference.
    for (int c = 0; c < aExpected.AllColCount(); ++c) {
        if (aExpected.SavedColWidth(c) != aActual.SavedColWidth(c))
            out << "column " << c << " width " << aExpected.SavedColWidth(c) << " vs " << aActual.SavedColWidth(c);
        else if (aExpected.IsHiddenColumn(c) != aActual.IsHiddenColumn(c))
            out << "column " << c << " hidden differs";
        if (!out.str().empty())
            return out.str();
    }
    if (!(aExpected.Merges() == aActual.Merges()))
        return "merged cells differ";
    // An empty string means the grids agree on everything compared.
    return {};
}

} // namespace wbtest
