/*
 * Builds XML documents from the database and saves them to the export folder: four kinds for a
 * single match and one for a whole season. The build functions read inside one snapshot, run the
 * SQL returned by the functions at the end through forEachRow or firstRow, and turn each result
 * row into a Row that the writers read by column alias. The writers add to a shared Document in
 * the order they are called, so the call order is the element order. The export functions first
 * get the finished text and then hand it to saveLines. A missing date travels through the code as
 * 30/12/1899, not as an invalid date.
 */
#include "sync/Tavrix3x3Files.h"

#include "sync/SyncEncoders.h"

#include "core/DateHelpers.h"
#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/Language.h"

#include <platform/db/Snapshot.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/sys/Errors.h>

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>

#include <functional>
#include <memory>

namespace pennant::sync {

namespace {

// The date that stands for none (a null date is written as it).
const QDate NoDate(1899, 12, 30);

// The columns of a statement by upper-cased alias, read once per execution.
using ColumnIndex = QHash<QString, int>;

// Keys are upper-cased here and again in Row::at, so "Playno" and "PlayNo" find the same column.
// If two columns share an alias, the later one wins, because insert replaces the earlier entry.
std::shared_ptr<const ColumnIndex> columnIndex(const db::Query &q)
{
    auto index = std::make_shared<ColumnIndex>();
    for (int i = 0; i < q.fieldCount(); ++i)
        index->insert(q.field(i).name.toUpper(), i);
    return index;
}

// One row of a statement by column alias (any case).
class Row
{
public:
    // A Row without an index stands for "no row": exists() is false and each column reads as
    // missing.
    Row() = default;
    // Copies the values out of the query, so a Row stays usable after the query moves on, closes
    // or is destroyed. firstRow and matchRow depend on this.
    Row(const db::Query &q, std::shared_ptr<const ColumnIndex> index) : index_(std::move(index))
    {
        values_.reserve(q.fieldCount());
        texts_.reserve(q.fieldCount());
        for (int i = 0; i < q.fieldCount(); ++i) {
            const bool null = q.isNull(i);
            // A null is kept as an invalid variant and an empty text, which is what makes
            // integer() give 0, date() give NoDate and time() give midnight.
            values_.append(null ? QVariant() : q.asVariant(i));
            texts_.append(null ? QString() : q.asString(i));
        }
    }
    // The index is set only when the Row was made from a query, so it also marks that a record was
    // found, even one whose columns are null.
    bool exists() const { return bool(index_); }
    // "col": the column as text, empty when null.
    QString col(const char *alias) const
    {
        // An alias that the statement does not have reads like a null and raises no error. When an
        // alias is renamed in the SQL, the names used by the writers must be changed with it.
        const int i = at(alias);
        return i < 0 ? QString() : texts_.at(i);
    }
    // "int": the column as an integer, 0 when null.
    qlonglong integer(const char *alias) const { return value(alias).toLongLong(); }
    // The result is a valid date in every case: null, an unknown alias or an unreadable value
    // gives NoDate. Callers test against NoDate, not isValid().
    QDate date(const char *alias) const
    {
        const QVariant v = value(alias);
        // A timestamp column arrives as a QDateTime and is cut down to its date part; other types
        // go through the variant's own conversion.
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return d.isValid() ? d : NoDate;
    }
    // Works like date(), with 00:00 for a missing time, so a null time cannot be told from
    // midnight.
    QTime time(const char *alias) const
    {
        const QVariant v = value(alias);
        const QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
        return t.isValid() ? t : QTime(0, 0);
    }

private:
    int at(const char *alias) const
    {
        // -1 means no such column or no row at all; col() and value() check for it before they
        // index the lists.
        return index_ ? index_->value(QString::fromLatin1(alias).toUpper(), -1) : -1;
    }
    QVariant value(const char *alias) const
    {
        const int i = at(alias);
        return i < 0 ? QVariant() : values_.at(i);
    }

