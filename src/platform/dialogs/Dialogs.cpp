/*
 * Turns each dialog call into a Question, passes it to the virtual present() and reduces the
 * Answer to a simple result for the caller. Titles, messages, prompts and list items go through
 * applyTerminology on the way, while folders, filters and initial texts are handed on untouched.
 * The service in use is one shared pointer: dialogs() returns what setDialogs() installed, or else
 * a fallback that writes messages to standard error and throws UnexpectedQuestion for other
 * questions. Question::describe() supplies the one-line summary which that exception carries.
 */
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/StatementText.h"

#include "platform/dialogs/Hooks.h"

#include <QTextStream>

namespace pennant::ui {

// The results do not follow the order of the flag values: YesToAll (0x80) gives 10 but NoToAll
// (0x100) gives 9, so they cannot be computed from the bit position. Help shares 0 with NoButton,
// so a caller that must tell them apart has to look at the Button itself.
int modalResult(Button button)
{
    switch (button) {
    case Button::NoButton: return 0;
    case Button::Ok: return 1;
    case Button::Cancel: return 2;
    case Button::Abort: return 3;
    case Button::Retry: return 4;
    case Button::Ignore: return 5;
    case Button::Yes: return 6;
    case Button::No: return 7;
    case Button::Close: return 8;
    case Button::Help: return 0;
    case Button::NoToAll: return 9;
    case Button::YesToAll: return 10;
    }
    return 0;
}

QString iconName(Icon icon)
{
    switch (icon) {
    case Icon::None: return QStringLiteral("none");
    case Icon::Information: return QStringLiteral("information");
    case Icon::Warning: return QStringLiteral("warning");
    case Icon::Error: return QStringLiteral("error");
    case Icon::Question: return QStringLiteral("question");
    }
    return {};
}

QString buttonName(Button button)
{
    switch (button) {
    case Button::NoButton: return QStringLiteral("none");
    case Button::Ok: return QStringLiteral("OK");
    case Button::Cancel: return QStringLiteral("Cancel");
    case Button::Yes: return QStringLiteral("Yes");
    case Button::No: return QStringLiteral("No");
    case Button::Abort: return QStringLiteral("Abort");
    case Button::Retry: return QStringLiteral("Retry");
    case Button::Ignore: return QStringLiteral("Ignore");
    case Button::YesToAll: return QStringLiteral("Yes to All");
    case Button::NoToAll: return QStringLiteral("No to All");
    case Button::Close: return QStringLiteral("Close");
    case Button::Help: return QStringLiteral("Help");
    }
    return {};
}

QString kindName(Question::Kind kind)
{
    switch (kind) {
    case Question::Kind::Message: return QStringLiteral("message");
    case Question::Kind::Ask: return QStringLiteral("question");
    case Question::Kind::InputText: return QStringLiteral("input box");
    case Question::Kind::ChooseFromList: return QStringLiteral("choice from a list");
    case Question::Kind::OpenFileName: return QStringLiteral("open-file dialog");
    case Question::Kind::SaveFileName: return QStringLiteral("save-file dialog");
    case Question::Kind::ChooseFolder: return QStringLiteral("folder dialog");
    case Question::Kind::OpenFileNames: return QStringLiteral("open-files dialog");
    }
    return {};
}

// A Yes/No question without a title and with the warning icon reads: question: "Delete?" [warning;
// Yes/No]. The title part is left out when it is empty.
QString Question::describe() const
{
    QString s = kindName(kind);
    if (!title.isEmpty())
        s += QStringLiteral(" titled \"%1\"").arg(title);
    s += QStringLiteral(": \"%1\"").arg(text);
    if (kind == Kind::Message || kind == Kind::Ask) {
        QStringList names;
        // Walks the flags by doubling from 1 up to Help, so Help has to stay the highest flag; a
        // button with a larger value would be missing here. Names come in flag order, so Yes, No
        // and Cancel are listed as Cancel/Yes/No.
        for (unsigned bit = 1; bit <= unsigned(Button::Help); bit <<= 1)
            if (buttons.testFlag(Button(bit)))
                names << buttonName(Button(bit));
        s += QStringLiteral(" [%1; %2]").arg(iconName(icon), names.join(QLatin1Char('/')));
    }
    if (kind == Kind::ChooseFromList)
        s += QStringLiteral(" [%1]").arg(items.join(QStringLiteral(" | ")));
    return s;
}

// The base class is initialised before the members, so describe() reads the question before it is
// moved into question_.
UnexpectedQuestion::UnexpectedQuestion(const QString &why, Question question)
    : std::logic_error((why + QStringLiteral(": ") + question.describe()).toStdString()), why_(why),
      question_(std::move(question))
{
}

namespace {

// Not owned: whoever installs a service must keep it alive until another one, or nullptr, has
// replaced it.
Dialogs *installed = nullptr;

// The service of a program that installed none: nobody can answer a question.
class NoDialogs : public Dialogs {
protected:
    Answer present(const Question &question) override
    {
        if (question.kind == Question::Kind::Message) {
            QTextStream(stderr) << question.text << Qt::endl;
            Answer a;
            a.button = Button::Ok;
            return a;
        }
        throw UnexpectedQuestion(QStringLiteral("no dialogs service is installed"), question);
    }
};

} // namespace

// The choice is made at each call, so a reference kept by a caller does not follow a later
// setDialogs().
Dialogs &dialogs()
{
    static NoDialogs none;
    return installed ? *installed : none;
}

Dialogs *setDialogs(Dialogs *service)
{
    Dialogs *old = installed;
    installed = service;
    return old;
}

// Cuts the first block that starts with "SQL:" at the beginning of the text or of a line, up to
// the next blank line. "Cannot save\nSQL: select 1\n\nTry again" becomes "Cannot save\n\nTry
// again". Without a blank line everything from the marker on goes, so a text that is only a
// statement becomes empty. A marker in the middle of a line does not count.
QString MessageWithoutStatement(const QString &text)
{
    const QString marker = QStringLiteral("SQL:");
    const int at = text.startsWith(marker) ? 0 : text.indexOf(QLatin1Char('\n') + marker);
    if (at < 0)
        return text;
    const int rest = text.indexOf(QStringLiteral("\n\n"), at + 1);
    return (text.left(at) + (rest < 0 ? QString() : text.mid(rest))).trimmed();
}

void Dialogs::message(const QString &text, Icon icon, const QString &title)
{
    Question q;
    q.kind = Question::Kind::Message;
    q.title = applyTerminology(title);
    // The statement is cut first, so that terminology can neither change the marker the cut looks
    // for nor reword the SQL.
    q.text = applyTerminology(MessageWithoutStatement(text));
    q.icon = icon;
    q.buttons = Button::Ok;
    q.defaultButton = Button::Ok;
    present(q);
}

Button Dialogs::ask(const QString &text, Buttons buttons, Icon icon, Button defaultButton, const QString &title)
{
    Question q;
    q.kind = Question::Kind::Ask;
    q.title = applyTerminology(title);
    q.text = applyTerminology(MessageWithoutStatement(text));
    q.icon = icon;
    // An empty set would leave the user nothing to press, so it becomes a single OK.
    q.buttons = buttons ? buttons : Buttons(Button::Ok);
    q.defaultButton = defaultButton;
    return present(q).button;
}

bool Dialogs::confirm(const QString &text, Icon icon, const QString &title)
{
    // Yes is the default button here, whatever the icon; any answer other than Yes counts as a
    // refusal.
    return ask(text, Button::Yes | Button::No, icon, Button::Yes, title) == Button::Yes;
}

Button Dialogs::askYesNoCancel(const QString &text, Icon icon, const QString &title)
{
    return ask(text, Button::Yes | Button::No | Button::Cancel, icon, Button::Yes, title);
}

std::optional<QString> Dialogs::inputText(const QString &title, const QString &prompt, const QString &initial,
                                          bool password)
{
    Question q;
    q.kind = Question::Kind::InputText;
    q.title = applyTerminology(title);
    q.text = applyTerminology(prompt);
    q.initial = initial;
    q.password = password;
    const Answer a = present(q);
    // An empty optional means cancelled; an empty text confirmed with OK comes back as an empty
    // string, so callers can tell the two apart.
    if (a.button != Button::Ok)
        return std::nullopt;
    return a.text;
}

int Dialogs::chooseFromList(const QString &title, const QString &prompt, const QStringList &items, int current,
                            bool help)
{
    Question q;
    q.kind = Question::Kind::ChooseFromList;
    q.title = applyTerminology(title);
    q.text = applyTerminology(prompt);
    // Items are translated one for one and in order, so the index in the answer also fits the
    // caller's own list.
    for (const QString &item : items)
        q.items << applyTerminology(item);
    // An index outside the list means no selection at first: with three items, 3 becomes -1.
    q.current = (current >= 0 && current < items.size()) ? current : -1;
    q.help = help;
    const Answer a = present(q);
    // OK with nothing selected, or with an index outside the list, is treated like Cancel, so a
    // result of 0 or more can be used on the caller's list directly.
    if (a.button != Button::Ok || a.index < 0 || a.index >= items.size())
        return -1;
    return a.index;
}

QString Dialogs::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    Question q;
    q.kind = Question::Kind::OpenFileName;
    q.title = applyTerminology(title);
    q.initial = folder;
    q.filter = filter;
    const Answer a = present(q);
    return a.button == Button::Ok ? a.text : QString();
}

QString Dialogs::saveFileName(const QString &title, const QString &proposed, const QString &filter)
{
    Question q;
    q.kind = Question::Kind::SaveFileName;
    q.title = applyTerminology(title);
    q.initial = proposed;
    q.filter = filter;
    const Answer a = present(q);
    return a.button == Button::Ok ? a.text : QString();
}

QStringList Dialogs::openFileNames(const QString &title, const QString &folder, const QString &filter, int filterIndex)
{
    Question q;
    q.kind = Question::Kind::OpenFileNames;
    q.title = applyTerminology(title);
    q.initial = folder;
    q.filter = filter;
    q.current = filterIndex;
    const Answer a = present(q);
    if (a.button != Button::Ok)
        return {};
    // Paths arrive one a line. Skipping empty parts makes an OK without text an empty list instead
    // of a list with one empty path.
    return a.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString Dialogs::chooseFolder(const QString &title, const QString &folder)
{
    Question q;
    q.kind = Question::Kind::ChooseFolder;
    q.title = applyTerminology(title);
    q.initial = folder;
    const Answer a = present(q);
    return a.button == Button::Ok ? a.text : QString();
}

} // namespace pennant::ui
