#pragma once
// "Edit Ladder Notes": the notes of one ladder (competition, round, pool),
// printed on the ladder reports and uploaded to the web.
#include "platform/ui/RecordDialog.h"

#include <platform/db/DataSet.h>

namespace pennant {

namespace db { class Connection; }

class TLadderNotesForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    explicit TLadderNotesForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TLadderNotesForm() override;

    // Opens the notes (a new row when there are none yet); the caller shows the form.
    void OpenFormWith(int compId, int roundNo, int groupNo);
    // OK: stores the notes (the add right for a round's first note, the
    // edit right for a stored one) in one transaction and closes; false
    // (open, nothing written) when the save failed.
    bool OkClick() { return save(); }
    void CancelClick() { reject(); }

    db::DataSet FIBNotes;

protected:
    QString validate() override;

private:
    db::Connection &conn_;
};

} // namespace pennant
