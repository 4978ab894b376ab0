/*
 * Takes a 3x3 import document into the database. TTavrix3on3Download::ReadLists opens and checks
 * the XML file, then hands its root to a Reader inside one database action. The Reader walks the
 * lists from the outside in, from tournament to category, team, member, round, group and game,
 * looking rows up with value and changing them inside record. Athletes come before the tournaments
 * because team members are matched against stored athletes. A record that the database refuses is
 * noted and the walk goes on; an error outside record ends the whole action.
 */
#include "sync/Tavrix3on3Download.h"

#include "core/Logs.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Savepoint.h"
#include "platform/db/Transaction.h"
#include "sync/LiveScoringText.h"
#include "sync/SyncEncoders.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <functional>

namespace pennant::sync {

namespace {

// Lives for the reading of one document. It holds the caller's transaction and result by
// reference, so neither may end before it, and its methods share them and the savepoint counter.
class Reader
{
public:
    Reader(db::Transaction &tr, const QString &logFile, Tavrix3on3DownloadResult &result)
        : tr_(tr), logFile_(logFile), result_(result)
    {
    }

    // A list that is missing is passed over. TournamentList has to stay behind AthleteList: a
    // member without a code is found by the Tavrix_ID that the athlete pass may just have stored.
    void ReadLists(const QDomElement &root)
    {
        if (const QDomElement l = root.firstChildElement(QStringLiteral("AthleteList")); !l.isNull())
            ReadAthleteList(l);
        // the officials are sent for the platform's information only
        if (const QDomElement l = root.firstChildElement(QStringLiteral("CourtList")); !l.isNull())
            ReadCourtList(l);
        if (const QDomElement l = root.firstChildElement(QStringLiteral("TourList")); !l.isNull())
            ReadTourList(l);
        if (const QDomElement l = root.firstChildElement(QStringLiteral("TournamentList")); !l.isNull())
            ReadTournamentList(l);
    }

private:
    // No Code attribute gives -1 whatever the caller passes; the second argument applies to a Code
    // that is not a whole number. So " 12 " gives 12, and "abc" gives -1, or 0 when the caller
    // passes 0.
    static int code(const QDomElement &e, int otherwise = -1)
    {
        if (!e.hasAttribute(QStringLiteral("Code")))
            return -1;
        bool ok = false;
        const int n = e.attribute(QStringLiteral("Code")).trimmed().toInt(&ok);
        return ok ? n : otherwise;
    }
    // A missing attribute and an empty one both read as empty text.
    static QString text(const QDomElement &e, const char *name) { return e.attribute(QString::fromLatin1(name)); }
    // The value is compared without regard to case; a missing or different one counts as an
    // update.
    static bool isDelete(const QDomElement &e)
    {
        return e.attribute(QStringLiteral("ImportType"), QStringLiteral("UPDATE")).toUpper() == QLatin1String("DELETE");
    }
    // Visits direct children with the given tag in document order; elements nested deeper have to
    // be reached by a further call.
    template <typename F>
    static void children(const QDomElement &parent, const char *name, F f)
    {
        for (QDomElement c = parent.firstChildElement(QString::fromLatin1(name)); !c.isNull();
             c = c.nextSiblingElement(QString::fromLatin1(name)))
            f(c);
    }

    void log(const QString &line)
    {
        if (!logFile_.isEmpty())
            AppendToLog(logFile_, line, false);
    }
    void skip(const QString &why)
    {
        result_.skipped << why;
        log(why);
    }

