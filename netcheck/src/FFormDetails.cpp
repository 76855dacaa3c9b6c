/*
 * Builds a read-only dialog for one known error with four rows, each a caption, a field and an
 * information picture whose tool tip explains the field. The constructor creates every widget
 * once, in the fixed order number, classification, description, workaround. SetError only fills
 * the fields, and Hints and Captions read the labels back in that same order.
 */
#include "netcheck/src/FFormDetails.h"

#include "netcheck/src/WebQRMFunc.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>

namespace {

QString Hint(int aNumber) { return gText(aNumber, eltNoLineFeeds); }

// A bold underlined heading from text 300, then a bracketed line built from texts 301 and 302.
QString NumberHint()
{
    return gFillText(QStringLiteral("<B><U>%s:</U></B><BR><BR>"), {Hint(300)}) +
           gFillText(QStringLiteral("[F+<B>%s</B> + </B>%s]"), {gText(301), gText(302)});
}

QString ClassificationHint()
{
    // Heading 310, then three groups, each a bold head (311, 314, 317) with two indented lines
    // (312 and 313, 315 and 316, 318 and 319), an extra break, and text 320 in bold.
    const QString head = QStringLiteral("<B>%s:</B><BR>"), indent = QStringLiteral("<IND x=\"8\">%s<BR>");
    return gFillText(QStringLiteral("<B><U>%s:</U></B><BR><BR>"), {Hint(310)}) + gFillText(head, {Hint(311)}) +
           gFillText(indent, {Hint(312)}) + gFillText(indent, {Hint(313)}) + gFillText(head, {Hint(314)}) +
           gFillText(indent, {Hint(315)}) + gFillText(indent, {Hint(316)}) + gFillText(head, {Hint(317)}) +
           gFillText(indent, {Hint(318)}) + gFillText(QStringLiteral("<IND x=\"8\">%s<BR><BR>"), {Hint(319)}) +
           gFillText(QStringLiteral("<B>%s</B>"), {Hint(320)});
}

// The hints use the label component's indentation tag; Qt's rich text
// knows none, so it becomes a few blanks.
QString ForQt(QString aHtml)
{
    // Every occurrence is replaced, and the tag has no closing counterpart, so nothing else is
    // left to remove.
    aHtml.replace(QLatin1String("<IND x=\"8\">"), QLatin1String("&nbsp;&nbsp;&nbsp;"));
    return aHtml;
}

} // namespace

TFormDetails::TFormDetails(QWidget *aOwner)
    : QDialog(aOwner, Qt::Dialog | Qt::WindowStaysOnTopHint),
      FNumber(new QLineEdit(this)),
      FClassification(new QLineEdit(this)),
      FDescription(new QPlainTextEdit(this)),
      FWorkaround(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("FormDetails"));
    if (aOwner)
        setWindowIcon(aOwner->window()->windowIcon());
    setWindowTitle(gText(74));
    setMinimumSize(450, 190);
    resize(611, 235);

    auto *grid = new QGridLayout(this);
    // The four arrays are indexed together by row, so their orders must match: the caption, hint
    // and field of row i describe the same attribute of the error.
    const int captions[] = {71, 72, 73, 75};
    const QString hints[] = {NumberHint(), ClassificationHint(), gFillText(QStringLiteral("<B>%s</B>"), {Hint(305)}),
                             gFillText(QStringLiteral("<B>%s</B>"), {Hint(306)})};
    QWidget *fields[] = {FNumber, FClassification, FDescription, FWorkaround};
    const QIcon info = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    for (int i = 0; i < 4; ++i) {
        auto *caption = new QLabel(gFillText(QStringLiteral("%s:"), {gText(captions[i])}), this);
        auto *image = new QLabel(this);
        image->setPixmap(info.pixmap(16, 16));
        image->setToolTip(ForQt(hints[i]));
        image->setToolTipDuration(cHintHidePauseMs);
        FCaptions << caption;
        FInfoImages << image;
        grid->addWidget(caption, i, 0, Qt::AlignTop);
        grid->addWidget(fields[i], i, 1);
        grid->addWidget(image, i, 2, Qt::AlignTop);
    }
    // Only the two multi-line rows, description and workaround, take the extra height when the
    // dialog grows.
    grid->setRowStretch(2, 1);
    grid->setRowStretch(3, 1);
    FNumber->setReadOnly(true);
    FClassification->setReadOnly(true);
    FDescription->setReadOnly(true);
    FWorkaround->setReadOnly(true);
    if (aOwner) {
        // Centres the dialog on the owner's window. For example, an owner centre of (800, 500) and
        // a rect() of 611 by 235, whose centre is (305, 117), give a top-left of (495, 383).
        const QRect owner = aOwner->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
}

void TFormDetails::SetError(const QString &aNumber, const QString &aClassification, const QString &aDescription,
                            const QString &aWorkaround)
{
    FNumber->setText(aNumber);
    FClassification->setText(aClassification);
    FDescription->setPlainText(aDescription);
    FWorkaround->setPlainText(aWorkaround);
}

// Returns the tool tips, which are the hints after ForQt, not the raw texts.
QStringList TFormDetails::Hints() const
{
    QStringList list;
    for (const QLabel *l : FInfoImages)
        list << l->toolTip();
    return list;
}

QStringList TFormDetails::Captions() const
{
    QStringList list;
    for (const QLabel *l : FCaptions)
        list << l->text();
    return list;
}
