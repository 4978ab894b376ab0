/*
 * Asks a yes/no question with an optional Cancel and turns the answer into a modal result number.
 * Ask installs a callback for the lifetime of one dialogs-service call; when the service runs it,
 * ShowDialog builds the form on the stack and blocks in exec. Clicks, keys and the close box all
 * end in done. The result then passes through the service as a Button and is turned back into a
 * number in Ask, so the two mappings must agree.
 */
#include "platform/ui/MCYesNoForm.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>
#include <QLabel>
#include <QPushButton>

namespace pennant::ui {

namespace {

constexpr int formWidth = 296;
constexpr int messageWidth = 281;
constexpr int messageHeight = 47;
constexpr int buttonWidth = 80;
constexpr int buttonHeight = 25;
constexpr int yesLeft = 11, noLeft = 110, cancelLeft = 208;

} // namespace

TMCYesNoForm::TMCYesNoForm(QWidget *parent) : Form(parent)
{
    setObjectName(QStringLiteral("MCYesNoForm"));
    // The texts are given in the customer's words already (the message comes
    // through the dialogs service); the buttons get them here.
    setProperty(WordsAppliedProperty, true);
    setRemembersPosition(false);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignCenter);
    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(applyTerminology(QString::fromUtf8(caption)), this);
        b->setObjectName(QString::fromUtf8(name));
        // A focused auto-default button would become the default in place of Yes, so it is off for
        // all three.
        b->setAutoDefault(false);
        return b;
    };
    btnYes = button("btnYes", "Yes");
    btnNo = button("btnNo", "No");
    btnCancel = button("btnCancel", "Cancel");
    btnYes->setDefault(true);
    connect(btnYes, &QPushButton::clicked, this, &TMCYesNoForm::btnYesClick);
    connect(btnNo, &QPushButton::clicked, this, &TMCYesNoForm::btnNoClick);
    connect(btnCancel, &QPushButton::clicked, this, &TMCYesNoForm::btnCancelClick);
    placeControls();
}

void TMCYesNoForm::SetMessage(const QString &message)
{
    lblMessage->setText(message);
    placeControls();
}

void TMCYesNoForm::SetShowCancel(bool show)
{
    showCancel_ = show;
    btnCancel->setVisible(show);
    placeControls();
}

// Works from the label's text and showCancel_, so it must run again after either changes. With a
// short message the text is 47 high, the buttons start at 4 + 47 + 12 = 63 and the form is 63 + 25
// + 10 = 98 high.
void TMCYesNoForm::placeControls()
{
    // A long message makes the form taller instead of being cut off.
    const int textHeight = std::max(messageHeight, lblMessage->heightForWidth(messageWidth));
    lblMessage->setGeometry((formWidth - messageWidth) / 2, 4, messageWidth, textHeight);
    const int top = 4 + textHeight + 12;
    const int half = buttonWidth / 2;
    btnYes->setGeometry(showCancel_ ? yesLeft : yesLeft + half, top, buttonWidth, buttonHeight);
    btnNo->setGeometry(showCancel_ ? noLeft : cancelLeft - half, top, buttonWidth, buttonHeight);
    btnCancel->setGeometry(cancelLeft, top, buttonWidth, buttonHeight);
    setFixedSize(formWidth, top + buttonHeight + 10);
}

void TMCYesNoForm::btnYesClick()
{
    // The caption decides the result, because terminology may have turned "Yes" into "OK".
    done(btnYes->text() == QLatin1String("OK") ? mrOk : mrYes);
}

void TMCYesNoForm::btnNoClick()
{
    done(mrNo);
}

void TMCYesNoForm::btnCancelClick()
{
    done(mrCancel);
}

// Replaces the dialog's usual rejected result of 0, so that closing the window yields mrCancel
// even while Cancel is hidden.
void TMCYesNoForm::reject()
{
    done(mrCancel);
}

void TMCYesNoForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Y:
        // isVisibleTo asks whether the button is hidden within the form, not whether the form is
        // on screen yet.
        if (btnYes->isVisibleTo(this))
            btnYesClick();
        return;
    case Qt::Key_N:
        if (btnNo->isVisibleTo(this))
            btnNoClick();
        return;
    case Qt::Key_Escape:
        // Handled here because the base dialog would send Escape to reject, giving mrCancel where
        // a form without Cancel must give mrNo.
        if (btnCancel->isVisibleTo(this))
            btnCancelClick();
        else
            btnNoClick();
        return;
    default:
        Form::keyPressEvent(event);
    }
}

int TMCYesNoForm::ShowDialog(const QString &caption, const QString &message, bool showCancel, int defaultButton)
{
    TMCYesNoForm form(QApplication::activeWindow());
    form.setWindowTitle(caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption);
    form.SetMessage(message);
    form.SetShowCancel(showCancel);
    form.SetDefaultButton(defaultButton);
    return form.exec();
}

int TMCYesNoForm::Ask(const QString &caption, const QString &message, bool showCancel, int defaultButton)
{
    // The real dialogs show this form for the question; a script answers it.
    ScopedAskWindow window([defaultButton](const Question &q) {
        Answer a;
        switch (ShowDialog(q.title, q.text, q.buttons.testFlag(Button::Cancel), defaultButton)) {
        case mrYes:
        // An Answer carries a Button, which has no separate value for a Yes worded "OK", so both
        // results become Yes here.
        case mrOk: a.button = Button::Yes; break;
        case mrNo: a.button = Button::No; break;
        default: a.button = Button::Cancel; break;
        }
        return a;
    });
    Buttons buttons = Button::Yes | Button::No;
    if (showCancel)
        buttons |= Button::Cancel;
    switch (dialogs().ask(message, buttons, Icon::Question, Button::Yes, caption)) {
    // Recovers the distinction lost in the callback by applying the same wording test as
    // btnYesClick, so a scripted Yes gives the same number as a click.
    case Button::Yes: return applyTerminology(QStringLiteral("Yes")) == QLatin1String("OK") ? mrOk : mrYes;
    case Button::No: return mrNo;
    default: return mrCancel;
    }
}

} // namespace pennant::ui
