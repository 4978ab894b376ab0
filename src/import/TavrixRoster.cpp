/*
 * Writes a parsed roster into the club, team, competitor, member and registration tables.
 * ImportTavrixRoster reads the file before it touches the database, then opens one transaction and
 * gives it to a RosterRun. The run's compId must be set from FindRosterCompetition before team()
 * is called, because the team and player queries use it. team() settles the club, the team and its
 * entry in the competition, in that order, and then hands the team's key to player() for each
 * player. The log is a plain file outside the transaction, so its lines stay even when the rows
 * they speak of are undone.
 */
#include "import/TavrixRoster.h"

#include "core/DateHelpers.h"
#include "core/EPYCException.h"
#include "core/KeyAllocation.h"
#include "core/Logs.h"
#include "core/UserRights.h"
#include "core/WaitProgress.h"
#include "fixtures/CompetitorNumbers.h"
#include "members/MemberDetails.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Savepoint.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include "platform/db/UpperCase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace pennant::import {

namespace {

const QString ProgramTitle = QStringLiteral("Pennantry Vantory");

// One line of the run's log. A log that cannot be written does not stop the
// run: the run's own outcome is what counts.
void logLine(const QString &logFile, const QString &line)
{
    try {
        AppendToLog(logFile, line, false);
    } catch (const std::exception &e) {
        // The caller gets no sign of the failure, so no later step may count on a line having
        // reached the file.
        qWarning("The roster import log %s cannot be written: %s", qPrintable(logFile), e.what());
    }
}

QVariant dateParam(const QDate &date)
{
    // An invalid date is bound as a null that still carries the date type, so a member without a
    // known birth date can be stored.
    return date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDate));
}

// A key from a generator; raises when none can be drawn.
int newKey(const QString &code)
{
    // A generator is not wound back by a rollback, so a team or player that is undone can leave a
    // gap in the keys.
    return NextTableID(code, true).toInt();
}

