#pragma once
// A label for a text of any length on one line (a file's path, a status
// line): it takes the width its layout gives it, never more, and shows what
// does not fit as an ellipsis in the middle; its tool tip holds the whole
// text. A long path therefore never widens its window.
//
//     auto *where = new ui::ElidedLabel(panel);
//     where->setFullText(path);

#include <QLabel>
#include <QString>

namespace pennant::ui {

class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString m_fullText;
};

} // namespace pennant::ui
