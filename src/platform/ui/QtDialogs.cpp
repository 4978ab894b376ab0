// The real dialogs of the dialogs service.

#include "platform/ui/QtDialogs.h"
#include "platform/ui/FormPosition.h"
#include "platform/ui/SelectFromGroupForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>
#include <utility>

namespace pennant::ui {

namespace {

AskWindow &askWindow()
{
    static AskWindow window;
    return window;
}

QWidget *parentWindow() { return QApplication::activeWindow(); }

QString titleOf(const Question &q)
{
    return q.title.isEmpty() ? QGuiApplication::applicationDisplayName() : q.title;
}

// "Text|*.a;*.b|Text|*.c" (pairs of description and patterns) becomes Qt's
// "Text (*.a *.b);;Text (*.c)"; a filter in Qt's form is kept. Patterns
// written in a description ("HTML files (*.htm)|*.HTM") give way to the
// pattern part.
QString qtFilter(const QString &filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts.at(i);
        const qsizetype paren = desc.indexOf(QLatin1Char('('));
        if (paren >= 0)
            desc = desc.left(paren);
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << desc.trimmed() + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

struct ButtonMap {
    Button ours;
    QMessageBox::StandardButton qt;
};
constexpr ButtonMap buttonMap[] = {
    {Button::Ok, QMessageBox::Ok},         {Button::Cancel, QMessageBox::Cancel},
    {Button::Yes, QMessageBox::Yes},       {Button::No, QMessageBox::No},
    {Button::Abort, QMessageBox::Abort},   {Button::Retry, QMessageBox::Retry},
    {Button::Ignore, QMessageBox::Ignore}, {Button::YesToAll, QMessageBox::YesToAll},
    {Button::NoToAll, QMessageBox::NoToAll}, {Button::Close, QMessageBox::Close},
    {Button::Help, QMessageBox::Help},
};

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

Answer messageBox(const Question &q)
{
    QMessageBox box(qtIcon(q.icon), titleOf(q), q.text, QMessageBox::NoButton, parentWindow());
    fitTitle(box);
    QMessageBox::StandardButtons qtButtons;
    for (const ButtonMap &m : buttonMap)
        if (q.buttons.testFlag(m.ours))
            qtButtons |= m.qt;
    box.setStandardButtons(qtButtons);
    for (const ButtonMap &m : buttonMap)
        if (q.defaultButton == m.ours && q.buttons.testFlag(m.ours))
            box.setDefaultButton(m.qt);
    const int result = box.exec();
    for (const ButtonMap &m : buttonMap)
        if (result == m.qt)
            return Answer{m.ours, {}, -1};
    return Answer{q.buttons.testFlag(Button::Cancel) ? Button::Cancel : Button::No, {}, -1};
}

} // namespace

void fitTitle(QDialog &dialog)
{
    // The title as the desktop shows it (with the program's name after it,
    // "New Pennantry Location — Pennantry Vantory"), its frame, icon and buttons.
    int room = titleWidth(&dialog);
    if (const QScreen *screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen())
        room = std::min(room, screen->availableGeometry().width() - 40);
    if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
        // A message box sizes itself on its text: a spacer under it holds the width.
        if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
            grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                          grid->columnCount());
        return;
    }
    // A dialog that holds its size to its layout's (an input box does, and
    // builds that layout only when it is first measured) keeps the width in
    // the layout itself.
    (void)dialog.minimumSizeHint();
    if (auto *column = qobject_cast<QBoxLayout *>(dialog.layout());
        column && column->direction() == QBoxLayout::TopToBottom)
        column->addStrut(room);
    dialog.setMinimumWidth(std::max(dialog.minimumWidth(), room));
}

ScopedAskWindow::ScopedAskWindow(AskWindow window) : previous_(std::exchange(askWindow(), std::move(window))) {}

ScopedAskWindow::~ScopedAskWindow()
{
    askWindow() = std::move(previous_);
}

Answer QtDialogs::present(const Question &q)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        throw UnexpectedQuestion(QStringLiteral("a dialog was about to open in an offscreen run, where nobody can "
                                                "answer it (install a ScriptedDialogs)"),
                                 q);
    switch (q.kind) {
    case Question::Kind::Ask:
        if (askWindow())
            return askWindow()(q);
        return messageBox(q);
    case Question::Kind::Message:
        return messageBox(q);
    case Question::Kind::InputText: {
        QInputDialog input(parentWindow());
        input.setWindowTitle(titleOf(q));
        input.setLabelText(q.text);
        input.setTextEchoMode(q.password ? QLineEdit::Password : QLineEdit::Normal);
        input.setTextValue(q.initial);
        fitTitle(input);
        if (input.exec() != QDialog::Accepted)
            return Answer{};
        return Answer{Button::Ok, input.textValue(), -1};
    }
    case Question::Kind::ChooseFromList: {
        TSelectFromGroupForm form(parentWindow());
        form.setWindowTitle(titleOf(q));
        form.setQuestion(q.text);
        form.setOptions(q.items);
        form.setSelected(q.current);
        form.setHelpVisible(q.help);
        fitTitle(form);
        if (form.exec() != QDialog::Accepted || form.selected() < 0)
            return Answer{};
        return Answer{Button::Ok, form.selectedText(), form.selected()};
    }
    case Question::Kind::OpenFileName: {
        const QString f = QFileDialog::getOpenFileName(parentWindow(), titleOf(q), q.initial, qtFilter(q.filter));
        return f.isEmpty() ? Answer{} : Answer{Button::Ok, f, -1};
    }
    case Question::Kind::OpenFileNames: {
        const QString filters = qtFilter(q.filter);
        const QStringList entries = filters.split(QStringLiteral(";;"));
        QString selected = q.current >= 0 && q.current < entries.size() ? entries.at(q.current) : QString();
        const QStringList f = QFileDialog::getOpenFileNames(parentWindow(), titleOf(q), q.initial, filters, &selected);
        return f.isEmpty() ? Answer{} : Answer{Button::Ok, f.join(QLatin1Char('\n')), -1};
    }
    case Question::Kind::SaveFileName: {
        const QString f = QFileDialog::getSaveFileName(parentWindow(), titleOf(q), q.initial, qtFilter(q.filter));
        return f.isEmpty() ? Answer{} : Answer{Button::Ok, f, -1};
    }
    case Question::Kind::ChooseFolder: {
        const QString f = QFileDialog::getExistingDirectory(parentWindow(), titleOf(q), q.initial);
        return f.isEmpty() ? Answer{} : Answer{Button::Ok, f, -1};
    }
    }
    return Answer{};
}

} // namespace pennant::ui
