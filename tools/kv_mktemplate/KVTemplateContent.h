#pragma once

// The readable content source of the template workbooks: free text above
// each table frame, the rows a new project starts with, footer labels and
// column widths. Column titles and sheet names are not part of it; they come
// from the project text library through the table definitions.
//
// Format (UTF-8, tab-separated fields, every line ends with a line feed):
//   first line        KVTEMPLATE 1
//   # ...             comment; blank lines are ignored
//   footer.<de|en>    eight labels of the footer rows
//   [<key>]           section of the table with this definition key
//   intro.<de|en>     one line of free text above the frame
//   row               one data row: cells <Role>[.<de|en>]=<text>, label=<row role>
//   width             column widths: <Role>=<pixels>
//   column            a column beyond the defined ones (e.g. "Q1" of a Q block):
//                     <id> after=<role or id> [title.<de|en>=<text>] [underline=1]
//                     [rotate=<data rows, e.g. 1,2>]; its title is <id> unless
//                     given; rotate turns its cells in those data rows (1 = the
//                     first) by 90 degrees; rows address its cells as <id>=<text>
// Any other line is an error naming the file's line number.

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

struct TKVTemplateCell {
    QString Role;      // column role, e.g. "FColName"
    QString Lang;      // "de", "en" or empty for both
    QString Text;
};

struct TKVTemplateRow {
    QString LabelRole; // labelled row role, e.g. "FRowP3"; empty for other rows
    std::vector<TKVTemplateCell> Cells;
    // The cell text for this role in this language (a language-specific cell
    // wins over a shared one); empty when the row has none.
    QString Text(const QString &aRole, const QString &aLang) const;
    bool HasCell(const QString &aRole, const QString &aLang) const;
};

struct TKVTemplateColumn {
    QString Id;
    QString After;                        // role or id of the column to its left
    QHash<QString, QString> Title;        // by language; missing: the id
    bool Underline = false;
    QList<int> RotateRows;                // data rows (1 = first) shown turned upwards
};

struct TKVTemplateTable {
    QString Key;
    std::vector<TKVTemplateColumn> Columns;   // in the order they are inserted
    QHash<QString, QStringList> Intro;    // by language
    std::vector<TKVTemplateRow> Rows;
    QHash<QString, int> Widths;           // by column role, pixels
};

struct TKVTemplateContent {
    QHash<QString, QStringList> Footer;   // by language, eight labels
    std::map<QString, TKVTemplateTable> Tables;

    const TKVTemplateTable *Table(const QString &aKey) const;
};

// Reads the content source; throws std::runtime_error with file and line on
// a malformed file.
TKVTemplateContent gReadTemplateContent(const QString &aFileName);
TKVTemplateContent gParseTemplateContent(const QByteArray &aBytes, const QString &aWhere);

// Lays a second content source over aBase (the example project over the
// template): in a table of the overlay, a row with a label fills the cells it
// names into the base row of that label; the rows without a label replace
// all rows of the base table that have none (a table that mixes labelled and
// other rows cannot take them). Columns are added, widths and intro lines
// given by the overlay replace those of the base. Throws std::runtime_error
// for a label the base does not have.
void gOverlayTemplateContent(TKVTemplateContent &aBase, const TKVTemplateContent &aOverlay);
