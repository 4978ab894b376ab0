/*
 * Builds the SQL of the tribunal case window and list, decides whether an entered case may be
 * saved, and keeps a member's suspension date in step with the cases. The Sql functions only
 * return text; the caller binds the named parameters and runs it. For the list, one clause from
 * TribunalFilterClause goes to both TribunalListSql and TribunalListParams, so that text and
 * parameters agree. Functions given a transaction work inside it and leave the commit to the
 * caller.
 */
#include "organisation/Tribunal.h"

#include "core/Language.h"
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

namespace pennant::organisation {

namespace {

// Blank text counts as missing, but the number 0 does not, since its text is "0". A check that
// must refuse 0 tests for it separately, as TribunalCaseRefusal does for the player.
bool missing(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty();
}

} // namespace

// The first of each pair is stored, the second shown. TribunalCaseQuestions compares the stored
// 'Match' and 'Weeks' letter for letter, and OffencePenaltyType returns these same spellings, so a
// changed key must be changed there too.
QList<std::pair<QVariant, QString>> TribunalPenaltyTypes()
{
    return {{QStringLiteral("Match"), QStringLiteral("Matches")},
            {QStringLiteral("Weeks"), QStringLiteral("Weeks")},
            {QStringLiteral("Point"), QStringLiteral("Points")},
            {QStringLiteral("Fine"), QStringLiteral("Fine")}};
}

QString TribunalPenaltyTypeText(const QString &stored)
{
    for (const auto &[key, text] : TribunalPenaltyTypes())
        if (key.toString() == stored)
            return text;
    return stored;
}

// TribunalFilterClause looks for 'Send Off', 'Guilty' and 'Automatic' in upper case, so rewording
// one of them here takes its new cases out of that filter.
QStringList TribunalResults()
{
    return {QStringLiteral("Automatic"),          QStringLiteral("Case Dismissed"),
            QStringLiteral("Case Postponed"),     QStringLiteral("Guilty"),
            QStringLiteral("Not Guilty"),         QStringLiteral("Reprimand"),
            QStringLiteral("Reprimand (Severe)"), QStringLiteral("Send Off"),
            QStringLiteral("Send Off - NFA req"), QStringLiteral("Set Penalty Accepted"),
            QStringLiteral("Withdrawn")};
}

std::optional<QString> OffencePenaltyType(const QString &cnvCode)
{
    const QString code = cnvCode.trimmed();
    // The code may be singular or plural, but the stored type is plural: " WEEK " is trimmed,
    // matches without regard to case and gives 'Weeks'.
    if (code.compare(QLatin1String("Week"), Qt::CaseInsensitive) == 0
        || code.compare(QLatin1String("Weeks"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Weeks");
    for (const char *type : {"Match", "Point", "Fine"})
        if (code.compare(QLatin1String(type), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(type);
    return std::nullopt;
}

QString TribunalCaseSql() { return QStringLiteral("Select * from Tribunal Where Tribunal_ID=:TribunalID"); }

QString TribunalOffencesSql(const QString &language)
{
    // The column comes from the fixed list of translated columns, never from the text given.
    const QString name = QStringLiteral("Name_") + LanguageCode(language);
    // The second half adds the case's own offence text when it is not among the code names, so
    // that the saved value still has a row. Its casts bring penalty type and amount into line with
    // CnvCode and FieldSize, as the union pairs columns by position. Both %1 take the same column,
    // so names are shown and compared in one language.
    return QStringLiteral("Select Coalesce(%1,Name) as DisplayName,CnvCode,FieldSize from Codes c "
                          "where c.CodeType=-13 and c.SportID=-1 and c.Is_Active='T' "
                          "union "
                          "Select Offence as DisplayName,Cast(Penalty_Type as Varchar(10)) CnvCode,"
                          "Cast(Penalty_Matches as Integer) FieldSize from Tribunal "
                          "where Tribunal_ID=:TribID and Offence is not null and Offence not in "
                          "(Select Coalesce(%1,Name) from Codes where CodeType=-13)")
        .arg(name);
}

QString TribunalCompetitionsSql()
{
    // The case's own competition stays choosable even before its match is played.
    return QStringLiteral("Select c.Comp_ID,c.Name from Comp c where c.Recstatus in (0,1) "
                          "and c.Comp_ID in (Select m.Comp_ID from Matches m where m.Played='T') "
                          "union Select c.Comp_ID,c.Name from Comp c where c.Comp_ID=:CompID "
                          "order by 2");
}

QString TribunalTeamsSql()
{
    // A team can have played as side 1 or side 2, so both are gathered and the union drops
    // repeats. The test for ids above 0 leaves out byes, which are negative teams. The last select
    // adds team :TeamID whatever the competition, so that a saved team stays in the list.
    return QStringLiteral("Select Team_ID,Name from "
                          "(Select m.Team_1 as Team_ID,t.Name,m.Comp_ID as CompID from Matches m "
                          "join Teams t on t.Team_ID=m.Team_1 where m.Team_1>0 and m.Played='T' "
                          "union "
                          "Select m.Team_2 as Team_ID,t.Name,m.Comp_ID as CompID from Matches m "
                          "join Teams t on t.Team_ID=m.Team_2 where m.Team_2>0 and m.Played='T') "
                          "where (:CompID=0 or CompID=:CompID) "
                          "union Select t.Team_ID,t.Name from Teams t where t.Team_ID=:TeamID "
                          "order by 2");
}

QString TribunalMatchInfoSql()
{
    return QStringLiteral("Select t1.Name||' vs '||t2.Name as MatchInfo,m.Match_Date,m.Match_Time from Matches m "
                          "left outer join Teams t1 on (m.Team_1=t1.Team_ID) "
                          "left outer join Teams t2 on (m.Team_2=t2.Team_ID) "
                          "where m.Match_ID=:Match_ID");
}

QString TribunalVenuesSql()
{
    return QStringLiteral("Select g.* from Grounds g join Codes c on g.Venue_Type_ID=c.UniqueID "
                          "where c.CodeType=-3 and Upper(c.Name)='TRIBUNAL VENUE' order by g.Name");
}

QString TribunalMemberPickSql()
{
    return QStringLiteral("Select p.Player_ID,p.Surname,p.First_Name,p.Date_of_Birth,c.Name,d.Suspended_Until "
                          "from Playraw p join PlayerDetails d on d.Player_ID=p.Player_ID "
                          "join MemberClubs m on p.Player_ID=m.Player_ID and m.Recstatus=1 "
                          "join Clubs c on m.Club_ID=c.Club_ID where p.Recstatus in (0,1)");
}

QString TribunalMatchPickSql()
{
    // :TeamID and :TeamID2 both take the same team, which may have been on either side of the
    // match.
    return QStringLiteral("Select m.Match_ID,m.RoundNo,m.Match_Date,t1.Name as Team1Name,t2.Name as Team2Name "
                          "from Matches m left outer join Teams t1 on t1.Team_ID=m.Team_1 "
                          "left outer join Teams t2 on t2.Team_ID=m.Team_2 "
                          "where m.Comp_ID=:CompID and (m.Team_1=:TeamID or m.Team_2=:TeamID2) and m.Played='T'");
}

TTribunalMemberShown TribunalMemberShown(db::Transaction &tr, const QVariant &playerId)
{
    TTribunalMemberShown shown;
    shown.name =
        db::scalar(tr, QStringLiteral("Select First_Name||' '||Surname from Playraw where Player_ID=:PID"), {playerId})
            .toString();
    const QVariant club =
        db::scalar(tr, QStringLiteral("Select Club_ID from Playraw where Player_ID=:PID"), {playerId});
    shown.club = db::scalar(tr, QStringLiteral("Select Name from Clubs where Club_ID=:CID"), {club}).toString();
    return shown;
}

QVariant TribunalMatchDate(db::Transaction &tr, int matchId)
{
    return db::scalar(tr, QStringLiteral("Select Match_Date from Matches where Match_ID=:MID"), {matchId});
}

QString TribunalCaseRefusal(const TTribunalCaseValues &v)
{
    if (missing(v.playerId) || v.playerId.toLongLong() == 0)
        return QStringLiteral("You must select a player for the offence");
    if (missing(v.offence)) {
        // The test for an empty send-off word keeps a blank result from equalling it. Case and
        // outer blanks are ignored, so "Send Off" equals "SEND OFF", but "Send Off - NFA req" does
        // not and gets the general text.
        if (!v.sendOffShown.isEmpty() && v.result.trimmed().toUpper() == v.sendOffShown.trimmed().toUpper())
            return v.sendOffRefusal;
        return QStringLiteral("You must enter a charge for this offence");
    }
    return {};
}

QStringList TribunalCaseQuestions(const TTribunalCaseValues &v)
{
    QStringList questions;
    if (missing(v.matchId))
        questions << QStringLiteral("You have not entered a match for this offence. Do you wish to continue?");
    const QString type = v.penaltyType.toString();
    // Only penalties in matches or weeks raise this question; points and fines pass without an
    // expiry date. A penalty of 0 counts as entered.
    if (!missing(v.penalty) && (type == QLatin1String("Match") || type == QLatin1String("Weeks"))
        && missing(v.expiryDate))
        questions << QStringLiteral("You have entered a penalty but have not entered an expiry date for this "
                                    "offence. Do you wish to continue?");
    return questions;
}

// The date is worked out afresh from the member's cases and overwritten, so it can move back or be
// cleared as well as move forward. Call it after changing a case, in the same transaction, so that
// the query sees the change.
QDate UpdateMemberSuspension(db::Transaction &tr, int playerId)
{
    // A null Recstatus counts as a current case. With cases expiring on day 10 and day 20 the
    // result is day 20; deleting the second brings it back to day 10.
    db::Query latest(tr, QStringLiteral("Select Max(Expiry_Date) from Tribunal "
                                        "where Player_ID=:PID and Coalesce(Recstatus,1)<>-1"));
    latest.setParam(QStringLiteral("PID"), playerId);
    latest.open();
    const QVariant until = latest.eof() ? QVariant() : latest.asVariant(0);
    latest.close();
    const QDate date = until.isNull() ? QDate() : until.toDate();
    db::Query update(tr, QStringLiteral("Update PlayerDetails Set Suspended_Until=:Until where Player_ID=:PID"));
    // An invalid date is written as null, which clears an earlier suspension.
    update.setParam(QStringLiteral("Until"), date.isValid() ? QVariant(date) : QVariant());
    update.setParam(QStringLiteral("PID"), playerId);
    update.execute();
    return date;
}

int TribunalCaseMember(db::Transaction &tr, int tribunalId)
{
    db::Query q(tr, QStringLiteral("Select Player_ID from Tribunal where Tribunal_ID=:TID"));
    q.setParam(QStringLiteral("TID"), tribunalId);
    q.open();
    return q.eof() ? 0 : q.asVariant(0).toInt();
}

void DeleteTribunalCase(db::Transaction &tr, int tribunalId)
{
    const int member = TribunalCaseMember(tr, tribunalId);
    // The row is only marked, not removed. The mark must come before the recomputation, which
    // skips cases with -1; the other way round, this case's expiry date would still count.
    db::Query q(tr, QStringLiteral("Update Tribunal Set Recstatus=-1 where Tribunal_ID=:TID"));
    q.setParam(QStringLiteral("TID"), tribunalId);
    q.execute();
    if (member > 0)
        UpdateMemberSuspension(tr, member);
}

// A caption's position is its TribunalFilter number. A new caption needs an enumerator at the same
// place and a case in TribunalFilterClause, where a number without one filters nothing.
QStringList TribunalFilterCaptions()
{
    return {QStringLiteral("Show all"),
            QStringLiteral("Send offs"),
            QStringLiteral("Guilty or Automatic"),
            QStringLiteral("Penalty Expiry Date has been passed"),
            QStringLiteral("Hearing Date today"),
            QStringLiteral("Charge Date in the last 7 days"),
            QStringLiteral("Charge Date in the last 30 days")};
}

// The date stays in the clause as :PDate for the caller to bind. In SQL a null column makes a
// condition unknown, and its Not as well, so a case without a hearing date is listed by neither
// the hearing filter nor its reverse.
QString TribunalFilterClause(int filter, bool reversed)
{
    QString condition;
    switch (filter) {
    case FilterSendOffs: condition = QStringLiteral("UPPER(t.RESULT)='SEND OFF'"); break;
    case FilterGuiltyOrAutomatic:
        // Stored results are the untranslated words.
        condition = QStringLiteral("UPPER(t.RESULT)='GUILTY' OR UPPER(t.RESULT)='AUTOMATIC'");
        break;
    // Tests the expiry date shown under "Penalty Expiry Date".
    case FilterExpiryPassed: condition = QStringLiteral("t.Expiry_Date < :PDate"); break;
    case FilterHearingToday: condition = QStringLiteral("t.Hearing_Date = :PDate"); break;
    // The first day counts: with today the 20th, charges from the 13th on are listed. There is no
    // upper end, so a later charge date passes too.
    case FilterChargedLast7Days: condition = QStringLiteral("t.Charge_Date >= (Cast(:PDate as Date)-7)"); break;
    case FilterChargedLast30Days: condition = QStringLiteral("t.Charge_Date >= (Cast(:PDate as Date)-30)"); break;
    // FilterShowAll and unknown numbers give no clause, whatever reversed says; TribunalListSql
    // then writes its own where.
    default: return {};
    }
    // Bracketed as a whole, so that the record-status condition after it holds for every part.
    return reversed ? QStringLiteral("where Not(%1)").arg(condition) : QStringLiteral("where (%1)").arg(condition);
}

QString TribunalListSql(const QString &filterClause)
{
    QString sql = QStringLiteral(
        "Select t.Tribunal_ID,t.Player_ID,t.TEAM_ID,t.MATCH_ID,t.COMP_ID,t.HEARING_DATE,t.OFFENCE,"
        "t.RESULT,t.PENALTY_MATCHES,t.CHARGE_DATE,t.PENALTY_TYPE,t.PENALTY_EXPIRY_DATE,t.HEARINGTIME,"
        "t.EXPIRY_DATE,t.Recstatus,t.WITNESS,t.VENUE,t.REPORTER,"
        "p.Surname||', '||p.First_Name FullName,t2.Name as TeamName,c.Name as CompName,g.Name as TribVenue,"
        "p2.Surname||', '||p2.First_Name as WitnessName "
        "from Tribunal t "
        "join Playraw p on p.Player_ID=t.Player_ID and p.Recstatus in (0,1) "
        "left outer join Teams t2 on t2.Team_ID=t.Team_ID "
        "left outer join Comp c on c.Comp_ID=t.Comp_ID and c.Recstatus in (0,1) "
        "left outer join Grounds g on g.Ground_ID=t.Venue "
        "left outer join Playraw p2 on p2.Player_ID=t.Witness and p2.Recstatus in (0,1) ");
    // A clause passed in must bring its own where, as TribunalFilterClause writes it, since only
    // the record status is added here.
    if (filterClause.isEmpty())
        sql += QStringLiteral("Where t.Recstatus=1 ");
    else
        sql += filterClause + QStringLiteral(" and t.Recstatus=1 ");
    return sql + QStringLiteral("Order by t.Charge_Date DESC, t.Tribunal_ID DESC");
}

QVariantMap TribunalListParams(const QString &filterClause, const QDate &today)
{
    QVariantMap params;
    // The parameter is supplied only when the clause names it: "Send offs" gives an empty map,
    // "Hearing Date today" gives PDate.
    if (filterClause.contains(QLatin1String(":pdate"), Qt::CaseInsensitive))
        params.insert(QStringLiteral("PDate"), today);
    return params;
}

QString ArchivedTribunalSql()
{
    return QStringLiteral("Select p1.Surname||', '||p1.First_Name as FullName,t.Offence,t.Charge_Date,t.Result,"
                          "t.Penalty_Matches,t.Penalty_Type,t.Penalty_Expiry_Date,t.Tribunal_ID,t.Expiry_Date "
                          "from Tribunal t "
                          "join Playraw p1 on t.Player_ID=p1.Player_ID and p1.Recstatus in (0,1) "
                          "where t.Recstatus=0 order by t.Charge_Date DESC, t.Tribunal_ID DESC");
}

} // namespace pennant::organisation
