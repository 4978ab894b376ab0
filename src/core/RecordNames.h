#pragma once
// The names of a competition and of a team by their ids, read where any
// subsystem needs them for a caption.

#include <QString>

#include <optional>

namespace pennant {

namespace db { class Transaction; }

// COMP.Name of the competition; nothing when there is no such competition.
std::optional<QString> CompetitionName(db::Transaction &tr, int compId);
// TEAMS.Name of the team; nothing when there is no such team.
std::optional<QString> TeamName(db::Transaction &tr, int teamId);

} // namespace pennant
