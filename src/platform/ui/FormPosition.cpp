#include "platform/ui/FormPosition.h"

#include "platform/settings/SettingsStore.h"
#include "platform/sys/Errors.h"

#include <QApplication>
#include <QGuiApplication>
#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTabBar>
#include <QMainWindow>
#include <QMetaObject>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace pennant {

namespace {
bool rememberSizes = true;
}

namespace ui {

bool rememberFormSizes() { return rememberSizes; }
void setRememberFormSizes(bool on) { rememberSizes = on; }

QString formSettingsName(const QWidget *form)
{
    if (!form->objectName().isEmpty())
        return form->objectName();
    QString name = QString::fromLatin1(form->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    if (colon >= 0)
        name = name.mid(colon + 2);
    if (name.size() > 1 && name.startsWith(QLatin1Char('T')) && name.at(1).isUpper())
        name.remove(0, 1);
    return name;
}

bool isSizeable(const QWidget *form)
{
    if (form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint))
        return false;
    if (form->layout() && form->layout()->sizeConstraint() == QLayout::SetFixedSize)
        return false;
    return form->minimumSize() != form->maximumSize();
}

bool isUsablePosition(const QWidget *form, QPoint position)
{
    if (position == QPoint(0, 0))
        return false;
    // The start of the title bar must be where the user can reach it.
    const QRect head(position, QSize(qMin(qMax(form->width(), 1), 200), 20));
    const auto reachable = [&](const QRect &area) {
        const QRect seen = area.intersected(head);
        return seen.width() >= qMin(head.width(), 50) && seen.height() >= 10;
    };
    if (!form->isWindow())
        return form->parentWidget() && reachable(form->parentWidget()->rect());
    for (const QScreen *screen : QGuiApplication::screens())
        if (reachable(screen->availableGeometry()))
            return true;
    return false;
}

QWidget *formOwner(const QWidget *form)
{
    if (QWidget *parent = form->parentWidget())
        return parent->window();
    if (QWidget *active = QApplication::activeWindow(); active && active != form)
        return active;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != form && top->isVisible() && qobject_cast<QMainWindow *>(top))
            return top;
    return nullptr;
}

namespace {

// Where the owner lies on the screen: its frame, unless the window system
// has not yet told a sound one (a frame always surrounds the inside; one read
// while the window manager is still framing a window can be a single pixel
// at 0,0, which would put the window in the corner); then its inside.
QRect ownerOutline(const QWidget *owner)
{
    const QRect inside = owner->geometry();
    const QRect frame = owner->frameGeometry();
    return frame.contains(inside) ? frame : inside;
}

} // namespace

void centreOnOwner(QWidget *form)
{
    if (!form->isWindow()) {
        if (const QWidget *parent = form->parentWidget())
            form->move(qMax(0, (parent->width() - form->width()) / 2), qMax(0, (parent->height() - form->height()) / 2));
        return;
    }
    const QWidget *owner = formOwner(form);
    const QRect over = owner ? ownerOutline(owner) : QRect();
    const QScreen *screen = owner ? owner->screen() : form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QPoint centre = over.isValid() ? over.center() : area.center();
    QPoint pos = centre - QPoint(form->width() / 2, form->height() / 2);
    if (area.isValid()) {
        // Kept on the owner's screen, the top-left corner first.
        pos.setX(qMax(area.left(), qMin(pos.x(), area.right() + 1 - form->width())));
        pos.setY(qMax(area.top(), qMin(pos.y(), area.bottom() + 1 - form->height())));
    }
    form->move(pos);
}

