/*
 * Asks whether a clearance notice goes by e-mail or fax and lets the user correct the address or
 * number. SetUp fills the form before it is shown, and Chosen reads it back after OK. The two edit
 * fields hold the answer; the address list is only a way to fill the e-mail field.
 */
#include "members/forms/SelectMethodForm.h"

#include "core/Terminology.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pennant::members {

TSelectMethodForm::TSelectMethodForm(QWidget *parent) : Form(parent)
{
    setObjectName(QStringLiteral("SelectMethodForm"));
    setWindowTitle(QStringLiteral("Clearance Processing"));
    setRemembersPosition(false);
    auto *root = new QVBoxLayout(this);
    PanelRecipient = new QGroupBox(QStringLiteral("Clearance will be sent to"), this);
    PanelRecipient->setObjectName(QStringLiteral("PanelRecipient"));
    auto *methods = new QHBoxLayout(PanelRecipient);
    MethodEmail = new QRadioButton(QStringLiteral("Email"), PanelRecipient);
    MethodFax = new QRadioButton(QStringLiteral("Fax"), PanelRecipient);
    auto *group = new QButtonGroup(this);
    group->addButton(MethodEmail, 0);
    group->addButton(MethodFax, 1);
    methods->addWidget(MethodEmail);
    methods->addWidget(MethodFax);
    root->addWidget(PanelRecipient);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Email Address"), this), 0, 0);
    EditEmail = new QLineEdit(this);
    EditEmail->setObjectName(QStringLiteral("EditEmail"));
    grid->addWidget(EditEmail, 1, 0);
    LabelEmail = new QLabel(QStringLiteral("Select the email address"), this);
    ListBoxEmail = new QListWidget(this);
    ListBoxEmail->setObjectName(QStringLiteral("ListBoxEmail"));
    ListBoxEmail->setMaximumHeight(90);
    grid->addWidget(LabelEmail, 2, 0);
    grid->addWidget(ListBoxEmail, 3, 0);
    // Both stay hidden until SetUp finds at least two addresses.
    LabelEmail->hide();
    ListBoxEmail->hide();
    grid->addWidget(new QLabel(QStringLiteral("Fax Number"), this), 0, 1);
    EditFax = new QLineEdit(this);
    EditFax->setObjectName(QStringLiteral("EditFax"));
    grid->addWidget(EditFax, 1, 1);
    root->addLayout(grid);
    // Works in one direction: picking a row overwrites the e-mail field, while typing in the field
    // leaves the list alone.
    connect(ListBoxEmail, &QListWidget::currentTextChanged, EditEmail, &QLineEdit::setText);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Expects a freshly built form, since rows are added to the list without clearing it.
void TSelectMethodForm::SetUp(int methodIndex, const QString &addresses, const QString &fax, const QString &recipient)
{
    // Terminology is applied before the recipient is inserted, so the name itself is not reworded.
    PanelRecipient->setTitle(ApplyTerminology(QStringLiteral("Clearance will be sent to %1 by")).arg(recipient));
    (methodIndex == 0 ? MethodEmail : MethodFax)->setChecked(true);
    // Empty lines are dropped: "A\n\nB" gives two entries and shows the list, while "A\n" gives
    // one and puts just A in the field. An empty string leaves the field empty.
    const QStringList lines = addresses.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2) {
        EditEmail->setText(addresses.trimmed());
    } else {
        LabelEmail->show();
        ListBoxEmail->show();
        for (const QString &l : lines)
            ListBoxEmail->addItem(l.trimmed());
        ListBoxEmail->setCurrentRow(0);
        EditEmail->setText(lines.first().trimmed());
    }
    EditFax->setText(fax);
}

// Both fields are returned whichever method is set, exactly as typed, so the caller picks the one
// that fits and does any trimming or checking.
void TSelectMethodForm::Chosen(QString &method, QString &address, QString &fax) const
{
    method = MethodEmail->isChecked() ? QStringLiteral("E") : QStringLiteral("F");
    address = EditEmail->text();
    fax = EditFax->text();
}

} // namespace pennant::members
