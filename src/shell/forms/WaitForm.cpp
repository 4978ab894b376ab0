/*
 * Runs the progress window that a long operation drives while it holds the thread. The constructor
 * builds the full set of controls, with the third line, the bar and Cancel hidden; setLine,
 * setRange and setCancellable reveal them, and the latter two resize the window through
 * layoutForm. Cancelling is a flag the operation has to poll, and a click arrives only while
 * events are processed, so the operation must call processEvents regularly.
 */
#include "shell/forms/WaitForm.h"

#include "shell/forms/FormSetup.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace pennant {

namespace {
constexpr int ButtonTop = 201, ButtonHeight = 25, BarHeight = 21;
}

TWaitForm::TWaitForm(QWidget *parent)
    : ui::FormWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WaitForm"));
    setRemembersPosition(false); // centred on the main window at every showing
    setWindowTitle(QStringLiteral("Pennantry 5"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    Picture = new QLabel(this);
    Picture->setGeometry(40, 4, 344, 146);
    Picture->setAlignment(Qt::AlignCenter);
    Picture->setText(QApplication::applicationDisplayName());
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(8);
    const int tops[3] = {152, 167, 184};
    QLabel **labels[3] = {&FirstLine, &SecondLine, &ThirdLine};
    for (int i = 0; i < 3; ++i) {
        *labels[i] = new QLabel(QStringLiteral("Initialising ..."), this);
        (*labels[i])->setGeometry(0, tops[i], 424, 15);
        (*labels[i])->setAlignment(Qt::AlignCenter);
        (*labels[i])->setFont(f);
    }
    ThirdLine->hide();
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setGeometry(311, ButtonTop, 90, ButtonHeight);
    CancelButton->hide();
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    layoutForm();
}

int TWaitForm::clientHeight(bool cancelVisible, bool barVisible)
{
    // With the button shown the bar starts at 201 + 28 = 229, three pixels below the button's
    // lower edge at 226.
    const int barTop = cancelVisible ? ButtonTop + 28 : ButtonTop;
    return barVisible ? barTop + BarHeight : barTop;
}

void TWaitForm::layoutForm()
{
    // isHidden tells whether the control itself was hidden, so the layout is also right before the
    // window is shown, when isVisible would be false for both.
    const bool cancel = !CancelButton->isHidden(), bar = !ProgressBar->isHidden();
    const int h = clientHeight(cancel, bar);
    ProgressBar->setGeometry(0, cancel ? ButtonTop + 28 : ButtonTop, 420, BarHeight);
    setFixedSize(420, h);
}

void TWaitForm::setLine(int line, const QString &text)
{
    QLabel *label = line == 0 ? FirstLine : line == 1 ? SecondLine : ThirdLine;
    label->setText(ui::applyTerminology(text));
    if (line == 2)
        ThirdLine->show();
}

void TWaitForm::setRange(int maximum)
{
    ProgressBar->setRange(0, maximum);
    ProgressBar->show();
    layoutForm();
}

void TWaitForm::setPosition(int position) { ProgressBar->setValue(position); }

// Clears an earlier cancellation, so one window can serve several steps in turn.
void TWaitForm::setCancellable(const QString &question)
{
    question_ = question;
    cancelled_ = false;
    CancelButton->show();
    layoutForm();
}

void TWaitForm::processEvents() { QApplication::processEvents(); }

// The caller goes straight on with its work, so the window is painted here instead of waiting for
// the event loop.
void TWaitForm::showNow()
{
    show();
    repaint();
    QApplication::processEvents();
}

void TWaitForm::CancelButtonClick()
{
    // An empty question makes the button do nothing; after a Yes, further clicks do not ask again.
    if (question_.isEmpty() || cancelled_)
        return;
    if (ui::dialogs().confirm(question_))
        cancelled_ = true;
}

void TWaitForm::showEvent(QShowEvent *event)
{
    setWindowTitle(QApplication::applicationDisplayName());
    layoutForm();
    // Centred on the main window, also when made without an owner.
    QWidget *over = parentWidget();
    if (!over)
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow *>(top) && top->isVisible()) {
                over = top;
                break;
            }
    // For an owner centred at (960, 540) and a 420 x 201 window, whose own centre is (209, 100),
    // the corner goes to (751, 440).
    if (over)
        move(over->geometry().center() - rect().center());
    ui::FormWidget::showEvent(event);
}

// A spontaneous event comes from the window system, such as the user's close command; a close()
// from the program passes.
void TWaitForm::closeEvent(QCloseEvent *event)
{
    // Only the operation that opened it closes it (by deleting it).
    if (event->spontaneous())
        event->ignore();
    else
        ui::FormWidget::closeEvent(event);
}

std::unique_ptr<WaitProgress> ShowWaitWindow(QWidget *owner)
{
    auto window = std::make_unique<TWaitForm>(owner);
    window->showNow();
    return window;
}

WaitWindowFactory WaitWindowOver(QWidget *owner)
{
    // The guarded pointer turns null when the owner is destroyed, so the factory may outlive it.
    return [owner = QPointer<QWidget>(owner)] { return ShowWaitWindow(owner.data()); };
}

} // namespace pennant
