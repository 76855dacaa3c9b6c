#pragma once

#include "src/settings/KVDialogs.h"

#include <QList>
#include <QStringList>

// Answers message boxes from a script and records every box shown.
//
// While a TScriptedDialogs lives, each box takes the next scripted answer. A
// box with no answer left fails the running test (and answers Cancel); an
// answer never used fails it too. Outside any script, every box fails the
// test: a test must say which boxes it expects.
class TScriptedDialogs : public IMessageDlgResponder {
public:
    TScriptedDialogs();
    ~TScriptedDialogs() override;

    // Queue the modal result of the next box (mrOk, mrYes, ...).
    TScriptedDialogs &Answer(int aModalResult);

    const QList<TMessageDlgRequest> &Shown() const { return FShown; }
    // The text of the only box shown (fails unless exactly one was shown).
    QString OnlyText() const;

    int Respond(const TMessageDlgRequest &aRequest) override;

private:
    IMessageDlgResponder *FPrevious;
    QList<int> FAnswers;
    QList<TMessageDlgRequest> FShown;
};

// What the program's styled dialog shows for a box: the lines of its
// message as the user reads them (the product line left out), built by the
// real dialog with its real conversion of the text. Where the environment
// variable KV_SCREENSHOT_DIR names a folder, a picture of the box goes there.
QStringList gShownMessageLines(const TMessageDlgRequest &aRequest);
