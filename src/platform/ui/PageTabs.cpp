/*
 * Puts a tab widget's tabs on the left while keeping their captions horizontal. A proxy style set
 * on the tab bar alone corrects the two steps where Qt turns a side tab: measuring it and drawing
 * its label.
 */
#include "platform/ui/PageTabs.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

namespace pennant::ui {
namespace {

// Lays out and draws a side tab as a tab along the top would be: its size
// turned back, its caption drawn unturned.
class AcrossTabStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        // Qt passes a side tab's size already turned: a caption needing 120 by 24 comes as 24 by
        // 120 and goes back as 120 by 24.
        if (type == CT_TabBarTab)
            s.transpose();
        return s;
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_TabBarTabLabel) {
            if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option)) {
                // The option is const, so a copy carries the changed shape.
                QStyleOptionTab across(*tab);
                across.shape = QTabBar::RoundedNorth;
                QProxyStyle::drawControl(element, &across, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

void setPagesAtLeft(QTabWidget *pages)
{
    if (!pages)
        return;
    pages->setTabPosition(QTabWidget::West);
    QTabBar *bar = pages->tabBar();
    auto *style = new AcrossTabStyle;
    // setStyle takes no ownership, so the bar is made the parent and deletes the style.
    style->setParent(bar);
    bar->setStyle(style);
}

} // namespace pennant::ui
