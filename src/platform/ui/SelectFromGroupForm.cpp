/*
 * Shows a list of options as radio buttons and reports the chosen one by its position. The button
 * group holds the choice: its ids are the positions in the list, and OK, selected() and
 * selectedText() all read from it. setOptions() builds the buttons anew and loses the choice, so
 * setSelected() has to come after it.
 */
#include "platform/ui/SelectFromGroupForm.h"

#include "platform/dialogs/Hooks.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pennant::ui {

TSelectFromGroupForm::TSelectFromGroupForm(QWidget *parent) : Form(parent)
{
    setObjectName(QStringLiteral("SelectFromGroupForm"));
    setProperty(WordsAppliedProperty, true);
    RadioGroupSelection = new QGroupBox(QStringLiteral("Please Select Option"), this);
    RadioGroupSelection->setObjectName(QStringLiteral("RadioGroupSelection"));
    auto *groupLayout = new QVBoxLayout(RadioGroupSelection);
    auto *scroll = new QScrollArea(RadioGroupSelection);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The keys belong to the options: the arrows move the choice among them.
    scroll->setFocusPolicy(Qt::NoFocus);
    optionsHolder_ = new QWidget(scroll);
    // setOptions() adds its buttons through the holder's layout(), so the layout must exist from
    // the start.
    new QVBoxLayout(optionsHolder_);
    scroll->setWidget(optionsHolder_);
    groupLayout->addWidget(scroll);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);

    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A button of the help role sends neither accepted nor rejected, so the dialog stays open and
    // needs this connection of its own.
    connect(btnHelp, &QPushButton::clicked, this, [] { showHelp(); });
    connect(group_, &QButtonGroup::idToggled, this, [this] { updateOk(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroupSelection);
    layout->addWidget(buttons);
    // The dialog follows its layout's size hint and cannot be resized by hand. To widen it,
    // changeEvent() therefore raises the group box's minimum width, not the dialog's.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setSizeGripEnabled(false);
    updateOk();
}

void TSelectFromGroupForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowTitleChange)
        return;
    // The width is measured in bold, with the application's display name behind the title. A text
    // 300 pixels wide gives the group box a minimum of 400.
    QFont titleFont = font();
    titleFont.setBold(true);
    const QString shown = windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    RadioGroupSelection->setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(shown) + 100);
}

void TSelectFromGroupForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    QAbstractButton *focus = group_->checkedButton();
    // With nothing chosen the first option gets the focus but is not checked, so OK stays disabled
    // until the user picks.
    if (!focus && !group_->buttons().isEmpty())
        focus = group_->buttons().first();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void TSelectFromGroupForm::setQuestion(const QString &caption) { RadioGroupSelection->setTitle(caption); }

void TSelectFromGroupForm::setOptions(const QStringList &options)
{
    // buttons() returns a copy of the list, so buttons can be removed and deleted while it is
    // walked.
    for (QAbstractButton *b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    for (int i = 0; i < options.size(); ++i) {
        auto *radio = new QRadioButton(options.at(i), optionsHolder_);
        optionsHolder_->layout()->addWidget(radio);
        // The id is given explicitly because the group's automatic ids are negative, and
        // updateOk() would take those for no choice.
        group_->addButton(radio, i);
    }
    updateOk();
}

void TSelectFromGroupForm::setSelected(int index)
{
    if (QAbstractButton *b = group_->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton *checked = group_->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that one step. An index without a button, such as -1, or 3 with three
        // options, ends here and leaves nothing chosen.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
    updateOk();
}

int TSelectFromGroupForm::selected() const { return group_->checkedId(); }

QString TSelectFromGroupForm::selectedText() const
{
    const QAbstractButton *b = group_->checkedButton();
    return b ? b->text() : QString();
}

void TSelectFromGroupForm::setHelpVisible(bool visible) { btnHelp->setVisible(visible); }

// checkedId() is -1 while nothing is checked, so the first option, with id 0, counts as a choice.
void TSelectFromGroupForm::updateOk() { btnOK->setEnabled(group_->checkedId() >= 0); }

} // namespace pennant::ui
