#pragma once
// The dialogs service: every question to the user goes through it.
//
//   using namespace pennant::ui;
//   dialogs().message("Archiving complete");                          // information, OK
//   dialogs().message(text, Icon::Error);                              // error box
//   if (dialogs().confirm("Delete this club?", Icon::Warning)) ...     // Yes/No
//   switch (dialogs().askYesNoCancel("Save the changes?")) ...         // Yes/No/Cancel
//   Button b = dialogs().ask(text, Button::Ok | Button::Cancel);       // any buttons
//   std::optional<QString> name = dialogs().inputText("New Season", "Name");
//   int i = dialogs().chooseFromList("Clearance Type", "Please select", items, 0);  // -1: cancelled
//   QString f = dialogs().openFileName("Import", folder, "Excel files|*.xls");       // empty: cancelled
//   QString f = dialogs().saveFileName("Export", proposedPath, "CSV files (*.csv)");
//   QString d = dialogs().chooseFolder("Backup folder", folder);
//   QStringList fs = dialogs().openFileNames("Add", folder, "Text|*.txt|All|*.*", 1);  // empty: cancelled
//
// Titles, texts and list items pass through the terminology hook
// (applyTerminology) before they are shown; an empty title shows the
// application's title. File filters may be written "Text|*.ext|Text|*.ext"
// or in Qt's "Text (*.ext);;Text (*.ext)" form.
//
// This library has no widgets. The programs install the real Qt dialogs
// (platform/ui/QtDialogs.h) at start. Tests install a ScriptedDialogs
// (ScriptedDialogs.h), which answers from a script and records what was
// asked. With no service installed (a tool without windows) a message is
// written to standard error and any other question throws
// UnexpectedQuestion; in an offscreen run the real service, too, refuses to
// open a dialog that nobody could answer and throws UnexpectedQuestion
// instead of blocking.

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace pennant::ui {

enum class Icon { None, Information, Warning, Error, Question };

enum class Button : unsigned {
    NoButton = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    YesToAll = 0x80,
    NoToAll = 0x100,
    Close = 0x200,
    Help = 0x400,   // a question's Help button: the caller opens the help and does not act
};
Q_DECLARE_FLAGS(Buttons, Button)
Q_DECLARE_OPERATORS_FOR_FLAGS(Buttons)

// The modal result number of a button, for code that passes results on as
// numbers: Ok 1, Cancel 2, Abort 3, Retry 4, Ignore 5, Yes 6, No 7, Close 8,
// NoToAll 9, YesToAll 10; NoButton 0.
int modalResult(Button button);

QString iconName(Icon icon);
QString buttonName(Button button);

// One question as the user sees it (texts after terminology).
struct Question {
    enum class Kind { Message, Ask, InputText, ChooseFromList, OpenFileName, SaveFileName, ChooseFolder, OpenFileNames };
    Kind kind = Kind::Message;
    QString title;
    QString text;        // the message, question, prompt or the list's caption
    Icon icon = Icon::None;
    Buttons buttons;     // Message and Ask
    Button defaultButton = Button::NoButton;
    QStringList items;   // ChooseFromList
    int current = -1;    // ChooseFromList: the item selected at first, -1 none; OpenFileNames: the filter
                         // entry selected at first (from 0)
    QString initial;     // InputText: the text at first; file dialogs: the folder or proposed file
    QString filter;      // file dialogs
    bool password = false; // InputText: what is typed is not shown
    bool help = false;     // ChooseFromList: a Help button is offered

    // One line describing the question, for failure messages.
    QString describe() const;
};

QString kindName(Question::Kind kind);

// How a question was answered.
struct Answer {
    Button button = Button::Cancel; // Message and Ask: the button chosen; otherwise Ok or Cancel
    QString text;                   // InputText and file dialogs (OpenFileNames: one path a line)
    int index = -1;                 // ChooseFromList
};

// A question that nobody may answer: a scripted run met a question it has no
// answer for (or one that does not fit the answer it had), or a real dialog
// was about to open where no user can answer.
class UnexpectedQuestion : public std::logic_error {
public:
    UnexpectedQuestion(const QString &why, Question question);
    const Question &question() const { return question_; }
    QString why() const { return why_; }

private:
    QString why_;
    Question question_;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box with one OK button.
    void message(const QString &text, Icon icon = Icon::Information, const QString &title = {});
    // A message box with the given buttons; returns the button chosen
    // (Cancel, or No when there is no Cancel, when the box is closed otherwise).
    Button ask(const QString &text, Buttons buttons, Icon icon = Icon::Question,
               Button defaultButton = Button::NoButton, const QString &title = {});
    // Yes/No: true for Yes.
    bool confirm(const QString &text, Icon icon = Icon::Question, const QString &title = {});
    // Yes/No/Cancel: Yes, No or Cancel.
    Button askYesNoCancel(const QString &text, Icon icon = Icon::Question, const QString &title = {});
    // A one-line input box: the text entered, nothing when cancelled.
    std::optional<QString> inputText(const QString &title, const QString &prompt, const QString &initial = {},
                                     bool password = false);
    // Pick one of Items (radio buttons under the caption Prompt); Current is
    // the item selected at first (-1: none). Returns the chosen index, -1 when
    // cancelled. With Help a Help button opens the help centre.
    int chooseFromList(const QString &title, const QString &prompt, const QStringList &items, int current = 0,
                       bool help = false);
    // File and folder choice: the path chosen, empty when cancelled.
    QString openFileName(const QString &title, const QString &folder = {}, const QString &filter = {});
    QString saveFileName(const QString &title, const QString &proposed = {}, const QString &filter = {});
    QString chooseFolder(const QString &title, const QString &folder = {});
    // Several existing files at once: the paths chosen, none when cancelled.
    // FilterIndex is the entry of Filter selected at first (from 0).
    QStringList openFileNames(const QString &title, const QString &folder = {}, const QString &filter = {},
                              int filterIndex = 0);

protected:
    // Shows one question (texts already in the customer's words) and returns
    // the answer.
    virtual Answer present(const Question &question) = 0;
};

// The service in use: the installed one, else the real Qt dialogs.
Dialogs &dialogs();
// Installs Service (not owned; nullptr: none, see above) and returns the one
// installed before (nullptr: none).
Dialogs *setDialogs(Dialogs *service);

// Installs a service for the life of the scope, then puts back the one before.
class ScopedDialogs {
public:
    explicit ScopedDialogs(Dialogs &service) : previous_(setDialogs(&service)) {}
    ~ScopedDialogs() { setDialogs(previous_); }
    ScopedDialogs(const ScopedDialogs &) = delete;
    ScopedDialogs &operator=(const ScopedDialogs &) = delete;

private:
    Dialogs *previous_;
};

} // namespace pennant::ui
