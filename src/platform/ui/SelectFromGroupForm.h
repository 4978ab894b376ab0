#pragma once
// The dialog that asks the user to pick one of several options: a group of
// radio buttons under a caption (the question), with OK (default), Cancel and
// Help. Each radio button carries its zero-based position. OK is enabled only
// while an option is selected. It is what the dialogs service shows for
// chooseFromList; the service gives it its texts in the customer's words, so
// the form set-up leaves them as they are.

#include "platform/ui/Form.h"

#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace pennant::ui {

class TSelectFromGroupForm : public Form {
    Q_OBJECT
public:
    explicit TSelectFromGroupForm(QWidget *parent = nullptr);

    void setQuestion(const QString &caption);   // the group's caption
    void setOptions(const QStringList &options);
    void setSelected(int index);                // -1: none
    int selected() const;                       // -1: none
    QString selectedText() const;
    void setHelpVisible(bool visible);

    QGroupBox *RadioGroupSelection = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

protected:
    // The dialog keeps its layout's size: it grows to show its whole caption.
    void changeEvent(QEvent *event) override;
    // Shown with the chosen option focused, so that the arrow keys move the
    // choice.
    void showEvent(QShowEvent *event) override;

private:
    void updateOk();
    QButtonGroup *group_ = nullptr;
    QWidget *optionsHolder_ = nullptr;
};

} // namespace pennant::ui
