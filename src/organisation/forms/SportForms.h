#pragma once
// "Sports Administration": the list of sports and the sport form (points,
// forfeit scores, the report flag and the statistic definitions).

#include "organisation/SportAdministration.h"

#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace pennant::organisation {

class TAdminGrid;

// One sport. The opener sets SportID and shows the form; OK saves the sport
// row and the statistic lists in one transaction and closes, or shows the
// failure and stays open.
class TSportForm : public ui::Form {
    Q_OBJECT
public:
    explicit TSportForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TSportForm() override;

    int SportID = 0;

    // Reads the sport and builds the editors (done at the first showing when
    // not called before). False (after the error box) when it cannot be read.
    bool Load();

    TSportEditor *editor() const { return editor_.get(); }
    ui::FieldBindings *fields() const { return fields_; }
    QTabWidget *pages() const { return pages_; }
    QTableView *statGrid(int page) const { return grids_[size_t(page)]; }
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

public slots:
    bool OKBtnClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Connection &connection_;
    std::unique_ptr<TSportEditor> editor_;
    ui::FieldBindings *fields_ = nullptr;
    QTabWidget *pages_ = nullptr;
    std::array<QTableView *, 5> grids_{};
};

// The list of sports (limited by the edition's sport filter); Edit opens the sport.
class TEditSportForm : public ui::Form {
    Q_OBJECT
public:
    explicit TEditSportForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditSportForm() override;

    db::DataSet &sports() { return sports_; }
    TAdminGrid *grid() const { return grid_; }
    QLabel *lblCount = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnClose = nullptr;

    // Shows a sport form (modal); tests replace it to work the form themselves.
    std::function<int(TSportForm &)> showSportForm = [](TSportForm &f) { return f.exec(); };

public slots:
    void EditBtnClick();
    void Reload(const QVariant &sportId);

private:
    db::Connection &connection_;
    db::DataSet sports_;
    TAdminGrid *grid_ = nullptr;
};

} // namespace pennant::organisation
