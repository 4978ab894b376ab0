#pragma once
// Which matches go to the live-scoring services and which competitions to the
// 3x3 platform: the flags the upload flags frame shows and sets.
//
//   db::Transaction tr(conn);
//   int changed = ApplyUploadFlag(tr, PlaytraceKind, {1234, 1235}, true);
//   tr.commit();
//
// Kind 0 (Tallyboard) writes MATCHES.UploadtoTYX, kind 1 (Playtrace)
// MATCHES.UploadtoPTX, kind 2 (3x3) COMP.Uploadto3x3; the same columns the
// match status editor and the venue window's Matches page set.

#include <QList>
#include <QString>

namespace pennant::db {
class Transaction;
}

namespace pennant::sync {

// The current competitions with their league ("Tournament").
QString UploadFlagCompetitionsSelect();
// The current matches of the current competition :CID with team and venue names.
QString UploadFlagMatchesSelect();
// The flag column of a kind: "UploadtoTYX", "UploadtoPTX" or "Uploadto3x3".
QString UploadFlagColumn(int kind);

// Sets ('T') or clears ('F') the kind's flag of the matches (kinds 0 and 1) or
// competitions (kind 2) given, in the caller's transaction. Returns how many
// rows changed: for matches only those that held the other value count; for
// competitions every row written counts.
int ApplyUploadFlag(db::Transaction &tr, int kind, const QList<int> &ids, bool set);

} // namespace pennant::sync
