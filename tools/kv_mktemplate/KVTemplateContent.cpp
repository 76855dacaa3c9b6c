/*
 * Parses the line-based template content format into per-table sections, answers cell lookups by
 * role and language, and merges a second content over a first. gParseTemplateContent checks the
 * encoding, the final line feed and the header line. It then reads each line as a comment, a
 * section header or a tab-separated directive whose first field may carry a language suffix; every
 * directive but footer belongs to the latest section. gReadTemplateContent is its file wrapper.
 * gOverlayTemplateContent replaces intros, widths and footers key by key, appends added columns,
 * fills labelled rows cell by cell and replaces unlabelled rows as a whole.
 */
#include "KVTemplateContent.h"

#include <algorithm>

#include <QFile>

#include <stdexcept>

namespace {

// The only language suffixes accepted on directives, cells and column titles.
const QStringList cLanguages = {QStringLiteral("de"), QStringLiteral("en")};
constexpr int cFooterLabels = 8;

[[noreturn]] void Fail(const QString &aWhere, int aLine, const QString &aWhat)
{
    throw std::runtime_error(QStringLiteral("%1:%2: %3").arg(aWhere).arg(aLine).arg(aWhat).toStdString());
}

// "intro.de" -> ("intro", "de"); "row" -> ("row", "").
void SplitDirective(const QString &aField, QString &aName, QString &aLang)
{
    // Splits at the first dot only, so "a.b.c" gives ("a", "b.c"), and that language is then
    // rejected.
    const qsizetype dot = aField.indexOf(QLatin1Char('.'));
    aName = dot < 0 ? aField : aField.left(dot);
    aLang = dot < 0 ? QString() : aField.mid(dot + 1);
}

} // namespace

// A cell of the requested language wins wherever it stands; otherwise the last cell without a
// language is used, and the result is empty when neither exists, which HasCell tells apart from an
// empty text.
QString TKVTemplateRow::Text(const QString &aRole, const QString &aLang) const
{
    QString shared;
    for (const TKVTemplateCell &c : Cells) {
        if (c.Role != aRole)
            continue;
        if (c.Lang == aLang)
            return c.Text;
        if (c.Lang.isEmpty())
            shared = c.Text;
    }
    return shared;
}

bool TKVTemplateRow::HasCell(const QString &aRole, const QString &aLang) const
{
    for (const TKVTemplateCell &c : Cells)
        if (c.Role == aRole && (c.Lang.isEmpty() || c.Lang == aLang))
            return true;
    return false;
}

// Returns nullptr when the content has no section with this key.
const TKVTemplateTable *TKVTemplateContent::Table(const QString &aKey) const
{
    const auto it = Tables.find(aKey);
    return it == Tables.end() ? nullptr : &it->second;
}

