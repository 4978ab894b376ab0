// The real dialogs of the dialogs service.

#include "platform/ui/QtDialogs.h"
#include "platform/ui/FormPosition.h"
#include "platform/ui/SelectFromGroupForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTextOption>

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

// The screen's room for a box: the available area of the asking window's
// screen (else the primary one).
QRect screenRoom()
{
    const QWidget *w = parentWindow();
    const QScreen *screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
}

// The answer of a box that closed with Result (a standard button, or 0 for
// Escape: the one button of a box that has one, else Cancel or No as the
// standard box gives).
Answer answerOf(const Question &q, int result)
{
    for (const ButtonMap &m : buttonMap)
        if (result == m.qt)
            return Answer{m.ours, {}, -1};
    int offered = 0;
    Button only = Button::Ok;
    for (const ButtonMap &m : buttonMap)
        if (q.buttons.testFlag(m.ours)) {
            ++offered;
            only = m.ours;
        }
    if (offered <= 1)
        return Answer{only, {}, -1};
    return Answer{q.buttons.testFlag(Button::Cancel) ? Button::Cancel : Button::No, {}, -1};
}

Answer messageBox(const Question &q)
{
    if (isLongMessage(q.text, QApplication::font(), screenRoom())) {
        LongMessageBox box(q, parentWindow());
        return answerOf(q, box.exec());
    }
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

bool isLongMessage(const QString &text, const QFont &font, const QRect &room)
{
    // The standard box wraps its text at about 500 pixels and adds its
    // title, margins and buttons (some 170 pixels) around it.
    const QFontMetrics fm(font);
    const int wrapped = fm.boundingRect(QRect(0, 0, 500, 1 << 20), Qt::TextWordWrap, text).height();
    if (wrapped + 170 > room.height())
        return true;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &word : text.split(blanks, Qt::SkipEmptyParts))
        if (fm.horizontalAdvance(word) + 160 > room.width())
            return true;
    return false;
}

LongMessageBox::LongMessageBox(const Question &q, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(titleOf(q));
    setSizeGripEnabled(true);
    auto *grid = new QGridLayout(this);
    auto *icon = new QLabel(this);
    const QStyle::StandardPixmap pixmap = q.icon == Icon::Warning ? QStyle::SP_MessageBoxWarning
                                          : q.icon == Icon::Error ? QStyle::SP_MessageBoxCritical
                                          : q.icon == Icon::Question ? QStyle::SP_MessageBoxQuestion
                                                                    : QStyle::SP_MessageBoxInformation;
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    icon->setVisible(q.icon != Icon::None);
    grid->addWidget(icon, 0, 0, 2, 1);

    // The first line leads in ("The following columns have been unhidden:");
    // the rest is the list. A text of one line is all list.
    QString text = q.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    leadIn_ = new QLabel(firstBreak > 0 ? text.left(firstBreak) : QString(), this);
    leadIn_->setWordWrap(true);
    leadIn_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    leadIn_->setVisible(firstBreak > 0);
    grid->addWidget(leadIn_, 0, 1);
    list_ = new QPlainTextEdit(this);
    list_->setReadOnly(true);
    list_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    list_->setPlainText(firstBreak > 0 ? text.mid(firstBreak + 1) : text);
    grid->addWidget(list_, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    buttons_ = new QDialogButtonBox(this);
    QDialogButtonBox::StandardButtons standard;
    for (const ButtonMap &m : buttonMap)
        if (q.buttons.testFlag(m.ours))
            standard |= QDialogButtonBox::StandardButton(int(m.qt));
    if (!standard)
        standard = QDialogButtonBox::Ok;
    buttons_->setStandardButtons(standard);
    for (const ButtonMap &m : buttonMap)
        if (q.defaultButton == m.ours && q.buttons.testFlag(m.ours))
            if (QPushButton *b = buttons_->button(QDialogButtonBox::StandardButton(int(m.qt)))) {
                b->setDefault(true);
                b->setFocus();
            }
    connect(buttons_, &QDialogButtonBox::clicked, this,
            [this](QAbstractButton *b) { done(int(buttons_->standardButton(b))); });
    grid->addWidget(buttons_, 2, 0, 1, 2);

    // As wide as the longest line (within reason) and as tall as the list,
    // both within the screen with room for the frame and the title bar.
    const QRect room = screenRoom();
    const QFontMetrics fm(list_->font());
    int widest = 0;
    const QStringList lines = list_->toPlainText().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    const int width = std::clamp(widest + iconSize + 90, 420, std::max(420, std::min(760, room.width() - 60)));
    const int wanted = int(lines.size()) * fm.lineSpacing() + leadIn_->sizeHint().height() + 130;
    const int height = std::min(wanted, room.height() - 90);
    resize(std::min(width, room.width() - 40), std::max(height, 200));
    setMaximumSize(room.width() - 20, room.height() - 40);
    fitTitle(*this);
}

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
