#pragma once
// The real Qt dialogs of the dialogs service. The programs install them at
// start:
//
//   static pennant::ui::QtDialogs qtDialogs;
//   pennant::ui::setDialogs(&qtDialogs);

#include "platform/dialogs/Dialogs.h"

#include <functional>

class QDialog;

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

class QtDialogs : public Dialogs {
protected:
    Answer present(const Question &question) override;
};

} // namespace pennant::ui
