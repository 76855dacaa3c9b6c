/*
 * Maps the eight user-column kinds to title prefixes and back, and builds the dialog in which the
 * user picks a kind and a name for such a column. Each combo box item carries its kind's index as
 * data. Identifier builds the title from the current choice through gBuildUserColumnTitle, and the
 * OK button is enabled only while that title is valid. Execute and ExecuteEdit run the dialog
 * modally, or through gOnExec when it is set, and return the title and mandatory flag only on
 * acceptance.
 */
#include "src/table/FAddUserColumnDialog.h"

#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::function<int(TAddUserColumnDialog &)> TAddUserColumnDialog::gOnExec;

namespace {
constexpr int cKindCount = 8;
// The array index is the TUserColKind value. Entry 0, "#", is a prefix of every other entry, which
// is why lookups by title skip it.
const char *const cPrefixes[cKindCount] = {"#", "#CO_", "#DO_", "#NA_", "#RO_", "#NR_", "#DA_", "#DT_"};
} // namespace

QString gUserColumnPrefix(TUserColKind aKind)
{
    const int k = int(aKind);
    return k >= 0 && k < cKindCount ? QString::fromLatin1(cPrefixes[k]) : QString();
}

TUserColKind gUserColumnKindOfTitle(const QString &aTitle)
{
    const QString t = aTitle.trimmed();
    // Starting at 1 skips "#", which would match every title. The remaining prefixes are four
    // characters long and all differ, so at most one of them can match.
    for (int k = 1; k < cKindCount; ++k)
        if (t.startsWith(QLatin1String(cPrefixes[k])))
            return TUserColKind(k);
    // Any other title, including one without "#", reads as plain; only gSplitUserColumnTitle
    // checks for the leading "#".
    return eucPlain;
}

bool gSplitUserColumnTitle(const QString &aTitle, TUserColKind &aKind, QString &aName)
{
    const QString t = aTitle.trimmed();
    // For example, " #CO_Remark " gives the comment kind and the name "Remark", "#Remark" gives
    // plain and "Remark", and "Remark" gives false.
    if (!t.startsWith(QLatin1Char('#')))
        return false;
    aKind = gUserColumnKindOfTitle(t);
    aName = t.mid(gUserColumnPrefix(aKind).size());
    return true;
}

bool gBuildUserColumnTitle(TUserColKind aKind, const QString &aName, QString &aTitle)
{
    aTitle.clear();
    const QString prefix = gUserColumnPrefix(aKind);
    if (prefix.isEmpty())
        return false;
    QString name = aName.trimmed();
    // Every leading "#" goes and the rest is trimmed again, so "# #Note" becomes "Note".
    while (name.startsWith(QLatin1Char('#')))
        name.remove(0, 1);
    name = name.trimmed();
    if (name.isEmpty())
        return false;
    // Any character below code 32, such as a tab or newline, rejects the name.
    for (const QChar ch : name)
        if (ch.unicode() < 32)
            return false;
    const QString title = prefix + name;
    // The round-trip check catches a name that starts with another prefix: plain with "CO_x"
    // builds "#CO_x", which reads as the comment kind and is rejected.
    if (gUserColumnKindOfTitle(title) != aKind)
        return false;
    aTitle = title;
    return true;
}

bool gIsValidUserColumnTitle(const QString &aTitle)
{
    TUserColKind kind = eucPlain;
    QString name, rebuilt;
    // A title is valid only when rebuilding it gives it back unchanged. For example, "#CO_ x"
    // splits to the name " x" and rebuilds as "#CO_x", so it is invalid.
    return gSplitUserColumnTitle(aTitle, kind, name) && gBuildUserColumnTitle(kind, name, rebuilt) &&
           rebuilt == aTitle.trimmed();
}

// ----- Dialog -------------------------------------------------------------------------------

