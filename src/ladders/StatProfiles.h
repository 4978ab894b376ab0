#pragma once
// Statistics profiles: named per-sport sets of statistics (STATPROFILE with
// its STATDEFINITION rows) that competitions take their active statistics
// from, and the career flag of season statistic codes.
//
// Every routine works inside the caller's transaction and commits nothing;
// the windows commit each command as one action. Bad input throws
// std::invalid_argument with a message for the user, before anything is
// written.
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pennant {

// The code types of the profile window's tabs, in tab order.
inline const QList<int> StatProfileCodeTypes{-4, -5, -7, -6, -8};
inline constexpr int RoundStatsCodeType = -6;

// A new profile of the sport ("New Profile", not advanced, automatic rebuild
// on) with its id from the profile generator. Returns the id.
int CreateStatProfile(db::Transaction &tr, int sportId, const QString &name = QStringLiteral("New Profile"));

// Deletes the profile's STATPROFILE and STATDEFINITION rows.
void DeleteStatProfile(db::Transaction &tr, int profileId);

// Adds a definition for each statistic code (by STATCODES.UNIQUEID) of the
// code type, then renumbers. Codes already in the profile are left alone.
// Returns the number added.
int AddStatDefinitions(db::Transaction &tr, int profileId, int codeType, const QList<int> &uniqueIds,
                       const QString &lang = QStringLiteral("EN"));
// Removes the definitions of the code ids, then renumbers. Returns the count.
int RemoveStatDefinitions(db::Transaction &tr, int profileId, int codeType, const QList<int> &codeIds);
// DISPLAYORDER = 0-based position of each definition of the code type.
void RenumberStatDefinitions(db::Transaction &tr, int profileId, int codeType);
// Swaps the definition's order with the one before (Up) or after; false
// (nothing changed) at either end or when the code is not in the profile.
[[nodiscard]] bool MoveStatDefinition(db::Transaction &tr, int profileId, int codeType, int codeId, bool up);
// The code ids of the code type in display order.
QList<int> StatDefinitionOrder(db::Transaction &tr, int profileId, int codeType);

// Makes the player season statistic the profile's default sort (SortDir 0
// ascending, 1 descending) and clears the others.
void SetDefaultSortStat(db::Transaction &tr, int profileId, int codeId, int sortDir);
void RemoveDefaultSortStat(db::Transaction &tr, int profileId, int codeId);
// Whether "Change Calculated Status" applies: exactly one statistic chosen on
// a match statistics tab (-4, -5) whose code is calculated.
bool CanChangeCalculatedStatus(db::Transaction &tr, int profileId, int codeType, const QList<int> &codeIds);
// Flips CALC (only for a calculated code; false otherwise) / UPLOADTOWEB.
bool ToggleStatCalculated(db::Transaction &tr, int profileId, int codeType, int codeId);
void ToggleStatUploadToWeb(db::Transaction &tr, int profileId, int codeType, int codeId);
// The top-N size as typed: a whole number above 0, else std::invalid_argument.
void SetStatTopN(db::Transaction &tr, int profileId, int codeType, int codeId, const QString &typed);
void SetStatDisplayName(db::Transaction &tr, int profileId, int codeType, int codeId, const QString &name);

// Applies the profile to the chosen competitions (ids as texts; 0 and texts
// that are no number are skipped). Progress gets each competition's name.
// Returns the number applied; nothing chosen changes nothing.
int ApplyStatProfileToChosen(db::Transaction &tr, int profileId, const QStringList &compIds,
                             const QString &clientId = {},
                             const std::function<void(const QString &)> &progress = {});
// The profile window's data sets in Language: the profile with ProfileName
// and SportName (parameter :ProfileID), and the statistics of a kind
// (parameter :CodeType) the profile holds, in display order, and those of its
// sport it does not hold (parameter :ProfileID both).
QString StatProfileSelect(const QString &language);
QString ProfileActiveStatsSelect(const QString &language);
QString ProfileInactiveStatsSelect(const QString &language);
// The profile list in Language: those of the edition's sports (Restriction,
// the client's sport filter "where ..." on the sports table, as it is kept;
// one unfit to follow "from Sports" throws EPYCException, see
// ClientSportFilterProblem) or, without one, those of Sport when OneSport is
// set, else all; by name.
QString StatProfilesSelect(const QString &language, const QString &restriction, bool oneSport, int sport);
// The pick list of competitions for a profile's sport.
QString StatProfileCompetitionsSQL(int sportId);

// Career statistics: the flag of the chosen codes (by UNIQUEID).
void SetCareerStatFlag(db::Transaction &tr, const QList<int> &uniqueIds, bool on);
// Marks career statistics as configured (closing the set-up window).
void MarkCareerStatsConfigured(db::Transaction &tr);
// The sports by id with SportName in Language.
QString StatSportsSelect(const QString &language);
// The career set-up's lists in Language: the season statistic codes of a sport (parameter :SportID) that are career
// statistics (Career true) or not (StatName).
QString CareerStatCodesSelect(const QString &language, bool career);
// The current career levels (codes of type -21) by CodeID.
QString CareerLevelsSelect();

} // namespace pennant
