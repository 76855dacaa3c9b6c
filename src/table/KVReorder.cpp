/*
 * One table maps each refusal reason of a row or column move to a GUI language key and an English
 * fallback text. When a lookup has been installed, the key is looked up in the loaded language
 * first.
 */
#include "src/table/KVReorder.h"

// Empty until someone sets it; while it is empty, every text is the built-in English one.
std::function<QString(const QString &, const QString &)> gOnGuiLanguageText;

namespace {

struct TReasonText {
    TReorderReason Reason;
    const char *Key;
    const char *Text;
};

// TReorderReason::None has no entry, so all three functions below return an empty string for it. A
// new reason needs a row here to get a key and a text.
const TReasonText cReasonTexts[] = {
    {TReorderReason::InvalidPosition, "ReorderInvalidPosition", "No valid insertion position here."},
    {TReorderReason::ReadOnlyProject, "ReorderReadOnlyProject", "This project is read-only."},
    {TReorderReason::LoginRequired, "ReorderLoginRequired", "Please log in before moving rows or columns."},
    {TReorderReason::PermissionDenied, "ReorderPermissionDenied", "Your role does not allow changing this table."},
    {TReorderReason::FixedColumn, "ReorderFixedColumn", "This column is fixed and must stay in place."},
    {TReorderReason::UnsupportedTable, "ReorderUnsupportedTable",
     "This table has a fixed structure and cannot be rearranged."},
    {TReorderReason::FilteredView, "ReorderFilteredView",
     "Show the complete, unfiltered view before rearranging rows or columns."},
    {TReorderReason::HiddenColumn, "ReorderHiddenColumn", "Hidden columns cannot be dragged."},
    {TReorderReason::GroupBoundary, "ReorderGroupBoundary", "These column groups must remain separate."},
    {TReorderReason::MergedHeading, "ReorderMergedHeading", "This column belongs to a merged heading."},
    {TReorderReason::FixedRow, "ReorderFixedRow", "This row is fixed and must stay in place."},
    {TReorderReason::GroupHeading, "ReorderGroupHeading", "Group headings cannot be dragged."},
    {TReorderReason::RowBoundary, "ReorderRowBoundary", "The row must stay inside its permitted data area."},
    {TReorderReason::DifferentTable, "ReorderDifferentTable",
     "Rows and columns can only be moved within the same table."},
};

// A linear search over the fourteen entries; the first entry with the reason wins.
const TReasonText *Find(TReorderReason aReason)
{
    for (const TReasonText &t : cReasonTexts)
        if (t.Reason == aReason)
            return &t;
    return nullptr;
}

} // namespace

QString gReorderReasonKey(TReorderReason aReason)
{
    const TReasonText *t = Find(aReason);
    // Keys are plain ASCII, so Latin-1 decoding is enough; the texts are decoded as UTF-8.
    return t ? QString::fromLatin1(t->Key) : QString();
}

QString gReorderReasonDefaultText(TReorderReason aReason)
{
    const TReasonText *t = Find(aReason);
    return t ? QString::fromUtf8(t->Text) : QString();
}

QString gReorderReasonText(TReorderReason aReason)
{
    const TReasonText *t = Find(aReason);
    if (!t)
        return QString();
    // An entry made only of blanks counts as missing, so the English default is shown instead.
    if (gOnGuiLanguageText) {
        const QString text = gOnGuiLanguageText(cReorderTextSection, QString::fromLatin1(t->Key));
        if (!text.trimmed().isEmpty())
            return text;
    }
    return QString::fromUtf8(t->Text);
}
