#include "members/MemberMerge.h"

#include "core/ErrorBox.h"
#include "ladders/StatsModule.h"
#include "members/MemberServices.h"
#include "members/MemberWaitWindow.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Run.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QStringList>

#include <stdexcept>

namespace pennant::members {

namespace {

// What happens to a row of the merged member that the kept member already
// holds (the same key apart from the member).
enum class OnClash {
    None,     // the member is no part of any key: every row moves
    Drop,     // the merged row is deleted, the kept one stays
    DropOrMark // HardDelete: deleted; otherwise it stays with the merged member, record status -1
};

struct TMove {
    const char *table;
    const char *member;  // the member column as the table spells it
    QStringList key;     // the other columns of the row's identity
    OnClash onClash = OnClash::None;
    const char *filter = nullptr; // a condition both rows meet ("EntityType=4")
};

// Every table whose rows follow the member, in the order they move. The
// statements are built from these names alone; the ids are parameters.
const QList<TMove> &MemberMoves()
{
    static const QList<TMove> moves = {
        {"GamePlayers", "PlayerID", {"MatchID", "TeamID"}, OnClash::Drop},
        {"PlayerInnings", "Player_ID", {"Match_ID", "Team_ID"}, OnClash::Drop},
        {"Contracts", "Player_ID", {}},
        {"RegPlay", "Player_ID", {"Team_ID", "Comp_ID"}, OnClash::DropOrMark},
        {"Votes", "Player_ID", {"Match_ID"}, OnClash::Drop},
        {"SponVote", "Player_ID", {"Match_ID"}, OnClash::Drop},
        {"Tribunal", "Player_ID", {}},
        {"ArchTrib", "Player_ID", {}},
        {"Accreditations", "PlayerID", {}},
        {"ArchAccreditations", "PlayerID", {}},
        {"Clearanc", "Player_ID", {}},
        {"ArchClea", "Player_ID", {}},
        {"GamePlayerRoles", "PlayerID", {"MatchID", "TeamID", "UniqueID"}, OnClash::Drop},
        {"GroupMembers", "EntityID", {"CategoryID"}, OnClash::Drop, "EntityType=4"},
        // A match official holds one place in a match.
        {"MatchUmpires", "UmpireID", {"MatchID"}, OnClash::Drop},
        {"ArchMatchUmpires", "UmpireID", {"MatchID"}, OnClash::Drop},
        {"UmpirePayments", "UmpireID", {}},
        {"ArchUmpirePayments", "UmpireID", {}},
        {"MemActions", "Player_ID", {}},
        {"Officials", "PlayerID", {}},
        {"ArchOfficials", "PlayerID", {}},
    };
    return moves;
}

const QList<TMove> &LaterMoves()
{
    static const QList<TMove> moves = {
        {"PermitHi", "Player_ID", {}},
        {"MatchScores", "P1T1", {}},
        {"MatchScores", "P2T1", {}},
        {"MatchScores", "P1T2", {}},
        {"MatchScores", "P2T2", {}},
        {"Permits", "PlayerID", {}},
        {"UmpireDetails", "UmpireID", {}, OnClash::DropOrMark},
        {"PlayerDetails", "Player_ID", {}, OnClash::DropOrMark},
        {"CoachDetails", "Player_ID", {}, OnClash::DropOrMark},
        {"MemberClubs", "Player_ID", {"Club_ID", "RecStatus"}, OnClash::DropOrMark},
    };
    return moves;
}

QString member(const TMove &m, const QString &alias)
{
    return alias + QLatin1Char('.') + QString::fromLatin1(m.member);
}

// "t.PlayerID=:MergeID [and t.EntityType=4]"
QString ownRows(const TMove &m, const QString &alias, const char *param)
{
    QString w = member(m, alias) + QLatin1String("=:") + QLatin1String(param);
    if (m.filter)
        w += QLatin1String(" and ") + alias + QLatin1Char('.') + QString::fromLatin1(m.filter);
    return w;
}

// "exists (Select 1 from T k where k.PlayerID=:KeepID and k.MatchID=t.MatchID ...)"
QString clashCondition(const TMove &m)
{
    QString c = QStringLiteral("exists (Select 1 from %1 k where %2").arg(QLatin1String(m.table), ownRows(m, "k", "KeepID"));
    for (const QString &k : m.key)
        c += QStringLiteral(" and k.%1=t.%1").arg(k);
    return c + QLatin1Char(')');
}

void run(db::Run &tr, const QString &sql, int keepId, int mergeId)
{
    db::Query &q = tr(sql);
    if (q.paramIndex(QStringLiteral("KeepID")) >= 0)
        q.setParam(QStringLiteral("KeepID"), keepId);
    if (q.paramIndex(QStringLiteral("MergeID")) >= 0)
        q.setParam(QStringLiteral("MergeID"), mergeId);
    q.execute();
}

void moveRows(db::Run &tr, const TMove &m, int keepId, int mergeId, bool hardDelete)
{
    const QString table = QLatin1String(m.table);
    const QString update = QStringLiteral("Update %1 t Set t.%2=:KeepID where %3")
                               .arg(table, QLatin1String(m.member), ownRows(m, "t", "MergeID"));
    const bool dropFirst = m.onClash == OnClash::Drop || (m.onClash == OnClash::DropOrMark && hardDelete);
    if (dropFirst) {
        // The rows the kept member holds already go first, while the kept
        // member's rows are still only its own; the rest move.
        run(tr, QStringLiteral("Delete from %1 t where %2 and %3").arg(table, ownRows(m, "t", "MergeID"), clashCondition(m)),
            keepId, mergeId);
        run(tr, update, keepId, mergeId);
    } else if (m.onClash == OnClash::DropOrMark) {
        // The rows that do not clash move; the others stay, marked deleted.
        run(tr, update + QLatin1String(" and not ") + clashCondition(m), keepId, mergeId);
        run(tr, QStringLiteral("Update %1 t Set t.RecStatus=-1 where %2").arg(table, ownRows(m, "t", "MergeID")), keepId,
            mergeId);
    } else {
        run(tr, update, keepId, mergeId);
    }
}

bool isSkippedColumn(const QString &name)
{
    static const QStringList never = {QStringLiteral("PLAYER_ID"), QStringLiteral("LASTUPDATED"), QStringLiteral("AGE"),
                                      QStringLiteral("UPPERSURNAME"), QStringLiteral("UPPERFIRST_NAME"),
                                      QStringLiteral("ONLINEID")};
    return never.contains(name.toUpper());
}

// The kept record takes what it lacks from the merged one; memo texts are
// joined with a line feed (kept first), whatever they hold.
void fillKeptRecord(db::Run &tr, int keepId, int mergeId)
{
    db::Query &kept = tr(QStringLiteral("Select * from Playraw where Player_ID=:ID"));
    // The same select under a text of its own, so that both stay open together.
    db::Query &merged = tr(QStringLiteral("Select * from Playraw where Player_ID=:ID "));
    kept.setParam(QStringLiteral("ID"), keepId);
    merged.setParam(QStringLiteral("ID"), mergeId);
    kept.open();
    merged.open();
    if (kept.eof() || merged.eof())
        throw std::invalid_argument(QStringLiteral("Member #%1 does not exist.").arg(kept.eof() ? keepId : mergeId).toStdString());
    QStringList sets;
    QVariantList values;
    for (int c = 0; c < kept.fieldCount(); ++c) {
        const db::FieldInfo &f = kept.field(c);
        if (isSkippedColumn(f.name))
            continue;
        const int other = merged.fieldIndex(f.name);
        if (other < 0)
            continue;
        QVariant value;
        if (f.type == db::FieldType::TextBlob)
            value = kept.asString(c) + QLatin1Char('\n') + merged.asString(other);
        else if (kept.isNull(c) && !merged.isNull(other))
            value = merged.asVariant(other);
        else
            continue;
        sets << QStringLiteral("\"%1\"=?").arg(f.name);
        values << value;
    }
    kept.close();
    merged.close();
    if (sets.isEmpty())
        return;
    db::Query &update = tr(QStringLiteral("Update Playraw Set ") + sets.join(QLatin1Char(',')) +
                           QStringLiteral(" where Player_ID=?"));
    values << keepId;
    update.setParams(values);
    update.execute();
}

} // namespace

namespace {

void recordMerged(db::Run &tr, int keepId, int mergeId)
{
    db::Query &online = tr(QStringLiteral("Select OnlineID from Playraw where Player_ID=:ID"));
    auto onlineId = [&online](int id) {
        online.setParam(QStringLiteral("ID"), id);
        online.open();
        const qint64 v = online.eof() || online.isNull(0) ? 0 : online.asInt64(0);
        online.close();
        return v > 0 ? QVariant(v) : QVariant();
    };
    const QVariant from = onlineId(mergeId), to = onlineId(keepId);
    db::Query &insert = tr(QStringLiteral("Insert into MergedMembers (OnlineIDFrom,OnlineIDTo,PlayerIDFrom,PlayerIDTo)"
                                          " Values(:FromOnline,:ToOnline,:FromID,:ToID)"));
    insert.setParams({from, to, mergeId, keepId});
    insert.execute();
}

void mergeRows(db::Run &tr, int keepId, int mergeId, bool hardDelete)
{
    if (keepId == mergeId)
        throw std::invalid_argument("A member cannot be merged into itself.");
    fillKeptRecord(tr, keepId, mergeId);
    for (const TMove &m : MemberMoves())
        moveRows(tr, m, keepId, mergeId, hardDelete);
    run(tr, QStringLiteral("Delete from Playbase where Player_ID=:MergeID"), keepId, mergeId);

    // The kept member's picture stays when it has one, or when the merged
    // member has none; otherwise the merged member's picture becomes its own.
    // (The picture is read as committed: the steps above do not touch it.)
    // Neither member with a picture row: nothing to look at.
    db::Query &photos = tr(QStringLiteral("Select count(*) from PlayerPhoto where Player_ID=? or Player_ID=?"));
    photos.setParams({keepId, mergeId});
    photos.open();
    const bool anyPhoto = !photos.eof() && photos.asInt(0) != 0;
    photos.close();
    db::Connection &conn = *tr.tr.connection();
    const bool keepOwnPhoto = !anyPhoto || HasPlayerPhoto(conn, keepId) || !HasPlayerPhoto(conn, mergeId);
    if (keepOwnPhoto) {
        run(tr, QStringLiteral("Delete from PlayerPhoto where Player_ID=:MergeID"), keepId, mergeId);
    } else {
        run(tr, QStringLiteral("Delete from PlayerPhoto where Player_ID=:KeepID"), keepId, mergeId);
        run(tr, QStringLiteral("Update PlayerPhoto Set Player_ID=:KeepID where Player_ID=:MergeID"), keepId, mergeId);
    }

    // Statistics: the merged member's season rows are rebuilt for the kept
    // member afterwards; its per-level career totals likewise.
    run(tr, QStringLiteral("Delete from SeasonStats where PlayerID=:MergeID"), keepId, mergeId);
    run(tr, QStringLiteral("Delete from CareerStats where PlayerID=:MergeID and Status='A'"), keepId, mergeId);
    run(tr, QStringLiteral("Update CareerStats Set PlayerID=:KeepID where PlayerID=:MergeID"), keepId, mergeId);
    moveRows(tr, {"ArchSeasonStats", "PlayerID", {"TeamID", "CompID"}, OnClash::Drop}, keepId, mergeId, hardDelete);

    for (const TMove &m : LaterMoves())
        moveRows(tr, m, keepId, mergeId, hardDelete);

    recordMerged(tr, keepId, mergeId);
    run(tr,
        hardDelete ? QStringLiteral("Delete from Playraw where Player_ID=:MergeID")
                   : QStringLiteral("Update Playraw Set RecStatus=-1 where Player_ID=:MergeID"),
        keepId, mergeId);
}

} // namespace

void RecordMergedMembers(db::Transaction &tr, int keepId, int mergeId)
{
    db::OwnRun own(tr);
    recordMerged(own.run, keepId, mergeId);
}

void MergeMemberRows(db::Transaction &tr, int keepId, int mergeId, bool hardDelete)
{
    db::OwnRun own(tr);
    mergeRows(own.run, keepId, mergeId, hardDelete);
}

struct MemberMerger::Impl
{
    explicit Impl(db::Connection &c) : conn(c) {}
    db::Connection &conn;
    // The statements of one merge and of those after it on the same
    // connection, kept prepared: a run over many pairs prepares each text once.
    db::StatementCache statements;
};

MemberMerger::MemberMerger(db::Connection &conn) : d(std::make_unique<Impl>(conn)) {}

MemberMerger::~MemberMerger() = default;

void MemberMerger::merge(int keepId, int mergeId, bool hardDelete, WaitProgress *progress)
{
    db::inAction(d->conn, [&](db::Transaction &tr) {
        db::Run run{tr, d->statements};
        mergeRows(run, keepId, mergeId, hardDelete);
    });
    if (StatsModuleExists()) {
        ScopedMemberWait wait(progress);
        (void)StatsModule().RebuildPlayerStats({.playerId = keepId,
                                                .showProgress = true,
                                                .career = true,
                                                .rebuildAll = true,
                                                .updateMemberDetails = true,
                                                .progress = &wait.progress()});
    }
}

void MergeMembers(db::Connection &conn, int keepId, int mergeId, bool hardDelete, WaitProgress *progress)
{
    MemberMerger(conn).merge(keepId, mergeId, hardDelete, progress);
}

} // namespace pennant::members

namespace pennant::members {

QString MergePrimaryMemberSql()
{
    return QStringLiteral("Select Player_ID,Surname,First_name,Date_of_Birth,Sex,Telephone from Playraw"
                          " Where Player_ID=:First or Player_ID=:Second");
}

} // namespace pennant::members
