/*
 * Steps through a list of pages held in a stacked widget, with current_ as the index that the
 * title, help panel and buttons follow. The search in following() asks the pages' shown rules
 * afresh on every call, and the moves and the button states all rest on its answer. Moves forward
 * and finishing must get through pageComplete() first, while goToPage() switches without checking.
 * Until a first page is put up current_ is -1, and every move refuses. Help texts travel as a
 * property on the controls themselves, which the event filter reads.
 */
#include "platform/ui/WizardBase.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pennant::ui {

namespace {
const char *const ControlHelp = "pennantWizardHelp";

// Shows a text in the customer's words. The words the form set-up starts
// from go with it, so that a later set-up does not apply them twice.
void showText(QLabel *label, const QString &text)
{
    label->setProperty("pennantOriginalText", text);
    label->setText(applyTerminology(text));
}
} // namespace

WizardBase::WizardBase(QWidget *parent) : Form(parent)
{
    auto *root = new QVBoxLayout(this);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setBold(true);
    lblTitle->setFont(f);
    root->addWidget(lblTitle);

    auto *middle = new QHBoxLayout;
    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("pgcWizard"));
    middle->addWidget(pages, 3);
    lblHelp = new QLabel(this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setWordWrap(true);
    lblHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblHelp->setFrameShape(QFrame::StyledPanel);
    middle->addWidget(lblHelp, 1);
    root->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // An auto-default button takes Enter as its own click while focused. With that off, Enter
        // pressed on Back or Cancel still reaches keyPressEvent().
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnBack = button("btnBack", "< &Back");
    btnNext = button("btnNext", "&Next >");
    btnFinish = button("btnFinish", "&Finish");
    btnCancel = button("btnCancel", "Cancel");
    root->addLayout(buttons);

    connect(btnBack, &QPushButton::clicked, this, [this] { back(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { next(); });
    connect(btnFinish, &QPushButton::clicked, this, [this] { finish(); });
    connect(btnCancel, &QPushButton::clicked, this, &WizardBase::reject);
    updateButtons();
}

WizardBase::~WizardBase() = default;

int WizardBase::addPage(const WizardPage &page)
{
    pages_.append(page);
    QWidget *w = page.widget ? page.widget : new QWidget;
    // The stored copy must learn of a placeholder made here, because goToPage() takes the widget
    // from pages_.
    pages_.last().widget = w;
    pages->addWidget(w);
    // A wizard already on screen without a page opens on the first one its rules allow. If that is
    // none, following() gives -1 and goToPage() ignores it.
    if (current_ < 0 && isVisible())
        goToPage(following(-1, 1));
    else
        updateButtons();
    return int(pages_.size()) - 1;
}

void WizardBase::setControlHelp(QWidget *control, const QString &text)
{
    if (!control)
        return;
    // The text goes with the control (a control may go before the wizard).
    if (!control->property(ControlHelp).isValid())
        control->installEventFilter(this);
    // An empty text still makes a valid property, so pointing at such a control clears the panel.
    control->setProperty(ControlHelp, text);
}

QString WizardBase::firstControlHelp(const QWidget *page, const QWidget *focused)
{
    if (!page)
        return {};
    // The focused control or the box around it.
    if (focused && page->isAncestorOf(focused))
        for (const QWidget *w = focused; w && w != page; w = w->parentWidget())
            if (const QVariant help = w->property(ControlHelp); help.isValid())
                return help.toString();
    // Visibility is judged relative to the page, because setVisible() puts the first page up while
    // the window itself is still hidden.
    for (const QWidget *w : page->findChildren<QWidget *>())
        if (const QVariant help = w->property(ControlHelp); help.isValid() && w->isVisibleTo(page))
            return help.toString();
    return {};
}

// Starts one step beyond From, so -1 with step 1 begins at page 0. With pages 0 to 2 and page 1
// ruled out, (0, 1) gives 2, (2, -1) gives 0 and (2, 1) gives -1. Step must not be 0, or the loop
// would not advance.
int WizardBase::following(int from, int step) const
{
    for (int i = from + step; i >= 0 && i < pages_.size(); i += step) {
        const WizardPage &p = pages_.at(i);
        if (!p.shown || p.shown())
            return i;
    }
    return -1;
}

void WizardBase::goToPage(int index)
{
    if (index < 0 || index >= pages_.size())
        return;
    current_ = index;
    const WizardPage &p = pages_.at(index);
    pages->setCurrentWidget(p.widget);
    // A page opens at its top, wherever the one before was scrolled to.
    for (QScrollArea *area : findChildren<QScrollArea *>())
        if (area->isAncestorOf(pages) || p.widget->isAncestorOf(area))
            area->verticalScrollBar()->setValue(0);
    showText(lblTitle, p.title);
    showText(lblHelp, p.help);
    updateButtons();
    // Runs before the help fallback below, so a control that an override creates or focuses can
    // still supply the text.
    pageShown(index);
    // A page without help of its own opens with the help of its control that
    // has the focus, else of its first control with help: never a blank panel.
    if (lblHelp->text().isEmpty())
        if (const QString help = firstControlHelp(p.widget, focusWidget()); !help.isEmpty())
            showText(lblHelp, help);
}

void WizardBase::updateButtons()
{
    const bool hasPage = current_ >= 0;
    // Last means that no later page is allowed now: on page 1 of 0 to 2, a false rule on page 2
    // enables Finish here.
    const bool last = hasPage && following(current_, 1) < 0;
    btnBack->setEnabled(hasPage && following(current_, -1) >= 0);
    btnNext->setEnabled(hasPage && !last);
    btnFinish->setEnabled(last);
}

bool WizardBase::pageComplete(int index)
{
    // A page without a check counts as complete, and so does an index out of range.
    if (index < 0 || index >= pages_.size() || !pages_.at(index).check)
        return true;
    const QString problem = pages_.at(index).check();
    if (problem.isEmpty())
        return true;
    if (!problem.trimmed().isEmpty())
        dialogs().message(problem, Icon::Error);
    return false;
}

bool WizardBase::next()
{
    // The target is found before the check runs, so on the last page this returns without running
    // its check.
    const int to = current_ < 0 ? -1 : following(current_, 1);
    if (to < 0 || !pageComplete(current_))
        return false;
    goToPage(to);
    return true;
}

bool WizardBase::back()
{
    const int to = current_ < 0 ? -1 : following(current_, -1);
    if (to < 0 || (checksOnBack_ && !pageComplete(current_)))
        return false;
    goToPage(to);
    return true;
}

bool WizardBase::finish()
{
    // Callers other than the button can get here too, so the last-page condition is tested again
    // instead of relying on the button's state.
    if (current_ < 0 || following(current_, 1) >= 0 || !pageComplete(current_))
        return false;
    // A false result leaves the wizard open on its last page, since accept() is reached only after
    // success.
    if (!finishWizard())
        return false;
    accept();
    return true;
}

void WizardBase::reject()
{
    if (!cancelQuestion_.isEmpty() && !dialogs().confirm(cancelQuestion_, Icon::Question))
        return;
    // With a cancel question set, hasUnsavedChanges() reports false, so that question alone speaks
    // for the unsaved changes.
    Form::reject();
}

bool WizardBase::eventFilter(QObject *watched, QEvent *event)
{
    // Pointing at a control or moving the focus to it shows its help.
    if (event->type() == QEvent::Enter || event->type() == QEvent::FocusIn) {
        const QVariant help = watched->property(ControlHelp);
        if (help.isValid())
            showText(lblHelp, help.toString());
    }
    return Form::eventFilter(watched, event);
}

void WizardBase::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (btnNext->isEnabled())
            next();
        else if (btnFinish->isEnabled())
            finish();
        // The key ends here even when the check refused or both buttons are disabled, so the base
        // class does not act on it as well.
        return;
    }
    Form::keyPressEvent(event);
}

void WizardBase::setVisible(bool visible)
{
    // A wizard hidden and shown again keeps its page, because current_ is no longer -1.
    if (visible && !isVisible() && current_ < 0)
        goToPage(following(-1, 1));
    Form::setVisible(visible);
}

void WizardBase::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // Still -1 when setVisible() found no page to show; the rules are asked once more now that the
    // base has handled the event.
    if (current_ < 0)
        goToPage(following(-1, 1));
}

} // namespace pennant::ui
