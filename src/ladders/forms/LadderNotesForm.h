#pragma once
// "Edit Ladder Notes": the notes of one ladder (competition, round, pool),
// printed on the ladder reports and uploaded to the web.
#include "platform/ui/Form.h"

#include <platform/db/DataSet.h>

class QLabel;
class QPlainTextEdit;

namespace pennant {

namespace db { class Connection; }
namespace ui { class FieldBindings; }

class TLadderNotesForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TLadderNotesForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TLadderNotesForm() override;

    // Opens the notes (a new row when there are none yet); the caller shows the form.
    void OpenFormWith(int compId, int roundNo, int groupNo);
    // OK: stores the notes and closes; false (open) when the save failed.
    bool OkClick();
    void CancelClick();

    ui::FieldBindings *fields() const { return Fields; }

    db::DataSet FIBNotes;

private:
    db::Connection &conn_;
    ui::FieldBindings *Fields = nullptr;
};

} // namespace pennant
