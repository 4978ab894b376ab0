#pragma once
// The ladder test fixture with what the competition bookkeeping tests add:
// scripted dialogs, stand-ins for the windows the routines open, and helpers
// that enter plain rows.
#include "LadderFixture.h"

#include <fixtures/CompetitionDialogs.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <utility>

namespace pennant::testing {

// Installs a window hook for the life of the scope, then puts back the one before.
template <typename Hook, Hook (*Set)(Hook)>
class ScopedHook
{
public:
    explicit ScopedHook(Hook hook) : previous_(Set(std::move(hook))) {}
    ~ScopedHook() { Set(std::move(previous_)); }
    ScopedHook(const ScopedHook &) = delete;
    ScopedHook &operator=(const ScopedHook &) = delete;

private:
    Hook previous_;
};
using ScopedPickNumber = ScopedHook<PickNumberDialog, &SetPickNumberDialog>;
using ScopedSwapNumbers = ScopedHook<SwapNumbersDialog, &SetSwapNumbersDialog>;
using ScopedAutofill = ScopedHook<RoundDateAutofillDialog, &SetRoundDateAutofillDialog>;
using ScopedFixtureRepair = ScopedHook<FixtureRepairDialog, &SetFixtureRepairDialog>;
using ScopedPickList = ScopedHook<PickListDialog, &SetPickListDialog>;

class BookkeepingTest : public LadderTest
{
protected:
    // A COMP row with the given columns ("Column", value) besides its id.
    void addCompRow(int compId, const QVariantMap &cols)
    {
        QStringList names{"COMP_ID"}, marks{"?"};
        QVariantList values{compId};
        for (auto it = cols.constBegin(); it != cols.constEnd(); ++it) {
            names << it.key();
            marks << "?";
            values << it.value();
        }
        if (!cols.contains("RECSTATUS")) {
            names << "RECSTATUS";
            marks << "?";
            values << 1;
        }
        exec("insert into COMP (" + names.join(',') + ") values (" + marks.join(',') + ")", values);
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
        QStringList names, marks;
        QVariantList values;
        for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
            names << it.key();
            marks << "?";
            values << it.value();
        }
        exec("insert into MATCHES (" + names.join(',') + ") values (" + marks.join(',') + ")", values);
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
