#pragma once
// The real Qt dialogs of the dialogs service. The programs install them at
// start:
//
//   static pennant::ui::QtDialogs qtDialogs;
//   pennant::ui::setDialogs(&qtDialogs);

#include "platform/dialogs/Dialogs.h"

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QFont;
class QLabel;
class QPlainTextEdit;
class QRect;

namespace pennant::ui {

// A window of a caller's own for its questions: while a ScopedAskWindow
// lives, the real dialogs show the questions of kind Ask with it instead of
// the standard message box (TMCYesNoForm does this for its one question).
// A script answers such a question like any other.
using AskWindow = std::function<Answer(const Question &)>;
class ScopedAskWindow {
public:
    explicit ScopedAskWindow(AskWindow window);
    ~ScopedAskWindow();
    ScopedAskWindow(const ScopedAskWindow &) = delete;
    ScopedAskWindow &operator=(const ScopedAskWindow &) = delete;

private:
    AskWindow previous_;
};

// Makes Dialog wide enough for its whole title in the window's title bar
// (a short message under a long title never cuts the title), as far as the
// screen allows.
void fitTitle(QDialog &dialog);

// Whether a message needs the long message box: its text, wrapped as the
// standard box wraps it, is taller than the screen's room for a box (Room:
// the screen's available area), or a word of it is wider.
bool isLongMessage(const QString &text, const QFont &font, const QRect &room);

// The box of a long message: its first line above a scrolling, read-only
// list of the rest (one item a line, to read and copy), the icon and buttons
// of the standard box, and a size the screen holds whole. exec() gives the
// standard button chosen (QDialogButtonBox's value), 0 for Escape.
class LongMessageBox : public QDialog {
public:
    LongMessageBox(const Question &question, QWidget *parent = nullptr);
    QLabel *leadIn() const { return leadIn_; }
    QPlainTextEdit *list() const { return list_; }
    QDialogButtonBox *buttons() const { return buttons_; }

private:
    QLabel *leadIn_ = nullptr;
    QPlainTextEdit *list_ = nullptr;
    QDialogButtonBox *buttons_ = nullptr;
};

class QtDialogs : public Dialogs {
protected:
    Answer present(const Question &question) override;
};

} // namespace pennant::ui
