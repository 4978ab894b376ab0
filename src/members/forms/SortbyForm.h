#pragma once
// "Sort by": up to three sort fields of the member list with their
// directions. The caller gives its choice list (entry 0 "(None)") and the
// current record, shows the dialog and reads the record back after OK.

#include "members/MemberList.h"
#include "platform/ui/Form.h"

#include <array>

class QComboBox;
class QRadioButton;

namespace pennant::members {

class TSortbyForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TSortbyForm(QWidget *parent = nullptr);
    ~TSortbyForm() override;

    void OpenSortOrder(const QStringList &fieldList, const TSortChoice &sortChoice);
    TSortChoice GetSortOrder() const;

    QComboBox *fieldBox(int level) const { return fields_[std::size_t(level)]; }
    QRadioButton *descendingButton(int level) const { return desc_[std::size_t(level)]; }

private:
    std::array<QComboBox *, 3> fields_{};
    std::array<QRadioButton *, 3> asc_{}, desc_{};
};

} // namespace pennant::members
