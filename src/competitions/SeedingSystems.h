#pragma once
// Seeding systems: for a knockout draw of a given size, the draw position of
// each seed (SEEDINGSYSTEMS, one row per system; SEEDSTRUCT, one row per seed).
//
// A system never leaves seed rows behind: deleting it deletes its seeds in
// the same transaction, and a new system that is cancelled takes the seed
// rows added while it was open with it, so that a later system given the same
// id starts empty.

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>

namespace pennant::competitions {

// Defaults of a new system.
inline constexpr const char *NewSeedingSystemName = "New Seeding System";
inline constexpr int NewSeedingSystemCompetitors = 256;
inline constexpr int NewSeedingSystemSeeds = 32;

// The systems by name, written back to SEEDINGSYSTEMS by ID.
QString SeedingSystemListStatement();
// The seed rows of a system (:ID) by seed number, written back to SEEDSTRUCT by STRUCTID.
QString SeedStructStatement();

// The largest ID (STRUCTID) plus 1; 1 for an empty table.
int NextSeedingSystemId(db::Connection &conn);
int NextSeedStructId(db::Transaction &tr);

// For k = 1 .. the number of seed rows: k when no row holds seed number k.
QList<int> FreeSeedNumbers(const QList<int> &seedNumbers);

// Stores a seed row of the system (draw position 0) and returns its STRUCTID.
int AddSeedRow(db::Connection &conn, int systemId, int seedNo);
// Deletes the system and its seed rows.
void DeleteSeedingSystem(db::Connection &conn, int systemId);
// Deletes the seed rows of a system that was never stored (a cancelled new one).
void DiscardSeedRows(db::Connection &conn, int systemId);

// The seeds of a system that no current competitor of the competition's
// group holds, ascending.
QList<int> FreeCompetitionSeeds(db::Connection &conn, int compId, int seedId, int groupNo);

} // namespace pennant::competitions