    // Gives an invalid value both for no row and for a null in the first column. Callers that use
    // isValid as a test for existence therefore select a key, a constant or a Coalesce, so that a
    // null is not taken for a missing row.
    QVariant value(const QString &sql, const QVariantMap &params)
    {
        db::Query q(tr_, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        return q.eof() || q.isNull(0) ? QVariant() : q.asVariant(0);
    }
    qint64 exec(const QString &sql, const QVariantMap &params)
    {
        db::Query q(tr_, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParam(it.key(), it.value());
        return q.execute();
    }

    // One record inside its own savepoint: a failure undoes that record only.
    void record(const QString &what, const std::function<void()> &write)
    {
        // The number in the name keeps the savepoints distinct: TAVRIX_REC1, TAVRIX_REC2 and so
        // on. The saved count rises once the write has run without a database error, even when its
        // update matched no row. Other kinds of exception are not caught and leave the reader.
        try {
            db::Savepoint(tr_, QStringLiteral("TAVRIX_REC%1").arg(++savepoints_)).run(write);
            ++result_.saved;
        } catch (const db::DbError &e) {
            const QString why = QStringLiteral("Could not save %1: %2").arg(what, e.message());
            result_.failed << why;
            log(why);
        }
    }

    // A code with a stored member updates that member after a check; a missing code, or one
    // without a row, inserts an athlete, and the statement leaves the Player_ID to the database.
    void ReadAthleteList(const QDomElement &list)
    {
        log(QStringLiteral("Processing Athlete data.."));
        children(list, "Athlete", [&](const QDomElement &a) {
            const int id = code(a);
            const QString given = text(a, "GivenName"), family = text(a, "FamilyName");
            const QString federationId = text(a, "Tavrix_ID");
            // Coalesce keeps a member without TavrixID distinguishable from a member that does not
            // exist.
            const QVariant stored = id == -1 ? QVariant()
                                             : value(QStringLiteral("Select Coalesce(TavrixID,'') from Playraw "
                                                                    "where Player_ID=:PID"),
                                                     {{QStringLiteral("PID"), id}});
            // An update needs a link to the upload: the stored id equals the file's, or the member
            // is registered in a competition with Uploadto3x3 set. Two empty ids are no link,
            // hence the test for a non-empty one.
            if (stored.isValid()) {
                // only a member the upload could have named
                const bool uploaded =
                    (!federationId.isEmpty() && stored.toString() == federationId) ||
                    value(QStringLiteral("Select first 1 1 from RegPlay r join Comp c on c.Comp_ID=r.Comp_ID "
                                         "where r.Player_ID=:PID and c.Uploadto3x3='T'"),
                          {{QStringLiteral("PID"), id}})
                        .isValid();
                if (!uploaded) {
                    skip(QStringLiteral("Athlete %1 %2: member %3 was not uploaded; left unchanged")
                             .arg(given, family)
                             .arg(id));
                    // Leaves the lambda only; the next athlete follows.
                    return;
                }
                log(QStringLiteral("Updating existing athlete ") + given + QLatin1Char(' ') + family);
            } else {
                log(QStringLiteral("Adding new athlete ") + given + QLatin1Char(' ') + family);
            }
            const QString birth = text(a, "BirthDate");
            // Deletion is a mark: Recstatus becomes -1 and the row stays. Gender is cut to its
            // first letter, so "Male" is stored as "M".
            QVariantMap p{{QStringLiteral("FN"), given},
                          {QStringLiteral("SN"), family},
                          {QStringLiteral("FID"), federationId},
                          {QStringLiteral("SEX"), text(a, "Gender").left(1)},
                          {QStringLiteral("PCID"), countryId(text(a, "Nationality"))},
                          {QStringLiteral("CID"), countryId(text(a, "Country"))},
                          {QStringLiteral("SUB"), text(a, "City")},
                          {QStringLiteral("RS"), isDelete(a) ? -1 : 1}};
            // without a birth date the stored one stays
            const bool withBirth = !birth.isEmpty();
            // The parameter and the text added to the statements below depend on the same flag and
            // must stay together. A date that is present but unreadable counts as given and stores
            // the fallback of BirthDate.
            if (withBirth)
                p.insert(QStringLiteral("DOB"), TTavrix3on3Download::BirthDate(birth));
            record(QStringLiteral("athlete %1 %2").arg(given, family), [&] {
                if (stored.isValid()) {
                    p.insert(QStringLiteral("PID"), id);
                    exec(QStringLiteral("Update Playraw set First_Name=:FN, Surname=:SN, TavrixID=:FID, Sex=:SEX, "
                                        "PassportCountryID=:PCID, CountryID=:CID, Suburb=:SUB, Recstatus=:RS%1 "
                                        "where Player_ID=:PID")
                             .arg(withBirth ? QStringLiteral(", Date_of_Birth=:DOB") : QString()),
                         p);
                } else {
                    exec(QStringLiteral("Insert into Playraw (First_Name, Surname, TavrixID, Sex, PassportCountryID, "
                                        "CountryID, Suburb, Recstatus%1) values (:FN, :SN, :FID, :SEX, :PCID, :CID, "
                                        ":SUB, :RS%2)")
                             .arg(withBirth ? QStringLiteral(", Date_of_Birth") : QString(),
                                  withBirth ? QStringLiteral(", :DOB") : QString()),
                         p);
                }
            });
        });
    }

    // An empty or unknown code gives 0, and the caller stores that 0 as the country. If several
    // rows share a code, the lowest CountryID is taken, so the outcome does not vary.
    int countryId(const QString &code3)
    {
        if (code3.isEmpty())
            return 0;
        const QVariant v = value(QStringLiteral("Select first 1 CountryID from Countries where Code3=:C3 "
                                                "order by CountryID"),
                                 {{QStringLiteral("C3"), code3}});
        return v.isValid() ? v.toInt() : 0;
    }

    // Takes child elements of whatever tag and writes the Tavrix_ID to a ground that exists
    // already; no ground is created. An element without a usable code names no local row and is
    // passed over.
    void ReadCourtList(const QDomElement &list)
    {
        log(QStringLiteral("Processing Court data.."));
        for (QDomElement c = list.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            const int id = code(c);
            if (id == -1)
                continue;
            record(QStringLiteral("court %1").arg(id), [&] {
                exec(QStringLiteral("Update Grounds set TavrixID=:FID where Ground_ID=:GID"),
                     {{QStringLiteral("FID"), text(c, "Tavrix_ID")}, {QStringLiteral("GID"), id}});
            });
        }
    }

    void ReadTourList(const QDomElement &list)
    {
        log(QStringLiteral("Processing Tour data.."));
        // An empty list is reported in the log, unlike one that is absent from the document, which
        // ReadLists passes over silently.
        if (list.firstChildElement().isNull()) {
            log(QStringLiteral("No tour data found."));
            return;
        }
        for (QDomElement t = list.firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
            const int id = code(t);
            if (id == -1)
                continue;
            record(QStringLiteral("tour %1").arg(id), [&] {
                exec(QStringLiteral("Update Tour set TavrixID=:FID where TourID=:TID"),
                     {{QStringLiteral("FID"), text(t, "Tavrix_ID")}, {QStringLiteral("TID"), id}});
            });
        }
    }

    void ReadTournamentList(const QDomElement &list)
    {
        log(QStringLiteral("Processing Tournament data.."));
        children(list, "Tournament", [&](const QDomElement &t) {
            const int id = code(t);
            log(QStringLiteral("Processing Tournament data for ") + text(t, "Name"));
            record(QStringLiteral("tournament %1").arg(id), [&] {
                exec(QStringLiteral("Update League set TavrixID=:FID, Status=:ST, LevelName=:LN where ID=:LID"),
                     {{QStringLiteral("FID"), text(t, "Tavrix_ID")},
                      {QStringLiteral("ST"), text(t, "Status")},
                      {QStringLiteral("LN"), text(t, "LevelName")},
                      {QStringLiteral("LID"), id}});
            });
            // The categories are read outside the tournament's savepoint, so a failed tournament
            // update neither undoes nor prevents them. Without a code they are not read.
            if (id != -1)
                children(t, "Category", [&](const QDomElement &c) { ReadCategory(c); });
        });
    }

    void ReadCategory(const QDomElement &category)
    {
        const int compId = code(category);
        log(QStringLiteral("Processing Category data for ") + text(category, "Name"));
        // An unknown competition ends the category here: its teams, rounds and games are not read,
        // because their statements are tied to this Comp_ID.
        if (!value(QStringLiteral("Select Comp_ID from Comp where Comp_ID=:CID"), {{QStringLiteral("CID"), compId}})
                 .isValid())
            return;
        // Stays invalid until a Division child is met; the last one wins. An empty Tavrix_ID is
        // still a valid value, so the presence of the element decides whether the TavrixID of Comp
        // is written.
        QVariant divisionId;
        for (QDomElement child = category.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.tagName() == QLatin1String("Division"))
                divisionId = text(child, "Tavrix_ID");
            if (const QDomElement teams = child.firstChildElement(QStringLiteral("TeamList")); !teams.isNull())
                ReadTeamList(teams, compId);
            children(child, "Round", [&](const QDomElement &r) { ReadRound(r, compId); });
        }
        // Runs after the loop because the division's id is known only then. A failure of this
        // update leaves the teams and games already written in place.
        record(QStringLiteral("category %1").arg(compId), [&] {
            exec(QStringLiteral("Update Comp set CategoryTavrixID=:CFID, LevelName=:LN%1 where Comp_ID=:CID")
                     .arg(divisionId.isValid() ? QStringLiteral(", TavrixID=:FID") : QString()),
                 divisionId.isValid() ? QVariantMap{{QStringLiteral("CFID"), text(category, "Tavrix_ID")},
                                                    {QStringLiteral("LN"), text(category, "LevelName")},
                                                    {QStringLiteral("FID"), divisionId},
                                                    {QStringLiteral("CID"), compId}}
                                      : QVariantMap{{QStringLiteral("CFID"), text(category, "Tavrix_ID")},
                                                    {QStringLiteral("LN"), text(category, "LevelName")},
                                                    {QStringLiteral("CID"), compId}});
        });
    }

    void ReadTeamList(const QDomElement &list, int compId)
    {
        children(list, "Team", [&](const QDomElement &t) {
            const int id = code(t);
            const QString name = text(t, "Name"), federationId = text(t, "Tavrix_ID");
            const bool deleting = isDelete(t);
            int teamId = id;
            // Take Code -1 with Tavrix_ID "X7": the first listing finds no row and inserts one; a
            // second listing finds that row by "X7" and becomes an update, so no duplicate arises.
            if (teamId == -1 && !federationId.isEmpty()) {
                // a new team listed again is the one already made for it
                const QVariant known = value(QStringLiteral("Select first 1 Team_ID from Teams where TavrixID=:FID "
                                                            "order by Team_ID"),
                                             {{QStringLiteral("FID"), federationId}});
                if (known.isValid())
                    teamId = known.toInt();
            }
            // A code that is given but has no row is not refused; unless it is a deletion, the
            // team is then inserted under that very number.
            const bool exists = teamId != -1 && value(QStringLiteral("Select Team_ID from Teams where Team_ID=:TID"),
                                                      {{QStringLiteral("TID"), teamId}})
                                                    .isValid();
            if (!exists && deleting) {
                skip(QStringLiteral("Team %1: nothing to delete").arg(name));
                return;
            }
            const QVariantMap p{{QStringLiteral("FID"), federationId},
                                {QStringLiteral("NM"), name},
                                {QStringLiteral("NICK"), name.left(20)},
                                {QStringLiteral("RS"), deleting ? -1 : 1}};
            // teamId cannot tell whether the write held, since it is assigned before the
            // competition entry that may still fail. The flag is set as the last step and stays
            // false when the savepoint is undone, and the members are then not read.
            bool saved = false;
            record(QStringLiteral("team %1").arg(name), [&] {
                QVariantMap q = p;
                if (exists) {
                    q.insert(QStringLiteral("TID"), teamId);
                    // Coalesce keeps a club already set and fills in -1 for a null one.
                    exec(QStringLiteral("Update Teams set Club_ID=Coalesce(Club_ID,-1), TavrixID=:FID, Name=:NM, "
                                        "Ladder_Name=:NM, Nickname=:NICK, Recstatus=:RS where Team_ID=:TID"),
                         q);
                } else {
                    // exec cannot hand back a column, so the insert uses its own query to read the
                    // new Team_ID from the returning clause.
                    db::Query insert(tr_, teamId == -1
                                              ? QStringLiteral("Insert into Teams (Club_ID, TavrixID, Name, Ladder_Name, "
                                                               "Nickname, Recstatus) values (-1, :FID, :NM, :NM, "
                                                               ":NICK, :RS) returning Team_ID")
                                              : QStringLiteral("Insert into Teams (Team_ID, Club_ID, TavrixID, Name, "
                                                               "Ladder_Name, Nickname, Recstatus) values (:TID, -1, "
                                                               ":FID, :NM, :NM, :NICK, :RS) returning Team_ID"));
                    if (teamId != -1)
                        q.insert(QStringLiteral("TID"), teamId);
                    for (auto it = q.begin(); it != q.end(); ++it)
                        insert.setParam(it.key(), it.value());
                    insert.execute();
                    teamId = insert.asInt(0);
                }
                // In the same savepoint as the team: when the entry fails, the new or changed team
                // is undone with it.
                AddTeamToCompetition(teamId, compId);
                saved = true;
            });
            if (!saved)
                return;
            if (const QDomElement members = t.firstChildElement(QStringLiteral("TeamMembers")); !members.isNull())
                ReadTeamMembers(members, teamId, compId);
        });
    }

    void AddTeamToCompetition(int teamId, int compId)
    {
        const QVariantMap key{{QStringLiteral("TID"), teamId}, {QStringLiteral("CID"), compId}};
        // A team already entered in a group below 1000 is left alone, so reading a file again adds
        // no second entry. The row written below carries group -1 and is found by this same test
        // next time.
        if (value(QStringLiteral("Select Count(*) from Competitors where GroupNo<1000 and CompetitorID=:TID and "
                                 "CompID=:CID"),
                  key)
                .toInt() > 0)
            return;
        // Highest number plus one: after 1, 2 and 4 comes 5, and the first team of an empty
        // competition gets 1. Gaps are not filled.
        const int number = value(QStringLiteral("Select Coalesce(max(CompetitorNo),0)+1 from Competitors "
                                                 "where CompID=:CID and GroupNo<1000"),
                                 {{QStringLiteral("CID"), compId}})
                               .toInt();
        exec(QStringLiteral("Insert into Competitors (CompID,CompetitorID,GroupNo,CompetitorNo) "
                            "Values(:CID,:TID,:GNo,:Cno)"),
             {{QStringLiteral("CID"), compId},
              {QStringLiteral("TID"), teamId},
              {QStringLiteral("GNo"), -1},
              {QStringLiteral("Cno"), number}});
    }

    void ReadTeamMembers(const QDomElement &list, int teamId, int compId)
    {
        for (QDomElement m = list.firstChildElement(); !m.isNull(); m = m.nextSiblingElement()) {
            const QString federationId = text(m, "Tavrix_ID");
            const bool deleting = isDelete(m);
            int member = code(m);
            // A code is preferred; without one the member is found by Tavrix_ID, the lowest
            // Player_ID winning when several rows share it.
            if (member == -1 && !federationId.isEmpty()) {
                const QVariant found = value(QStringLiteral("Select first 1 Player_ID from Playraw where "
                                                            "TavrixID=:FID order by Player_ID"),
                                             {{QStringLiteral("FID"), federationId}});
                member = found.isValid() ? found.toInt() : -1;
            }
            if (member == -1 || !value(QStringLiteral("Select Player_ID from Playraw where Player_ID=:PID"),
                                       {{QStringLiteral("PID"), member}})
                                     .isValid()) {
                // never a registration without its member row
                skip(QStringLiteral("Team member %1 of team %2: no such member; skipped")
                         .arg(federationId.isEmpty() ? QString::number(member) : federationId)
                         .arg(teamId));
                continue;
            }
            const QVariantMap p{{QStringLiteral("PID"), member},
                                {QStringLiteral("TID"), teamId},
                                {QStringLiteral("CID"), compId},
                                {QStringLiteral("FID"), federationId},
                                {QStringLiteral("RS"), deleting ? -1 : 1}};
            record(QStringLiteral("registration of member %1").arg(member), [&] {
                const bool registered =
                    value(QStringLiteral("Select RegPlay_ID from RegPlay where Player_ID=:PID and Team_ID=:TID and "
                                         "Comp_ID=:CID"),
                          {{QStringLiteral("PID"), member}, {QStringLiteral("TID"), teamId}, {QStringLiteral("CID"), compId}})
                        .isValid();
                // A registered member is updated, with Recstatus -1 for a deletion. An
                // unregistered one is inserted, unless the record is a deletion, which then writes
                // nothing.
                if (registered)
                    exec(QStringLiteral("Update RegPlay set TavrixID=:FID, Recstatus=:RS where Player_ID=:PID and "
                                        "Team_ID=:TID and Comp_ID=:CID"),
                         p);
                else if (!deleting)
                    exec(QStringLiteral("Insert into RegPlay (Player_ID, Team_ID, Comp_ID, TavrixID, Recstatus) "
                                        "values (:PID, :TID, :CID, :FID, :RS)"),
                         p);
            });
        }
    }

    void ReadRound(const QDomElement &round, int compId)
    {
        const QString level = text(round, "Level"), id = text(round, "Tavrix_ID");
        // A round without Tavrix_ID has nothing to store, yet its groups are still read below.
        if (!id.isEmpty()) {
            record(QStringLiteral("round %1 of competition %2").arg(level).arg(compId), [&] {
                // RR stores one id on the round descriptions of the groups below 1000 together.
                // Other levels are translated to a local code and looked up in group 1001.
                if (level == QLatin1String("RR")) {
                    exec(QStringLiteral("Update RoundDesc Set TavrixID=:FID where CompID=:CID and GroupNo<1000"),
                         {{QStringLiteral("FID"), id}, {QStringLiteral("CID"), compId}});
                    return;
                }
                const QString local = LocalRoundCode(level);
                if (local.isEmpty())
                    return;
                const int roundNo = value(QStringLiteral("Select first 1 RoundNo from RoundDesc where CompID=:CID "
                                                         "and GroupNo=1001 and Abbrev=:AB order by RoundNo"),
                                          {{QStringLiteral("CID"), compId}, {QStringLiteral("AB"), local}})
                                        .toInt();
                // No matching round reads as 0 and nothing is written; the record still counts as
                // saved.
                if (roundNo > 0)
                    exec(QStringLiteral("Update RoundDesc Set TavrixID=:FID where CompID=:CID and GroupNo=1001 and "
                                        "RoundNo=:Rno"),
                         {{QStringLiteral("FID"), id}, {QStringLiteral("CID"), compId}, {QStringLiteral("Rno"), roundNo}});
            });
        }
        children(round, "Group", [&](const QDomElement &g) { ReadGroup(g, compId); });
    }

    void ReadGroup(const QDomElement &group, int compId)
    {
        // Code "3" gives group 3, an unreadable one gives 0 and skips the update, and a missing
        // one means group -1, the number AddTeamToCompetition uses. The games are read in each of
        // these cases.
        const int groupNo = group.hasAttribute(QStringLiteral("Code")) ? code(group, 0) : -1;
        const QString id = text(group, "Tavrix_ID");
        if (groupNo != 0 && !id.isEmpty())
            record(QStringLiteral("group %1 of competition %2").arg(groupNo).arg(compId), [&] {
                exec(QStringLiteral("Update CompGroups Set TavrixID=:FID where CompID=:CID and GroupNo=:Gno"),
                     {{QStringLiteral("FID"), id}, {QStringLiteral("CID"), compId}, {QStringLiteral("Gno"), groupNo}});
            });
        children(group, "Game", [&](const QDomElement &g) { ReadGameID(g, compId); });
    }

    void ReadGameID(const QDomElement &game, int compId)
    {
        const int matchId = code(game);
        const QString id = text(game, "Tavrix_ID");
        if (matchId <= 0 || id.isEmpty())
            return;
        record(QStringLiteral("game %1").arg(matchId), [&] {
            // The competition is part of the condition, so a code belonging to a match of another
            // competition changes nothing.
            exec(QStringLiteral("Update Matches set TavrixID=:FID where Match_ID=:MID and Comp_ID=:CID"),
                 {{QStringLiteral("FID"), id}, {QStringLiteral("MID"), matchId}, {QStringLiteral("CID"), compId}});
        });
    }

    db::Transaction &tr_;
    QString logFile_;
    Tavrix3on3DownloadResult &result_;
    int savepoints_ = 0;
};

} // namespace

QDate TTavrix3on3Download::BirthDate(const QString &text)
{
    const QString t = text.trimmed();
    bool okY = false, okM = false, okD = false;
    const QDate d(t.mid(0, 4).toInt(&okY), t.mid(4, 2).toInt(&okM), t.mid(6, 2).toInt(&okD));
    // The length test is needed because a short text can still parse: "2001031" would yield day 1.
    // "20010315" gives 15 March 2001, later characters are ignored, and an impossible day such as
    // "20010230" falls back to the fixed date.
    if (t.size() < 8 || !okY || !okM || !okD || !d.isValid())
        return QDate(1899, 12, 30);
    return d;
}

Tavrix3on3DownloadResult TTavrix3on3Download::ReadLists(db::Connection &connection)
{
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        throw LiveReplyError(QStringLiteral("Cannot open %1: %2")
                                 .arg(QDir::toNativeSeparators(fileName_), file.errorString()));
    QDomDocument document;
    QString error;
    int line = 0, column = 0;
    if (!document.setContent(file.readAll(), &error, &line, &column))
        throw LiveReplyError(QStringLiteral("%1 is not an XML document: %2 (line %3, column %4)")
                                 .arg(QDir::toNativeSeparators(fileName_), error)
                                 .arg(line)
                                 .arg(column));
    const QDomElement root = document.documentElement();
    // Opening, parsing and this test come before the action starts, so a wrong file is refused
    // with the database untouched.
    if (root.tagName() != QLatin1String("ImportData"))
        throw LiveReplyError(QStringLiteral("%1 is not a 3x3 import document: its root element is \"%2\"")
                                 .arg(QDir::toNativeSeparators(fileName_), root.tagName()));

    // Declared outside the action and filled by reference; it reaches the caller only when the
    // action returns without an exception.
    Tavrix3on3DownloadResult result;
    db::inAction(connection, [&](db::Transaction &tr) { Reader(tr, logFileName_, result).ReadLists(root); });
    return result;
}

} // namespace pennant::sync