TKVTemplateContent gParseTemplateContent(const QByteArray &aBytes, const QString &aWhere)
{
    // Invalid UTF-8 is altered during decoding, so re-encoding no longer matches the bytes, and
    // that mismatch is the check.
    const QString text = QString::fromUtf8(aBytes);
    if (text.toUtf8() != aBytes)
        Fail(aWhere, 0, QStringLiteral("not valid UTF-8"));
    // Empty input passes this check but then fails the header check below.
    if (!aBytes.isEmpty() && !aBytes.endsWith('\n'))
        Fail(aWhere, int(text.count(QLatin1Char('\n'))) + 1, QStringLiteral("last line has no line feed"));
    // Because the text ends with a line feed, the last element is empty and is skipped as a blank
    // line.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.value(0) != QLatin1String("KVTEMPLATE 1"))
        Fail(aWhere, 1, QStringLiteral("first line must be \"KVTEMPLATE 1\""));

    TKVTemplateContent content;
    TKVTemplateTable *table = nullptr;
    // Starts after the header line; lineNo is 1-based for messages.
    for (int i = 1; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString &line = lines[i];
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The length check rejects "[]", which would give an empty key.
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 3)
                Fail(aWhere, lineNo, QStringLiteral("bad section line"));
            const QString key = line.mid(1, line.size() - 2);
            if (content.Tables.count(key))
                Fail(aWhere, lineNo, QStringLiteral("section [%1] twice").arg(key));
            table = &content.Tables[key];
            table->Key = key;
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        QString name, lang;
        // split always returns at least one field, so fields[0] exists.
        SplitDirective(fields[0], name, lang);
        if (!lang.isEmpty() && !cLanguages.contains(lang))
            Fail(aWhere, lineNo, QStringLiteral("unknown language \"%1\"").arg(lang));

        // Footer lines are accepted before any section and apply to all tables; a later line for
        // the same language replaces an earlier one.
        if (name == QLatin1String("footer")) {
            if (lang.isEmpty() || fields.size() != 1 + cFooterLabels)
                Fail(aWhere, lineNo, QStringLiteral("footer.<lang> needs %1 labels").arg(cFooterLabels));
            content.Footer[lang] = fields.mid(1);
            continue;
        }
        if (!table)
            Fail(aWhere, lineNo, QStringLiteral("\"%1\" outside a table section").arg(name));
        if (name == QLatin1String("intro")) {
            if (lang.isEmpty() || fields.size() != 2 || fields[1].trimmed().isEmpty())
                Fail(aWhere, lineNo, QStringLiteral("intro.<lang> needs one text"));
            // Each intro line is appended, so the file order of the lines is their order on the
            // sheet.
            table->Intro[lang].append(fields[1]);
        } else if (name == QLatin1String("width")) {
            for (int f = 1; f < fields.size(); ++f) {
                const qsizetype eq = fields[f].indexOf(QLatin1Char('='));
                bool ok = false;
                // Each field is "column=pixels" with a non-empty name and a value from 1 to 2000,
                // so "A=0" and "=50" fail; a repeated name keeps the last value.
                const int px = eq > 0 ? fields[f].mid(eq + 1).toInt(&ok) : 0;
                if (!ok || px <= 0 || px > 2000)
                    Fail(aWhere, lineNo, QStringLiteral("bad width \"%1\"").arg(fields[f]));
                table->Widths.insert(fields[f].left(eq), px);
            }
        } else if (name == QLatin1String("column") && lang.isEmpty()) {
            // Needs a non-empty id without "=" and at least one attribute field.
            if (fields.size() < 3 || fields[1].isEmpty() || fields[1].contains(QLatin1Char('=')))
                Fail(aWhere, lineNo, QStringLiteral("column needs an id and after=<column>"));
            TKVTemplateColumn column;
            column.Id = fields[1];
            for (int f = 2; f < fields.size(); ++f) {
                const qsizetype eq = fields[f].indexOf(QLatin1Char('='));
                QString key, keyLang;
                // An attribute without "=" gets an empty value, so a bare "underline" or "after"
                // fails.
                SplitDirective(eq > 0 ? fields[f].left(eq) : fields[f], key, keyLang);
                const QString value = eq > 0 ? fields[f].mid(eq + 1) : QString();
                if (key == QLatin1String("after") && keyLang.isEmpty() && !value.isEmpty())
                    column.After = value;
                else if (key == QLatin1String("title") && cLanguages.contains(keyLang) && !value.trimmed().isEmpty())
                    column.Title.insert(keyLang, value);
                else if (key == QLatin1String("underline") && keyLang.isEmpty() && (value == "0" || value == "1"))
                    column.Underline = value == QLatin1String("1");
                else if (key == QLatin1String("rotate") && keyLang.isEmpty()) {
                    // Example: "rotate=2,5" rotates the added column's cells in the section's 2nd
                    // and 5th content rows.
                    for (const QString &n : value.split(QLatin1Char(','))) {
                        bool ok = false;
                        const int row = n.toInt(&ok);
                        if (!ok || row < 1)
                            Fail(aWhere, lineNo, QStringLiteral("bad rotate rows \"%1\"").arg(value));
                        column.RotateRows.append(row);
                    }
                } else
                    Fail(aWhere, lineNo, QStringLiteral("bad column attribute \"%1\"").arg(fields[f]));
            }
            // Every added column must name the column it follows.
            if (column.After.isEmpty())
                Fail(aWhere, lineNo, QStringLiteral("column %1 lacks after=<column>").arg(column.Id));
            for (const TKVTemplateColumn &c : table->Columns)
                if (c.Id == column.Id)
                    Fail(aWhere, lineNo, QStringLiteral("column %1 twice").arg(column.Id));
            table->Columns.push_back(column);
        } else if (name == QLatin1String("row") && lang.isEmpty()) {
            // Fields are "role=text" or "role.lang=text"; "label=ROLE" marks the row as a labelled
            // row.
            TKVTemplateRow row;
            for (int f = 1; f < fields.size(); ++f) {
                const qsizetype eq = fields[f].indexOf(QLatin1Char('='));
                if (eq <= 0)
                    Fail(aWhere, lineNo, QStringLiteral("cell \"%1\" lacks \"=\"").arg(fields[f]));
                QString role, cellLang;
                SplitDirective(fields[f].left(eq), role, cellLang);
                const QString value = fields[f].mid(eq + 1);
                if (role == QLatin1String("label")) {
                    if (!cellLang.isEmpty() || value.isEmpty())
                        Fail(aWhere, lineNo, QStringLiteral("bad label"));
                    row.LabelRole = value;
                    continue;
                }
                if (!cellLang.isEmpty() && !cLanguages.contains(cellLang))
                    Fail(aWhere, lineNo, QStringLiteral("unknown language \"%1\"").arg(cellLang));
                // Cell text is kept untrimmed, tabs excepted.
                row.Cells.push_back({role, cellLang, value});
            }
            table->Rows.push_back(row);
        } else {
            // Lines of a known directive with a language where none is allowed, such as "row.de",
            // also end here.
            Fail(aWhere, lineNo, QStringLiteral("unknown line \"%1\"").arg(fields[0]));
        }
    }
    return content;
}

