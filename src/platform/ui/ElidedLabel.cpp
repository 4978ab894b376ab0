/*
 * Shows one line of text shortened to the label's width, worked out again on a new text and on a
 * resize.
 */
#include "platform/ui/ElidedLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace pennant::ui {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    // Ignored keeps the layout from using the text's width as a size hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(1);
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    elide();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    const int room = qMax(40, contentsRect().width());
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, room));
    setToolTip(text() == m_fullText ? QString() : m_fullText);
}

} // namespace pennant::ui
