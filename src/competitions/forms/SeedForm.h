#pragma once
// "Seeding Systems": one seeding system's seeds (seed number and draw
// position), edited in the grid; its name and sizes are the list editor's
// current row.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/RecordDialog.h>

#include <QList>

class QLabel;
class QPushButton;
class QTableView;

namespace pennant::competitions {

class TSeedForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    // System: the list editor's data set, positioned on the system edited.
    // IsNew: the system row is new (not stored yet).
    TSeedForm(db::Connection &conn, db::DataSet &system, bool isNew, QWidget *parent = nullptr);
    ~TSeedForm() override;

    void OpenFormWith(int id);
    // The seed number of a new row: 0 with no free number, -1 cancelled.
    int PickSeedNumber();
    QList<int> FreeSeedNumbers() const;

    void btnAddClick();
    void btnDeleteClick();
    bool btnOKClick() { return save(); }
    void btnCancelClick();

    db::DataSet &seeds() { return seeds_; }
    QTableView *grid() const { return grid_; }
    QWidget *editor(const QString &field) const { return fields() ? fields()->editor(field) : nullptr; }
    QPushButton *addButton() const { return add_; }
    QPushButton *deleteButton() const { return delete_; }
    QString countText() const;
    int seedBound() const { return seedBound_; }
    int positionBound() const { return positionBound_; }

public slots:
    void reject() override;

protected:
    // Offers the row count as the number of seeds when they differ.
    QString validate() override;
    // The seeds and the seeding system as one action (they share the
    // system's transaction).
    void store() override;
    void rollBackSave(bool posted) override;
    void saveFailed() override;

private:
    void afterOpen();
    int currentNumSeeds() const;
    void followBounds();

    db::Connection &conn_;
    db::DataSet &system_;
    bool isNew_;
    int id_ = 0;
    bool done_ = false;
    db::DataSet seeds_;
    QTableView *grid_ = nullptr;
    QLabel *count_ = nullptr;
    QPushButton *add_ = nullptr, *delete_ = nullptr;
    int seedBound_ = 1;
    int positionBound_ = 0;
    db::DataSetSubscription follower_;
};

} // namespace pennant::competitions
