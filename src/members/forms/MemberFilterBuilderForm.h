#pragma once
// "Member Filter Builder" ("Add/Edit member filters" of the member list): the
// conditions of the list's own filter, one row each (column, operator,
// value, Remove), "Add Condition", and whether all or any must hold. The
// caller gives the list's columns and the filter in force, shows the dialog
// and reads the filter back after OK (see members/MemberFilterBuilder.h).

#include "members/MemberFilterBuilder.h"
#include "platform/ui/Form.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pennant::members {

class TMemberFilterBuilderForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TMemberFilterBuilderForm(QWidget *parent = nullptr);

    void OpenFilter(const QList<TFilterColumn> &columns, const TMemberFilter &filter);
    TMemberFilter GetFilter() const;

    // One condition's editors.
    struct Row {
        QComboBox *column = nullptr;
        QComboBox *op = nullptr;
        QLineEdit *value = nullptr;
        QPushButton *remove = nullptr;
    };
    const QList<Row> &rows() const { return rows_; }
    QRadioButton *AllConditions = nullptr, *AnyCondition = nullptr;
    QPushButton *btnAddCondition = nullptr;
    void AddCondition(const TFilterCondition &condition = {});
    void RemoveCondition(int row);

private:
    void fillOperators(Row &row, TFilterOperator wanted);
    void layOut();

    QList<TFilterColumn> columns_;
    QList<Row> rows_;
    QGridLayout *grid_ = nullptr;
};

} // namespace pennant::members
