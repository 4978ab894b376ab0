/*
 * Lets the user pick up to three sort fields, each with a direction, and converts between combo
 * box rows and the numbers of TSortChoice. OpenSortOrder fills the boxes from the caller's list,
 * and GetSortOrder turns the selection back into a record.
 */
#include "members/forms/SortbyForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pennant::members {

TSortbyForm::TSortbyForm(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("SortbyForm"));
    setWindowTitle(QStringLiteral("Sort by"));
    setFixedSize(444, 262);
    auto *group = new QGroupBox(QStringLiteral("Sort Members by"), this);
    auto *grid = new QGridLayout(group);
    const char *captions[] = {"Sort first by", "Then by", "Then by"};
    for (int l = 0; l < 3; ++l) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[l]), group), l, 0);
        auto *box = new QComboBox(group);
        box->setObjectName(QStringLiteral("SortField%1").arg(l + 1));
        box->setMaxVisibleItems(20);
        grid->addWidget(box, l, 1);
        auto *asc = new QRadioButton(QStringLiteral("Asc"), group);
        auto *desc = new QRadioButton(QStringLiteral("Desc"), group);
        // Radio buttons with one parent exclude each other, so each level needs its own group to
        // keep a separate Asc/Desc choice.
        auto *buttons = new QButtonGroup(group);
        buttons->addButton(asc, 0);
        buttons->addButton(desc, 1);
        asc->setChecked(true);
        grid->addWidget(asc, l, 2);
        grid->addWidget(desc, l, 3);
        fields_[std::size_t(l)] = box;
        asc_[std::size_t(l)] = asc;
        desc_[std::size_t(l)] = desc;
    }
    grid->setColumnStretch(1, 1);
    // "(None)" as the second level takes the third one with it.
    connect(fields_[1], &QComboBox::activated, this, [this](int index) {
        // The activated signal comes only from a choice by the user, so the setCurrentIndex calls
        // in OpenSortOrder do not trigger this.
        if (index == 0)
            fields_[2]->setCurrentIndex(0);
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { helpRequested(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
    layout->addWidget(buttons);
}

TSortbyForm::~TSortbyForm() = default;

// The first box lacks entry 0, so its rows are shifted by one. With "(None)", "Name", "Age", a
// Field1 of 2 selects row 1, "Age", and GetSortOrder returns 1 + 1 = 2. The other boxes use the
// number as the row.
void TSortbyForm::OpenSortOrder(const QStringList &fieldList, const TSortChoice &sortChoice)
{
    for (QComboBox *box : fields_)
        box->clear();
    fields_[0]->addItems(fieldList.mid(1)); // the first level is never "(None)"
    fields_[1]->addItems(fieldList);
    fields_[2]->addItems(fieldList);
    fields_[0]->setCurrentIndex(sortChoice.Field1 - 1); // 0 shows no choice
    fields_[1]->setCurrentIndex(sortChoice.Field2);
    fields_[2]->setCurrentIndex(sortChoice.Field3);
    // Only 1 means descending; other values select Asc and are read back as 0.
    const qint32 orders[] = {sortChoice.Order1, sortChoice.Order2, sortChoice.Order3};
    for (int l = 0; l < 3; ++l)
        (orders[l] == 1 ? desc_ : asc_)[std::size_t(l)]->setChecked(true);
}

TSortChoice TSortbyForm::GetSortOrder() const
{
    TSortChoice s;
    // No selection is row -1, which becomes 0 here and is raised to 0 for the other two levels.
    s.Field1 = fields_[0]->currentIndex() + 1;
    s.Field2 = std::max(0, fields_[1]->currentIndex());
    s.Field3 = std::max(0, fields_[2]->currentIndex());
    s.Order1 = desc_[0]->isChecked() ? 1 : 0;
    s.Order2 = desc_[1]->isChecked() ? 1 : 0;
    s.Order3 = desc_[2]->isChecked() ? 1 : 0;
    return s;
}

} // namespace pennant::members
