#include "tests/support/KVScriptedDialogs.h"

#include "qelconfigmanager/src/KVConfigMgr.h"

#include "src/settings/FMessageDlg.h"

#include <QLabel>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QString Describe(const TMessageDlgRequest &aRequest)
{
    return QStringLiteral("type %1: \"%2\"").arg(int(aRequest.Type)).arg(aRequest.Text);
}

// Installed for the whole run: no test may show a box it did not script.
class TUnexpectedBoxes : public IMessageDlgResponder {
public:
    int Respond(const TMessageDlgRequest &aRequest) override
    {
        ADD_FAILURE() << "Unexpected message box " << Describe(aRequest).toStdString();
        return mrCancel;
    }
};

class TDialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        gSetMessageDlgResponder(&FUnexpected);
        // Tests run with the shipped option defaults, never the store of
        // whoever runs them; tests of the store build it on purpose.
        gUseDefaultOptions();
    }
    void TearDown() override { gSetMessageDlgResponder(nullptr); }

private:
    TUnexpectedBoxes FUnexpected;
};

const bool gRegistered = (::testing::AddGlobalTestEnvironment(new TDialogEnvironment), true);

} // namespace

TScriptedDialogs::TScriptedDialogs() : FPrevious(gSetMessageDlgResponder(this)) { (void)gRegistered; }

TScriptedDialogs::~TScriptedDialogs()
{
    gSetMessageDlgResponder(FPrevious);
    EXPECT_TRUE(FAnswers.isEmpty()) << FAnswers.size() << " scripted answer(s) were never asked for";
}

TScriptedDialogs &TScriptedDialogs::Answer(int aModalResult)
{
    FAnswers.append(aModalResult);
    return *this;
}

QString TScriptedDialogs::OnlyText() const
{
    EXPECT_EQ(FShown.size(), 1);
    return FShown.isEmpty() ? QString() : FShown.first().Text;
}

int TScriptedDialogs::Respond(const TMessageDlgRequest &aRequest)
{
    FShown.append(aRequest);
    if (FAnswers.isEmpty()) {
        ADD_FAILURE() << "Message box without a scripted answer: " << Describe(aRequest).toStdString();
        return mrCancel;
    }
    return FAnswers.takeFirst();
}

QStringList gShownMessageLines(const TMessageDlgRequest &aRequest)
{
    TfrmMessageDlg box(aRequest, nullptr, QRect(0, 0, 1920, 1080));
    // To look at the box: a picture of it in the folder KV_SCREENSHOT_DIR names.
    if (const QString folder = qEnvironmentVariable("KV_SCREENSHOT_DIR"); !folder.isEmpty()) {
        static int shot = 0;
        box.grab().save(QStringLiteral("%1/message-box-%2.png").arg(folder).arg(++shot));
    }
    const QLabel *label = box.findChild<QLabel *>(QStringLiteral("lblMessage"));
    if (!label) {
        ADD_FAILURE() << "the box has no message label";
        return {};
    }
    QTextDocument shown;
    shown.setHtml(label->text());
    // Paragraphs and line breaks both end a line the user sees.
    QString text = shown.toPlainText();
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The product line closes every box; the message ends above it.
    while (!lines.isEmpty() && (lines.last().trimmed().isEmpty() || lines.last().startsWith(QLatin1String("KALVORA (v."))))
        lines.removeLast();
    return lines;
}
