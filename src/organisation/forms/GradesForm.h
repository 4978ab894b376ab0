#pragma once
// "Grade Administration": one grade's name, short name, division, competition
// level, match duration and loyalty points.

#include <platform/db/DataSet.h>
#include <platform/ui/RecordDialog.h>

#include <functional>

class QPushButton;

namespace pennant::organisation {

class TGradesForm : public ui::RecordDialog {
    Q_OBJECT
public:
    explicit TGradesForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TGradesForm() override;

    // Loads the levels and the grade of that id (a new grade with that id when none).
    void OpenFormWith(int gradeId);

    db::DataSet &grade() { return grade_; }
    db::DataSet &levels() { return levels_; }
    QPushButton *btnAddLevel = nullptr;

public slots:
    bool OKBtnClick() { return save(); }
    void AddLevelClick();

protected:
    void showEvent(QShowEvent *event) override;
    QString validate() override;
    void saveFailed() override;

private:
    db::Connection &connection_;
    db::DataSet grade_;
    db::DataSet levels_;
};

} // namespace pennant::organisation
