#pragma once
// "Edit Round Description": the abbreviation and description of one round of
// one pool of a competition (ROUNDDESC). The row is kept in memory until OK
// writes it as one action; a failed save stays open with its error and
// writes nothing.
#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <memory>

class QLabel;
class QPushButton;

namespace pennant::results {

class TRoundDescForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TRoundDescForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TRoundDescForm() override;

    // CompID 0: the competition and pool are chosen in the window.
    void OpenFormWith(int compId, int roundNo, int groupNo);
    // OK: true when saved (the window then closes with Accepted).
    bool Save();
    void CancelEntry();

    bool isNewRow() const { return newRow_; }
    ui::FieldBindings &fields() { return *fields_; }
    db::DataSet &roundDesc() { return FIBRoundDescQuery; }
    db::DataSet &pools() { return FIBGroupsQuery; }
    QLabel *noteLabel() const { return note_; }

    db::DataSet FIBRoundDescQuery;
    db::DataSet FIBCompQuery;
    db::DataSet FIBGroupsQuery;

private:
    void openPools(int compId);

    db::Connection &conn_;
    std::unique_ptr<ui::FieldBindings> fields_;
    db::DataSetSubscription sub_;
    QLabel *note_ = nullptr;
    bool newRow_ = false;
    bool compChoosable_ = false;
    int poolsOf_ = -1;
};

} // namespace pennant::results
