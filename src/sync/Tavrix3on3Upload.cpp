/*
 * Builds the XML event document for the 3x3 platform from the local database, entirely inside the
 * constructor, which leaves the text in Document. build prepares its statements on one
 * transaction, then writes the lists from the outside in: people, courts and tours first, then
 * tournaments down to categories, teams, rounds, groups and games. Nested loops rerun the prepared
 * statements with new parameters. A change test leaves out athletes, courts, team members and
 * games that already have a platform id and have not changed since the last sync, unless full data
 * is wanted.
 */
#include "sync/Tavrix3on3Upload.h"

#include "core/DateHelpers.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "sync/SyncEncoders.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QXmlStreamWriter>

#include <memory>
#include <optional>

namespace pennant::sync {

namespace {

// Turns the ids an SQL query returns into text for an "in" clause: 3 and 8 give "(3,8)". No ids
// give "(-1)", because an empty "()" is not valid SQL; the clause then matches nothing as long as
// no row has the id -1. The query runs through db::readOnly on the connection, not through the
// transaction that build's statements use.
QString idList(db::Connection &conn, const QString &sql)
{
    QStringList ids;
    for (const int id : db::readOnly(conn, [&](db::Transaction &tr) { return db::intColumn(tr, sql); }))
        ids << QString::number(id);
    return QStringLiteral("(") + (ids.isEmpty() ? QStringLiteral("-1") : ids.join(QLatin1Char(','))) +
           QStringLiteral(")");
}

// Joins a day and a time as yyyyMMddHHmmsszzz: 3 May 2024 at 14:05 gives "20240503140500000".
// Without a valid date the text is empty whatever the time is; a valid date without a valid time
// counts as midnight, "20240503000000000".
QString dateTimeText(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return {};
    return date.toString(QStringLiteral("yyyyMMdd")) +
           (time.isValid() ? time : QTime(0, 0)).toString(QStringLiteral("HHmmsszzz"));
}

// Keeps a null apart from a zero: null gives empty text, 0 gives "0". Whole numbers carry no
// decimals, so 185.0 becomes "185" and 72.5 stays "72.5".
QString numberText(const db::Query &q, const char *name)
{
    if (q.isNull(QString::fromLatin1(name)))
        return {};
    return QString::number(q.asDouble(QString::fromLatin1(name)));
}

} // namespace

// Holds the transaction and the prepared queries build uses, so that both constructors can share
// build. The members' order matters: own is initialised before tr, which may refer to it, and the
// queries come last so that they are destroyed before an owned transaction ends.
struct TTavrix3on3Upload::Statements {
    // A snapshot of its own, or the caller's transaction.
    explicit Statements(db::Connection &conn) : own(std::in_place, conn, db::TransactionOptions::snapshot()), tr(*own) {}
    // own stays empty here, so destroying this object leaves the caller's transaction open; the
    // caller must keep it alive as long as this object.
    explicit Statements(db::Transaction &callers) : tr(callers) {}
    std::unique_ptr<db::Query> make(const QString &sql)
    {
        auto q = std::make_unique<db::Query>(tr, sql);
        q->prepare();
        return q;
    }
    std::optional<db::Transaction> own;
    db::Transaction &tr;
    std::unique_ptr<db::Query> athletes, officials, courts, tours, tournaments, leagueDates, categories, teams,
        teamMembers, teamOfficials, rounds, poolRoundId, knockoutRoundId, poolGroups, styleTwoGroups, knockoutGroups,
        poolGames, roundGames, starters;
};

QString TTavrix3on3Upload::CompetitionIDList(db::Connection &connection)
{
    return idList(connection, QStringLiteral("Select Comp_ID from Comp where Recstatus=1 and Uploadto3X3='T' "
                                             "order by Comp_ID"));
}

QString TTavrix3on3Upload::TournamentIDList(db::Connection &connection)
{
    // distinct, because a tournament with several flagged competitions would otherwise be listed
    // once for each.
    return idList(connection, QStringLiteral("Select distinct l.ID from League l join Comp c on c.League_ID=l.ID "
                                             "where c.Recstatus=1 and c.Uploadto3X3='T' order by l.ID"));
}

QString TTavrix3on3Upload::ImportTypeFor(int recstatus)
{
    // Only 0 and -1 mean removal; each other status, 1 included, is sent as an update.
    return recstatus == 0 || recstatus == -1 ? QStringLiteral("DELETE") : QStringLiteral("UPDATE");
}

QString TTavrix3on3Upload::FormatXmlDate(const QDate &date)
{
    // 30/12/1899 is the zero date of the local tables and counts as no date, so it is sent as
    // empty text like an invalid one.
    if (!date.isValid() || date == QDate(1899, 12, 30))
        return {};
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Takes the years from the first four characters of two yyyyMMdd texts: "20231001" and "20240331"
// give "2023/2024", two dates within 2024 give "2024". One missing date leaves the other's year,
// and two missing dates give empty text.
QString TTavrix3on3Upload::SeasonText(const QString &startDate, const QString &endDate)
{
    const QString start = startDate.left(4), end = endDate.left(4);
    if (start.isEmpty())
        return end;
    if (!end.isEmpty() && end != start)
        return start + QLatin1Char('/') + end;
    return start;
}

TTavrix3on3Upload::TTavrix3on3Upload(db::Connection &connection, const QString &userName,
                                     const QDateTime &lastSyncTime, const QString &password, bool fullData,
                                     const QDateTime &now)
    : userName_(userName), password_(password), lastSync_(lastSyncTime), fullData_(fullData)
{
    // The snapshot transaction is opened here and ends with s when the constructor returns, so
    // changes made by others meanwhile cannot show up halfway through.
    Statements s(connection);
    build(connection, s, now);
}

TTavrix3on3Upload::TTavrix3on3Upload(db::Transaction &tr, const QString &userName, const QDateTime &lastSyncTime,
                                     const QString &password, bool fullData, const QDateTime &now)
    : userName_(userName), password_(password), lastSync_(lastSyncTime), fullData_(fullData)
{
    // Reads through the caller's transaction, so its uncommitted changes appear in the statements'
    // results. Nothing is committed here.
    Statements s(tr);
    build(*tr.connection(), s, now);
}

void TTavrix3on3Upload::build(db::Connection &connection, Statements &s, const QDateTime &now)
{
    // Read before the statements are prepared, since the lists become part of their SQL text.
    const QString competitions = CompetitionIDList(connection);
    const QString tournaments = TournamentIDList(connection);

    // the ids lists hold only the integers read above
    s.athletes = s.make(QStringLiteral(
        "Select p.Player_ID, p.First_Name, p.Surname, p.TavrixID, p.Date_of_Birth, p.Height, p.Weight, p.Sex, "
        "Coalesce(pc.Code3,'ZZZ') as Nationality, Coalesce(cc.Code3,'ZZZ') as Country, p.Suburb as City, "
        "r.Recstatus, p.LastUpdated as PlayerUpdate, r.LastUpdated as RegPlayUpdate "
        "from RegPlay r join Playraw p on p.Player_ID=r.Player_ID "
        "join Comp c on c.Comp_ID=r.Comp_ID and c.Recstatus=1 "
        "left outer join Countries pc on pc.CountryID=p.PassportCountryID "
        "left outer join Countries cc on cc.CountryID=p.CountryID "
        "where r.Comp_ID in %1 order by r.Comp_ID, r.Team_ID, r.PlayNo, r.Player_ID")
                                    .arg(competitions));
    // Recstatus is fixed at 1 here, so officials in this list are sent as UPDATE. The exists test
    // avoids a second row for an official whose team plays in several of the competitions, which a
    // join to Competitors would give.
    s.officials = s.make(QStringLiteral(
        "Select p.Player_ID, p.First_Name, p.Surname, p.Date_of_Birth, p.Sex, p.TavrixID, "
        "Coalesce(cc.Code3,'') as Nationality, o.Recstatus "
        "from Officials o join Playraw p on p.Player_ID=o.PlayerID join Teams t on t.Team_ID=o.EntityID "
        "left outer join Countries cc on cc.CountryID=p.CountryID "
        "where o.EntityType=3 and o.Recstatus=1 and o.IsActive='T' and exists (select 1 from Competitors k "
        "where k.CompetitorID=o.EntityID and k.Recstatus=1 and k.CompID in %1) order by o.OfficialID")
                                     .arg(competitions));
    s.courts = s.make(QStringLiteral(
        "Select g.Ground_ID, g.TavrixID, g.VenueName, g.Suburb as City, Coalesce(cc.Code3,'') as Country, "
        "g.State as Region, g.Address1 as Street, g.PostCode as Zip, g.LastUpdated as GroundUpdate "
        "from Grounds g left outer join Countries cc on cc.CountryID=g.CountryID order by g.Ground_ID"));
    s.tours = s.make(QStringLiteral("Select TourID, TavrixID, Name, StartDate, EndDate, Status from Tour order by TourID"));
    // The scalar subquery needs max to stay at one value if two Countries rows share a name; a
    // name without a match gives null.
    s.tournaments = s.make(QStringLiteral(
        "Select l.ID, l.Recstatus, l.Name, l.TavrixID, l.StartDate, l.EndDate, l.PublishDate, l.URL, l.LevelName, "
        "l.TourID, l.RegistrationStartDate, l.RegistrationEndDate, l.Address1 as Street, l.Suburb as City, "
        "l.State as Region, l.PostCode as Zip, "
        "(select max(cc.Code3) from Countries cc where cc.Name_EN=l.Country) as CountryName "
        "from League l where l.ID in %1 order by l.ID")
                                       .arg(tournaments));
    // An aggregate without group by returns exactly one row even for a tournament without matches,
    // where both dates are null. That is why the tournament loop reads it without an eof test.
    s.leagueDates = s.make(QStringLiteral("Select min(m.Match_Date), max(m.Match_Date) from Matches m "
                                          "join Comp c on c.Comp_ID=m.Comp_ID where c.League_ID=:LID"));
    s.categories = s.make(QStringLiteral(
        "Select c.Recstatus, c.Comp_ID, c.Name, c.TavrixID, c.CategoryTavrixID, c.LevelName, c.Fee, c.FeeCurrency, "
        "c.Prize, c.Min_Age, c.Max_Age, "
        "case c.CompAgeLevel when 'J' then 'Junior' when 'S' then 'Senior' when 'V' then 'Veteran' else '' end "
        "as AgeLevel, c.Start_Date, (select max(m.Match_Date) from Matches m where m.Comp_ID=c.Comp_ID) as EndDate, "
        "c.PublishDate, c.RegistrationType, c.Status, c.TeamLimit, "
        "case c.Sex when 'Men' then 'M' when 'Women' then 'W' else 'X' end as Gender, c.CompStyle "
        "from Comp c where c.League_ID=:LID and c.Recstatus=1 and c.Uploadto3x3='T' order by c.Comp_ID"));
    // Recstatus is selected and not filtered, so a team entry with status 0 or -1 is still listed
    // and goes out as DELETE.
    s.teams = s.make(QStringLiteral(
        "Select distinct t.Team_ID, t.Name, t.TavrixID, k.Recstatus from Competitors k "
        "join Teams t on t.Team_ID=k.CompetitorID where k.CompID=:CID order by t.Team_ID"));
    s.teamMembers = s.make(QStringLiteral(
        "Select r.Player_ID, p.TavrixID, r.Recstatus, r.LastUpdated as RegplayUpdate from RegPlay r "
        "join Playraw p on p.Player_ID=r.Player_ID where r.Team_ID=:TID and r.Comp_ID=:CID order by r.Player_ID"));
    s.teamOfficials = s.make(QStringLiteral(
        "Select o.PlayerID as Player_ID, p.TavrixID, o.Recstatus, cd.Name_EN as OffPosn from Officials o "
        "left outer join Playraw p on p.Player_ID=o.PlayerID "
        "left outer join Codes cd on cd.CodeType=o.CodeType and cd.CodeID=o.TypeID "
        "where o.EntityType=3 and o.EntityID=:TID order by o.OfficialID"));
    // The first half yields at most one row, RndNo -1, that stands for the whole pool phase of a
    // style 1 or 3 competition with matches in groups below 1000. The second half yields the
    // rounds of group 1001, or every round of a style 2 competition. Union removes duplicates, so
    // four matches of one round and name give one row, and the order by puts -1 first. Example:
    // pool matches plus knockout rounds 1 and 2 give -1, 1, 2. The competition id is bound twice,
    // as CID and CID2.
    s.rounds = s.make(QStringLiteral(
        "Select c.Comp_ID as CompID, -1 as RndNo, cast('RR' as varchar(30)) as RoundLevel from Comp c "
        "where c.Comp_ID=:CID and c.CompStyle in (1,3) and exists "
        "(select 1 from Matches m where m.Comp_ID=c.Comp_ID and m.GroupNo<1000) "
        "union "
        "Select m.Comp_ID, m.RoundNo, cast(Coalesce(nullif(r.Abbrev,''), r.RoundName, '') as varchar(30)) "
        "from Matches m join Comp c on c.Comp_ID=m.Comp_ID "
        "left outer join RoundDesc r on r.CompID=m.Comp_ID and r.GroupNo=m.GroupNo and r.RoundNo=m.RoundNo "
        "where m.Comp_ID=:CID2 and (m.GroupNo=1001 or c.CompStyle=2) "
        "order by 1, 2, 3"));
    // max gives one value for the whole pool phase, whose descriptions are spread over several
    // groups and rounds, and it returns a row in any case, null if there is no id.
    s.poolRoundId = s.make(QStringLiteral("Select max(TavrixID) from RoundDesc where CompID=:CID and GroupNo<1000"));
    s.knockoutRoundId =
        s.make(QStringLiteral("Select TavrixID from RoundDesc where CompID=:CID and GroupNo=1001 and RoundNo=:RNO"));
    const QString groups = QStringLiteral(
        "Select g.CompID, g.GroupNo, g.GroupName, g.TavrixID from CompGroups g where g.CompID=:CID %1 "
        "order by g.GroupNo");
    s.poolGroups = s.make(groups.arg(QStringLiteral("and g.GroupNo<1001")));
    s.styleTwoGroups = s.make(groups.arg(QStringLiteral("and g.GroupNo =-1")));
    s.knockoutGroups = s.make(groups.arg(QStringLiteral("and g.GroupNo=1001")));
    // the match type's name in the interface language (one of a fixed set of column names)
    const QString games =
        QStringLiteral(
            "Select m.Match_ID, m.GroupNo, m.Team_1, m.Team_2, m.Winner, Coalesce(m.Team_1_Score,0) as HomeTeamScore, "
            "Coalesce(m.Team_2_Score,0) as AwayTeamScore, m.Match_Date, m.Match_Time, m.Endtime, m.Played, m.Forfeit, "
            "m.Recstatus, t1.Team_ID as Team1OnlineID, t2.Team_ID as Team2OnlineID, "
            "Coalesce(g.Ground_ID,0) as Court, Coalesce(cd.Name_%1,'') as MatchName, m.TavrixID, "
            "m.LastUpdated as MatchUpdate "
            "from Matches m join Teams t1 on t1.Team_ID=m.Team_1 join Teams t2 on t2.Team_ID=m.Team_2 "
            "left outer join Grounds g on g.Ground_ID=m.Ground_ID "
            "left outer join Codes cd on cd.UniqueID=m.Match_Type_ID and cd.CodeType=-20 "
            "where m.Comp_ID=:C and m.Recstatus=1 %2 order by m.Match_Date, m.Match_Time, m.Match_ID")
            .arg(InterfaceLanguageCode());
    // The language code has already replaced %1 in games, so arg now fills %2 with the condition.
    // poolGames takes a whole group whatever the round number, while roundGames needs :r as well.
    s.poolGames = s.make(games.arg(QStringLiteral("and m.groupno=:g")));
    s.roundGames = s.make(games.arg(QStringLiteral("and m.GroupNo=:g and m.RoundNo=:r")));
    // the starters of all games of a competition at once
    s.starters = s.make(QStringLiteral(
        "Select g.MatchID, g.TeamID, g.PlayerID as Player_ID, g.PlayNo from GamePlayers g "
        "join Matches m on m.Match_ID=g.MatchID where m.Comp_ID=:C and m.Recstatus=1 and g.Started='T' "
        "order by g.MatchID, g.TeamID, g.PlayerID"));
    QHash<std::pair<int, int>, QList<std::pair<QString, QString>>> starters; // (match, team) -> (member, number)

    // Decides whether a record is sent: always with full data or while it has no platform id,
    // otherwise only if one of the given time stamps is later than the last sync. With a last sync
    // at 10:00, a stamp of 10:00 is left out and 10:01 is sent. Invalid stamps do not count as
    // changes.
    const auto changed = [this](const db::Query &q, const QString &idColumn, std::initializer_list<const char *> stamps) {
        if (fullData_ || q.asString(idColumn).isEmpty())
            return true;
        for (const char *column : stamps) {
            const QDateTime stamp = q.asDateTime(QString::fromLatin1(column));
            if (stamp.isValid() && stamp > lastSync_)
                return true;
        }
        return false;
    };
    // Closes first, because the same query is opened again and again with new parameters. Set the
    // parameters before the call, and do not run a query whose rows an outer loop is still
    // reading, as that would lose the loop's position.
    const auto run = [](db::Query &q) -> db::Query & {
        q.close();
        q.open();
        return q;
    };

    QByteArray text; // written as UTF-8, so that the declaration names it
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    // QXmlStreamWriter takes attributes only directly after the start of their element, so
    // throughout build an element's attributes must come before its first child.
    xml.writeStartElement(QStringLiteral("ImportData"));
    // The stamp begins with eight date characters and six time characters, which the two
    // attributes split. An invalid now means the current time.
    const QString stamp = UtcStampText(now.isValid() ? now : QDateTime::currentDateTime());
    xml.writeAttribute(QStringLiteral("Date"), stamp.mid(0, 8));
    xml.writeAttribute(QStringLiteral("Time"), stamp.mid(8, 6));
    xml.writeAttribute(QStringLiteral("Username"), userName_);
    xml.writeAttribute(QStringLiteral("Password"), password_.isEmpty() ? QString() : MD5Text(password_).toLower());
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("Organizer"), Globals().CurrentLocationDescription);

    const auto attr = [&xml](const char *name, const QString &value) {
        xml.writeAttribute(QString::fromLatin1(name), value);
    };

    // the attributes athletes and officials begin with
    const auto writePerson = [&attr](const db::Query &q, const QString &status) {
        attr("ImportType", ImportTypeFor(q.asInt("Recstatus")));
        attr("Tavrix_ID", q.asString("TavrixID"));
        attr("Code", q.asString("Player_ID"));
        attr("Status", status);
        attr("GivenName", q.asString("First_Name"));
        attr("FamilyName", q.asString("Surname"));
    };

    // athletes
    xml.writeStartElement(QStringLiteral("AthleteList"));
    for (db::Query &q = run(*s.athletes); !q.eof(); q.next()) {
        // A new stamp on the person or on the registration is enough to send the athlete; the
        // import type comes from the registration, so one with status 0 or -1 goes out as DELETE.
        if (!changed(q, QStringLiteral("TavrixID"), {"PlayerUpdate", "RegPlayUpdate"}))
            continue;
        xml.writeStartElement(QStringLiteral("Athlete"));
        writePerson(q, QStringLiteral("Accred"));
        attr("PrintName", q.asString("Surname") + QLatin1Char(' ') + q.asString("First_Name"));
        attr("PrintInitialName", {});
        attr("TVName", {});
        attr("TVInitialName", {});
        attr("Gender", q.asString("Sex"));
        attr("Nationality", q.asString("Nationality"));
        attr("Country", q.asString("Country"));
        attr("City", q.asString("City"));
        attr("BirthDate", q.isNull("Date_of_Birth") ? QString()
                                                    : q.asDate("Date_of_Birth").toString(QStringLiteral("yyyyMMdd")));
        attr("Height", numberText(q, "Height"));
        attr("Weight", numberText(q, "Weight"));
        for (const char *empty : {"HeighestCategoryName", "HeighestLevel", "HeighestNation", "Rating", "Ranking"})
            attr(empty, {});
        xml.writeEndElement();
    }
    xml.writeEndElement();

    // team officials
    xml.writeStartElement(QStringLiteral("OfficialList"));
    // No change test applies to officials: each document holds the full result of their query.
    for (db::Query &q = run(*s.officials); !q.eof(); q.next()) {
        xml.writeStartElement(QStringLiteral("Official"));
        writePerson(q, QStringLiteral("ACCRED"));
        attr("Gender", q.asString("Sex"));
        attr("Nationality", q.asString("Nationality"));
        attr("BirthDate", q.isNull("Date_of_Birth") ? QString()
                                                    : q.asDate("Date_of_Birth").toString(QStringLiteral("yyyyMMdd")));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    // courts
    xml.writeStartElement(QStringLiteral("CourtList"));
    for (db::Query &q = run(*s.courts); !q.eof(); q.next()) {
        if (!changed(q, QStringLiteral("TavrixID"), {"GroundUpdate"}))
            continue;
        xml.writeStartElement(QStringLiteral("Court"));
        attr("ImportType", QStringLiteral("UPDATE"));
        attr("Code", q.asString("Ground_ID"));
        attr("Tavrix_ID", q.asString("TavrixID"));
        attr("Name", q.asString("VenueName"));
        attr("Lat", {});
        attr("Long", {});
        attr("Region", q.asString("Region"));
        attr("Country", q.asString("Country"));
        attr("City", q.asString("City"));
        attr("Street", q.asString("Street"));
        attr("Zip", q.asString("Zip"));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    // tours
    xml.writeStartElement(QStringLiteral("TourList"));
    for (db::Query &q = run(*s.tours); !q.eof(); q.next()) {
        xml.writeStartElement(QStringLiteral("Tour"));
        attr("ImportType", QStringLiteral("UPDATE"));
        attr("Code", q.asString("TourID"));
        attr("Name", q.asString("Name"));
        attr("Status", q.asString("Status"));
        attr("Tavrix_ID", q.asString("TavrixID"));
        attr("StartDate", FormatXmlDate(q.asDate("StartDate")));
        attr("EndDate", FormatXmlDate(q.asDate("EndDate")));
        xml.writeStartElement(QStringLiteral("CategoryList"));
        attr("ImportType", QStringLiteral("UPDATE"));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();

    // tournaments
    const QString timeZone = QStringLiteral("UTC") + UtcOffsetText();
    // Writes one game from the current row of poolGames or roundGames, and nothing at all if the
    // change test fails. It relies on starters being filled for the competition in hand, and runs
    // no query itself, so the caller's loop over g is undisturbed.
    const auto writeGame = [&](db::Query &g) {
        if (!changed(g, QStringLiteral("TavrixID"), {"MatchUpdate"}))
            return;
        const bool played = g.asString("Played") == QLatin1String("T");
        const bool forfeit = g.asString("Forfeit") == QLatin1String("T");
        const int winner = g.asInt("Winner"), team1 = g.asInt("Team_1"), team2 = g.asInt("Team_2");
        xml.writeStartElement(QStringLiteral("Game"));
        attr("ImportType", ImportTypeFor(g.asInt("Recstatus")));
        attr("Code", g.asString("Match_ID"));
        attr("TeamHomeScore", QString::number(g.asDouble("HomeTeamScore")));
        attr("TeamAwayScore", QString::number(g.asDouble("AwayTeamScore")));
        attr("Tavrix_ID", g.asString("TavrixID"));
        attr("Name", g.asString("MatchName"));
        if (!played)
            attr("WinningTeamCode", {});
        else if (winner == team1)
            attr("WinningTeamCode", g.asString("Team1OnlineID"));
        else if (winner == team2)
            attr("WinningTeamCode", g.asString("Team2OnlineID"));
        const QDate date = g.asDate("Match_Date");
        attr("StartDateTime", dateTimeText(date, g.asTime("Match_Time")));
        // Start and end share the match date, the only playing date the query reads.
        attr("EndDateTime", dateTimeText(date, g.asTime("Endtime")));
        // The query turns a missing ground into 0, which is sent as empty text and not as a court
        // code.
        attr("Court", g.asInt("Court") == 0 ? QString() : g.asString("Court"));
        attr("TimeZone", timeZone);
        attr("Status", played ? QStringLiteral("Official") : QStringLiteral("Scheduled"));
        // In a forfeited game the side that did not win is marked: if the winner is team 1, the
        // away side gets FORFEIT and the home side OK. A winner of 0 marks both sides. Without the
        // forfeit flag both are OK.
        const struct {
            const char *element;
            bool forfeited;
            const char *code;
            int team;
        } sides[] = {{"TeamHome", forfeit && (winner == team2 || winner == 0), "Team1OnlineID", team1},
                     {"TeamAway", forfeit && (winner == team1 || winner == 0), "Team2OnlineID", team2}};
        for (const auto &side : sides) {
            xml.writeStartElement(QString::fromLatin1(side.element));
            attr("Status", side.forfeited ? QStringLiteral("FORFEIT") : QStringLiteral("OK"));
            attr("Code", g.asString(QString::fromLatin1(side.code)));
            attr("ImportType", QStringLiteral("UPDATE"));
            xml.writeStartElement(QStringLiteral("TeamStats"));
            attr("ImportType", QStringLiteral("UPDATE"));
            xml.writeEndElement();
            xml.writeStartElement(QStringLiteral("Participants"));
            attr("ImportType", QStringLiteral("UPDATE"));
            for (const auto &[member, number] : starters.value({g.asInt("Match_ID"), side.team})) {
                xml.writeStartElement(QStringLiteral("AthleteStats"));
                attr("AthleteCode", member);
                attr("Order", number);
                xml.writeEndElement();
            }
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    };

    xml.writeStartElement(QStringLiteral("TournamentList"));
    // The loops below are nested by content: tournament, category, team or round, group, game.
    // Each level has its own query object, so that running an inner one leaves the outer cursors
    // in place.
    for (db::Query &t = run(*s.tournaments); !t.eof(); t.next()) {
        const int leagueId = t.asInt("ID");
        s.leagueDates->setParam(QStringLiteral("LID"), leagueId);
        run(*s.leagueDates);
        // A tournament without a start date of its own takes the day of its first match across its
        // competitions; the end date falls back to the last match in the same way.
        const QString start =
            FormatXmlDate(t.isNull("StartDate") ? s.leagueDates->asDate(0) : t.asDate("StartDate"));
        const QString end = FormatXmlDate(t.isNull("EndDate") ? s.leagueDates->asDate(1) : t.asDate("EndDate"));
        const QString registrationStart = FormatXmlDate(t.asDate("RegistrationStartDate"));
        const QString registrationEnd = FormatXmlDate(t.asDate("RegistrationEndDate"));
        xml.writeStartElement(QStringLiteral("Tournament"));
        attr("ImportType", ImportTypeFor(t.asInt("Recstatus")));
        attr("Status", QStringLiteral("Official"));
        attr("TourCode", t.asInt("TourID") == 0 ? QString() : t.asString("TourID"));
        attr("Code", t.asString("ID"));
        attr("Name", t.asString("Name"));
        attr("Tavrix_ID", t.asString("TavrixID"));
        attr("StartDate", start);
        attr("EndDate", end);
        attr("Season", SeasonText(start, end));
        attr("Street", t.asString("Street"));
        attr("Region", t.asString("Region"));
        attr("City", t.asString("City"));
        attr("Zip", t.asString("Zip"));
        attr("Country", t.asString("CountryName"));
        attr("RegistrationStartDate", registrationStart);
        attr("RegistrationEndDate", registrationEnd);
        attr("PublishDate", FormatXmlDate(t.asDate("PublishDate")));
        attr("LevelName", t.asString("LevelName"));
        attr("URL", t.asString("URL"));

        s.categories->setParam(QStringLiteral("LID"), leagueId);
        for (db::Query &c = run(*s.categories); !c.eof(); c.next()) {
            const int compId = c.asInt("Comp_ID");
            const int style = c.asInt("CompStyle");
            // Loads the starters of the whole competition in one query and groups them by match
            // and team, rather than asking once for each game. Clearing drops the previous
            // competition's entries, which no game here can use.
            starters.clear();
            s.starters->setParam(QStringLiteral("C"), compId);
            for (db::Query &p = run(*s.starters); !p.eof(); p.next())
                starters[{p.asInt("MatchID"), p.asInt("TeamID")}] << std::pair{p.asString("Player_ID"), p.asString("PlayNo")};
            const QString importType = ImportTypeFor(c.asInt("Recstatus"));
            const QString registration = c.asString("RegistrationType");
            // Category and Division are both made from the same competition row and share its id
            // as Code. The platform ids differ: CategoryTavrixID belongs to the category and
            // TavrixID to the division.
            xml.writeStartElement(QStringLiteral("Category"));
            attr("ImportType", importType);
            attr("Code", c.asString("Comp_ID"));
            attr("Name", c.asString("Name"));
            attr("Tavrix_ID", c.asString("CategoryTavrixID"));
            attr("Gender", c.asString("Gender"));
            attr("Status", c.asString("Status"));
            attr("RegistrationStartDate", registrationStart);
            attr("RegistrationEndDate", registrationEnd);
            // The comparison ignores case, so "Open" and "OPEN" both become "OpenSimplified". A
            // value other than these two passes unchanged.
            attr("RegistrationType", registration.toUpper() == QLatin1String("OPEN")     ? QStringLiteral("OpenSimplified")
                                     : registration.toUpper() == QLatin1String("INVITE") ? QStringLiteral("InvitationOpenSimplified")
                                                                                         : registration);
            attr("LevelName", c.asString("LevelName"));
            attr("Prize", c.asString("Prize"));
            attr("Fee", QLocale().toString(c.asDouble("Fee"), 'f', 2));
            attr("TeamLimit", c.asString("TeamLimit"));
            attr("FeeCurrency", c.asString("FeeCurrency"));
            attr("AgeTo", c.asString("Max_Age"));
            attr("AgeFrom", c.asString("Min_Age"));
            attr("Description", c.asString("AgeLevel"));

            xml.writeStartElement(QStringLiteral("Division"));
            attr("ImportType", importType);
            attr("Status", QStringLiteral("Official"));
            attr("Code", c.asString("Comp_ID"));
            attr("Name", {});
            attr("Tavrix_ID", c.asString("TavrixID"));
            attr("StartDate", FormatXmlDate(c.asDate("Start_Date")));
            attr("EndDate", FormatXmlDate(c.asDate("EndDate")));
            attr("SchedulePublishDate", FormatXmlDate(c.asDate("PublishDate")));
            attr("RegistrationStartDate", registrationStart);
            attr("RegistrationEndDate", registrationEnd);

            xml.writeStartElement(QStringLiteral("TeamList"));
            attr("ImportType", QStringLiteral("UPDATE"));
            s.teams->setParam(QStringLiteral("CID"), compId);
            // A team has no change test; it is written even if none of its members changed, with
            // an empty TeamMembers element.
            for (db::Query &team = run(*s.teams); !team.eof(); team.next()) {
                const int teamId = team.asInt("Team_ID");
                xml.writeStartElement(QStringLiteral("Team"));
                attr("ImportType", ImportTypeFor(team.asInt("Recstatus")));
                attr("Tavrix_ID", team.asString("TavrixID"));
                attr("Code", team.asString("Team_ID"));
                attr("Name", team.asString("Name"));
                xml.writeStartElement(QStringLiteral("TeamMembers"));
                s.teamMembers->setParam(QStringLiteral("TID"), teamId);
                s.teamMembers->setParam(QStringLiteral("CID"), compId);
                for (db::Query &m = run(*s.teamMembers); !m.eof(); m.next()) {
                    // Here the registration's time stamp alone counts: a change to the player's
                    // own data is sent through AthleteList.
                    if (!changed(m, QStringLiteral("TavrixID"), {"RegplayUpdate"}))
                        continue;
                    xml.writeStartElement(QStringLiteral("Athlete"));
                    attr("Code", m.asString("Player_ID"));
                    attr("Tavrix_ID", m.asString("TavrixID"));
                    attr("ImportType", ImportTypeFor(m.asInt("Recstatus")));
                    xml.writeEndElement();
                }
                xml.writeEndElement();
                xml.writeStartElement(QStringLiteral("TeamOfficials"));
                // Filtered by team alone, without status, so unlike in OfficialList an official
                // with status 0 or -1 appears here and goes out as DELETE.
                s.teamOfficials->setParam(QStringLiteral("TID"), teamId);
                for (db::Query &o = run(*s.teamOfficials); !o.eof(); o.next()) {
                    xml.writeStartElement(QStringLiteral("Official"));
                    attr("ImportType", ImportTypeFor(o.asInt("Recstatus")));
                    attr("Code", o.asString("Player_ID"));
                    attr("Function", o.asString("OffPosn"));
                    xml.writeEndElement();
                }
                xml.writeEndElement();
                xml.writeEndElement();
            }
            xml.writeEndElement();

            s.rounds->setParam(QStringLiteral("CID"), compId);
            s.rounds->setParam(QStringLiteral("CID2"), compId);
            for (db::Query &r = run(*s.rounds); !r.eof(); r.next()) {
                const int roundNo = r.asInt("RndNo");
                const QString level = r.asString("RoundLevel");
                const bool pool = roundNo == -1;
                QString roundId;
                if (pool) {
                    s.poolRoundId->setParam(QStringLiteral("CID"), compId);
                    roundId = run(*s.poolRoundId).asString(0);
                } else {
                    s.knockoutRoundId->setParam(QStringLiteral("CID"), compId);
                    s.knockoutRoundId->setParam(QStringLiteral("RNO"), roundNo);
                    db::Query &k = run(*s.knockoutRoundId);
                    // Unlike the aggregate above, this lookup can return no row, and then the
                    // round is sent without a platform id.
                    roundId = k.eof() ? QString() : k.asString(0);
                }
                xml.writeStartElement(QStringLiteral("Round"));
                // level is "RR" for the pool phase, otherwise the round's abbreviation, or its
                // name if the abbreviation is empty.
                attr("Level", TavrixRoundCode(level));
                attr("ImportType", QStringLiteral("UPDATE"));
                attr("Tavrix_ID", roundId);
                attr("Name", {});
                // The pool phase lists the groups below 1001. Other rounds have a single source
                // group: -1 for style 2, otherwise 1001. For example, knockout round 2 of a style
                // 3 competition reads group 1001.
                db::Query &groupQuery = pool ? *s.poolGroups : style == 2 ? *s.styleTwoGroups : *s.knockoutGroups;
                groupQuery.setParam(QStringLiteral("CID"), compId);
                for (db::Query &grp = run(groupQuery); !grp.eof(); grp.next()) {
                    const int groupNo = grp.asInt("GroupNo");
                    xml.writeStartElement(QStringLiteral("Group"));
                    attr("Code", grp.asString("GroupNo"));
                    attr("Name", grp.asString("GroupName"));
                    attr("ImportType", QStringLiteral("UPDATE"));
                    attr("Tavrix_ID", grp.asString("TavrixID"));
                    db::Query &gameQuery = pool ? *s.poolGames : *s.roundGames;
                    gameQuery.setParam(QStringLiteral("C"), compId);
                    gameQuery.setParam(QStringLiteral("g"), groupNo);
                    // The pool query has no :r parameter, so binding it is left out there; a pool
                    // group lists its games of all rounds together.
                    if (!pool)
                        gameQuery.setParam(QStringLiteral("r"), roundNo);
                    for (db::Query &g = run(gameQuery); !g.eof(); g.next())
                        writeGame(g);
                    xml.writeEndElement();
                }
                xml.writeEndElement();
            }
            xml.writeEndElement(); // Division
            xml.writeEndElement(); // Category
        }
        xml.writeEndElement(); // Tournament
    }
    xml.writeEndElement(); // TournamentList
    xml.writeEndElement(); // ImportData
    xml.writeEndDocument();
    // Set last, so Document holds text only after the whole document was written; an exception
    // earlier leaves the constructor without an object.
    Document = QString::fromUtf8(text);
}

} // namespace pennant::sync
