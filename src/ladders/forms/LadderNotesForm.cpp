/*
 * Edits the note kept for one competition, round and group. The constructor opens the data set on
 * a key of zeros and builds the fields over it; OpenFormWith then reopens it on the real key and
 * leaves it in edit or insert state. validate relies on that state to choose which right to check.
 */
#include "ladders/forms/LadderNotesForm.h"

#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/RoundDates.h"
#include "ladders/LadderView.h"

#include <platform/db/Connection.h>

namespace pennant {

using ui::FieldKind;

TLadderNotesForm::TLadderNotesForm(db::Connection &conn, QWidget *parent)
    : ui::RecordDialog(parent), FIBNotes(conn), conn_(conn)
{
    setObjectName(QStringLiteral("LadderNotesForm"));
    setWindowTitle(QStringLiteral("Edit Ladder Notes"));
    setSavePhrase(QStringLiteral("updating ladder notes"));
    registerDataSet(QStringLiteral("FIBNotes"), FIBNotes);
    FIBNotes.setSelectSql(LadderNotesSelect());
    // These three columns identify the row to write, so a new row needs all of them filled in.
    FIBNotes.setUpdateTable(QStringLiteral("LADDERNOTES"),
                            {QStringLiteral("COMPID"), QStringLiteral("ROUNDNO"), QStringLiteral("GROUPNO")});
    FIBNotes.setParam(QStringLiteral("CompID"), 0);
    FIBNotes.setParam(QStringLiteral("RoundNo"), 0);
    FIBNotes.setParam(QStringLiteral("GroupNo"), 0);
    FIBNotes.open();
    buildRecord(FIBNotes,
                {{"COMPNAME", "Competition :", FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
                 {"ROUNDNO", "Round:", FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
                 {"GROUPNAME", "Pool:", FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
                 {"NOTES", "Notes (for printing on ladder reports and uploading to the Web)"}});
    resize(520, 360);
}

TLadderNotesForm::~TLadderNotesForm()
{
    // A transaction still active when the form goes away is rolled back, dropping whatever was not
    // committed.
    if (FIBNotes.transaction().isActive())
        FIBNotes.transaction().rollback();
}

void TLadderNotesForm::OpenFormWith(int compId, int roundNo, int groupNo)
{
    // The parameters take effect through the reopen, which runs the select again for the new key.
    FIBNotes.close();
    FIBNotes.setParam(QStringLiteral("CompID"), compId);
    FIBNotes.setParam(QStringLiteral("RoundNo"), roundNo);
    FIBNotes.setParam(QStringLiteral("GroupNo"), groupNo);
    FIBNotes.open();
    if (!FIBNotes.isEmpty()) {
        FIBNotes.edit();
        return;
    }
    // With no stored note, the row starts with the key just searched for.
    FIBNotes.append();
    FIBNotes.setValue(QStringLiteral("COMPID"), compId);
    FIBNotes.setValue(QStringLiteral("ROUNDNO"), roundNo);
    FIBNotes.setValue(QStringLiteral("GROUPNO"), groupNo);
    // No fetched row supplies the two read-only names here, so they are looked up.
    FIBNotes.setValue(QStringLiteral("COMPNAME"),
                      fixtures::GetCompFieldValue(conn_, compId, QStringLiteral("Ladder_Name")).toString());
    FIBNotes.setValue(QStringLiteral("GROUPNAME"), fixtures::GetGroupName(conn_, compId, groupNo));
}

// A refused right leaves through the exception; the empty result is reached only when the check
// passes.
QString TLadderNotesForm::validate()
{
    // The round's first note adds a row; a stored one is changed.
    if (!AllowedWrite(NoArea, FIBNotes.state() == db::DataSetState::Insert ? wkAdd : wkEdit))
        throw Shown{};
    return {};
}

} // namespace pennant