// Runs Work under a savepoint: on failure only its writes are undone and the
// failure is returned (empty when it went through).
template<typename Work>
QString underSavepoint(db::Transaction &tr, const char *name, Work work)
{
    // Exceptions end here and become text, which lets the loops over teams and players carry on
    // with the next one. A DbError gives its message as a QString; other exceptions give bytes,
    // read as UTF-8.
    try {
        db::Savepoint(tr, QLatin1String(name)).run(work);
        return {};
    } catch (const db::DbError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// The state shared by all teams of one run. It holds the transaction by reference and the progress
// window by pointer, so it must not outlive either; ImportTavrixRoster creates it inside the
// action for that reason.
class RosterRun
{
public:
    RosterRun(db::Transaction &tr, const QString &logFile, bool create, WaitProgress *wait)
        : tr(tr), logFile(logFile), create(create), wait(wait)
    {
    }

    void log(const QString &line) const { logLine(logFile, line); }
    void show(int line, const QString &text) const
    {
        if (wait) {
            wait->setLine(line, text);
            wait->processEvents();
        }
    }
    void team(const TavrixRosterTeam &t);

    db::Transaction &tr;
    QString logFile;
    bool create;
    WaitProgress *wait;
    // Stays 0 until the competition is looked up; 0 and -1 are the lookup's failure results, so
    // team() may run only with a key above 0.
    int compId = 0;

private:
    // Needs the key of a team whose own savepoint has gone through. Errors are left to rise to
    // team(), which logs them with the line.
    void player(const TavrixRosterPlayer &p, int teamId);
    int createMember(const TavrixRosterPlayer &p, const QDate &birthDate, int teamId);
};

// Looks for the team by code, then by name within this competition, and creates it when both fail.
// The rows of the team are settled as one unit before the first player is read, so a team that
// fails takes its players with it.
void RosterRun::team(const TavrixRosterTeam &t)
{
    const QString name = t.name;
    // Filled inside the savepoint and used after it for the players, hence declared out here.
    int teamId = 0;
    const QString failure = underSavepoint(tr, "ROSTER_TEAM", [&] {
        // The club comes first because both a new team row and the later filling of an empty
        // Club_ID need its key.
        int clubId = FindTeamOrClubByCode(tr, t.code, 2);
        if (clubId == 0) {
            clubId = newKey(QStringLiteral("Clubs"));
            // The roster's code is stored as the abbreviation, which is where FindTeamOrClubByCode
            // looks, so the next run finds this club instead of creating another.
            db::exec(tr, QStringLiteral("Insert into Clubs(Club_ID,Name,Abbreviation,RecStatus) Values(?,?,?,1)"),
                     {clubId, name, t.code});
            log(name + QStringLiteral(" has been created as a new club"));
            log(QString());
        }
        teamId = FindTeamOrClubByCode(tr, t.code, 1);
        if (teamId == 0) {
            // The name counts only among teams that have an entry in this competition, so a team
            // of the same name elsewhere is not taken by mistake. The entry's own RecStatus is not
            // asked for: a team whose entry was made inactive is still found, and the entry is
            // revived further down.
            teamId = db::scalar(tr,
                                QStringLiteral("Select first 1 t.Team_ID from Teams t join Competitors c on"
                                               " c.CompetitorID=t.Team_ID and c.CompID=? where t.RecStatus=1 and"
                                               " Upper(t.Name)=?"),
                                {compId, db::upperCase(name)})
                         .toInt();
            // Storing the code lets the next roster find the team by it, even if the name has
            // changed by then.
            if (teamId != 0)
                db::exec(tr, QStringLiteral("Update Teams Set Alternate_ID=? where Team_ID=?"), {t.code, teamId});
        }
        if (teamId == 0) {
            teamId = newKey(QStringLiteral("Teams"));
            db::exec(tr,
                     QStringLiteral("Insert into Teams(Team_ID,Name,Ladder_Name,NickName,Alternate_ID,Club_ID,"
                                    "TeamisPlayer,RecStatus) Values(?,?,?,?,?,?,'F',1)"),
                     {teamId, name, name.left(30), name.left(20), t.code, clubId});
            log(name + QStringLiteral(" has been created as a new team"));
            log(QString());
        }
        // Fills in the club only where the team has none; a team already tied to a club keeps it,
        // whatever code the roster gives.
        db::exec(tr, QStringLiteral("Update Teams Set Club_ID=? where Team_ID=? and (Club_ID=0 or Club_ID is null)"),
                 {clubId, teamId});
        // A team with an active entry is left as it stands, so importing the same roster again
        // changes neither its group nor its competitor number.
        if (db::scalar(tr, QStringLiteral("Select count(*) from Competitors where CompID=? and CompetitorID=? and"
                                          " RecStatus=1"),
                       {compId, teamId})
                .toInt() == 0) {
            // No active entry exists at this point, so this counts inactive ones. Exactly one is
            // revived with the group it had. With none, or with several, it is unclear which group
            // to use, so one row in group -1 is written: inactive entries in groups 1 and 2 stay
            // inactive, and a third row with group -1 becomes the active one.
            const int earlier = db::scalar(tr,
                                           QStringLiteral("Select count(*) from Competitors where CompID=? and "
                                                          "CompetitorID=?"),
                                           {compId, teamId})
                                    .toInt();
            if (earlier == 1)
                db::exec(tr, QStringLiteral("Update Competitors Set RecStatus=1 where CompID=? and CompetitorID=?"),
                         {compId, teamId});
            else
                db::exec(tr,
                         QStringLiteral("Update or Insert into Competitors(CompID,CompetitorID,GroupNo,CompetitorNo,"
                                        "GroupCompetitorNo,RecStatus) Values(?,?,-1,0,-1,1) matching"
                                        " (CompID,CompetitorID,GroupNo)"),
                         {compId, teamId});
            // The team holds a competitor number of its own, so a draw places it.
            const QVariant group = db::scalar(tr,
                                              QStringLiteral("Select max(GroupNo) from Competitors where CompID=? "
                                                             "and CompetitorID=? and RecStatus=1"),
                                              {compId, teamId});
            // Max gives null when no active entry has a group number, and then there is nothing to
            // settle. A newly written entry passes -1 here.
            if (!group.isNull())
                fixtures::SettleCompetitorNumber(tr, compId, teamId, group.toInt());
        }
    });
    // The return matters: after a failure teamId may hold the key of a row that has just been
    // undone, and no player may be registered under it.
    if (!failure.isEmpty()) {
        log(QStringLiteral("Line %1: the team %2 could not be imported and was skipped: %3")
                .arg(t.headerLine)
                .arg(name, failure));
        log(QString());
        return;
    }

    log(QStringLiteral("Team import for ") + name + QStringLiteral(" will now commence"));
    show(1, QStringLiteral("Importing team ") + name + QStringLiteral("..."));
    log(QString());
    for (const QString &skipped : t.skipped)
        log(skipped);
    for (const TavrixRosterPlayer &p : t.players) {
        // The team's savepoint has ended by now, so a failing player undoes that player's writes
        // alone and leaves the team and the earlier players in place.
        const QString lineFailure = underSavepoint(tr, "ROSTER_PLAYER", [&] { player(p, teamId); });
        if (!lineFailure.isEmpty())
            log(QStringLiteral("Line %1: the player %2 %3 could not be imported and was skipped: %4")
                    .arg(p.line)
                    .arg(p.firstName, p.surname, lineFailure));
    }
    log(QString());
    log(QStringLiteral("Team import for ") + name + QStringLiteral(" has finished"));
    log(QString());
}

// Finds or creates the member and then registers it in the team. Both happen under the caller's
// savepoint, so a failed registration also undoes a new member or a changed number.
void RosterRun::player(const TavrixRosterPlayer &p, int teamId)
{
    const QString fullName = p.firstName + QLatin1Char(' ') + p.surname;
    // The date may be invalid here: FindRosterMember then leaves out its searches by date, and
    // createMember stores a null.
    const QDate birthDate = ParseBirthDateText(p.birthDateText);
    int memberId = FindRosterMember(tr, p.number, p.surname, p.firstName, birthDate,
                                    [this](const QString &line) { log(line); });
    // This is a normal end, not a failure: nothing is raised, team() logs no error for the line,
    // and no registration is written.
    if (memberId == 0 && !create) {
        show(2, fullName + QStringLiteral(" not found in database"));
        log(QStringLiteral("No matching player with FNA ID of ") + p.number + QStringLiteral(" (") + fullName +
            QStringLiteral(") could be found in the database"));
        return;
    }
    if (memberId == 0) {
        memberId = createMember(p, birthDate, teamId);
        log(QStringLiteral("New Member %1 FNA ID %2 was added to the database as member #%3")
                .arg(fullName, p.number)
                .arg(memberId));
    }
    show(2, QStringLiteral("Importing ") + fullName + QStringLiteral("..."));
    const QString said = QStringLiteral("Player number ") + p.number + QStringLiteral(" (") + fullName +
                         QStringLiteral(") has been ");
    // Makes a repeated import or a player listed twice in one team harmless: the second time the
    // row is found and set active, and its FinalsQual and Finals values are kept.
    if (db::scalar(tr, QStringLiteral("Select count(*) from RegPlay where Player_ID=? and Team_ID=? and Comp_ID=?"),
                   {memberId, teamId, compId})
            .toInt() > 0) {
        db::exec(tr, QStringLiteral("Update RegPlay Set Is_Active='T', RecStatus=1 where Player_ID=? and Team_ID=? and"
                                    " Comp_ID=?"),
                 {memberId, teamId, compId});
        log(said + QStringLiteral("identified as being already in the team"));
    } else {
        db::exec(tr, QStringLiteral("Insert into RegPlay(Player_ID,Team_ID,Comp_ID,FinalsQual,Finals,Is_Active,RecStatus)"
                                    " Values(?,?,?,0,'F','T',1)"),
                 {memberId, teamId, compId});
        log(said + QStringLiteral("added to the team list"));
    }
}

// Writes one new key into Playraw, PlayerDetails and MemberClubs, with Playraw first. The caller
// must have found no match already, since no check for duplicates is made here.
int RosterRun::createMember(const TavrixRosterPlayer &p, const QDate &birthDate, int teamId)
{
    const int memberId = newKey(QStringLiteral("Players"));
    // Reduces the competition's value to one capital letter: "women" becomes W and is stored as F,
    // while an empty or null value becomes M. Other letters are stored as they come.
    QString sex = db::scalar(tr, QStringLiteral("Select Sex from Comp where Comp_ID=?"), {compId}).toString().trimmed()
                      .left(1)
                      .toUpper();
    if (sex.isEmpty())
        sex = QStringLiteral("M");
    if (sex == QLatin1String("W"))
        sex = QStringLiteral("F");
    // Read from the team rather than looked up by the roster's code, because a team that already
    // had a club keeps it and the member must join that same club.
    const QVariant clubId = db::scalar(tr, QStringLiteral("Select Club_ID from Teams where Team_ID=?"), {teamId});
    db::exec(tr,
             QStringLiteral("Insert into Playraw(Player_ID,Surname,First_Name,Sex,ExtraID1,Date_of_Birth,MAI,Club_ID)"
                            " Values(?,?,?,?,?,?,'P',?)"),
             {memberId, p.surname, p.firstName, sex, p.number, dateParam(birthDate), clubId});
    db::exec(tr,
             QStringLiteral("Insert into PlayerDetails(Player_ID,Player_Active,Off_Season_Active,Junior,Senior,Veteran,"
                            "Career_Games,RecStatus) Values(?,'T','T','F','F','F',0,1)"),
             {memberId});
    db::exec(tr,
             QStringLiteral("Update or Insert into MemberClubs(Player_ID,Club_ID,RecStatus) Values(?,?,1) matching"
                            " (Player_ID,Club_ID)"),
             {memberId, clubId});
    WriteMemberAction(tr, 5, memberId, UserRights().UserID);
    return memberId;
}

QString clockText(const QTime &time)
{
    // With the AP mark the hours run on the twelve-hour clock, so 15:05 is shown as 03:05 PM.
    return time.toString(QStringLiteral("hh:mm AP"));
}

} // namespace

int FindRosterCompetition(db::Transaction &tr, const QString &season, const QString &abbreviation,
                          QString &description)
{
    db::Query q(tr, QStringLiteral("Select c.Comp_ID, c.Name from Comp c join Seasons s on s.Season_ID=c.Season_ID_New"
                                   " where c.RecStatus in (0,1) and Upper(c.Abbreviation)=? and Upper(s.SeasonName)=?"
                                   " order by c.Comp_ID"));
    // The values follow the order of the question marks, abbreviation before season, which is the
    // reverse of the function's own arguments.
    q.setParams({db::upperCase(abbreviation), db::upperCase(season)});
    // Every match is collected before deciding, since one row and several rows give different
    // results.
    QList<QPair<int, QString>> found;
    for (q.open(); !q.eof(); q.next())
        found.append({q.asInt(0), q.asString(1)});
    if (found.isEmpty()) {
        description = QStringLiteral("No competition found");
        return 0;
    }
    if (found.size() == 1) {
        description = found.first().second;
        return found.first().first;
    }
    // Competitions 12 "Colts" and 15 "Juniors" give "12-Colts & 15-Juniors", which
    // ImportTavrixRoster puts into its log so that the user can tell them apart.
    QStringList all;
    for (const auto &c : found)
        all << QStringLiteral("%1-%2").arg(c.first).arg(c.second);
    description = all.join(QStringLiteral(" & "));
    return -1;
}

// Relies on a lookup without a row turning into 0, so 0 cannot serve as a real key. RecStatus is
// not part of the search: an inactive team or club with the code is found too, and no second one
// is created.
int FindTeamOrClubByCode(db::Transaction &tr, const QString &code, int kind)
{
    if (kind == 1)
        return db::scalar(tr, QStringLiteral("Select first 1 Team_ID from Teams where Upper(Alternate_ID)=?"), {db::upperCase(code)})
            .toInt();
    if (kind == 2)
        return db::scalar(tr, QStringLiteral("Select first 1 Club_ID from Clubs where Upper(Abbreviation)=?"), {db::upperCase(code)})
            .toInt();
    return -1;
}

// Goes from the strictest match to the loosest and stops at the first hit. Only the number is put
// in capitals on both sides; the names are compared as given. The call also writes: a match is
// made active, and the last search can change the stored number.
int FindRosterMember(db::Transaction &tr, const QString &federationNumber, const QString &surname,
                     const QString &firstName, const QDate &birthDate, const std::function<void(const QString &)> &log)
{
    int memberId = 0;
    if (birthDate.isValid())
        memberId = db::scalar(tr,
                              QStringLiteral("Select first 1 Player_ID from Playraw where Upper(ExtraID1)=? and Surname=? and"
                                             " First_Name=? and Date_Of_Birth=?"),
                              {db::upperCase(federationNumber), surname, firstName, birthDate})
                       .toInt();
    // Catches a member whose stored birth date is missing or differs, or a roster line without a
    // usable date. The stored date is left as it was.
    if (memberId == 0)
        memberId = db::scalar(tr,
                              QStringLiteral("Select first 1 Player_ID from Playraw where Upper(ExtraID1)=? and Surname=? and"
                                             " First_Name=?"),
                              {db::upperCase(federationNumber), surname, firstName})
                       .toInt();
    // Here the number did not match, so names alone would be too weak: two people can share them.
    // Without a valid date the search is left out and the player counts as not found.
    if (memberId == 0 && birthDate.isValid()) {
        db::Query q(tr, QStringLiteral("Select first 1 Player_ID, ExtraID1 from Playraw where Surname=? and First_Name=?"
                                       " and Date_Of_Birth=?"));
        q.setParams({surname, firstName, birthDate});
        q.open();
        if (!q.eof()) {
            // Key and old number are taken out before the query is closed, as its row cannot be
            // read afterwards.
            memberId = q.asInt(0);
            const QString old = q.asString(1).isEmpty() ? QStringLiteral("nothing") : q.asString(1);
            q.close();
            db::exec(tr, QStringLiteral("Update Playraw Set ExtraID1=?, RecStatus=1 where Player_ID=?"),
                     {federationNumber, memberId});
            // The log function is optional, and calling an empty std::function would raise an
            // exception.
            if (log)
                log(QStringLiteral("Player %1 has had their FNA ID updated from %2 to %3")
                        .arg(firstName + QLatin1Char(' ') + surname, old, federationNumber));
        }
    }
    if (memberId != 0)
        db::exec(tr, QStringLiteral("Update Playraw Set RecStatus=1 where Player_ID=?"), {memberId});
    return memberId;
}

void ImportTavrixRoster(db::Connection &conn, const QString &fileName, bool createMissingMembers,
                        const QString &importFolder, const std::function<void(const QString &)> &openLog,
                        WaitProgress *wait)
{
    const QString logFile = QDir(importFolder).filePath(QLatin1String(TavrixRosterLogName));
    // The old log goes first, so that even a run that ends at once leaves only its own lines. The
    // folder must exist before the first line is written.
    QFile::remove(logFile);
    QDir().mkpath(importFolder);
    const auto log = [&logFile](const QString &line) { logLine(logFile, line); };
    const QString shownName = QDir::toNativeSeparators(fileName);

    // The common ending for the missing file and for the full run: closing lines first, then the
    // message, then the log offered to the user.
    const auto finish = [&] {
        log(QString());
        log(QStringLiteral("Import of file %1 finished at %2 on %3")
                .arg(shownName, clockText(QTime::currentTime()), DisplayDate(QDate::currentDate())));
        log(QString(80, QLatin1Char('-')));
        log(QString());
        ui::dialogs().message(QStringLiteral("Import file has been processed, please read the log file carefully to "
                                             "check for any errors."),
                              ui::Icon::Information);
        if (openLog)
            openLog(logFile);
    };

    QFile file(fileName);
    // A folder fails the isFile test, and a file that cannot be opened takes the same way out.
    // finish() has to come before the throw, since nothing below it would run.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        finish();
        throw EPYCException(QStringLiteral("The file %1 does not exist").arg(shownName));
    }
    // The whole roster is in memory from here on, so the file is closed before the transaction
    // starts.
    const TavrixRoster roster = ReadTavrixRoster(file.readAll());
    file.close();
    if (wait) {
        wait->setLine(0, QStringLiteral("Importing Tavrix Competition Roster..."));
        wait->processEvents();
    }
    log(QStringLiteral("Import of file %1 commenced at %2  on  %3")
            .arg(shownName, clockText(QTime::currentTime()), DisplayDate(QDate::currentDate())));
    log(QString());

    try {
        // A roster whose competition is not found writes nothing.
        db::inAction(conn, [&](db::Transaction &tr) {
            RosterRun run(tr, logFile, createMissingMembers, wait);
            // The checks build on each other: season and abbreviation are used only once the
            // section is present and valid. The fatal cases just log and leave the action without
            // raising, having written no rows.
            if (!roster.hasContext) {
                log(QStringLiteral("Fatal Error: %1 section is not present").arg(QStringLiteral("CompetitionContext")));
            } else if (!roster.contextValid) {
                log(QStringLiteral("Fatal Error: The CompetitionContext section does not contain the correct data ( %1 )")
                        .arg(roster.contextText));
            } else {
                QString description;
                run.compId = FindRosterCompetition(tr, roster.season, roster.abbreviation, description);
                if (run.compId == 0) {
                    log(QStringLiteral("Fatal Error : There is no matching competition with season of %1 and Abbreviation "
                                       "of %2. The competition must exist in %3 before importing the file")
                            .arg(roster.season, roster.abbreviation, ProgramTitle));
                } else if (run.compId < 0) {
                    log(QStringLiteral("Fatal Error : There is more than 1 matching competition with season of %1 and "
                                       "Abbreviation of %2. The competitions in question are %3")
                            .arg(roster.season, roster.abbreviation, description));
                } else {
                    run.show(0, QStringLiteral("Processing competition %1..").arg(description));
                    log(QStringLiteral("Competition has been identified as %1( %2 ) - Team Import will now commence")
                            .arg(description)
                            .arg(run.compId));
                    for (const QString &skipped : roster.skipped)
                        log(skipped);
                    // Registrations are looked up by player, team and competition together, so a
                    // player listed under two teams is registered in both.
                    for (const TavrixRosterTeam &t : roster.teams)
                        run.team(t);
                }
            }
        });
    } catch (const db::DbError &e) {
        // Only a failure outside the sections and lines: the whole run is undone.
        log(QStringLiteral("Fatal Error : the import was stopped and nothing was kept: %1").arg(e.message()));
    } catch (const std::exception &e) {
        log(QStringLiteral("Fatal Error : the import was stopped and nothing was kept: %1")
                .arg(QString::fromUtf8(e.what())));
    }
    // Reached after a complete import, after a fatal case and after a caught exception alike, so
    // each of them ends with a closed log.
    finish();
}

} // namespace pennant::import