TKVTemplateContent gReadTemplateContent(const QString &aFileName)
{
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: cannot open").arg(aFileName).toStdString());
    return gParseTemplateContent(f.readAll(), aFileName);
}

// Merges aOverlay into aBase in place; a section missing from aBase is created.
void gOverlayTemplateContent(TKVTemplateContent &aBase, const TKVTemplateContent &aOverlay)
{
    for (auto it = aOverlay.Footer.constBegin(); it != aOverlay.Footer.constEnd(); ++it)
        aBase.Footer.insert(it.key(), it.value());
    for (const auto &[key, over] : aOverlay.Tables) {
        TKVTemplateTable &base = aBase.Tables[key];
        base.Key = key;
        for (auto it = over.Intro.constBegin(); it != over.Intro.constEnd(); ++it)
            base.Intro.insert(it.key(), it.value());
        for (auto it = over.Widths.constBegin(); it != over.Widths.constEnd(); ++it)
            base.Widths.insert(it.key(), it.value());
        // Duplicate column ids are not checked here; PlanColumns fails on an id already in the
        // plan.
        base.Columns.insert(base.Columns.end(), over.Columns.begin(), over.Columns.end());

        std::vector<TKVTemplateRow> plain;
        for (const TKVTemplateRow &row : over.Rows) {
            if (row.LabelRole.isEmpty()) {
                plain.push_back(row);
                continue;
            }
            // Fills the first base row carrying the same label, matching its cells by role and
            // language together.
            auto target = std::find_if(base.Rows.begin(), base.Rows.end(),
                                       [&](const TKVTemplateRow &r) { return r.LabelRole == row.LabelRole; });
            if (target == base.Rows.end())
                throw std::runtime_error(
                    QStringLiteral("[%1]: no row labelled %2 to fill").arg(key, row.LabelRole).toStdString());
            for (const TKVTemplateCell &cell : row.Cells) {
                auto same = std::find_if(target->Cells.begin(), target->Cells.end(), [&](const TKVTemplateCell &c) {
                    return c.Role == cell.Role && c.Lang == cell.Lang;
                });
                // Replaces the text of a matching cell, or appends a cell the base row lacks.
                if (same != target->Cells.end())
                    same->Text = cell.Text;
                else
                    target->Cells.push_back(cell);
            }
        }
        if (plain.empty())
            continue;
        // Unlabelled rows replace all base rows, but only when the base has no labelled row;
        // overlays that mix both kinds therefore always fail.
        const bool labelled = std::any_of(base.Rows.begin(), base.Rows.end(),
                                          [](const TKVTemplateRow &r) { return !r.LabelRole.isEmpty(); });
        if (labelled)
            throw std::runtime_error(
                QStringLiteral("[%1]: rows without label cannot replace those of a labelled table").arg(key).toStdString());
        base.Rows = plain;
    }
}
