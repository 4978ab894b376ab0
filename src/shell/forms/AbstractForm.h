#pragma once
// A base form for windows that report their own class name as text.

#include "platform/ui/Form.h"

#include <QString>

namespace pennant {

class TAbstractForm : public ui::Form {
    Q_OBJECT
public:
    explicit TAbstractForm(QWidget *parent = nullptr);
    // The object's class name (of its most derived class with Q_OBJECT),
    // without namespace.
    virtual QString GetClassNameText() const;
};

} // namespace pennant
