#pragma once
// "Clearance Processing": who a clearance notice goes to and how, e-mail or
// fax, with the address (one of several, chosen from a list) or the number.

#include "platform/ui/Form.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace pennant::members {

class TSelectMethodForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TSelectMethodForm(QWidget *parent = nullptr);

    // MethodIndex 0 e-mail, 1 fax; Addresses one per line (two or more are
    // offered in a list, the first chosen); Recipient named in the caption.
    void SetUp(int methodIndex, const QString &addresses, const QString &fax, const QString &recipient);
    // What was chosen: 'E' or 'F', the address, the fax number.
    void Chosen(QString &method, QString &address, QString &fax) const;

    QGroupBox *PanelRecipient = nullptr;
    QRadioButton *MethodEmail = nullptr, *MethodFax = nullptr;
    QLineEdit *EditEmail = nullptr, *EditFax = nullptr;
    QLabel *LabelEmail = nullptr;
    QListWidget *ListBoxEmail = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
};

} // namespace pennant::members