    // Shared by the rows of one execution, so the alias table is not rebuilt or copied for each
    // record.
    std::shared_ptr<const ColumnIndex> index_;
    // values_ and texts_ run in parallel: the same position in both is the same column, once typed
    // and once as the database layer's text.
    QList<QVariant> values_;
    QStringList texts_;
};

// Runs the statement with its parameters and calls Each for every row.
void forEachRow(db::Query &q, const QVariantMap &params, const std::function<void(const Row &)> &each)
{
    // Closed first because the same query object is run again and again with new parameters, for
    // example once per team or per game. The callback must not run the same query again, since
    // that would close the cursor this loop is still walking; nested loops therefore each have a
    // query of their own.
    q.close();
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    // Built once per execution, after the open, and shared by the rows handed to the callback.
    const auto index = columnIndex(q);
    for (; !q.eof(); q.next())
        each(Row(q, index));
    q.close();
}

// Gives the first record and ignores further ones. With no record the result is the default Row,
// so callers ask exists() before they trust a 0 or an empty text.
Row firstRow(db::Query &q, const QVariantMap &params)
{
    Row row;
    q.close();
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    if (!q.eof())
        row = Row(q, columnIndex(q));
    q.close();
    return row;
}

// An invalid date gives an empty text, but Row::date() never returns one: a missing date comes out
// as "18991230" unless the caller filters it, as birthDate does.
QString ymd(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// "hhmmssz": hours, minutes and seconds in two digits, then the milliseconds without leading zeros.
QString clockTime(const QDateTime &now)
{
    // The milliseconds are not padded, so the length varies from 7 to 9 characters: 14:05:09.007
    // gives "1405097" and 14:05:09.120 gives "140509120".
    return now.time().toString(QStringLiteral("hhmmss")) + QString::number(now.time().msec());
}

// Fills in what the caller left open: the current time for an invalid time and UtcOffsetText() for
// an empty offset. One Clock serves a whole document, so its date and time come from the same
// reading and cannot fall on different sides of midnight.
struct Clock
{
    QDateTime now;
    // Appended as it stands after local times and after "UTC", with no sign or separator added.
    QString offset;
    explicit Clock(const TavrixClock &c)
        : now(c.now.isValid() ? c.now : QDateTime::currentDateTime()),
          offset(c.utcOffset.isEmpty() ? UtcOffsetText() : c.utcOffset)
    {
    }
};

// The document under construction: elements and attributes in the order written.
class Document
{
public:
    // Opens the root at once, so the caller can add root attributes straight away, as long as no
    // child element has been started.
    explicit Document(const QString &root) : xml_(&body_)
    {
        // Without automatic formatting no indentation or line breaks are put between elements; the
        // body is one run of text.
        xml_.setAutoFormatting(false);
        xml_.writeStartElement(root);
    }
    // Each open() needs a matching close(), except for elements meant to stay open to the end,
    // which text() closes.
    void open(const char *name) { xml_.writeStartElement(QString::fromLatin1(name)); }
    void close() { xml_.writeEndElement(); }
    // The element closes itself. Attributes written next still belong to it, but a close() after
    // it would end its parent instead.
    void empty(const char *name) { xml_.writeEmptyElement(QString::fromLatin1(name)); }
    // Attributes attach to the element started last, so they must be written before any child is
    // opened. They appear in call order.
    void attr(const char *name, const QString &value) { xml_.writeAttribute(QString::fromLatin1(name), value); }
    void attr(const char *name, const char *value) { attr(name, QString::fromLatin1(value)); }
    // Ends the document and is meant to be called once, last: writeEndDocument closes whatever is
    // still open, including the root.
    QString text()
    {
        xml_.writeEndDocument();
        // writeEndDocument finishes with a line break, which is taken off here; saveLines adds the
        // final CR LF to the file.
        while (body_.endsWith(QLatin1Char('\n')))
            body_.chop(1);
        // The declaration is put in front by hand, since the writer is never told to start a
        // document. It takes the first line and the body follows on the second.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n") + body_;
    }

private:
    // Declared before xml_, which holds its address: members are built in this order and destroyed
    // in reverse, so the text outlives its writer.
    QString body_;
    QXmlStreamWriter xml_;
};

// Splits the text at its line breaks and writes each line ended by CR LF,
// replacing the file only once the whole text is written.
void saveLines(const QString &path, const QString &text)
{
    // The pair "\r\n" stands first in the pattern so that it counts as one break; otherwise it
    // would split twice and leave an empty line between.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A text that ends in a break splits into one empty piece too many: "a\r\n" gives "a" and "".
    // Dropping it avoids a blank last line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    // An empty text writes nothing, so a file already at that path stays as it is.
    if (lines.isEmpty())
        return;
    QByteArray bytes;
    for (const QString &line : std::as_const(lines))
        bytes += line.toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and puts it in place on commit. If opening, writing or
    // committing fails, the exception is thrown and the previous file is kept.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(QStringLiteral("The file %1 could not be written: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
}

// Only joins the names. The folder is not created here, so a missing one shows up as the exception
// from saveLines.
QString exportPath(const QString &fileName)
{
    return QDir(Globals().ExportFolder).filePath(fileName);
}

// True the first time Key is seen.
bool firstTime(QSet<qlonglong> &seen, qlonglong key)
{
    if (seen.contains(key))
        return false;
    seen.insert(key);
    return true;
}

// Tests the text first, because a null date would otherwise be written as "18991230"; an unknown
// birth date gives an empty attribute.
QString birthDate(const Row &r)
{
    return r.col("Date_of_Birth").isEmpty() ? QString() : ymd(r.date("Date_of_Birth"));
}

// ------------------------------------------------------------ the match documents

struct MatchBuild
{
    // The document, the queries and the clock are references owned by buildMatchDocument, so a
    // MatchBuild must not outlive that call. The match row is a copy.
    Document &doc;
    Row match;
    db::Query &registered;   // registered players of a team
    db::Query &gamePlayers;  // game players of a team
    const Clock &clock;

    // Makes the parameters for one side, where side is the column "Team_1" or "Team_2". The flag
    // must fit the query that gets them: registered players are found by competition and team
    // (CID, TID), game players by match and team (MID, TID).
    QVariantMap team(const char *side, bool registeredQuery) const
    {
        if (registeredQuery)
            return {{QStringLiteral("CID"), match.integer("Comp_ID")}, {QStringLiteral("TID"), match.integer(side)}};
        return {{QStringLiteral("MID"), match.integer("Match_ID")}, {QStringLiteral("TID"), match.integer(side)}};
    }
};

// Writes the attributes of the root and opens Competition, which is left open on purpose: the body
// that follows goes inside it, and Document::text() closes it. Kind indexes the two tables, so it
// must already be in range; buildMatchDocument checks that.
void writeRoot(MatchBuild &b, int kind)
{
    static const char *const codes[] = {"BKM400000", "BK0000000", "BK0000000", "BKM400101"};
    static const char *const types[] = {"DT_BRACKETS", "DT_PARTIC_TEAMS", "DT_PARTIC_ATHLETES", "DT_RESULT"};
    Document &d = b.doc;
    d.attr("DocumentCode", codes[kind]);
    d.attr("DocumentType", types[kind]);
    d.attr("FeedFlag", "P");
    // Venue has a different place by kind: before Date in the results, after LogicalDate in the
    // brackets, and it is absent from the two participant documents.
    if (kind == TavrixResults)
        d.attr("Venue", b.match.col("Venue"));
    // Date and Time say when the document was made, while LogicalDate is the day of the match.
    d.attr("Date", ymd(b.clock.now.date()));
    d.attr("Time", clockTime(b.clock.now));
    d.attr("LogicalDate", ymd(b.match.date("Match_Date")));
    if (kind == TavrixBrackets)
        d.attr("Venue", b.match.col("Venue"));
    d.attr("ResultStatus", "OFFICIAL");
    d.attr("Version", "1");
    d.open("Competition");
    d.attr("Code", b.match.col("CompOnlineID"));
    d.attr("Season", b.match.col("Season"));
}

// teamOnlineId and side name two columns of the match row and must belong to the same team: the
// first gives the code that is written, the second the internal id by which the players are found.
void writeCompetitorPlace(MatchBuild &b, const char *pos, const char *teamOnlineId, const char *side)
{
    Document &d = b.doc;
    d.open("CompetitorPlace");
    d.attr("Pos", pos);
    d.open("Competitor");
    d.attr("Code", b.match.col(teamOnlineId));
    d.attr("Type", "T");
    d.open("Composition");
    // Both places use the same query one after the other, which works because forEachRow closes it
    // before each run. The players come in shirt-number order from the statement.
    forEachRow(b.registered, b.team(side, true), [&](const Row &r) {
        d.empty("Athlete");
        d.attr("Code", r.col("OnlineID"));
        d.attr("Order", r.col("PlayNo"));
    });
    d.close();
    d.close();
    d.close();
}

void WriteTavrixBrackets(MatchBuild &b)
{
    Document &d = b.doc;
    d.empty("ExtBracketItems");
    d.open("Bracket");
    d.attr("Code", b.match.col("RoundNo"));
    d.open("BracketItems");
    d.attr("Code", "A");
    d.empty("BracketItem");
    d.attr("Code", b.match.col("Match_ID"));
    writeCompetitorPlace(b, "1", "Team1OnlineID", "Team_1");
    writeCompetitorPlace(b, "2", "Team2OnlineID", "Team_2");
    // Closes BracketItems and then Bracket; the elements written with empty() need no close.
    d.close();
    d.close();
}

void WriteTavrixParticipantTeams(MatchBuild &b)
{
    Document &d = b.doc;
    // Writes one team from the columns named in the call. Each call must keep to one side, for
    // example "Team1OnlineID" together with "Team1Name" and "Team_1". Number is the position in
    // the match, 1 or 2, not a stored value.
    const auto team = [&](const char *onlineId, const char *name, const char *number, const char *side) {
        d.open("Team");
        d.attr("Code", b.match.col(onlineId));
        d.attr("Name", b.match.col(name));
        d.attr("Number", number);
        d.open("Composition");
        forEachRow(b.registered, b.team(side, true), [&](const Row &r) {
            d.empty("Athlete");
            d.attr("Code", r.col("OnlineID"));
        });
        d.close();
        d.close();
    };
    team("Team1OnlineID", "Team1Name", "1", "Team_1");
    team("Team2OnlineID", "Team2Name", "2", "Team_2");
}

// Gives one flat list, team 1 first and then team 2, with nothing to show the team; the teams
// document holds that link through the same athlete codes.
void WriteTavrixParticipantAthletes(MatchBuild &b)
{
    Document &d = b.doc;
    for (const char *side : {"Team_1", "Team_2"})
        forEachRow(b.registered, b.team(side, true), [&](const Row &r) {
            d.empty("Athlete");
            d.attr("Code", r.col("OnlineID"));
            d.attr("Status", "ACCRED");
            d.attr("GivenName", r.col("First_Name"));
            d.attr("FamilyName", r.col("Surname"));
            d.attr("PrintName", r.col("Surname") + QLatin1Char(' ') + r.col("First_Name"));
            // Attributes without a source in the database are written empty, not left out, so each
            // Athlete has the same set.
            d.attr("TVName", "");
            d.attr("TVInitialName", "");
            d.attr("Gender", r.col("Sex"));
            d.attr("Organisation", "");
            d.attr("BirthDate", birthDate(r));
            d.attr("Height", r.col("Height"));
            d.attr("Weight", r.col("Weight"));
            d.attr("HeighestCategoryName", "");
            d.attr("HeighestNation", "");
            d.attr("Rating", "");
            d.attr("Ranking", "");
        });
}

// Writes the result of side 1 or 2, with side 1 as the home team. The caller decides who won; the
// scores are not compared here.
void WriteTavrixResult(MatchBuild &b, int team, bool isWinner)
{
    Document &d = b.doc;
    const bool first = team == 1;
    d.open("Result");
    d.attr("ResultType", isWinner ? "RT_WINNER" : "RT_LOSER");
    // Read through integer(), so a null score is written as "0", not as an empty text. The same
    // holds for the competitor code below.
    d.attr("Result", QString::number(b.match.integer(first ? "Team_1_Score" : "Team_2_Score")));
    d.attr("Home", first ? "1" : "0");
    d.open("Competitor");
    d.attr("Code", QString::number(b.match.integer(first ? "Team1OnlineID" : "Team2OnlineID")));
    d.attr("Type", "T");
    d.empty("Stats");
    d.open("Composition");
    // Takes the players recorded for this match, unlike the other three documents, which list the
    // players registered for the competition.
    forEachRow(b.gamePlayers, b.team(first ? "Team_1" : "Team_2", false), [&](const Row &r) {
        d.open("Athlete");
        d.attr("Code", r.col("OnlineID"));
        d.attr("Order", r.col("Playno"));
        d.empty("Stats");
        d.close();
    });
    d.close();
    d.close();
    d.close();
}

void WriteTavrixResults(MatchBuild &b)
{
    Document &d = b.doc;
    // The day part is shared by start and end: a match on 2024-03-09 at 18:30 starts at
    // "2024-03-09T18:30:00" followed by the offset. A missing time is written as 00:00:00.
    const QString day = b.match.date("Match_Date").toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T');
    const auto hms = [](const QTime &t) { return t.toString(QStringLiteral("hh:mm:ss")); };
    d.open("Unit");
    d.attr("Phase", b.match.col("RoundNo"));
    d.attr("StartDate", day + hms(b.match.time("Match_Time")) + b.clock.offset);
    d.attr("EndDate", day + hms(b.match.time("EndTime")) + b.clock.offset);
    // The winner's Result comes first, whichever side it is. If Winner is neither team, the Unit
    // is written without any Result.
    const qlonglong winner = b.match.integer("Winner");
    if (winner == b.match.integer("Team_1")) {
        WriteTavrixResult(b, 1, true);
        WriteTavrixResult(b, 2, false);
    } else if (winner == b.match.integer("Team_2")) {
        WriteTavrixResult(b, 2, true);
        WriteTavrixResult(b, 1, false);
    }
    d.close();
}

// The match row; refused when there is none (an unknown match, or a court without parent venue).
Row matchRow(db::Transaction &tr, int matchID)
{
    db::Query q(tr, Tavrix3x3MatchSql());
    // The row keeps its own copy of the values, so it can be returned although the query ends with
    // this function.
    Row row = firstRow(q, {{QStringLiteral("MID"), matchID}});
    if (!row.exists())
        throw EPYCException(QStringLiteral("The Tavrix 3x3 files of match %1 cannot be made: the match does not exist "
                                           "or its court has no parent venue.")
                                .arg(matchID));
    return row;
}

// The match row is passed in, so an export reads it once and builds its four documents from the
// same data.
QString buildMatchDocument(db::Transaction &tr, const Row &match, int kind, const Clock &clock)
{
    db::Query registered(tr, Tavrix3x3RegisteredPlayersSql());
    db::Query gamePlayers(tr, Tavrix3x3GamePlayersSql());
    Document doc(QStringLiteral("OdfBody"));
    MatchBuild b{doc, match, registered, gamePlayers, clock};
    // An unknown kind gives a bare OdfBody element and no error. The check also keeps writeRoot
    // from indexing outside its tables.
    if (kind >= TavrixBrackets && kind <= TavrixResults) {
        writeRoot(b, kind);
        switch (kind) {
        case TavrixBrackets: WriteTavrixBrackets(b); break;
        case TavrixParticipantTeams: WriteTavrixParticipantTeams(b); break;
        case TavrixParticipantAthletes: WriteTavrixParticipantAthletes(b); break;
        default: WriteTavrixResults(b); break;
        }
    }
    return doc.text();
}

// ------------------------------------------------------------ the season document

struct SeasonBuild
{
    // Holds references to the transaction, document and clock of BuildTavrix3on3SimpleDocument and
    // is valid only during that call.
    db::Transaction &tr;
    Document &doc;
    int season;
    const Clock &clock;
    // The parameters for statements that depend on the season alone; those that also need a team
    // or a league build their own map.
    QVariantMap sid() const { return {{QStringLiteral("SID"), season}}; }
};

void WriteSimpleAthleteList(SeasonBuild &b)
{
    Document &d = b.doc;
    db::Query q(b.tr, Tavrix3on3PlayersSql());
    // Keyed by the internal Player_ID, not by OnlineID, so athletes whose OnlineID is empty are
    // still told apart. The first registration read is the one written.
    QSet<qlonglong> listed;
    d.open("AthleteList");
    forEachRow(q, b.sid(), [&](const Row &r) {
        // A member registered more than once in the season is one athlete.
        if (!firstTime(listed, r.integer("Player_ID")))
            return;
        d.empty("Athlete");
        d.attr("Tavrix_ID", "");
        d.attr("Code", r.col("OnlineID"));
        d.attr("Status", "ACCRED");
        d.attr("GivenName", r.col("First_Name"));
        d.attr("FamilyName", r.col("Surname"));
        d.attr("PrintName", r.col("Surname") + QLatin1Char(' ') + r.col("First_Name"));
        d.attr("PrintInitialName", "");
        d.attr("TVName", "");
        d.attr("TVInitialName", "");
        d.attr("Gender", r.col("Sex"));
        d.attr("Nationality", r.col("Nationality"));
        d.attr("BirthDate", birthDate(r));
        d.attr("Height", r.col("Height"));
        d.attr("Weight", r.col("Weight"));
        d.attr("HeighestCategoryName", "");
        d.attr("HeighestLevel", "");
        d.attr("HeighestNation", "");
        d.attr("Rating", "");
        d.attr("Ranking", "");
    });
    d.close();
}

// Lists people who are officials of teams entered in the season's competitions. What they do for a
// team is not given here but in the TeamOfficials part of the team list.
void WriteSimpleOfficialList(SeasonBuild &b)
{
    Document &d = b.doc;
    db::Query q(b.tr, Tavrix3on3OfficialsSql());
    d.open("OfficialList");
    forEachRow(q, b.sid(), [&](const Row &r) {
        d.empty("Official");
        d.attr("Tavrix_ID", "");
        d.attr("Code", r.col("OnlineID"));
        d.attr("Status", "ACCRED");
        d.attr("GivenName", r.col("First_Name"));
        d.attr("FamilyName", r.col("Surname"));
        d.attr("Gender", r.col("Sex"));
        d.attr("Nationality", r.col("Nationality"));
        d.attr("BirthDate", birthDate(r));
    });
    d.close();
}

void WriteSimpleTeamList(SeasonBuild &b)
{
    Document &d = b.doc;
    // Three separate queries, because the team cursor stays open while players and officials are
    // read for each team.
    db::Query teams(b.tr, Tavrix3on3TeamsSql());
    db::Query players(b.tr, Tavrix3on3TeamPlayersSql());
    db::Query officials(b.tr, Tavrix3on3TeamOfficialsSql());
    d.open("TeamList");
    forEachRow(teams, b.sid(), [&](const Row &team) {
        d.open("Team");
        d.attr("Tavrix_ID", "");
        d.attr("Code", team.col("OnlineID"));
        d.attr("Name", team.col("Name"));
        d.open("TeamMembers");
        // A new set for each team: a player registered for two teams is listed under both, but
        // once in each.
        QSet<qlonglong> listed;
        forEachRow(players, {{QStringLiteral("TID"), team.integer("Team_ID")}, {QStringLiteral("SID"), b.season}},
                   [&](const Row &r) {
                       // Registered for the team in two competitions of the season: one member.
                       if (!firstTime(listed, r.integer("Player_ID")))
                           return;
                       d.empty("Athlete");
                       d.attr("Code", r.col("OnlineID"));
                   });
        d.close();
        d.open("TeamOfficials");
        // Needs only the team; the statement has no season parameter, so none may be passed with
        // it.
        forEachRow(officials, {{QStringLiteral("TID"), team.integer("Team_ID")}}, [&](const Row &r) {
            d.empty("Official");
            d.attr("Code", r.col("OnlineID"));
            d.attr("Function", r.col("OffPosn"));
        });
        d.close();
        d.close();
    });
    d.close();
}

// The courts do not depend on the season: the statement takes no parameters and returns each
// ground with record status 1.
void WriteSimpleCourtList(SeasonBuild &b)
{
    Document &d = b.doc;
    db::Query q(b.tr, Tavrix3on3CourtsSql());
    d.open("CourtList");
    forEachRow(q, {}, [&](const Row &r) {
        d.empty("Court");
        d.attr("Code", r.col("OnlineID"));
        d.attr("Name", r.col("Name"));
        d.attr("Lat", "");
        d.attr("Long", "");
        d.attr("Country", r.col("Country"));
        d.attr("City", r.col("City"));
    });
    d.close();
}

// "YYYYMMDDHHNN" of a date and a time.
QString dateTimeStamp(const QDate &date, const QTime &time)
{
    // Seconds are dropped: 9 March 2024 at 18:30:45 gives "202403091830". A missing date gives
    // "18991230" in front of the time.
    return ymd(date) + time.toString(QStringLiteral("hhmm"));
}

// Writes one Game with both sides. The players query belongs to WriteSimpleTour and is reused for
// each game; here it runs twice, first for the home side and then for the away side.
void WriteSimpleGame(SeasonBuild &b, db::Query &players, const Row &g)
{
    Document &d = b.doc;
    const bool played = g.col("Played") == QLatin1String("T");
    const bool forfeit = g.col("Forfeit") == QLatin1String("T");
    const qlonglong winner = g.integer("Winner"), team1 = g.integer("Team_1"), team2 = g.integer("Team_2");
    d.open("Game");
    d.attr("Code", g.col("Match_ID"));
    d.attr("TeamHomeScore", g.col("HomeTeamScore"));
    d.attr("TeamAwayScore", g.col("AwayTeamScore"));
    d.attr("Name", g.col("MatchName"));
    // Three outcomes: a game not played gets an empty WinningTeamCode, a played game gets the code
    // of the team that won, and a played game whose Winner is neither team has no such attribute
    // at all.
    if (!played)
        d.attr("WinningTeamCode", "");
    else if (winner == team1)
        d.attr("WinningTeamCode", g.col("Team1OnlineID"));
    else if (winner == team2)
        d.attr("WinningTeamCode", g.col("Team2OnlineID"));
    d.attr("StartDateTime", dateTimeStamp(g.date("Match_Date"), g.time("Match_Time")));
    d.attr("EndDateTime", dateTimeStamp(g.date("Match_Date"), g.time("Endtime")));
    d.attr("Court", g.col("Court"));
    d.attr("TimeZone", QStringLiteral("UTC") + b.clock.offset);
    d.attr("Status", played ? "OFFICIAL" : "SCHEDULED");
    // Opens and closes one side's element. onlineId is the column with the code to write, team the
    // internal id used to look up the players.
    const auto side = [&](const char *element, bool forfeited, const char *onlineId, qlonglong team) {
        d.open(element);
        d.attr("Status", forfeited ? "FORFEIT" : "OK");
        d.attr("Code", g.col(onlineId));
        d.empty("TeamStats");
        d.open("Participants");
        // The parameters are named M and T here, as in Tavrix3on3GamePlayersSql, not MID and TID
        // as in the match documents.
        forEachRow(players, {{QStringLiteral("M"), g.integer("Match_ID")}, {QStringLiteral("T"), team}},
                   [&](const Row &r) {
                       d.empty("AthleteStats");
                       d.attr("AthleteCode", r.col("OnlineID"));
                       d.attr("Order", r.col("PlayNo"));
                   });
        d.close();
        d.close();
    };
    // In a forfeited game the side that did not win is marked. With teams 10 and 20 and winner 20,
    // home is "FORFEIT" and away is "OK". With no winner (0 or null) both sides are "FORFEIT".
    side("TeamHome", forfeit && (winner == team2 || winner == 0), "Team1OnlineID", team1);
    side("TeamAway", forfeit && (winner == team1 || winner == 0), "Team2OnlineID", team2);
    d.close();
}

// Gives the start or end of the season: the stored date if there is one, otherwise the first or
// last match date of the season's competitions.
QDate seasonBound(SeasonBuild &b, const Row &season, bool first)
{
    const QDate stored = season.date(first ? "SeasonStart" : "SeasonEnd");
    // The season statement turns a null date into 1899-12-30, so this comparison is what detects
    // "not set".
    if (stored != NoDate)
        return stored;
    db::Query q(b.tr, Tavrix3on3SeasonMatchDateSql(first));
    const Row r = firstRow(q, {{QStringLiteral("SID"), season.integer("Season_ID")}});
    // The statement is an aggregate and returns a row even without matches, with a null date;
    // Row::date() then gives NoDate, which is written as "18991230".
    return r.exists() ? r.date("MatchDate") : NoDate;
}

// Walks season, leagues, competitions, rounds and games as nested loops, each level opening its
// element inside the one above. The cursors of the outer levels stay open meanwhile, so each level
// has its own query, created once here and run again for each parent row.
void WriteSimpleTour(SeasonBuild &b)
{
    Document &d = b.doc;
    db::Query seasons(b.tr, Tavrix3on3SeasonSql());
    db::Query leagues(b.tr, Tavrix3on3LeaguesSql());
    db::Query competitions(b.tr, Tavrix3on3CompetitionsSql());
    db::Query rounds(b.tr, Tavrix3on3RoundsSql());
    const QString language = InterfaceLanguageCode();
    // Two game statements are prepared because their parameters differ: the pool form selects by
    // group, the other by group and round.
    db::Query poolGames(b.tr, Tavrix3on3GamesSql(language, true));
    db::Query roundGames(b.tr, Tavrix3on3GamesSql(language, false));
    db::Query players(b.tr, Tavrix3on3GamePlayersSql());
    d.open("Tour");
    forEachRow(seasons, b.sid(), [&](const Row &season) {
        // These attributes belong to Tour and must be written before the first Competition is
        // opened. If the season does not exist, Tour stays empty and has no attributes.
        d.attr("Code", season.col("SeasonName"));
        d.attr("Tavrix_ID", "");
        d.attr("StartDate", ymd(seasonBound(b, season, true)));
        d.attr("EndDate", ymd(seasonBound(b, season, false)));
        forEachRow(leagues, b.sid(), [&](const Row &league) {
            d.open("Competition");
            d.attr("Code", league.col("OnlineID"));
            d.attr("Name", league.col("Name"));
            d.attr("Tavrix_ID", "");
            d.attr("StartDate", ymd(league.date("StartDate")));
            d.attr("EndDate", ymd(league.date("EndDate")));
            d.attr("Season", season.col("SeasonName"));
            // OnlineID is here the league's own key: the league statement selects l.ID under that
            // alias, so it can serve as the LID parameter.
            forEachRow(competitions, {{QStringLiteral("LID"), league.integer("OnlineID")}, {QStringLiteral("SID"), b.season}},
                       [&](const Row &comp) {
                d.open("Bracket");
                d.attr("Name", comp.col("Bracket"));
                d.attr("Tavrix_ID", "");
                const qlonglong compId = comp.integer("Comp_ID");
                // The two halves of the union name the competition separately, so the same id is
                // bound as both CID and CID2.
                forEachRow(rounds, {{QStringLiteral("CID"), compId}, {QStringLiteral("CID2"), compId}}, [&](const Row &round) {
                    d.open("Round");
                    d.attr("Level", TavrixRoundCode(round.col("RoundLevel")));
                    d.attr("Tavrix_ID", "");
                    d.attr("Name", "");
                    d.open("Group");
                    d.attr("Code", round.col("GroupName"));
                    // "RR" is the literal set by the first half of the rounds statement, whose
                    // rows stand for a whole pool. Changing it there without changing it here
                    // would send pools to the statement that selects by round.
                    const bool wholePool = round.col("RoundLevel") == QLatin1String("RR");
                    QVariantMap params{{QStringLiteral("C"), compId}, {QStringLiteral("g"), round.integer("GroupNo")}};
                    // The pool statement has no :r, so the round number is added only for the
                    // other one. In pool rows RndNo is a constant 1, not a real round.
                    if (!wholePool)
                        params.insert(QStringLiteral("r"), round.integer("RndNo"));
                    db::Query &games = wholePool ? poolGames : roundGames;
                    forEachRow(games, params, [&](const Row &g) { WriteSimpleGame(b, players, g); });
                    // Closes Group and then Round.
                    d.close();
                    d.close();
                });
                d.close();
            });
            d.close();
        });
    });
    d.close();
}

} // namespace

// ------------------------------------------------------------ the match files

QString Tavrix3x3FileName(int kind, int matchID)
{
    // Indexed by kind, in the same order as the tables in writeRoot.
    static const char *const prefixes[] = {"DT_BRACKETS_", "DT_PARTIC_TEAMS_", "DT_PARTIC_ATHLETES_", "DT_RESULTS_"};
    // An unknown kind has no file name. For match 512 the results file is "DT_RESULTS_512.xml".
    if (kind < TavrixBrackets || kind > TavrixResults)
        return {};
    return QString::fromLatin1(prefixes[kind]) + QString::number(matchID) + QStringLiteral(".xml");
}

QString BuildTavrix3x3Document(db::Connection &connection, int matchID, int kind, const TavrixClock &clock)
{
    // A snapshot, so every part of the document reads the same state.
    return db::readSnapshot(connection, [&](db::Transaction &tr) {
        // matchRow comes first, so an unknown match raises its exception before any part of the
        // document is built.
        return buildMatchDocument(tr, matchRow(tr, matchID), kind, Clock(clock));
    });
}

QStringList ExportTavrix3x3MatchFiles(db::Connection &connection, int matchID, const TavrixClock &clock)
{
    // All four are built before the first is written: a refusal writes nothing.
    QStringList texts;
    // A snapshot, so every part of every document reads the same state.
    db::readSnapshot(connection, [&](db::Transaction &tr) {
        // Read once, so the four documents describe the same match row and an unknown match is
        // refused here.
        const Row match = matchRow(tr, matchID);
        // Appended in kind order starting from 0, so that texts.at(kind) below finds the text that
        // belongs to each file name.
        for (int kind = TavrixBrackets; kind <= TavrixResults; ++kind)
            texts << buildMatchDocument(tr, match, kind, Clock(clock));
    });
    // The files are written after the snapshot has ended. Each one is replaced on its own; an
    // exception from saveLines stops the loop, and files already written stay.
    QStringList paths;
    for (int kind = TavrixBrackets; kind <= TavrixResults; ++kind) {
        paths << exportPath(Tavrix3x3FileName(kind, matchID));
        saveLines(paths.constLast(), texts.at(kind));
    }
    return paths;
}

// ------------------------------------------------------------ the season file

QString Tavrix3on3SimpleFileName(int seasonID)
{
    return QStringLiteral("Tavrix3on3Simple_%1.xml").arg(seasonID);
}

QString BuildTavrix3on3SimpleDocument(db::Connection &connection, int seasonID, const TavrixClock &clock)
{
    // A snapshot, so every part of the document reads the same state.
    return db::readSnapshot(connection, [&](db::Transaction &tr) {
        const Clock now(clock);
        Document doc(QStringLiteral("ImportData"));
        // The root attributes must be written before WriteSimpleAthleteList opens the first child
        // element.
        doc.attr("Date", ymd(now.now.date()));
        doc.attr("Time", clockTime(now.now));
        doc.attr("Username", "");
        doc.attr("Password", "");
        doc.attr("Version", "1");
        doc.attr("Organizer", Globals().CurrentLocationDescription);
        // The order of the calls below is the order of the sections in the file. Athletes,
        // officials, teams and courts come before the Tour, whose games refer to them by code.
        SeasonBuild b{tr, doc, seasonID, now};
        WriteSimpleAthleteList(b);
        WriteSimpleOfficialList(b);
        WriteSimpleTeamList(b);
        WriteSimpleCourtList(b);
        WriteSimpleTour(b);
        return doc.text();
    });
}

QString ExportTavrix3on3Simple(db::Connection &connection, int seasonID, const TavrixClock &clock)
{
    // The text is complete before the file is touched, so an error while reading leaves an
    // existing export unchanged.
    const QString text = BuildTavrix3on3SimpleDocument(connection, seasonID, clock);
    const QString path = exportPath(Tavrix3on3SimpleFileName(seasonID));
    saveLines(path, text);
    return path;
}

// ------------------------------------------------------------ statements

QString Tavrix3x3MatchSql()
{
    // The court g1 is joined loosely but its parent g2 strictly, so a match without a court, or
    // whose court has no parent, gives no row and matchRow refuses it. Venue is the parent's name,
    // Court the court's own abbreviation. Teams are joined loosely: a match with a side still open
    // is found, with that team's columns null.
    return QStringLiteral(
        "Select m.Match_ID,m.Team_1,m.Team_2,m.Comp_ID,c.OnlineID as CompOnlineID,c.Name as CompName,m.Match_Date,"
        "m.Match_Time,Coalesce(g2.Name,'') as Venue,Coalesce(g1.Abbreviation,'') as Court,\n"
        "m.RoundNo,l.Name as LeagueName,c.OnlineGroup,Coalesce(s.SeasonName,'') as Season,m.EndTime\n"
        ",t1.Name as Team1Name,t1.NickName as Team1ShortName,t2.Name as Team2Name,t2.NickName as Team2ShortName,"
        "t1.TeamCode as Team1Code,t2.TeamCode as Team2Code,t1.OnlineID as Team1OnlineID,t2.OnlineID as Team2OnlineID\n"
        ",g1.OnlineID as GroundOnlineID,m.Winner,m.Team_1_Score,m.Team_2_Score\n"
        ",substring(Upper(Coalesce(c.sex,'M')) from 1 for 1) as Gender\n"
        "From Matches m\n"
        "join Comp c on m.Comp_ID=c.Comp_ID\n"
        "Left outer join Seasons s on s.Season_ID=c.Season_ID_New\n"
        "Left outer join League l on c.League_ID=l.ID\n"
        "left outer join Teams t1 on m.Team_1=t1.Team_ID\n"
        "left outer join Teams t2 on m.Team_2=t2.Team_ID\n"
        "left outer join Clubs c1 on t1.Club_ID=c1.Club_ID\n"
        "left outer join Clubs c2 on t2.Club_ID=c2.Club_ID\n"
        "Left outer Join Grounds g1 on m.Ground_ID=g1.Ground_ID\n"
        "join Grounds g2 on g2.Ground_ID=g1.ParentID\n"
        "where Match_ID=:MID");
}

QString Tavrix3x3RegisteredPlayersSql()
{
    // Used by the brackets, teams and athletes documents. Only active registrations with record
    // status 1 count, and PlayNo sets the order in which the athletes are written.
    return QStringLiteral("Select p.OnlineID,r.PlayNo,p.Player_ID,p.First_Name,p.Surname,p.Date_of_Birth,p.Height,"
                          "p.Weight,p.Sex\n"
                          "from Regplay r\n"
                          "join Playraw p on r.Player_ID=p.Player_ID\n"
                          "where r.Recstatus=1 and r.Is_Active='T'\n"
                          "and r.Comp_ID=:CID and r.Team_ID =:TID\n"
                          "order by PlayNo");
}

QString Tavrix3x3GamePlayersSql()
{
    // There is no ORDER BY, so the order of the athletes in the results is whatever the database
    // returns.
    return QStringLiteral("Select g.Playno,p.OnlineID\n"
                          "from GamePlayers g\n"
                          "join Playraw p on g.PlayerID=p.Player_ID\n"
                          "where g.MatchID=:MID\n"
                          "and TeamID=:TID");
}

QString Tavrix3on3PlayersSql()
{
    // Returns one row per registration, so a player in two competitions appears twice;
    // WriteSimpleAthleteList removes the repeats and needs Player_ID in the select list for it.
    // The country is joined loosely, so a player without one is kept with an empty nationality.
    return QStringLiteral("Select p.OnlineID,r.PlayNo,p.Player_ID,p.First_Name,p.Surname,p.Date_of_Birth,p.Height,"
                          "p.Weight,p.Sex,c.Code3 as Nationality\n"
                          "from Regplay r\n"
                          "join Playraw p on r.Player_ID=p.Player_ID\n"
                          "left outer join countries c on p.CountryID=c.CountryID\n"
                          "where r.Recstatus=1 and r.Is_Active='T'\n"
                          "and r.Comp_ID in (Select Comp_ID from Comp where Recstatus=1 and Season_ID_New=:SID)\n"
                          "order by r.Comp_ID,r.Team_ID,r.PlayNo");
}

QString Tavrix3on3OfficialsSql()
{
    // EntityID is joined to Teams, so entity type 3 means here that the official belongs to a
    // team. That team must also be entered, with record status 1, in a competition of the season.
    return QStringLiteral("Select p.OnlineID,p.Player_ID,p.First_Name,p.Surname,p.Date_of_Birth,p.Height,p.Weight,"
                          "p.Sex,c.Code3 as Nationality\n"
                          "from Officials o\n"
                          "join Playraw p on o.PlayerID=p.Player_ID\n"
                          "join Teams t on o.EntityID=t.Team_ID\n"
                          "left outer join countries c on p.CountryID=c.CountryID\n"
                          "where o.EntityType=3 and o.Recstatus=1 and o.IsActive='T'\n"
                          "and o.EntityID in (Select CompetitorID from competitors where Recstatus=1 and CompID in "
                          "(Select Comp_ID from comp where Season_ID_New=:SID))");
}

QString Tavrix3on3TeamsSql()
{
    // Distinct, because a team entered in several competitions of the season matches once per
    // entry. Entries in group 1001 do not count, nor do those with a null group number, since the
    // comparison is then not true.
    return QStringLiteral("Select Distinct t.OnlineID,t.team_ID,t.Name\n"
                          "from Teams t\n"
                          "join Competitors c on t.Team_ID=c.CompetitorID\n"
                          "where c.Recstatus=1 and c.GroupNo<>1001\n"
                          "and c.Compid in (Select Comp_ID from Comp where Recstatus=1 and CompetitorType=1 and Season_ID_New=:SID)");
}

QString Tavrix3on3TeamPlayersSql()
{
    // Can return a player once per competition; WriteSimpleTeamList drops the repeats by
    // Player_ID.
    return QStringLiteral("Select p.OnlineID,p.Player_ID\n"
                          "from Playraw p\n"
                          "join Regplay r on p.Player_ID=r.Player_ID\n"
                          "where r.Recstatus=1 and r.Is_Active='T'\n"
                          "and r.Team_ID=:TID\n"
                          "and r.Comp_id in (Select Comp_ID from Comp where Recstatus=1 and Season_ID_New=:SID)");
}

QString Tavrix3on3TeamOfficialsSql()
{
    // The function's name is taken from the English column whatever the interface language. An
    // official whose type is not in codes is still returned, with an empty Function.
    return QStringLiteral("Select p.OnlineID,c.Name_EN as OffPosn\n"
                          "from Officials o\n"
                          "join Playraw p on o.PlayerID=p.Player_ID\n"
                          "left outer join codes c on o.TypeID=c.UniqueID\n"
                          "where o.EntityType=3 and o.Recstatus=1 and o.IsActive='T'\n"
                          "and o.EntityID=:TID");
}

QString Tavrix3on3CourtsSql()
{
    return QStringLiteral("Select g.OnlineID,g.Name,g.Suburb as City,c.CODE3 as Country\n"
                          "from Grounds g\n"
                          "left outer join countries c on g.CountryID=c.CountryID\n"
                          "where g.Recstatus=1");
}

QString Tavrix3on3SeasonSql()
{
    // The 1899-12-30 put in for a null must stay equal to NoDate, because seasonBound compares
    // with it to decide whether to use the match dates instead.
    return QStringLiteral("Select Season_ID,SeasonName,Cast(Coalesce(ClearanceStart,'1899-12-30') as Date) SeasonStart,"
                          "Cast(Coalesce(ClearanceEnd,'1899-12-30') as Date) SeasonEnd from Seasons\n"
                          "where Season_ID=:SID");
}

QString Tavrix3on3SeasonMatchDateSql(bool first)
{
    // first picks min, otherwise max. Matches and competitions whose record status is not 1 are
    // ignored.
    return QStringLiteral("Select %1(Match_Date) as MatchDate from Matches m where m.Comp_ID in (Select c.Comp_ID from "
                          "Comp c where c.Season_ID_New=:SID and c.Recstatus=1) and m.Recstatus=1")
        .arg(first ? QStringLiteral("min") : QStringLiteral("max"));
}

QString Tavrix3on3LeaguesSql()
{
    // The league's ID is returned as OnlineID and serves twice in WriteSimpleTour: as the Code
    // written and as the key for reading its competitions. A league appears when at least one
    // competition of the season points to it.
    return QStringLiteral("Select Distinct l.ID as OnlineID,l.Name,(Select min(Match_Date) from Matches m where "
                          "m.Comp_ID in (Select Comp_ID from Comp where League_ID=l.ID)) as StartDate\n"
                          ",(Select max(Match_Date) from Matches m where m.Comp_ID in (Select Comp_ID from Comp where "
                          "League_ID=l.ID)) as EndDate\n"
                          "from League l\n"
                          "Where l.Recstatus=1 and l.ID in (Select League_ID from Comp where Season_ID_New=:SID)");
}

// Bracket, the name written for a competition, is its abbreviation, or the full name when the
// abbreviation is null.
QString Tavrix3on3CompetitionsSql()
{
    // Only the season's competitions of the league.
    return QStringLiteral("Select c.Comp_ID,c.Name,c.onlineID,c.Start_Date,Coalesce(c.Abbreviation,c.Name) as Bracket,"
                          "(Select max(Match_Date) from Matches m\n"
                          "where m.Comp_ID=c.Comp_ID) as EndDate\n"
                          "from Comp c\n"
                          "Where Recstatus=1 and League_ID=:LID and Season_ID_New=:SID");
}

QString Tavrix3on3RoundsSql()
{
    // The first half gives one row per pool group, with a fixed round number 1 and level 'RR'; the
    // second gives one row per round and group, with the level taken from RoundDesc. Both start
    // from Matches, so a group without matches is not listed, and the repeats from several matches
    // fall away through Distinct and union. The sort goes by position: competition, round number,
    // group number.
    return QStringLiteral(
        "select Distinct m.comp_ID,1 as RndNo,g.GroupNo,g.GroupName,'RR' as RoundLevel\n"
        "from Matches m\n"
        "join Comp c on m.comp_id=c.comp_id and c.Recstatus=1\n"
        "join CompGroups g on m.groupno=g.groupno and m.comp_id=g.compid\n"
        "where g.groupno<1000 and c.compstyle in (1,3)\n"
        "and m.Comp_ID=:CID\n"
        "union\n"
        "Select m.Comp_ID,m.roundno as RndNo,g.GroupNo,g.GroupName,(Select Coalesce(Abbrev,RoundName) from RoundDesc r\n"
        "where r.GroupNo=m.GroupNo and r.roundno=m.RoundNo and r.compid=m.Comp_ID) RoundLevel\n"
        "from Matches m\n"
        "join Comp c on m.comp_id=c.comp_id and c.Recstatus=1\n"
        "join CompGroups g on m.groupno=g.groupno and m.comp_id=g.compid\n"
        "where ((m.GroupNo=1001) or (c.CompStyle=2)) and m.Comp_ID=:CID2\n"
        "order by 1,2,3");
}

// language chooses the Name_ column of codes for the match name, so it becomes part of the SQL
// text and passes through LanguageCode first. wholePool decides whether the statement contains :r;
// the caller must bind that parameter only when it is false.
QString Tavrix3on3GamesSql(const QString &language, bool wholePool)
{
    // Teams and ground are strict joins: a match without both teams or without a court is not
    // returned. The match type is joined loosely and gives an empty name when missing, and null
    // scores become 0.
    return QStringLiteral("Select m.Match_ID,m.GroupNo,m.Team_1,m.Team_2,m.Winner,Coalesce(m.Team_1_Score,0) as "
                          "HomeTeamScore,Coalesce(m.Team_2_Score,0) as AwayTeamScore,m.Match_Date,m.Match_Time,"
                          "m.Endtime,m.Played,m.Forfeit\n"
                          ",t1.OnlineID as Team1OnlineID,t2.OnlineID as Team2OnlineID,g.OnlineID as Court,"
                          "Coalesce(c2.Name_%1,'') as MatchName\n"
                          "from Matches m\n"
                          "join Comp c on m.comp_id=c.comp_id \n"
                          "join Teams t1 on t1.Team_ID=m.Team_1\n"
                          "join Teams t2 on t2.Team_ID=m.Team_2\n"
                          "join Grounds g on m.Ground_ID=g.Ground_ID left outer join codes c2 on "
                          "m.Match_Type_ID=c2.UniqueID\n"
                          "where m.Recstatus=1\n"
                          "and m.Comp_ID=:C\n"
                          "%2\n"
                          "order by m.Match_ID")
        .arg(LanguageCode(language),
             wholePool ? QStringLiteral("and m.groupno=:g") : QStringLiteral("and m.GroupNo=:g and m.RoundNo=:r"));
}

QString Tavrix3on3GamePlayersSql()
{
    // Only players whose Started is 'T' are returned, a narrower choice than in
    // Tavrix3x3GamePlayersSql, which takes each player recorded for the match.
    return QStringLiteral("Select p.OnlineID,g.PlayNo\n"
                          "from GamePlayers g\n"
                          "join Playraw p on g.PlayerID=p.Player_ID\n"
                          "where g.Started='T' and g.MatchID=:M and g.TeamID=:T");
}

QString Tavrix3on3SeasonChoicesSelect()
{
    return QStringLiteral("Select Season_ID,SeasonName from Seasons");
}

} // namespace pennant::sync
