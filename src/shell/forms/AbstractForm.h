#pragma once
// A base form for windows that report their own class name as text.

#include <QDialog>
#include <QString>

namespace pennant {

class TAbstractForm : public QDialog {
    Q_OBJECT
public:
    explicit TAbstractForm(QWidget *parent = nullptr);
    // The object's class name (of its most derived class with Q_OBJECT),
    // without namespace.
    virtual QString GetClassNameText() const;
};

} // namespace pennant
