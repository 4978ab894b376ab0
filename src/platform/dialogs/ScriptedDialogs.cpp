/*
 * Answers dialogs from a queue of prepared entries and records every question it is asked. The
 * answer functions append entries, and present() compares the front entry with the question,
 * removing it only once it fits, so entries must be queued in the order the questions will come. A
 * question that finds no fitting entry throws UnexpectedQuestion, except that plain messages are
 * acknowledged with OK unless strictMessages_ is set.
 */
#include "platform/dialogs/ScriptedDialogs.h"

namespace pennant::ui {

ScriptedDialogs &ScriptedDialogs::answer(Button button, const QString &expect)
{
    script_.push_back({Scripted::Kind::Button, button, {}, -1, expect});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerText(const QString &text, const QString &expect)
{
    script_.push_back({Scripted::Kind::Text, Button::Ok, text, -1, expect});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerChoice(int index, const QString &expect)
{
    script_.push_back({Scripted::Kind::Choice, Button::Ok, {}, index, expect});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::answerCancel(const QString &expect)
{
    script_.push_back({Scripted::Kind::Cancel, Button::Cancel, {}, -1, expect});
    return *this;
}

void ScriptedDialogs::clear()
{
    script_.clear();
    asked_.clear();
}

Answer ScriptedDialogs::present(const Question &q)
{
    // Recorded before any check, so a question that ends in an exception is in the list too.
    asked_.append(q);
    using K = Question::Kind;
    const bool plainMessage = q.kind == K::Message;

    if (script_.empty()) {
        if (plainMessage && !strictMessages_)
            return Answer{Button::Ok, {}, -1};
        throw UnexpectedQuestion(QStringLiteral("no scripted answer left for this dialog"), q);
    }
    const Scripted s = script_.front();

    // The expected text may be any part of the message or the title, with case respected; an empty
    // one fits every dialog.
    const bool expected = s.expect.isEmpty() || q.text.contains(s.expect) || q.title.contains(s.expect);
    // A message uses up an entry only if that is an OK whose expected text fits. With Yes at the
    // front, a message gets its OK and Yes waits for the next question. An OK without expected
    // text is taken by the first message that comes.
    if (plainMessage && !(s.kind == Scripted::Kind::Button && s.button == Button::Ok && expected)) {
        // A plain message is acknowledged and the script kept for the
        // questions to come.
        if (!strictMessages_)
            return Answer{Button::Ok, {}, -1};
        throw UnexpectedQuestion(QStringLiteral("the next scripted answer is not an OK for this message"), q);
    }
    if (!expected)
        throw UnexpectedQuestion(QStringLiteral("the scripted answer expected a dialog about \"%1\"").arg(s.expect), q);

    Answer a;
    switch (q.kind) {
    case K::Message:
    case K::Ask:
        if (s.kind == Scripted::Kind::Cancel) {
            if (!q.buttons.testFlag(Button::Cancel))
                throw UnexpectedQuestion(QStringLiteral("scripted Cancel, but the dialog has no Cancel button"), q);
            a.button = Button::Cancel;
        } else if (s.kind == Scripted::Kind::Button) {
            if (!q.buttons.testFlag(s.button))
                throw UnexpectedQuestion(
                    QStringLiteral("scripted button %1 is not offered by the dialog").arg(buttonName(s.button)), q);
            a.button = s.button;
        } else {
            throw UnexpectedQuestion(QStringLiteral("the next scripted answer is not a button"), q);
        }
        break;
    case K::InputText:
    case K::OpenFileName:
    case K::OpenFileNames:
    case K::SaveFileName:
    case K::ChooseFolder:
        // Only an entry made by answerCancel() cancels here; answer(Button::Cancel) is a button
        // entry and ends in the exception below.
        if (s.kind == Scripted::Kind::Cancel) {
            a.button = Button::Cancel;
        } else if (s.kind == Scripted::Kind::Text) {
            a.button = Button::Ok;
            a.text = s.text;
        } else {
            throw UnexpectedQuestion(QStringLiteral("the next scripted answer is not a text"), q);
        }
        break;
    case K::ChooseFromList:
        if (s.kind == Scripted::Kind::Cancel) {
            a.button = Button::Cancel;
        } else if (s.kind == Scripted::Kind::Choice) {
            // Checked against the list actually offered: with three items only 0 to 2 pass.
            if (s.index < 0 || s.index >= q.items.size())
                throw UnexpectedQuestion(
                    QStringLiteral("scripted choice %1 is not one of the %2 items").arg(s.index).arg(q.items.size()), q);
            a.button = Button::Ok;
            a.index = s.index;
            a.text = q.items.at(s.index);
        } else {
            throw UnexpectedQuestion(QStringLiteral("the next scripted answer is not a choice"), q);
        }
        break;
    }
    // Reached only when the entry fitted; after an exception it is still at the front.
    script_.pop_front();
    return a;
}

} // namespace pennant::ui
