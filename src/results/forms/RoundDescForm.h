#pragma once
// "Edit Round Description": the abbreviation and description of one round of
// one pool of a competition (ROUNDDESC). The row is kept in memory until OK
// writes it as one action; a failed save stays open with its error and
// writes nothing.
#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/RecordDialog.h>

class QLabel;
class QVBoxLayout;

namespace pennant::results {

class TRoundDescForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    explicit TRoundDescForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TRoundDescForm() override;

    // CompID 0: the competition and pool are chosen in the window.
    void OpenFormWith(int compId, int roundNo, int groupNo);
    // OK: true when saved (the window then closes with Accepted). A missing
    // right or value throws EPYCException (OK shows it); a failed write is
    // shown and gives false.
    bool Save();
    void CancelEntry() { reject(); }

    bool isNewRow() const { return newRow_; }
    ui::FieldBindings &fields() { return *RecordDialog::fields(); }
    db::DataSet &roundDesc() { return FIBRoundDescQuery; }
    db::DataSet &pools() { return FIBGroupsQuery; }
    QLabel *noteLabel() const { return note_; }

    db::DataSet FIBRoundDescQuery;
    db::DataSet FIBCompQuery;
    db::DataSet FIBGroupsQuery;

public slots:
    void reject() override;

protected:
    QString validate() override;
    void store() override;
    QString failureText(const QString &message) const override;
    void saveFailed() override;
    void afterSave() override { newRow_ = false; }

private:
    void openPools(int compId);
    // The rights and the values a save needs; throws EPYCException.
    void checkEntry();

    db::Connection &conn_;
    db::DataSetSubscription sub_;
    QVBoxLayout *content_ = nullptr;
    QLabel *note_ = nullptr;
    bool newRow_ = false;
    bool compChoosable_ = false;
    int poolsOf_ = -1;
};

} // namespace pennant::results
