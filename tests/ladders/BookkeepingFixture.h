#pragma once
// The ladder test fixture with what the competition bookkeeping tests add:
// scripted dialogs, stand-ins for the windows the routines open, and helpers
// that enter plain rows.
#include "LadderFixture.h"
#include "TestFixtureWindows.h"
#include "TestSql.h"

#include <fixtures/CompetitionDialogs.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <utility>

namespace pennant::testing {

// Stands in for one of the fixtures' outer windows for the life of the scope
// (the others stay as they were).
template <auto Window>
class ScopedWindow
{
public:
    template <class F>
    explicit ScopedWindow(F window)
    {
        windows_.*Window = std::move(window);
    }

private:
    TestFixtureWindows windows_;
};
using ScopedPickNumber = ScopedWindow<&TestFixtureWindows::onPickNumber>;
using ScopedPickList = ScopedWindow<&TestFixtureWindows::onPickList>;

class BookkeepingTest : public LadderTest
{
protected:
    // A COMP row with the given columns ("Column", value) besides its id.
    void addCompRow(int compId, const QVariantMap &cols)
    {
        QVariantMap row = cols;
        row.insert("COMP_ID", compId);
        if (!cols.contains("RECSTATUS"))
            row.insert("RECSTATUS", 1);
        pennant::test::insertRow(conn(), "COMP", row);
    }

    // A match of the competition; Cols adds or replaces columns.
    int addFixtureMatch(int compId, int groupNo, int round, int team1, int team2, const QVariantMap &cols = {})
    {
        QVariantMap m{{"COMP_ID", compId}, {"GROUPNO", groupNo}, {"ROUNDNO", round}, {"TEAM_1", team1},
                      {"TEAM_2", team2},   {"PLAYED", "F"},       {"RECSTATUS", 1}};
        for (auto it = cols.constBegin(); it != cols.constEnd(); ++it)
            m.insert(it.key(), it.value());
        const int id = ++lastMatchId;
        m.insert("MATCH_ID", id);
        pennant::test::insertRow(conn(), "MATCHES", m);
        return id;
    }

    void addMember(int playerId, const QVariant &surname, const QVariant &firstName, int clubId = 0,
                   const QVariant &internet = {})
    {
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, CLUB_ID, INTERNET) values (?, ?, ?, ?, ?)",
             {playerId, surname, firstName, clubId, internet});
    }

    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
};

} // namespace pennant::testing
