#pragma once
// The signed-in user's rights.
//
// Every user of a database has a security level (USERS.Level_); the level's
// row in LEVELS holds the rights text LevelStr, one letter per position 1 to
// 50. A position grants its area, or its kind of write (add, edit, delete:
// positions 1 to 3), when its letter is 'T' or 'Y' (either case). The
// positions are fixed by RightPosition().
//
// Nothing is granted unless it was read: before the first sign-in, for a
// level without a LEVELS row or with an empty LevelStr, and when reading the
// level fails, every area is refused. A rights text shorter than 50 letters
// refuses the positions it does not reach.
//
// Commands ask before they act, through core/Rights.h.

#include <QString>
#include <array>

namespace pennant {

namespace db { class Connection; }

// The areas of the rights text, always by name. NoArea: a write that belongs
// to no area (only its kinds are asked). Numbers 0 to 3 are no area: the
// first three positions of the rights text grant the kinds of write
// (TWriteKind below).
enum TRightArea : int {
    NoArea = -1,
    raPlayers = 4, raClearances = 5, raClubs = 6,
    raTeams = 7, raCompetitions = 8, raLadders = 9, raFixtures = 10, raCustomFixtures = 11, raResults = 12,
    raFinals = 13, raFinalsSystems = 14, raVoting = 15, raVotingSystems = 16, raGrades = 17, raGrounds = 18,
    raCompetitionTypes = 19, raAssociations = 20, raLeagues = 21, raSponsors = 22, raRegrading = 23,
    raPlayerStats = 24, raConfig = 25, raReports = 26, raArchives = 27, raExceptionDates = 28,
    raBatchProcessing = 29, raZones = 30, raTribunals = 31, raSeasons = 32, raSports = 33, raSecurity = 34,
    raFileTypes = 35, raAccreditations = 36, raDisciplines = 37, raPersonTypes = 38, raMemberTypes = 39,
    raVenueTypes = 40, raExport = 41, raUpload = 42, raEmail = 43, raAgeGroups = 44,
};
inline constexpr int RightAreaCount = 45;
inline constexpr int LevelStrLength = 50;

// The kinds of write a level grants besides its areas; or-ed together.
enum TWriteKind : unsigned {
    wkNone = 0,   // opening or reading only: the area alone
    wkAdd = 1,
    wkEdit = 2,
    wkDelete = 4,
    wkAll = wkAdd | wkEdit | wkDelete,
};

// The LevelStr position (1..50) of an area; 0 for numbers outside 4..44.
int RightPosition(int area);
// The LevelStr position of one kind of write: Add 1, Edit 2, Delete 3; 0 for
// wkNone and combinations.
int RightPosition(TWriteKind kind);

class TUserRights {
public:
    void SetUserID(const QString &userId) { UserID = userId; }
    void SetPassword(const QString &password) { Password = password; }
    void SetLevel(int level) { Level = level; }

    // Sets every flag from the LEVELS row of Level on Connection. Returns
    // false (every area refused) when the row or its text is missing or the
    // read failed.
    [[nodiscard]] bool LoadFromLevel(db::Connection &connection);
    // Sets every flag from a rights text (what LoadFromLevel does with LevelStr).
    void LoadFromLevelStr(const QString &levelStr);
    // Refuses every area and forgets the user.
    void Clear();

    bool HasRight(TRightArea area) const;
    // True when the level grants Kind (wkAll: each of the three).
    bool HasRight(TWriteKind kind) const;

    QString UserID;   // lower case
    QString Password; // as typed; kept in memory only
    int Level = 0;

private:
    std::array<bool, RightAreaCount> flags_{}; // by area number
    unsigned kinds_ = 0;                        // the kinds of write granted
};

// The program's rights object (the signed-in user's).
TUserRights &UserRights();

} // namespace pennant
