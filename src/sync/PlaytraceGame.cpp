/*
 * Describes one match as an XML document and saves it in the export folder. ExportPlaytraceGame
 * gets the text from ExportPlaytraceGameXml and writes it with CR LF line ends. The XML is
 * produced inside one read snapshot: the main match row is read first, then the section writers
 * run in document order, sharing a Build that carries the transaction, the XML writer and that
 * row. The game section draws on the match row, while officials, standings, leaders and schedule
 * each run statements of their own. Pictures pass through a temporary folder and end up as base64
 * attributes.
 */
#include "sync/PlaytraceGame.h"

#include "sync/PlaytraceBuild.h"
#include "sync/SetupValues.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/Pictures.h"
#include "core/TextHelpers.h"
#include "members/MemberServices.h"

#include <platform/db/Snapshot.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/sys/Errors.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTime>
#include <QXmlStreamWriter>

namespace pennant::sync {

using playtrace::Attribute;
using playtrace::Build;
using playtrace::PictureKind;
using playtrace::Row;

namespace playtrace {

// Takes the values out of the query's current row, so the Row stays usable after the query moves
// on or closes. Names are upper-cased here and again in the lookups, which makes aliases
// case-insensitive. If two columns share a name, the later one wins.
Row::Row(const db::Query &query) : exists_(true)
{
    for (int i = 0; i < query.fieldCount(); ++i)
        values_.insert(query.field(i).name.toUpper(), query.asVariant(i));
}

QVariant Row::operator[](const char *alias) const
{
    // An unknown alias is no error: a mistyped name reads just like a database null.
    return values_.value(QString::fromLatin1(alias).toUpper());
}

QVariant Row::operator[](const QString &alias) const
{
    return values_.value(alias.toUpper());
}

// Opens and closes the query itself, so the caller only sets the parameters first. The row is
// built before the close, and exists() tells a missing row from one whose values are all null.
Row FirstRow(db::Query &query)
{
    query.open();
    Row row = query.eof() ? Row() : Row(query);
    query.close();
    return row;
}

namespace {

// Pictures other than referee photos are halved while larger than this.
constexpr qint64 PictureByteLimit = 61440;

QString exportKind(PictureKind kind)
{
    // The word is handed to ExportPhotoToFile and again to PhotoFileName, and both must get the
    // same one for the exported file to be found. The return after the switch covers a value
    // outside the enumeration.
    switch (kind) {
    case PictureKind::Association: return QStringLiteral("assoc");
    case PictureKind::Club: return QStringLiteral("club");
    case PictureKind::Member: return QStringLiteral("player");
    }
    return {};
}

} // namespace

void Attribute(Build &build, const char *name, const QString &value)
{
    // The element's start tag must still be open: QXmlStreamWriter takes attributes only before
    // any text, child or end of that element is written.
    build.xml.writeAttribute(QString::fromLatin1(name), value);
}

void EmbedPicture(Build &build, PictureKind kind, int id, bool limit)
{
    // Each plain return in this function leaves the element without a "picture" attribute and lets
    // the document go on. Only a work folder that cannot be made is raised as an error here.
    if (!build.withPictures)
        return;
    // Clubs and members are asked for a stored photo before any folder is made. The association
    // has no such test; for it the result of ExportPhotoToFile decides.
    if (kind == PictureKind::Club && !HasClubPhoto(build.connection, id))
        return;
    if (kind == PictureKind::Member && !HasPlayerPhoto(build.connection, id))
        return;
    // Made by the first picture that gets this far and kept in the Build for later ones.
    // QTemporaryDir deletes the folder with its contents when the Build is destroyed.
    if (!build.pictureFolder) {
        build.pictureFolder =
            std::make_unique<QTemporaryDir>(QDir(PictureWorkFolder()).filePath(QStringLiteral("playtrace-XXXXXX")));
        if (!build.pictureFolder->isValid())
            throw EInOutError(QStringLiteral("A folder for the pictures could not be made: ") +
                              build.pictureFolder->errorString());
    }
    const QString folder = build.pictureFolder->path();
    const QString kindName = exportKind(kind);
    if (!ExportPhotoToFile(build.connection, id, folder, false, false, kindName))
        return;
    const QString jpeg = QDir(folder).filePath(PhotoFileName(kindName, id, {}, false, false));
    // Swaps the last four characters of the name, so it relies on an extension of a dot and three
    // letters.
    const QString text = jpeg.left(jpeg.size() - 4) + QStringLiteral(".txt");
    if (limit) {
        qint64 size = QFileInfo(jpeg).size();
        // Shrinks by a factor of 2 per pass until the file fits: one of 150,000 bytes that comes
        // out at 50,000 stops after one pass. The loop cannot run for ever, because it also ends
        // when shrinking fails or the file gets no smaller; the picture is then embedded at the
        // size it has.
        while (size > PictureByteLimit) {
            if (!ShrinkImageFile(jpeg, 2))
                break;
            const qint64 smaller = QFileInfo(jpeg).size();
            if (smaller >= size)
                break;  // a picture too small to be halved any further
            size = smaller;
        }
    }
    Base64EncodeFile(jpeg, text);
    QFile encoded(text);
    if (encoded.open(QIODevice::ReadOnly)) {
        QString value;
        const QList<QByteArray> lines = encoded.readAll().split('\n');
        for (QByteArray line : lines) {
            // Drops the CR that splitting at LF leaves behind, so a line gets one CR LF whichever
            // line end the encoder wrote.
            if (line.endsWith('\r'))
                line.chop(1);
            value += QString::fromLatin1(line) + QStringLiteral("\r\n");
        }
        // The writer escapes line breaks inside attribute values as character references. The CR
        // LF pairs therefore survive XML parsing and are not touched when ExportPlaytraceGame
        // splits the text into lines.
        build.xml.writeAttribute(QStringLiteral("picture"), value);
        encoded.close();
    }
    QFile::remove(jpeg);
    QFile::remove(text);
}

} // namespace playtrace

// Statements ------------------------------------------------------------------

QString PlaytraceMatchRowSql()
{
    // g1 is the court the match is played on and g2 the venue it belongs to, found through
    // ParentID. Comp and g2 are inner joins, so a match without a ground, or on a ground without a
    // parent, gives no row at all, and ExportPlaytraceGameXml reports that as an error. The other
    // tables are outer joins whose columns can be null. The venue's name comes from g2, but its
    // city, country and online ids come from g1.
    return QStringLiteral(
        "Select m.OnlineID as MatchOnlineID,m.Team_1,m.Team_2,m.Comp_ID,c.OnlineID as CompOnlineID,c.Name as CompName,"
        "m.Match_Date,m.Match_Time,Coalesce(g2.Name,'') as Venue,Coalesce(g1.Abbreviation,'') as Court,\n"
        "case m.Recstatus when 1 then 'active' else 'deleted' end Status,\n"
        "Coalesce(c.Periods,0) as Periods,Coalesce(c.PeriodTime,0) as PeriodTime,m.RoundNo,case m.GroupNo when 1001 "
        "then 'T' else 'F' end as FinalsGame,l.Name as LeagueName,c.Min_Age,c.Max_Age,c.Min_Age_Date,c.Max_Age_Date\n"
        ",c.OnlineGroup,c.MatchDuration,c.Foulsbeforebonus,c.warmuptime,c.Sinbin,c.Sinbintime,c.otLength,c.qtbreak,"
        "c.htbreak,c.useovertime,c.MaxPlayerFouls,c.DutyTeamUmpires\n"
        ",t1.Name as Team1Name,t1.NickName as Team1ShortName,t2.Name as Team2Name,t2.NickName as Team2ShortName,"
        "t1.TeamCode as Team1Code,t2.TeamCode as Team2Code,t1.OnlineID as Team1OnlineID,t2.OnlineID as Team2OnlineID,"
        "g1.OnlineID as GroundOnlineID\n"
        ",Coalesce(g1.ExternalOnlineID,0) as ExternalVenueOnlineID,Coalesce(c1.Club_ID,0) as Club1,"
        "Coalesce(c2.Club_ID,0) as Club2\n"
        ",substring(Upper(Coalesce(c.sex,'M')) from 1 for 1) as Gender\n"
        ",c.TimeOutStyle,c.TimeoutH1,c.TimeoutH2,c.TimeoutQ1,c.TimeoutQ2,c.TimeoutQ3,c.TimeoutQ4,c.TimeOutOT,"
        "c.Sport_ID,cg.GroupName\n"
        ",m.Match_Number as GameNo,g1.Suburb as VenueCity,ct.Code3 as VenueCountry,rd.RoundName as RoundName,"
        "m.GroupNo\n"
        "From Matches m\n"
        "join Comp c on m.Comp_ID=c.Comp_ID\n"
        "left outer join rounddesc rd on m.Comp_ID=rd.CompID and m.GroupNo=rd.GroupNo and m.RoundNo=rd.RoundNo\n"
        "left outer join compgroups cg on m.Comp_ID=cg.CompID and m.GroupNo=cg.GroupNo\n"
        "Left outer join League l on c.League_ID=l.ID\n"
        "left outer join Teams t1 on m.Team_1=t1.Team_ID\n"
        "left outer join Teams t2 on m.Team_2=t2.Team_ID\n"
        "left outer join Clubs c1 on t1.Club_ID=c1.Club_ID\n"
        "left outer join Clubs c2 on t2.Club_ID=c2.Club_ID\n"
        "Left outer Join Grounds g1 on m.Ground_ID=g1.Ground_ID\n"
        "left outer join Countries ct on g1.Countryid=ct.CountryID\n"
        "join Grounds g2 on g2.Ground_ID=g1.ParentID\n"
        "where Match_ID=:MID");
}

QString PlaytraceRefereesSql()
{
    // Takes the officials whose type name does not contain "commis"; PlaytraceCommissionerSql asks
    // for those that do. The Coalesce matters: without it an official with no type would make the
    // condition null and drop out, whereas now he counts as a referee.
    return QStringLiteral(
        "Select m.UmpireNo,p.Player_ID,c2.Code3 as Country,p.OnlineID,p.First_Name,p.Surname,"
        "Coalesce(Lower(c.Name),'') as UmpType from MatchUmpires m\n"
        "join Playraw p on UmpireID=p.Player_ID and p.Recstatus in (0,1)\n"
        "left outer join Codes c on m.UmpireType=c.UniqueID\n"
        "left outer join Countries c2 on p.CountryID=c2.CountryID\n"
        "where UmpireStyle=1 and MatchID=:MID and Not Coalesce(Lower(c.Name),'') Containing 'commis'\n"
        "order by UmpireNo");
}

QString PlaytraceCommissionerSql()
{
    // The Recstatus test sits in the join, so a type that fails it gives an empty name, which
    // cannot contain "commis". Ordering by UmpireNo makes the lowest number the row that
    // writeOfficials takes.
    return QStringLiteral(
        "Select m.UmpireNo,p.OnlineID,p.First_Name,p.Surname,Coalesce(Lower(c.Name),'') as UmpType "
        "from MatchUmpires m\n"
        "join Playraw p on UmpireID=p.Player_ID and p.Recstatus in (0,1)\n"
        "left outer join Codes c on m.UmpireType=c.UniqueID and c.Recstatus=1\n"
        "where UmpireStyle=1 and MatchID=:MID and Coalesce(Lower(c.Name),'') containing 'commis'\n"
        "order by UmpireNo");
}

QString PlaytraceStandingsSql()
{
    // The inner query finds the latest round of each group separately, so groups may stand at
    // different rounds: one at round 7 and another at round 6 both appear, each with its own
    // latest. IncludeInLadder is tested in both places, so the round chosen is one that has rows
    // to show.
    return QStringLiteral(
        "Select t.name as TeamName,l.groupno, l.roundno,Coalesce(c.groupname,'') as GroupName,l.posn, "
        "l.groupPosition,l.played,l.won,l.lost,l.Points from ladders2 l\n"
        "join teams t on l.teamid=t.team_id\n"
        "left outer join compgroups c on l.compid=c.compid and  l.groupno=c.groupno\n"
        "where l.CompID=(Select Comp_ID from Matches where Match_ID=:MID) and l.includeinladder='T' and l.RoundNo=\n"
        "(Select max(RoundNo) from Ladders2 l2 where l2.IncludeInLadder='T' and l2.GroupNo=l.GroupNo and  "
        "l2.CompID=l.compid)\n"
        "order by l.GroupNo,l.Posn,l.GroupPosition");
}

QString PlaytraceLeadersSql(const QString &which)
{
    // This default already serves "points"; the other two lists replace it. An unknown list name
    // gives an empty statement.
    QString stat = QStringLiteral("stat23");
    QString condition;
    if (which == QLatin1String("points"))
        condition = QStringLiteral("(s.GamesPlayed*2)>=s.TeamGames and ");
    else if (which == QLatin1String("assists"))
        stat = QStringLiteral("stat24");
    else if (which == QLatin1String("rebounds"))
        stat = QStringLiteral("stat31");
    else
        return {};
    // The column takes both %1 places, so the value selected is also the sort key. The condition
    // brings its own trailing "and", which lets it be empty without breaking the where clause.
    return QStringLiteral("Select first 10 p.surname, s.gamesplayed, t.nickname,%1 from seasonstats s join playraw p "
                          "on s.playerid=p.player_id join teams t on t.team_id=s.teamid \n"
                          "where %2s.CompID=(Select Comp_ID from Matches where Match_ID=:MID) order by %1 Desc")
        .arg(stat, condition);
}

QString PlaytraceScheduleSql()
{
    // Covers the competition's matches from three days before to three days after this one, both
    // ends included: a match on the 10th takes in the 7th to the 13th. The match id appears under
    // three parameter names, and all three must be set.
    return QStringLiteral(
        "Select t1.Name as Team1,t2.Name as Team2,m.Team_1_Score,m.Team_2_Score,m.Played,m.Match_Time,m.Match_Date,"
        "Coalesce(cg.GroupName,'') as GroupName from Matches m\n"
        "join Teams t1 on m.Team_1=t1.Team_ID join Teams t2 on m.Team_2=t2.Team_ID\n"
        "left outer join compGroups cg on cg.CompID=m.Comp_ID and cg.GroupNo=m.GroupNo\n"
        "where m.Comp_ID =(Select Comp_ID from Matches where Match_ID=:MID1)\n"
        "and (m.Match_Date>=(Select Match_Date from Matches where Match_ID=:MID2)-3 and "
        "m.Match_Date<=(Select Match_Date from Matches where Match_ID=:MID3)+3)\n"
        "and m.Recstatus=1\n"
        "order by m.Match_Date,m.Match_Time");
}

// The document ----------------------------------------------------------------

namespace {

void writeApplication(Build &b)
{
    b.xml.writeStartElement(QStringLiteral("application"));
    Attribute(b, "name", QGuiApplication::applicationDisplayName());
    const QString version = QCoreApplication::applicationVersion();
    Attribute(b, "version", version.isEmpty() ? QStringLiteral("Unknown") : version);
    b.xml.writeEndElement();
    // The clock is read once, so date and time cannot come from different sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    b.xml.writeStartElement(QStringLiteral("creation"));
    Attribute(b, "date", SetupDate(now.date()));
    Attribute(b, "time", now.time().toString(QStringLiteral("HH:mm:ss")));
    b.xml.writeEndElement();
}

void writeGame(Build &b)
{
    // This row was read before the document was begun, so apart from the logo's picture nothing
    // here goes back to the database.
    const Row &m = b.match;
    b.xml.writeStartElement(QStringLiteral("formula"));
    // A fixed text that goes into the document as it stands; it is not evaluated during the
    // export.
    Attribute(b, "indexofsuccess", QStringLiteral("(pts+ass+blk+stl+foo+reb)-(tov+blo+pfo+tfo+(2pa-2pm)+(3pa-3pm))"));
    b.xml.writeEndElement();

    b.xml.writeStartElement(QStringLiteral("game"));
    Attribute(b, "id", QString::number(b.matchID));
    Attribute(b, "onlineid", SetupPlain(m["MatchOnlineID"]));
    Attribute(b, "roundno", SetupPlain(m["RoundNo"]));
    Attribute(b, "roundname", SetupText(m["RoundName"]));
    Attribute(b, "group", SetupText(m["GroupName"]));
    Attribute(b, "finalsgame", SetupPlain(m["FinalsGame"]));
    Attribute(b, "gameno", SetupPlain(m["GameNo"]));
    // The status comes from a CASE over two literals of unequal length, and the database can pad
    // the shorter "active" with a blank; hence the trim.
    Attribute(b, "status", SetupPlain(m["Status"]).trimmed());
    // For any sport id other than these two the attribute is left out altogether, not written
    // empty.
    const int sport = m["Sport_ID"].toInt();
    if (sport == 6)
        Attribute(b, "sport", QStringLiteral("basketball"));
    else if (sport == 5)
        Attribute(b, "sport", QStringLiteral("netball"));
    b.xml.writeEndElement();

    b.xml.writeStartElement(QStringLiteral("comp"));
    Attribute(b, "id", SetupPlain(m["Comp_ID"]));
    Attribute(b, "name", SetupText(m["CompName"]));
    Attribute(b, "onlineid", SetupPlain(m["CompOnlineID"]));
    Attribute(b, "league", SetupText(m["LeagueName"]));
    Attribute(b, "gender", SetupPlain(m["Gender"]));
    Attribute(b, "sinbin", SetupPlain(m["Sinbin"]));
    Attribute(b, "sinbintime", SetupPlain(m["Sinbintime"]));
    Attribute(b, "warmuptime", SetupPlain(m["warmuptime"]));
    Attribute(b, "onlinegroup", SetupText(m["OnlineGroup"]));
    Attribute(b, "foulsbeforebonus", SetupPlain(m["Foulsbeforebonus"]));
    Attribute(b, "maxplayerfouls", SetupPlain(m["MaxPlayerFouls"]));
    Attribute(b, "dutyteamumpires", SetupPlain(m["DutyTeamUmpires"]));
    Attribute(b, "minage", SetupPlain(m["Min_Age"]));
    Attribute(b, "maxage", SetupPlain(m["Max_Age"]));
    Attribute(b, "minagedate", SetupDate(m["Min_Age_Date"]));
    Attribute(b, "maxagedate", SetupDate(m["Max_Age_Date"]));
    // Only an exact "H" means halves. Every other value, null included, is written as quarters.
    Attribute(b, "timeoutstyle",
              m["TimeOutStyle"].toString() == QLatin1String("H") ? QStringLiteral("halves") : QStringLiteral("quarters"));
    Attribute(b, "timeouth1", SetupPlain(m["TimeoutH1"]));
    Attribute(b, "timeouth2", SetupPlain(m["TimeoutH2"]));
    Attribute(b, "timeoutq1", SetupPlain(m["TimeoutQ1"]));
    Attribute(b, "timeoutq2", SetupPlain(m["TimeoutQ2"]));
    Attribute(b, "timeoutq3", SetupPlain(m["TimeoutQ3"]));
    Attribute(b, "timeoutq4", SetupPlain(m["TimeoutQ4"]));
    Attribute(b, "timeoutot", SetupPlain(m["TimeOutOT"]));
    b.xml.writeEndElement();

    b.xml.writeStartElement(QStringLiteral("periods"));
    Attribute(b, "number", SetupPlain(m["Periods"]));
    Attribute(b, "length", SetupPlain(m["PeriodTime"]));
    Attribute(b, "otlength", SetupPlain(m["otLength"]));
    Attribute(b, "qtbreak", SetupPlain(m["qtbreak"]));
    Attribute(b, "htbreak", SetupPlain(m["htbreak"]));
    Attribute(b, "useovertime", SetupPlain(m["useovertime"]));
    b.xml.writeEndElement();

    b.xml.writeStartElement(QStringLiteral("sched"));
    Attribute(b, "date", SetupDate(m["Match_Date"]));
    Attribute(b, "time", SetupTime(m["Match_Time"]));
    b.xml.writeEndElement();

    b.xml.writeStartElement(QStringLiteral("venue"));
    Attribute(b, "name", SetupText(m["Venue"]));
    Attribute(b, "court", SetupText(m["Court"]));
    Attribute(b, "city", SetupText(m["VenueCity"]));
    Attribute(b, "country", SetupText(m["VenueCountry"]));
    const QVariant external = m["ExternalVenueOnlineID"];
    // The statement turns a missing external id into 0, so 1 or more means that one is set, and it
    // then takes precedence. External 0 with ground id 512 writes 512; external 88 writes 88.
    Attribute(b, "onlineid", external.toLongLong() >= 1 ? SetupPlain(external) : SetupPlain(m["GroundOnlineID"]));
    b.xml.writeEndElement();

    b.xml.writeStartElement(QStringLiteral("logo"));
    // The logo element is written in either case; without a picture it has no attribute. The last
    // argument asks for the size limit.
    playtrace::EmbedPicture(b, PictureKind::Association, 0, true);
    b.xml.writeEndElement();
}

void writeOfficials(Build &b)
{
    b.xml.writeStartElement(QStringLiteral("officials"));
    db::Query referees(b.tr, PlaytraceRefereesSql());
    referees.setParam(QStringLiteral("MID"), b.matchID);
    referees.open();
    // Writes exactly three referee elements whatever the number of rows: with two rows the third
    // element has an empty name and online id, and a fourth row is ignored. The number is the
    // position in the list, not UmpireNo, so officials numbered 1 and 3 come out as 1 and 2.
    for (int n = 1; n <= 3; ++n) {
        b.xml.writeStartElement(QStringLiteral("referee"));
        Attribute(b, "number", QString::number(n));
        if (!referees.eof()) {
            const Row r(referees);
            Attribute(b, "name", SetupText(r["First_Name"].toString() + QLatin1Char(' ') + r["Surname"].toString()));
            Attribute(b, "onlineid", SetupPlain(r["OnlineID"]));
            Attribute(b, "country", SetupText(r["Country"]));
            // No size limit applies to referee photos. The call has to come before the element is
            // closed, since it adds an attribute.
            playtrace::EmbedPicture(b, PictureKind::Member, r["Player_ID"].toInt(), false);
            referees.next();
        } else {
            Attribute(b, "name", QString());
            Attribute(b, "onlineid", QString());
        }
        b.xml.writeEndElement();
    }
    referees.close();

    db::Query commissioner(b.tr, PlaytraceCommissionerSql());
    commissioner.setParam(QStringLiteral("MID"), b.matchID);
    const Row c = playtrace::FirstRow(commissioner);
    b.xml.writeStartElement(QStringLiteral("commissioner"));
    // Without the exists() test a missing commissioner would get a name of one blank, from joining
    // two empty parts. The online id needs no test because a missing row reads as null.
    Attribute(b, "name",
              c.exists() ? SetupText(c["First_Name"].toString() + QLatin1Char(' ') + c["Surname"].toString()) : QString());
    Attribute(b, "onlineid", SetupPlain(c["OnlineID"]));
    b.xml.writeEndElement();
    b.xml.writeEndElement();
}

void writeStandings(Build &b)
{
    b.xml.writeStartElement(QStringLiteral("standings"));
    db::Query q(b.tr, PlaytraceStandingsSql());
    q.setParam(QStringLiteral("MID"), b.matchID);
    for (q.open(); !q.eof(); q.next()) {
        // The statement spells its aliases differently (groupno, posn); the lookups below match
        // because Row ignores case.
        const Row r(q);
        b.xml.writeStartElement(QStringLiteral("team"));
        Attribute(b, "name", SetupText(r["TeamName"]));
        Attribute(b, "groupname", SetupText(r["GroupName"]));
        // Teams of all groups follow one another in a flat list, so this number and the group name
        // are what tells the groups apart.
        Attribute(b, "groupno", SetupPlain(r["GroupNo"]));
        Attribute(b, "roundno", SetupPlain(r["RoundNo"]));
        Attribute(b, "posn", SetupPlain(r["Posn"]));
        Attribute(b, "groupposn", SetupPlain(r["GroupPosition"]));
        Attribute(b, "played", SetupPlain(r["Played"]));
        Attribute(b, "won", SetupPlain(r["Won"]));
        Attribute(b, "lost", SetupPlain(r["Lost"]));
        Attribute(b, "points", SetupPlain(r["Points"]));
        b.xml.writeEndElement();
    }
    b.xml.writeEndElement();
}

void writeLeaders(Build &b)
{
    struct List { const char *element, *attribute, *column; };
    // The first entry is both the XML element's name and the argument to PlaytraceLeadersSql. The
    // third must be the column that function selects for that list, otherwise the lookup finds
    // nothing and reads as null; change the two places together.
    static const List lists[] = {{"points", "pts", "stat23"}, {"assists", "ass", "stat24"}, {"rebounds", "reb", "stat31"}};
    b.xml.writeStartElement(QStringLiteral("top10"));
    for (const List &list : lists) {
        const QString element = QString::fromLatin1(list.element);
        db::Query q(b.tr, PlaytraceLeadersSql(element));
        q.setParam(QStringLiteral("MID"), b.matchID);
        // No rank is written. The order of the elements is the ranking, highest first, with at
        // most ten to a list.
        for (q.open(); !q.eof(); q.next()) {
            const Row r(q);
            b.xml.writeStartElement(element);
            Attribute(b, "surname", SetupText(r["Surname"]));
            Attribute(b, "games", SetupPlain(r["GamesPlayed"]));
            Attribute(b, "team", SetupText(r["NickName"]));
            Attribute(b, list.attribute, SetupTwoDecimals(r[list.column]));
            b.xml.writeEndElement();
        }
    }
    b.xml.writeEndElement();
}

void writeSchedule(Build &b)
{
    b.xml.writeStartElement(QStringLiteral("schedule"));
    db::Query q(b.tr, PlaytraceScheduleSql());
    // One match id fills all three places: the first picks the competition, the other two the ends
    // of the date range.
    q.setParam(QStringLiteral("MID1"), b.matchID);
    q.setParam(QStringLiteral("MID2"), b.matchID);
    q.setParam(QStringLiteral("MID3"), b.matchID);
    for (q.open(); !q.eof(); q.next()) {
        const Row r(q);
        b.xml.writeStartElement(QStringLiteral("game"));
        Attribute(b, "group", SetupText(r["GroupName"]));
        Attribute(b, "team1", SetupText(r["Team1"]));
        Attribute(b, "team2", SetupText(r["Team2"]));
        Attribute(b, "gametime", SetupTime(r["Match_Time"]));
        Attribute(b, "played", SetupPlain(r["Played"]));
        Attribute(b, "team1score", SetupPlain(r["Team_1_Score"]));
        Attribute(b, "team2score", SetupPlain(r["Team_2_Score"]));
        // This date goes through SetupIsoDate, whereas the game's own date in "sched" goes through
        // SetupDate.
        Attribute(b, "gamedate", SetupIsoDate(r["Match_Date"]));
        b.xml.writeEndElement();
    }
    b.xml.writeEndElement();
}

} // namespace

QString PlaytraceGameFileName(int matchID)
{
    // The same stem with the match id is the document's root element: match 57 gives ptxg57.xml
    // and the root ptxg57.
    return QStringLiteral("ptxg%1.xml").arg(matchID);
}

void ExportPlaytraceGameXml(db::Connection &connection, int matchID, bool withPictures, QString &xmlText)
{
    // Cleared first and filled only by the last statement, so a caller whose export throws is left
    // with an empty text, never a partial document.
    xmlText.clear();
    QString body;
    // One stable view for every section of the document.
    db::readSnapshot(connection, [&](db::Transaction &tr) {
        db::Query matchRow(tr, PlaytraceMatchRowSql());
        matchRow.setParam(QStringLiteral("MID"), matchID);
        // Read ahead of everything else, so a match that cannot be exported is refused before any
        // XML is written.
        Row match = playtrace::FirstRow(matchRow);
        if (!match.exists())
            throw EPYCException(QStringLiteral("The Playtrace export of match %1 cannot be made: the match does not exist "
                                               "or its venue is not a court of a venue.")
                                    .arg(matchID));

        QXmlStreamWriter xml(&body);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(1);
        // The Build refers to the transaction and the writer, so it must not outlive this lambda.
        // The match row is moved into it; from here on use build.match, not match.
        Build build{connection, tr, xml, withPictures, matchID, std::move(match), nullptr};

        xml.writeStartElement(QStringLiteral("ptxg%1").arg(matchID));
        // The writer streams its output, so the order of these calls is the order of the sections,
        // and each writer must close the elements it opens for the next section to land inside
        // gameinfo.
        writeApplication(build);
        xml.writeStartElement(QStringLiteral("gameinfo"));
        writeGame(build);
        writeOfficials(build);
        writeStandings(build);
        writeLeaders(build);
        writeSchedule(build);
        playtrace::WriteTeamSections(build);
        xml.writeEndElement();  // gameinfo
        xml.writeEndElement();  // root
        xml.writeEndDocument();
    });
    // Auto formatting can put a line break before the first element. It is taken off because the
    // declaration added below brings its own.
    if (body.startsWith(QLatin1Char('\n')))
        body.remove(0, 1);
    xmlText = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + body;
}

QString ExportPlaytraceGame(db::Connection &connection, int matchID, bool withPictures)
{
    const QString path = QDir(Globals().ExportFolder).filePath(PlaytraceGameFileName(matchID));
    QString text;
    // The text is complete before the file is opened, so an export that throws leaves an earlier
    // file for this match as it was.
    ExportPlaytraceGameXml(connection, matchID, withPictures, text);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops the empty piece after a final line break, which would otherwise become an extra blank
    // line at the end of the file.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    QByteArray bytes;
    for (const QString &line : std::as_const(lines))
        bytes += line.toUtf8() + "\r\n";
    QSaveFile file(path);
    // Opening, writing every byte and committing must all succeed. QSaveFile replaces the target
    // only at commit, so a failure at an earlier step keeps the previous file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(QStringLiteral("The file %1 could not be written: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    return path;
}

} // namespace pennant::sync