TAddUserColumnDialog::TAddUserColumnDialog(QWidget *AOwner, bool AEdit) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("TAddUserColumnDialog"));
    setWindowTitle(gLoadMessage(AEdit ? 7445 : 7430, 30000));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(10);
    setFont(f);
    // Sizes are scaled from 96 dpi; at 120 dpi the factor is 1.25 and the fixed size becomes 700 ×
    // 340.
    const double scale = logicalDpiX() / 96.0;
    setFixedSize(int(560 * scale), int(272 * scale));

    auto *outer = new QVBoxLayout(this);
    lblExplanation = new QLabel(gLoadMessage(AEdit ? 7446 : 7431, 30000), this);
    lblExplanation->setObjectName(QStringLiteral("lblExplanation"));
    lblExplanation->setWordWrap(true);
    outer->addWidget(lblExplanation);

    auto *grid = new QGridLayout;
    auto *lblKind = new QLabel(gLoadMessage(7436, 30000), this);
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    for (int k = 0; k < cKindCount; ++k)
        cbKind->addItem(QString::fromLatin1(cPrefixes[k]) + QStringLiteral("  ") + gLoadMessage(7437 + k, 30000), k);
    // No kind is preselected, so the dialog starts without a valid title and with OK disabled.
    cbKind->setCurrentIndex(-1);
    lblKind->setBuddy(cbKind);
    auto *lblName = new QLabel(gLoadMessage(7432, 30000), this);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    lblName->setBuddy(edName);
    chkMandatory = new QCheckBox(gLoadMessage(7450, 30000), this);
    chkMandatory->setObjectName(QStringLiteral("chkMandatory"));
    chkMandatory->setToolTip(gLoadMessage(7451, 30000));
    grid->addWidget(lblKind, 0, 0);
    grid->addWidget(cbKind, 0, 1);
    grid->addWidget(lblName, 1, 0);
    grid->addWidget(edName, 1, 1);
    grid->addWidget(chkMandatory, 2, 1);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(gLoadMessage(AEdit ? 7447 : 7433, 30000), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(gLoadMessage(7434, 30000), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbKind, &QComboBox::currentIndexChanged, this, [this] { UpdateOK(); });
    connect(edName, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    // This first call sets the OK button's state before any signal has fired.
    UpdateOK();
}

QString TAddUserColumnDialog::Identifier() const
{
    // Without a chosen kind there is no title, even when a name is typed.
    if (cbKind->currentIndex() < 0)
        return QString();
    QString title;
    return gBuildUserColumnTitle(TUserColKind(cbKind->currentData().toInt()), edName->text(), title) ? title
                                                                                                      : QString();
}

bool TAddUserColumnDialog::Mandatory() const { return chkMandatory->isChecked(); }

void TAddUserColumnDialog::UpdateOK() { btnOK->setEnabled(!Identifier().isEmpty()); }

void TAddUserColumnDialog::Preset(const QString &AIdentifier, bool AMandatory)
{
    TUserColKind kind = eucPlain;
    QString name;
    // An identifier without "#" leaves kind and name empty; only the mandatory flag is preset.
    if (gSplitUserColumnTitle(AIdentifier, kind, name)) {
        // The combo box index equals the kind because the items were added in kind order.
        cbKind->setCurrentIndex(int(kind));
        edName->setText(name);
    }
    chkMandatory->setChecked(AMandatory);
    UpdateOK();
}

int TAddUserColumnDialog::Run()
{
    // Centred over the main window.
    if (QWidget *main = gGetDefaultDialogOwner())
        move(main->geometry().center() - rect().center());
    // When the hook is set, the modal loop never runs and the hook's return value stands for the
    // modal result.
    if (gOnExec)
        return gOnExec(*this);
    return exec();
}

bool TAddUserColumnDialog::Execute(QWidget *AOwner, QString &AName, bool &AMandatory)
{
    TAddUserColumnDialog dialog(AOwner, false);
    // Acceptance alone is not enough: an empty title, possible when gOnExec returns Accepted, also
    // counts as cancelled.
    if (dialog.Run() != QDialog::Accepted || dialog.Identifier().isEmpty())
        return false;
    AName = dialog.Identifier();
    AMandatory = dialog.Mandatory();
    return true;
}

bool TAddUserColumnDialog::ExecuteEdit(QWidget *AOwner, const QString &AInitialIdentifier, bool AInitialMandatory,
                                       QString &AIdentifier, bool &AMandatory)
{
    TAddUserColumnDialog dialog(AOwner, true);
    dialog.Preset(AInitialIdentifier, AInitialMandatory);
    if (dialog.Run() != QDialog::Accepted || dialog.Identifier().isEmpty())
        return false;
    AIdentifier = dialog.Identifier();
    AMandatory = dialog.Mandatory();
    return true;
}
