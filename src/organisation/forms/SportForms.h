#pragma once
// "Sports Administration": the list of sports and the sport form (points,
// forfeit scores, the report flag and the statistic definitions).

#include "organisation/SportAdministration.h"

#include <platform/db/DataSet.h>
#include <platform/ui/ListEditForm.h>
#include <platform/ui/RecordDialog.h>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace pennant::organisation {

// One sport. The opener sets SportID and shows the form; OK saves the sport
// row and the statistic lists in one transaction and closes, or shows the
// failure and stays open.
class TSportForm : public ui::RecordDialog {
    Q_OBJECT
public:
    explicit TSportForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TSportForm() override;

    int SportID = 0;

    // Reads the sport and builds the editors (done at the first showing when
    // not called before). False (after the error box) when it cannot be read.
    bool Load();

    TSportEditor *editor() const { return editor_.get(); }
    QTabWidget *pages() const { return pages_; }
    QTableView *statGrid(int page) const { return grids_[size_t(page)]; }

public slots:
    bool OKBtnClick() { return editor_ && save(); }
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void store() override;
    void saveFailed() override;

private:
    db::Connection &connection_;
    std::unique_ptr<TSportEditor> editor_;
    QTabWidget *pages_ = nullptr;
    std::array<QTableView *, 5> grids_{};
};

// The list of sports (limited by the edition's sport filter); Edit opens the sport.
class TEditSportForm : public ui::ListEditForm {
    Q_OBJECT
public:
    explicit TEditSportForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditSportForm() override;

    db::DataSet &sports() { return sports_; }

    // Shows a sport form (modal); tests replace it to work the form themselves.
    std::function<int(TSportForm &)> showSportForm = [](TSportForm &f) { return f.exec(); };

public slots:
    void EditBtnClick();
    void Reload(const QVariant &sportId);

private:
    QVariant openSportForm();
    db::Connection &connection_;
    db::DataSet sports_;
};

} // namespace pennant::organisation
