#pragma once
// The competition list's routines without a window: the defaults of a new
// competition, the groups written when the wizard finishes, the deletion of a
// competition (soft, or hard for the purge), its duplication, and the texts
// and statements the list and its dialogs are built from.
//
// Each routine that writes is one action: one transaction of its own that
// commits at its end or rolls back whole (the failure passes to the caller as
// db::DbError or EPYCException).

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace pennant::competitions {

// The list's filters: League 0 all leagues, Season -1 no season filter,
// Current the current (RecStatus 1) or the historical (0) competitions.
struct TCompListFilter
{
    int leagueId = 0;
    int seasonId = -1;
    bool current = true;
};

// The where part of the list's statement for Filter (values are whole numbers).
QString CompListWherePart(const TCompListFilter &filter);
// The list's whole statement; LanguageSuffix "EN", "FR" or "ES"; StyleWords the
// translated "Normal", "Knockout", "Round Robin" and "Unknown".
QString CompListStatement(const TCompListFilter &filter, const QString &languageSuffix,
                          const QStringList &styleWords);

// "Men", "Women" or "Mixed" from the numbers of male and female members.
QString CompetitionGenderFor(int men, int women);

// Appends and saves a COMP row with the defaults of a new competition for the
// list's filters; DefaultSport is the database's default sport. Returns the
// new Comp_ID.
int AddDefaultCompetition(db::Connection &conn, int defaultSport, const TCompListFilter &filter);

// Writes the groups of a new competition (from its COMPSTYLE, NUMGROUPS,
// FIXTURE_ID and NUM_ROUNDS): group -1 "Normal Season" 'N' for a normal or
// knockout competition; pools 1 to NUMGROUPS "Pool n" 'I' for a round robin.
// NormalSeason and Pool: the texts in the interface language.
void CreateCompGroups(db::Transaction &tr, int compId, const QString &normalSeason = QStringLiteral("Normal Season"),
                      const QString &pool = QStringLiteral("Pool"));

// Numbers the delete question is made from.
struct TCompMatchCounts
{
    int fixtured = 0;
    int played = 0;
};
TCompMatchCounts CountCompMatches(db::Connection &conn, int compId);
// The English question (before the terminology): "This competition has %s
// fixtured games[ of which %s have been played.]\nAre you sure ...".
QString DeleteCompetitionQuestion(const TCompMatchCounts &counts);

// Deletes competition CompID. Soft: its matches, registrations and officials
// get RecStatus -1, its season statistics and its career rows of status 'C'
// go, the COMP row gets RecStatus -1. Hard: every dependent row goes, then the
// COMP row; its competitors are marked -1 first. Does nothing when no COMP row
// has that id. One transaction.
void DeleteCompetition(db::Connection &conn, int compId, bool hard);
// The tables a hard delete clears, in order, with their conditions on '?'.
struct TCompDeleteStep
{
    QString table;
    QString where;
};
const QList<TCompDeleteStep> &HardDeleteSteps();

// How a duplication copies the entrants: TeamMode 1 new teams with the same
// names, 2 the same teams (season rollover).
struct TDuplicateOptions
{
    bool duplicateTeams = false;
    bool duplicateRoundDates = false;
    int teamMode = 1;
    bool duplicateRegisteredPlayers = false;
};
// Copies competition Source into NewCompID (an existing COMP row to overwrite)
// or, for 0, into a new row: the record ("Copy of " name, not started, no
// online ids), its levels and groups, optionally its round dates and its
// entrants. CopyOf is the translated "Copy of %s". Returns the copy's id; 0
// when the source does not exist (nothing written). One transaction.
int DuplicateComp(db::Connection &conn, int sourceCompId, const TDuplicateOptions &options, int newCompId = 0,
                  const QString &copyOf = QStringLiteral("Copy of %s"));
// The English message after a duplication (before the terminology).
QString DuplicationMessage(const TDuplicateOptions &options);

// Lines of the archiving dialog (Mode 0 archive: current competitions; 1
// unarchive: archived ones) and of the group selection; each carries the id
// with the line's text, as the list shows it.
struct TCompChoice
{
    int compId = 0;
    QString text;
};
QList<TCompChoice> ArchiveChoices(db::Connection &conn, int mode, const QString &startDateWord = QStringLiteral("Start Date"));
QList<TCompChoice> GroupSelectionChoices(db::Connection &conn);

// A choice of the list's league filter.
struct TLeagueChoice
{
    int leagueId = 0;   // 0: all leagues
    QString name;
};
// The leagues and, first in the name order, the choice of all leagues (0)
// named AllLeaguesText. (The season filter's choices: PickerSeasons.)
QList<TLeagueChoice> LeagueFilterChoices(db::Connection &conn, const QString &allLeaguesText);

// Sets the competition's display order.
void SetCompDisplayOrder(db::Transaction &tr, int compId, int displayOrder);

// The archived competitions (Recstatus 0), in the caller's transaction.
int CountArchivedCompetitions(db::Transaction &tr);

} // namespace pennant::competitions
