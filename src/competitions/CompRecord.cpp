/*
 * Checks and completes a competition record before it is saved, and brings dependent data into
 * line when it is posted. Both entry points work on the caller's data set and its transaction,
 * starting that transaction if needed and leaving the commit to the caller. PrepareCompForSave
 * stops at the first refusal, but values filled in before it stay in the record. CompBeforePost
 * writes to the registrations only if the number of finals qualifiers differs from the one at
 * load.
 */
#include "competitions/CompRecord.h"

#include <core/Terminology.h>
#include <platform/db/Statements.h>

namespace pennant::competitions {

namespace {

// Null, empty text and blanks count as empty. A stored 0 does not, since its text is "0".
bool empty(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// Null reads as 0, so a null and a 0 compare as equal in the checks below.
int intOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

QString MakeUniqueAbbreviation(db::Transaction &tr, const QString &name)
{
    // For "Netball" the tries are Net, Net1, Net2; the digits are added to the base each time, not
    // to the previous try.
    const QString base = name.left(3);
    QString candidate = base;
    for (int i = 1;; ++i) {
        if (db::scalarInt(tr, QStringLiteral("Select Count(Comp_ID) from Comp where Upper(Abbreviation)=:ABB"),
                          {candidate.toUpper()}) == 0)
            return candidate;
        candidate = base + QString::number(i);
    }
}

std::optional<TSaveRefusal> PrepareCompForSave(db::DataSet &comp, const TCompSaveContext &context)
{
    if (empty(comp.value(QStringLiteral("START_DATE")))) {
        if (context.roundDatesOpen && context.firstRoundDate.isValid())
            comp.setValue(QStringLiteral("START_DATE"), context.firstRoundDate);
        else
            return TSaveRefusal{QStringLiteral("Please enter a start date for this competition.")};
    }
    const QString nameRefusal = QStringLiteral("Please enter a name for the competition.");
    if (empty(comp.value(QStringLiteral("NAME"))))
        return TSaveRefusal{nameRefusal};
    const QString name = comp.value(QStringLiteral("NAME")).toString();
    if (empty(comp.value(QStringLiteral("LADDER_NAME"))))
        comp.setValue(QStringLiteral("LADDER_NAME"), name);
    if (empty(comp.value(QStringLiteral("ABBREVIATION")))) {
        db::Transaction &tr = comp.transaction();
        // The uniqueness query needs an active transaction, and the data set may not have started
        // one yet.
        if (!tr.isActive())
            tr.start();
        comp.setValue(QStringLiteral("ABBREVIATION"), MakeUniqueAbbreviation(tr, name));
    }
    const int style = intOf(comp.value(QStringLiteral("COMPSTYLE")));
    // Styles 2 and 3 are complete at this point; the fixture, ladder, team and age checks below do
    // not apply to them.
    if (style == 2 || style == 3)
        return std::nullopt;
    const bool drawn = comp.value(QStringLiteral("STARTED")).toString().trimmed() == QLatin1String("T");
    // With 18 rounds at load and 20 entered, the field goes back to 18 and the save is refused; a
    // second attempt then passes this check.
    if (drawn && intOf(comp.value(QStringLiteral("NUM_ROUNDS"))) != context.roundsAtLoad) {
        comp.setValue(QStringLiteral("NUM_ROUNDS"), context.roundsAtLoad);
        return TSaveRefusal{ApplyTerminology(QStringLiteral(
                                "A fixture has been drawn up for this competition. You can only change the number "
                                "of rounds by re-drawing the fixture")),
                            true};
    }
    if (drawn && intOf(comp.value(QStringLiteral("NUM_TEAMS"))) != context.teamsAtLoad) {
        comp.setValue(QStringLiteral("NUM_TEAMS"), context.teamsAtLoad);
        return TSaveRefusal{ApplyTerminology(QStringLiteral(
                                "A fixture has been drawn up for this competition. You can only change the number "
                                "of teams by adding/transferring")),
                            true};
    }
    if (empty(comp.value(QStringLiteral("LADDER_ID"))))
        return TSaveRefusal{ApplyTerminology(QStringLiteral("Please select a ladder type before saving the competition"))};
    if (empty(comp.value(QStringLiteral("NUM_TEAMS"))))
        return TSaveRefusal{ApplyTerminology(QStringLiteral("Please enter the number of teams in this competition"))};
    if (empty(comp.value(QStringLiteral("COMPAGELEVEL"))))
        return TSaveRefusal{QStringLiteral("Please enter an age group level for this competition")};
    return std::nullopt;
}

void CompBeforePost(db::DataSet &comp, int finalsQualsAtLoad)
{
    if (intOf(comp.value(QStringLiteral("COMPSTYLE"))) == 3) {
        // Four groups of 5 need 20 teams: 16 is raised to 20, while 24 stays.
        const int product =
            intOf(comp.value(QStringLiteral("NUMGROUPS"))) * intOf(comp.value(QStringLiteral("TEAMSPERGROUP")));
        if (intOf(comp.value(QStringLiteral("NUM_TEAMS"))) < product)
            comp.setValue(QStringLiteral("NUM_TEAMS"), product);
    }
    const int quals = intOf(comp.value(QStringLiteral("FINALS_QUALS")));
    if (quals == finalsQualsAtLoad)
        return;
    db::Transaction &tr = comp.transaction();
    if (!tr.isActive())
        tr.start();
    const QVariant compId = comp.value(QStringLiteral("COMP_ID"));
    // With 5 qualifiers, a FinalsQual of 5 gets 'T' and 4 gets 'F'. A null FinalsQual meets
    // neither condition and keeps its flag. With 0 there is no threshold and every registration
    // gets 'T'.
    if (quals != 0) {
        db::exec(tr, QStringLiteral("Update RegPlay Set Finals='T' where Comp_ID=:C and FinalsQual>=:N"),
                 {compId, quals});
        db::exec(tr, QStringLiteral("Update RegPlay Set Finals='F' where Comp_ID=:C and FinalsQual<:N"),
                 {compId, quals});
    } else {
        db::exec(tr, QStringLiteral("Update RegPlay Set Finals='T' where Comp_ID=:C"), {compId});
    }
}

} // namespace pennant::competitions
