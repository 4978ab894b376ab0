#pragma once
// The officials of a competition (OFFICIALS rows of entity type 4), the
// activation of a statistics profile for it, and the result types of its
// cricket scoring template: the statements and the commands without windows.

#include <platform/db/Connection.h>

#include <QString>

#include <functional>

namespace pennant::competitions {

// The competition's current officials with name and position (:CompID).
QString CompOfficialsSql(const QString &language);
// Removes the official from the list: the row stays, marked removed. True when written.
[[nodiscard]] bool RemoveCompOfficial(db::Connection &conn, int officialId, const QString &name, const QString &position);

// The cricket template's result types with names (:ResultID).
QString CricketResultTypesSql();
// Every result type (the choice of the opponent's matching result).
QString ResultTypeNamesSql();

// What the profile activation uses of the statistics subsystem.
struct TStatProfileServices
{
    // Commits the competition record first ("updating competition data"); false stops.
    std::function<bool()> commitRecord;
    // Rebuilds the competition's season statistics; true when it succeeded.
    std::function<bool(int sportId, int compId)> rebuildPlayerStats;
    QString clientId;
};

// "Activate this stats Profile": asks, applies the profile to the
// competition's active statistics (one transaction), tells it was applied;
// when the competition has season statistics they are marked for a rebuild
// and the user may rebuild them now (rights Player stats, Add and Delete).
// True when the profile was applied.
bool ActivateStatProfile(db::Connection &conn, int compId, int sportId, int profileId,
                         const TStatProfileServices &services);

} // namespace pennant::competitions
