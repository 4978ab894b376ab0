#pragma once
// "Grade Administration": one grade's name, short name, division, competition
// level, match duration and loyalty points.

#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <functional>

class QPushButton;

namespace pennant::organisation {

class TGradesForm : public ui::Form {
    Q_OBJECT
public:
    explicit TGradesForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TGradesForm() override;

    // Loads the levels and the grade of that id (a new grade with that id when none).
    void OpenFormWith(int gradeId);

    // The code editor in select mode on the competition levels (code type,
    // select mode, coaching -> the chosen code or 0); installed by the program.
    static void SetLevelChooser(std::function<int(int, bool, bool)> chooser);

    db::DataSet &grade() { return grade_; }
    db::DataSet &levels() { return levels_; }
    ui::FieldBindings *fields() const { return fields_; }
    QPushButton *btnAddLevel = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

public slots:
    bool OKBtnClick();
    void AddLevelClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::DataSet grade_;
    db::DataSet levels_;
    ui::FieldBindings *fields_ = nullptr;
};

} // namespace pennant::organisation
