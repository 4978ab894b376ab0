#pragma once
// "Match Official Pay": the pay of a match official per official type
// (columns, the types of the chosen sport or of every sport) and grade (rows,
// with " Undefined Grade" for competitions without one). OK writes every
// cell in one transaction (a blank cell as 0) and closes; a failed save is
// shown and rolled back whole, and the window stays open. Choosing another
// sport shows its types without saving; Cancel closes without saving.

#include <platform/ui/Form.h>

#include <QVector>

#include <functional>

class QComboBox;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace pennant::db {
class Connection;
}

namespace pennant::organisation {

class TUmpirePay : public ui::Form {
    Q_OBJECT
public:
    explicit TUmpirePay(db::Connection &connection, QWidget *parent = nullptr);
    ~TUmpirePay() override;

    // Loads the grid of the chosen sport.
    void LoadGrid();
    // Writes every cell; false (shown, rolled back) on failure. Without the
    // add and edit rights nothing is written: unchanged rates pass, a changed
    // one is refused (false).
    bool SaveGrid();

    QStandardItemModel *model() const { return model_; }
    const QVector<int> &typeIds() const { return typeIds_; }
    const QVector<int> &gradeIds() const { return gradeIds_; }

    QComboBox *cbSport = nullptr;
    QTableView *PayGrid = nullptr;
    QPushButton *btnOfficialTypes = nullptr, *btnGrades = nullptr, *btnOK = nullptr, *btnCancel = nullptr;

public slots:
    void OKClick();
    void OfficialTypesClick();
    void GradesClick();

private:
    db::Connection &connection_;
    QStandardItemModel *model_ = nullptr;
    QVector<QVector<QString>> cells() const;
    QVector<int> typeIds_, gradeIds_;
    QVector<QVector<QString>> loadedCells_; // the rates as read, to know whether any was changed
};

// The match officials' payment rates (the window of the command
// UmpirePaymentsClick), modal over Parent. The menu's handler opens it; a
// window opening it itself runs it as its command (OpenAsMainCommand,
// core/MainCommand.h).
void OpenUmpirePayments(db::Connection &connection, QWidget *parent = nullptr);

} // namespace pennant::organisation
