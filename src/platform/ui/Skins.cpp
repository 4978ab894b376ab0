#include "platform/ui/Skins.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

namespace pennant {

namespace ui {

const QString DefaultSkinName = QStringLiteral("Coffee");

namespace {

struct Look {
    const char *name;
    QRgb window, windowText, base, alternateBase, button, buttonText, highlight, highlightedText;
};

// Our own colour sets: a warm brown, a sea blue and a soft lilac.
const Look Looks[] = {
    {"Coffee", 0xE8DCCB, 0x3B2A1E, 0xFBF6EF, 0xF1E6D6, 0xC8A883, 0x2E1F14, 0x7B4B2A, 0xFFFFFF},
    {"GlassOceans", 0xDCEBF5, 0x0E2A3F, 0xF5FAFE, 0xE6F1F9, 0x9CC3E0, 0x0B2233, 0x1F6FA8, 0xFFFFFF},
    {"Lillian", 0xEFE3F1, 0x3A1F40, 0xFCF8FD, 0xF4EAF6, 0xD3B5DA, 0x2F1834, 0x8E4A9C, 0xFFFFFF},
};

const Look &look(const QString &name)
{
    for (const Look &l : Looks)
        if (name.compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0)
            return l;
    return Looks[0];
}

} // namespace

QStringList skinNames()
{
    QStringList names;
    for (const Look &l : Looks)
        names << QString::fromLatin1(l.name);
    return names;
}

QString skinLookName(const QString &skinName)
{
    return QString::fromLatin1(look(skinName).name);
}

QPalette skinPalette(const QString &skinName)
{
    const Look &l = look(skinName);
    // The constructor derives the shades (light, dark, disabled texts) from
    // the button and window colours; the rest is set for the enabled states.
    QPalette p{QColor(l.button), QColor(l.window)};
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::WindowText, QColor(l.windowText));
        p.setColor(g, QPalette::Text, QColor(l.windowText));
        p.setColor(g, QPalette::ButtonText, QColor(l.buttonText));
        p.setColor(g, QPalette::Base, QColor(l.base));
        p.setColor(g, QPalette::AlternateBase, QColor(l.alternateBase));
        p.setColor(g, QPalette::Highlight, QColor(l.highlight));
        p.setColor(g, QPalette::HighlightedText, QColor(l.highlightedText));
        p.setColor(g, QPalette::ToolTipBase, QColor(l.base));
        p.setColor(g, QPalette::ToolTipText, QColor(l.windowText));
    }
    // Every role counts as set, so that a skinned control does not take
    // colours from its parent.
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r)
            p.setBrush(QPalette::ColorGroup(g), QPalette::ColorRole(r),
                       p.brush(QPalette::ColorGroup(g), QPalette::ColorRole(r)));
    return p;
}

void TSkinController::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (active)
            app->installEventFilter(this);
        else
            app->removeEventFilter(this);
    }
}

TSkinController::SkinFormHandler TSkinController::setSkinFormHandler(SkinFormHandler handler)
{
    std::swap(handler, handler_);
    return handler;
}

bool TSkinController::isForm(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QMdiSubWindow *>(widget->parentWidget()))
        return true;
    if (!widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

void TSkinController::skinForm(QWidget *form)
{
    QString name = skinName_;
    bool use = true;
    if (handler_)
        handler_(form, name, use);
    if (use)
        form->setProperty("pennantSkin", skinLookName(name));
}

bool TSkinController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (isForm(widget))
            skinForm(widget);
    }
    return QObject::eventFilter(watched, event);
}

TSkinController &skinController()
{
    // Never destroyed: it may outlive the application object at exit.
    static auto *controller = new TSkinController;
    return *controller;
}

} // namespace ui

namespace {

const char *SkinProperty = "pennantSkin";
const char *KeptProperty = "pennantSkinKept";

bool isGrid(const QWidget *w)
{
    return qobject_cast<const QTableView *>(w) || qobject_cast<const QTreeView *>(w);
}

bool keepsOwnLook(const QWidget *w)
{
    if (isGrid(w))
        return true;
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->objectName().toUpper() == QLatin1String("PNLHEADER") ||
               g->palette().color(QPalette::Window) == QColor(Qt::red);
    return false;
}

bool getsSkin(const QWidget *w)
{
    return qobject_cast<const QGroupBox *>(w) || qobject_cast<const QLabel *>(w) ||
           qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QDateTimeEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QListView *>(w) || qobject_cast<const QTabWidget *>(w);
}

// The widgets of a form below Parent, in order, without windows of their own
// and without what lies inside a grid.
void collect(QWidget *parent, QList<QWidget *> &out)
{
    for (QObject *o : parent->children()) {
        if (!o->isWidgetType())
            continue;
        auto *w = static_cast<QWidget *>(o);
        if (w->isWindow())
            continue;
        out << w;
        if (!isGrid(w))
            collect(w, out);
    }
}

// The control's present colours, every role counted as its own, so that a
// skin given to a parent later does not reach it.
void keepLook(QWidget *w)
{
    if (w->property(KeptProperty).toBool())
        return;
    QPalette p = w->palette();
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r)
            p.setBrush(QPalette::ColorGroup(g), QPalette::ColorRole(r),
                       p.brush(QPalette::ColorGroup(g), QPalette::ColorRole(r)));
    w->setPalette(p);
    w->setProperty(KeptProperty, true);
}

} // namespace

void ApplySkinToForm(QWidget *form, const QString &skinName)
{
    if (!form)
        return;
    QList<QWidget *> widgets;
    collect(form, widgets);
    // Those that keep their look are fixed first, before any parent changes.
    QList<QWidget *> skinned;
    for (QWidget *w : widgets) {
        if (keepsOwnLook(w))
            keepLook(w);
        else if (getsSkin(w))
            skinned << w;
    }
    const QPalette palette = ui::skinPalette(skinName);
    const QString name = ui::skinLookName(skinName);
    for (QWidget *w : skinned) {
        w->setPalette(palette);
        w->setProperty(SkinProperty, name);
    }
}

} // namespace pennant
