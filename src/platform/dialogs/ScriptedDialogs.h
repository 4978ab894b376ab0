#pragma once
// The dialogs service of tests: answers from a script, records what was asked.
//
//   ScriptedDialogs d;
//   ScopedDialogs use(d);                       // install for this scope
//   d.answer(Button::Yes, "Delete this club");  // the next Yes/No-style question, whose text
//                                               // (or title) must contain the words given
//   d.answerText("Winter 2010");                // the next input box or file/folder dialog
//   d.answerText("a.txt\nb.txt");               // several files: one path a line
//   d.answerChoice(1);                          // the next choice from a list
//   d.answerCancel();                           // cancels the next question of any kind
//   ... run the code ...
//   EXPECT_EQ(d.pending(), 0);                  // every scripted answer was used
//   EXPECT_EQ(d.asked().at(0).text, "...");     // title, text, icon, buttons of each question
//
// Answers are used in the order they were given. A message box with only an
// OK button needs no scripted answer: it is recorded and acknowledged (unless
// strict messages are asked for); an answer(Button::Ok) at the front of the
// script is used for it. Any other question without a fitting answer at the
// front of the script (none left, an answer of another kind, a button the
// question does not offer, a choice out of range, expected words missing)
// throws UnexpectedQuestion after recording it, so a test fails at once
// instead of waiting for a user.

#include "platform/dialogs/Dialogs.h"

#include <deque>

namespace pennant::ui {

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs &answer(Button button, const QString &expect = {});
    ScriptedDialogs &answerText(const QString &text, const QString &expect = {});
    ScriptedDialogs &answerChoice(int index, const QString &expect = {});
    ScriptedDialogs &answerCancel(const QString &expect = {});

    // With strict messages every message box needs an answer(Button::Ok).
    void setStrictMessages(bool strict) { strictMessages_ = strict; }

    // Every question asked, in order (texts as shown, after terminology).
    const QList<Question> &asked() const { return asked_; }
    // Scripted answers not used yet.
    int pending() const { return int(script_.size()); }
    // Forgets the questions asked and the answers not used.
    void clear();

protected:
    Answer present(const Question &question) override;

private:
    struct Scripted {
        enum class Kind { Button, Text, Choice, Cancel } kind;
        Button button = Button::NoButton;
        QString text;
        int index = -1;
        QString expect;
    };
    std::deque<Scripted> script_;
    QList<Question> asked_;
    bool strictMessages_ = false;
};

} // namespace pennant::ui