namespace {

// The available area of the screen the window opens on (its owner's).
QRect availableArea(const QWidget *form)
{
    const QScreen *screen = form->screen();
    if (const QWidget *owner = formOwner(form); owner && owner->screen())
        screen = owner->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QSize roomOnScreen(const QWidget *form)
{
    const QRect area = availableArea(form);
    if (!area.isValid())
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A title bar and the borders, which the window's own size leaves out.
    const QSize frame = form->frameGeometry().size() - form->size();
    const QSize allowance = frame.width() > 0 || frame.height() > 0 ? frame : QSize(16, 40);
    return area.size() - allowance;
}

namespace {

// A row of buttons: push buttons, with nothing but other buttons, labels and
// space beside them.
bool isButtonRow(QLayoutItem *item)
{
    if (!item)
        return false;
    if (qobject_cast<QDialogButtonBox *>(item->widget()))
        return true;
    QLayout *row = item->layout();
    if (!row)
        return false;
    bool buttons = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *part = row->itemAt(i);
        if (part->spacerItem())
            continue;
        QWidget *w = part->widget();
        if (qobject_cast<QPushButton *>(w))
            buttons = true;
        else if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLabel *>(w))
            return false;
    }
    return buttons;
}

// What the window's layout needs at least.
QSize neededSize(const QWidget *form)
{
    QSize needed = form->minimumSize();
    if (const QLayout *layout = form->layout())
        needed = needed.expandedTo(layout->totalMinimumSize());
    return needed;
}

// Keeps a window whose pages scroll down from scrolling sideways as well:
// pages that grow wider after the window took its size (a page built when it
// is first shown, a longer text) widen the window, as far as the room goes.
class SidewaysGuard : public QObject
{
public:
    SidewaysGuard(QWidget *form, QScrollArea *area) : QObject(form), form_(form), area_(area)
    {
        area->widget()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == area_->widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) &&
            !pending_) {
            pending_ = true;
            QMetaObject::invokeMethod(this, [this] { widen(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void widen()
    {
        pending_ = false;
        QWidget *content = area_->widget();
        if (!content || !form_->isVisible())
            return;
        const int missing = content->minimumSizeHint().width() - area_->viewport()->width();
        if (missing <= 0)
            return;
        const int width = qMin(form_->width() + missing, roomOnScreen(form_).width());
        if (width > form_->width())
            form_->resize(width, form_->height());
    }

    QWidget *form_;
    QScrollArea *area_;
    bool pending_ = false;
};

bool wrapInScrollArea(QWidget *form)
{
    QLayout *top = form->layout();
    if (!top || qobject_cast<QMainWindow *>(form) || top->sizeConstraint() == QLayout::SetFixedSize)
        return false;
    // The button row at the bottom stays outside.
    QLayoutItem *buttons = nullptr;
    if (auto *box = qobject_cast<QBoxLayout *>(top);
        box && box->direction() == QBoxLayout::TopToBottom && box->count() > 1 && isButtonRow(box->itemAt(box->count() - 1)))
        buttons = box->takeAt(box->count() - 1);
    const QMargins margins = top->contentsMargins();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScrolledContents"));
    content->setLayout(top); // takes the layout and its widgets off the window
    top->setContentsMargins(margins.left(), margins.top(), margins.right(), buttons ? 0 : margins.bottom());
    auto *scroll = new QScrollArea(form);
    scroll->setObjectName(QStringLiteral("FormScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, buttons ? margins.bottom() : 0);
    outer->addWidget(scroll, 1);
    new SidewaysGuard(form, scroll);
    if (buttons) {
        auto *row = new QVBoxLayout;
        row->setContentsMargins(margins.left(), 0, margins.right(), 0);
        if (QLayout *l = buttons->layout()) {
            l->setParent(nullptr);
            row->addLayout(l);
        } else if (QWidget *w = buttons->widget()) {
            row->addWidget(w);
            delete buttons;
        }
        outer->addLayout(row);
    }
    return true;
}

} // namespace

int titleWidth(const QWidget *form)
{
    QString shown = form->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    // The desktop adds the program's name unless the title ends with it
    // ("New Pennantry Vantory Location" still gets it).
    if (!program.isEmpty() && !shown.endsWith(program))
        shown += QStringLiteral(" \u2014 ") + program;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // The icon at the left, the three buttons at the right, and margins.
    return QFontMetrics(font).horizontalAdvance(shown) + 150;
}

void fitTitle(QWidget *form)
{
    if (!form || !form->isWindow() || qobject_cast<QMainWindow *>(form) || form->windowTitle().isEmpty())
        return;
    const int wanted = std::min({titleWidth(form), roomOnScreen(form).width(), form->maximumWidth()});
    if (form->width() < wanted)
        form->resize(wanted, form->height());
}

void showEveryTab(QWidget *form)
{
    if (!form || !form->isVisible())
        return;
    // The frame that is resized: the window itself, or the frame of a window
    // inside the main window.
    QWidget *frame = form;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        frame = sub;
    else if (!form->isWindow() || qobject_cast<QMainWindow *>(form))
        return;
    const QSize room = frame->isWindow() ? roomOnScreen(frame)
                                         : frame->parentWidget()->size().boundedTo(roomOnScreen(form));
    // A page control's own size hint leaves a bar with arrows as wide as it
    // likes; each bar shown gets what all its tabs need, as far as the room goes.
    for (int pass = 0; pass < 2; ++pass) {
        if (QLayout *layout = form->layout())
            layout->activate();
        QSize missing(0, 0);
        for (QTabBar *bar : form->findChildren<QTabBar *>()) {
            if (!bar->isVisibleTo(form) || bar->count() < 2)
                continue;
            const QTabBar::Shape shape = bar->shape();
            const bool down = shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast ||
                              shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
            if (down)
                missing.setHeight(qMax(missing.height(), bar->sizeHint().height() - bar->height()));
            else
                missing.setWidth(qMax(missing.width(), bar->sizeHint().width() - bar->width()));
        }
        const QSize wanted = (frame->size() + missing).boundedTo(room).expandedTo(frame->size());
        if (wanted == frame->size())
            return;
        frame->resize(wanted);
        // Grown past an edge of the screen, it moves in.
        if (const QRect area = availableArea(frame); frame->isWindow() && area.isValid()) {
            const QRect outer = frame->frameGeometry();
            const QPoint in(qMin(0, area.right() - outer.right()), qMin(0, area.bottom() - outer.bottom()));
            if (!in.isNull())
                frame->move(qMax(area.left(), frame->x() + in.x()), qMax(area.top(), frame->y() + in.y()));
        }
    }
}

bool fitToScreen(QWidget *form)
{
    // The main window fills the work area by itself.
    if (!form || !form->isWindow() || qobject_cast<QMainWindow *>(form))
        return false;
    const QSize room = roomOnScreen(form);
    bool wrapped = false;
    // The size it would take: the one given to it, else what its contents want.
    const QSize hinted = form->sizeHint().expandedTo(form->minimumSize());
    QSize wanted = form->testAttribute(Qt::WA_Resized) ? form->size() : hinted;
    const auto boundMinimum = [&] {
        // Only a minimum that does not fit is touched: the layout keeps its own otherwise.
        if (form->minimumSize().width() > room.width() || form->minimumSize().height() > room.height())
            form->setMinimumSize(form->minimumSize().boundedTo(room));
    };
    const QSize needed = neededSize(form);
    if (needed.width() > room.width() || needed.height() > room.height()) {
        boundMinimum();
        wrapped = wrapInScrollArea(form);
        // Scrolling, it takes what its contents want, as far as the room goes.
        // Scrolling down, the bar stands beside the contents: the window is
        // that much wider, or the contents would scroll sideways as well.
        if (wrapped) {
            wanted = wanted.expandedTo(hinted);
            if (needed.height() > room.height()) {
                const int bar = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form);
                int contents = qMax(hinted.width(), needed.width());
                if (auto *area = form->findChild<QScrollArea *>(QStringLiteral("FormScrollArea")); area && area->widget())
                    contents = qMax(contents, area->widget()->minimumSizeHint().width() + 2 * area->frameWidth());
                wanted.setWidth(qMax(wanted.width(), contents + bar));
            }
        }
        if (QLayout *layout = form->layout())
            layout->activate();
    }
    boundMinimum();
    // A window that grows with what it shows stops at the room.
    if (wanted.width() > room.width() || wanted.height() > room.height() || wrapped)
        form->resize(wanted.boundedTo(room).expandedTo(form->minimumSize()));
    // On the screen: the window is moved in from an edge it crosses.
    const QRect area = availableArea(form);
    if (area.isValid() && form->testAttribute(Qt::WA_Moved)) {
        const QSize frame = form->size() + (area.size() - room);
        QPoint pos = form->pos();
        pos.setX(qMax(area.left(), qMin(pos.x(), area.right() + 1 - frame.width())));
        pos.setY(qMax(area.top(), qMin(pos.y(), area.bottom() + 1 - frame.height())));
        if (pos != form->pos())
            form->move(pos);
    }
    return wrapped;
}

QSize firstSize(const QWidget *form)
{
    // A size the window was given (its design size) stands; otherwise what
    // its contents want, never below its minimum nor below the size a new
    // window starts with (pages that scroll want less than they show).
    QSize size = form->testAttribute(Qt::WA_Resized)
                     ? form->size()
                     : form->sizeHint().expandedTo(form->minimumSize()).expandedTo(form->size());
    if (!size.isValid())
        size = form->size();
    if (!form->isWindow())
        return size;
    return size.boundedTo(roomOnScreen(form));
}

QSize pagesNeed(const QWidget *form)
{
    return form->sizeHint().expandedTo(neededSize(form)).expandedTo(form->minimumSize()).boundedTo(roomOnScreen(form));
}

bool fitsScreen(const QWidget *form)
{
    const QSize room = roomOnScreen(form);
    const QRect area = availableArea(form);
    const QSize size = form->size();
    if (size.width() > room.width() || size.height() > room.height())
        return false;
    if (form->minimumSize().width() > room.width() || form->minimumSize().height() > room.height())
        return false;
    return !area.isValid() || area.contains(form->frameGeometry().topLeft());
}

} // namespace ui

void SaveFormPosition(QWidget *form)
{
    if (!form || form->isMinimized())
        return;
    const QString name = ui::formSettingsName(form);
    try {
        settings::SettingsEditor store(false);
        store.write(name + QStringLiteral("\\Width"), form->width(), QStringLiteral("I"), ProductKey);
        store.write(name + QStringLiteral("\\Height"), form->height(), QStringLiteral("I"), ProductKey);
        store.write(name + QStringLiteral("\\Left"), form->x(), QStringLiteral("I"), ProductKey);
        store.write(name + QStringLiteral("\\Top"), form->y(), QStringLiteral("I"), ProductKey);
        store.write(name + QStringLiteral("\\Maximised"), form->isMaximized(), QStringLiteral("B"), ProductKey);
        store.commit();
    } catch (const EInOutError &e) {
        settings::reportError(e.message());
    }
}

void RestoreFormPosition(QWidget *form)
{
    if (!form)
        return;
    const QString name = ui::formSettingsName(form);
    const settings::SettingsEditor store(false);
    const QString I = QStringLiteral("I");
    if (store.read(name + QStringLiteral("\\Maximised"), false, QStringLiteral("B"), ProductKey).toBool()) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        return;
    }
    const int left = store.read(name + QStringLiteral("\\Left"), form->x(), I, ProductKey).toInt();
    const QSize first = ui::firstSize(form);
    const int width = store.read(name + QStringLiteral("\\Width"), first.width(), I, ProductKey).toInt();
    const int height = store.read(name + QStringLiteral("\\Height"), first.height(), I, ProductKey).toInt();
    const int top = store.read(name + QStringLiteral("\\Top"), form->y(), I, ProductKey).toInt();
    // A size kept from an earlier version, or from another kind of the same
    // window (a competition of another sport, with other pages), never cuts
    // what the window's pages need now: it is raised to what they want, as
    // far as the screen has room.
    QSize size(width, height);
    if (form->isWindow())
        size = size.expandedTo(ui::pagesNeed(form));
    form->resize(size);
    // A window that would open in the corner or where nobody can see it
    // opens in the middle of its owner.
    if (ui::isUsablePosition(form, QPoint(left, top)))
        form->move(left, top);
    else
        ui::centreOnOwner(form);
}

void ApplySavedFormSize(QWidget *form)
{
    if (form && ui::rememberFormSizes() && ui::isSizeable(form))
        RestoreFormPosition(form);
}

void ui::placeUnplacedWindow(QWidget *form)
{
    if (!form || !form->isWindow() || qobject_cast<QMainWindow *>(form) || form->testAttribute(Qt::WA_Moved) ||
        (form->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // The size it will show at, as showing would give it.
    if (!form->testAttribute(Qt::WA_Resized)) {
        form->adjustSize();
        form->setAttribute(Qt::WA_Resized, false);
    }
    centreOnOwner(form);
}

} // namespace pennant
