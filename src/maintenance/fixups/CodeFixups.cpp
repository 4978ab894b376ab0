// The fix-ups of key counters, code and statistics-code tables, the everyday
// user's rights, security levels, member-upload profiles, the member grid's
// layouts and the report list and files.

#include "maintenance/fixups/Fixups.h"
#include "maintenance/fixups/FixupSupport.h"

#include "core/Credentials.h"
#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "maintenance/SchemaMaintenance.h"
#include "maintenance/SqlScript.h"
#include "members/MemberList.h"
#include "reports/ReportSupport.h"

#include <platform/db/Statements.h>
#include <platform/settings/SettingsStore.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <set>

namespace pennant::fixups {

using namespace detail;

// --- Codes ------------------------------------------------------------------

void UpdateCodes(db::Connection &conn, const QString &programFolder)
{
    // The column is converted first, so that the script finds IS_ACTIVE already in its new form.
    maintenance::ConvertColumnToBoolean(QStringLiteral("IS_ACTIVE"), QStringLiteral("CODES"), true);
    maintenance::RunSQLScript(conn, QDir(programFolder).filePath(QStringLiteral("codesportid.sql")), true);
}

int FixCodes(db::Connection &conn)
{
    // Counters and generators are set from the largest keys in use, which holds only while nobody
    // else is adding rows. One active user is accepted, two or more are refused before anything is
    // changed.
    if (maintenance::ActiveUserCount(conn) >= 2)
        throw EPYCException(QStringLiteral(
            "System settings cannot be updated because there is more than 1 user currently using the program"));
    // The counters the counter repair knows (archives included) ...
    maintenance::RepairIDControl(QStringLiteral("all"));
    // ... then the others, and the generators past the keys in use.
    struct Counter
    {
        // With a null column only the generator is raised, and IDCtrl is left to the counter
        // repair above.
        const char *column;     // IDCTRL column, or null
        const char *largest;    // the largest key in use
        const char *generator;  // or null
    };
    // Clearances and matches are counted over the live and the archive table together.
    // MergeClearanceArchive drops an archived row whose ID a live row already has, so an ID given
    // out twice would cost the archived clearance when the archive is merged back.
    static const Counter counters[] = {
        {nullptr, "Select Max(AccreditationID) from Accreditations", "GEN_ACCREDITATION_ID"},
        {nullptr, "Select Max(ID) from (Select ID from Clearanc union all Select ID from ArchClea)", "GEN_CLEARANCES_ID"},
        {"Clubs", "Select Max(Club_ID) from Clubs", "GEN_CLUB_ID"},
        {"Codes", "Select Max(UniqueID) from Codes", "GEN_UNIQUEID"},
        {"Comps", "Select Max(Comp_ID) from Comp", "GEN_COMP_ID"},
        {nullptr, "Select Max(Match_ID) from (Select Match_ID from Matches union all Select Match_ID from ArchMatc)",
         "GEN_MATCH_ID"},
        {"Players", "Select Max(Player_ID) from Playraw", "GEN_PLAYER_ID"},
        {"Teams", "Select Max(Team_ID) from Teams", "GEN_TEAM_ID"},
        {nullptr, "Select Max(Tribunal_ID) from Tribunal", "GEN_TRIBUNAL_ID"},
    };
    return db::inAction(conn, [](db::Transaction &tr) {
        int changed = 0;
        for (const Counter &c : counters) {
            // One past the largest key: with 812 as the highest Club_ID, both the Clubs counter
            // and its generator are brought to 813.
            const qint64 next = db::scalarInt64(tr, QLatin1String(c.largest)) + 1;
            // The counter is set to exactly this value, down as well as up, unlike the generator
            // below. "is distinct from" also catches a null counter, and it leaves a correct one
            // alone so that it is not counted as a change.
            if (c.column)
                changed += int(db::exec(tr, QStringLiteral("Update IDCtrl Set %1=:V where %1 is distinct from :V")
                                                .arg(QLatin1String(c.column)),
                                        {next, next}));
            // A generator the database lacks is left out (an older database
            // may have no tribunal generator yet); a generator is never lowered.
            if (c.generator && db::scalarInt64(tr, QStringLiteral("Select Count(*) from RDB$GENERATORS where"
                                                                  " Trim(RDB$GENERATOR_NAME)=:G"),
                                               {QLatin1String(c.generator)}) > 0)
                raiseGenerator(tr, QLatin1String(c.generator), next);
        }
        // Counts the IDCtrl updates only; a generator that was raised does not show in the result.
        return changed;
    });
}

// Gives the sports 2 to 21, except 6, 18 and 20, a "Captain" and a "Vice Captain" code, at most 17
// times 2 or 34 rows. What is there already is kept, so the function can be run again and then
// adds nothing.
int AddRoles(db::Connection &conn)
{
    return db::inAction(conn, [](db::Transaction &tr) {
        int added = 0;
        // A role counts as present by its name within the sport, whatever its abbreviation and
        // whether or not it is active. An inactive "Captain" is therefore neither doubled nor
        // switched on again.
        db::Query has(tr, QStringLiteral("Select Count(*) from Codes where CodeType=-30 and SportID=:S and Name=:N"));
        db::Query add(tr, QStringLiteral(
            "Insert into Codes (UniqueID,CodeType,CodeID,SportID,Name,Abbrev,Is_Active,AllSports,AllowAdd,AllowEdit,"
            "AllowDelete,NameEdit,AbbrevEdit,CoachingPosition) Values (:ID,-30,1,:S,:N,:A,'T','F','F','F','F','F','F','F')"));
        for (int sport = 2; sport <= 21; ++sport) {
            if (sport == 6 || sport == 18 || sport == 20)
                continue;
            for (const auto &[name, abbrev] : {std::pair{"Captain", "C"}, {"Vice Captain", "VC"}}) {
                has.setParams({sport, QLatin1String(name)});
                has.open();
                const bool there = has.asInt(0) > 0;
                // Both queries are prepared once and run again for each role, so the result must
                // be closed before new parameters are set.
                has.close();
                if (there)
                    continue;
                // The key is drawn only after the role is known to be missing, so a repeated run
                // uses up no keys.
                add.setParams({NextTableID(QStringLiteral("Codes"), true), sport,
                               QLatin1String(name), QLatin1String(abbrev)});
                add.execute();
                ++added;
            }
        }
        return added;
    });
}

// Each sport handled here should have one plain "Player Number" row, and a sport of kind 6 a
// second one with the conversion code CWZ. Three counts tell whether that holds; if it does not,
// the sport's code 0 rows are deleted and written afresh rather than mended one by one.
int AddPlayerNoToStats(db::Connection &conn)
{
    return db::inAction(conn, [](db::Transaction &tr) {
        int changed = 0;
        // The plain row is written with a null CnvCode. "is distinct from" accepts that null,
        // whereas "<>" would give unknown, find no row, and have the sport rebuilt on every run.
        db::Query plain(tr, QStringLiteral(
            "Select Count(*) from StatCodes where CodeType=-4 and CodeID=0 and SportID=:S"
            " and CnvCode is distinct from 'CWZ'"
            " and Name='Player Number' and Abbrev='PlayNo' and Is_Active='T' and DataType='A' and FieldSize=3"
            " and StatID=0"));
        db::Query cwz(tr, QStringLiteral(
            "Select Count(*) from StatCodes where CodeType=-4 and CodeID=0 and SportID=:S and CnvCode='CWZ'"
            " and Name='Player Number' and Abbrev='PlayNo' and Is_Active='T' and DataType='A' and FieldSize=3"
            " and StatID=0"));
        db::Query all(tr, QStringLiteral("Select Count(*) from StatCodes where CodeType=-4 and CodeID=0 and SportID=:S"));
        db::Query drop(tr, QStringLiteral("Delete from StatCodes where CodeType=-4 and CodeID=0 and SportID=:S"));
        // The key is worked out inside the insert, 1 for an empty table. For a sport of kind 6 the
        // second insert sees the row of the first in the same transaction and takes the next
        // number.
        db::Query add(tr, QStringLiteral(
            "Insert into StatCodes (UniqueID,CodeType,CodeID,SportID,Name,Abbrev,Is_Active,Datatype,Fieldsize,StatID,"
            "CnvCode) Select Coalesce(Max(UniqueID),0)+1,-4,0,:S,'Player Number','PlayNo','T','A',3,0,:C from StatCodes"));
        // Closes the result before returning, so the same prepared query can serve the next sport.
        auto countOf = [](db::Query &q, int sport) {
            q.setParams({sport});
            q.open();
            const int n = q.asInt(0);
            q.close();
            return n;
        };
        for (int sport = 1; sport <= 21; ++sport) {
            // The choice goes by the kind that SportKind returns, not by the sport's number.
            // Sports of kinds 13, 15, 16 and 17 are passed over, and rows they may have are not
            // touched.
            const int kind = SportKind(sport);
            if (kind == 13 || kind == 15 || kind == 16 || kind == 17)
                continue;
            // The third count below finds strays the first two miss: a sport of kind 6 with a
            // right plain row, a right CWZ row and one damaged row counts 1, 1 and 3, where 3 is
            // not 1 + 1, and so is rebuilt.
            const int wantCwz = kind == 6 ? 1 : 0;
            // A sport that has its rows as they should be keeps them.
            if (countOf(plain, sport) == 1 && countOf(cwz, sport) == wantCwz && countOf(all, sport) == 1 + wantCwz)
                continue;
            drop.setParams({sport});
            drop.execute();
            add.setParams({sport, QVariant()});
            add.execute();
            if (wantCwz) {
                add.setParams({sport, QStringLiteral("CWZ")});
                add.execute();
            }
            // Counts sports, not rows: a rebuilt sport of kind 6 adds 1 although two rows were
            // written.
            ++changed;
        }
        return changed;
    });
}

int AddRoundStats(db::Connection &conn)
{
    // Every player statistic but the player number gets its round statistic
    // where the sport has none of that code yet; round statistics there
    // already (named and set up for rounds) are kept.
    return db::inAction(conn, [](db::Transaction &tr) {
        // The base is read before the insert, which then numbers its rows from it: with 500 as the
        // largest key, the new rows get 501, 502 and so on in the order of the player statistics'
        // own keys.
        const qint64 base = db::scalarInt64(tr, QStringLiteral("Select Max(UniqueID) from StatCodes"));
        // Sport ids are compared with "is not distinct from", so that codes without a sport match
        // each other; with "=" such a code would never find its round statistic and would be added
        // again on every run. The new rows are active even when the player statistic is not.
        return int(db::exec(tr, QStringLiteral(
            "Insert into StatCodes (UniqueID,CodeType,CodeID,SportID,Name,Abbrev,Is_Active,CnvCode,DataType,FieldSize,"
            "StatID) Select :Base+Row_Number() over (order by p.UniqueID),-6,p.CodeID,p.SportID,p.Name,p.Abbrev,'T',"
            "p.CnvCode,p.DataType,p.FieldSize,p.StatID from StatCodes p where p.CodeType=-4 and p.CodeID>0"
            " and not exists (Select 1 from StatCodes r where r.CodeType=-6 and r.CodeID=p.CodeID"
            " and r.SportID is not distinct from p.SportID)"),
                        {base}));
    });
}

// Builds the standard codes of sport 0 without touching the database: the player number and, for
// each number from 1 to 30, a player, team, round and season statistic, 1 + 30 * 4 = 121 entries.
// AddUserDefinedSport writes those that are missing.
QList<UserSportStat> UserDefinedSportStats()
{
    QList<UserSportStat> out;
    out.append({-4, 0, QStringLiteral("Player Number"), QStringLiteral("PlayNo"), QStringLiteral("A"), 3, {}, {}});
    for (int n = 1; n <= 30; ++n) {
        const QString abbrev = QStringLiteral("STAT%1").arg(n);
        out.append({-4, n, QStringLiteral("Player Stat %1").arg(n), abbrev, QStringLiteral("N"), 0, {}, {}});
        out.append({-5, n, QStringLiteral("Team Stat %1").arg(n), abbrev, QStringLiteral("N"), 0, {}, {}});
        out.append({-6, n, QStringLiteral("Round Stat %1").arg(n), abbrev, QStringLiteral("N"), 0, {}, {}});
        UserSportStat season{-7, n, QStringLiteral("Season Stat %1").arg(n), abbrev, QStringLiteral("N"), 0, {}, {}};
        // Season statistics fall into three groups. 1 to 24 are summed, 25 to 28 are 40 characters
        // wide and have no SQL, and 29 and 30 take the largest value. So number 5 gets "Select
        // sum(Stat5) from LineupTemp" and number 29 "Select max(Stat29) from LineupTemp".
        if (n <= 24) {
            season.seasonSql = QStringLiteral("Select sum(Stat%1) from LineupTemp").arg(n);
            season.careerSql = QStringLiteral("Select sum(Stat%1) from TempCStats").arg(n);
        } else if (n <= 28) {
            season.dataType = QStringLiteral("A");
            season.fieldSize = 40;
        } else {
            season.dataType = QStringLiteral("D");
            season.seasonSql = QStringLiteral("Select max(Stat%1) from LineupTemp").arg(n);
            season.careerSql = QStringLiteral("Select max(Stat%1) from TempCStats").arg(n);
        }
        out.append(season);
    }
    return out;
}

// Works in up to three transactions: one looks for the column, one adds it, and the last writes
// all the data. The column has to be committed before the later statements can name it. The data
// step adds what is missing and corrects only flags that differ, so repeating it does no harm to
// names the user has given.
int AddUserDefinedSport(db::Connection &conn)
{
    // The alternate name is a column of its own (a schema change, committed
    // by itself); a new column starts as the sport's name.
    const bool hadAlternate = db::inAction(conn, [](db::Transaction &tr) {
        return columnExists(tr, QStringLiteral("SPORTS"), QStringLiteral("ALTERNATE_NAME"));
    });
    if (!hadAlternate)
        db::inAction(conn, [](db::Transaction &tr) {
            db::exec(tr, QStringLiteral("Alter Table Sports Add Alternate_Name Varchar(50)"));
        });
    return db::inAction(conn, [hadAlternate](db::Transaction &tr) {
        // Locks names, abbreviations and deletion for the codes of the built-in sports. Sport 0 is
        // left out because its codes are meant to be renamed: they are inserted below with
        // NameEdit and AbbrevEdit 'T'.
        qint64 changed = db::exec(tr, QStringLiteral(
            "Update StatCodes Set AbbrevEdit='F',NameEdit='F',AllowDelete='F' where SportID>0 and"
            " (AbbrevEdit is distinct from 'F' or NameEdit is distinct from 'F' or AllowDelete is distinct from 'F')"));
        // Only a column added just now is filled, so an alternate name that was cleared later
        // stays empty. This runs ahead of the insert of sport 0, which therefore starts without an
        // alternate name.
        if (!hadAlternate)
            changed +=
                db::exec(tr, QStringLiteral("Update Sports Set Alternate_Name=Name where Alternate_Name is null"));
        // Sport 0: a forfeit win earns 4, a forfeit loss 0.
        if (db::scalarInt64(tr, QStringLiteral("Select Count(*) from Sports where ID=0")) == 0)
            changed += db::exec(tr, QStringLiteral(
                "Insert into Sports (ID,Name,Win_Pts,Loss_Pts,Draw_Pts,Bye_Pts,Forfeit_Pts,Sport_Guid,Forfeit_Pts_Ag,"
                "View_Reports,Highlights1,Highlights1_Caption,Highlights2,Highlights2_Caption,Highlights3,"
                "Highlights3_Caption,Highlights4,Highlights4_Caption,Alternate_Name) Values (0,'User Defined Sport',"
                "4,0,2,4,4,NULL,0,'F','T','HighLights','F',NULL,'F',NULL,'F',NULL,NULL)"));
        // Its statistics codes: the missing ones are added; the user may have
        // named the others.
        db::Query has(tr, QStringLiteral("Select Count(*) from StatCodes where SportID=0 and CodeType=:T and CodeID=:C"));
        // CodeID and StatID both take :C, so the two numbers of a code are the same. The key is
        // computed in the insert, and each new row is seen by the one after it.
        db::Query add(tr, QStringLiteral(
            "Insert into StatCodes (UniqueID,CodeType,CodeID,SportID,StatID,Name,Abbrev,Is_Active,CnvCode,DataType,"
            "FieldSize,StatName,CareerStat,Calculated,AllowDelete,NameEdit,AbbrevEdit,Evaluation,SeasonStatSQL,"
            "CareerStatSQL) Select Coalesce(Max(UniqueID),0)+1,:T,:C,0,:C,:N,:A,'T','ST',:DT,:FS,NULL,'T','F','F','T',"
            "'T','S',:SS,:CS from StatCodes"));
        // A code is looked up by type and number only. A statistic the user has renamed is thus
        // found and kept, and its standard name is not added beside it.
        for (const UserSportStat &s : UserDefinedSportStats()) {
            has.setParams({s.codeType, s.codeId});
            has.open();
            const bool there = has.asInt(0) > 0;
            has.close();
            if (there)
                continue;
            add.setParam(QStringLiteral("T"), s.codeType);
            add.setParam(QStringLiteral("C"), s.codeId);
            add.setParam(QStringLiteral("N"), s.name);
            add.setParam(QStringLiteral("A"), s.abbrev);
            add.setParam(QStringLiteral("DT"), s.dataType);
            add.setParam(QStringLiteral("FS"), s.fieldSize);
            // A statistic without SQL is stored with null rather than with an empty text.
            add.setParam(QStringLiteral("SS"), s.seasonSql.isEmpty() ? QVariant() : QVariant(s.seasonSql));
            add.setParam(QStringLiteral("CS"), s.careerSql.isEmpty() ? QVariant() : QVariant(s.careerSql));
            changed += add.execute();
        }
        // Sport 0 takes over the upload settings that each profile has for codes 11, 15, 16 and 17
        // of sport 10. A profile with 11 and 15 there, and 11 already under sport 0, gets only 15.
        changed += db::exec(tr, QStringLiteral(
            "Insert into KBYUploader (ProfileID,CodeID,SportID,UploaderType,Is_Active,RptName,ComponentType)"
            " Select k.ProfileID,k.CodeID,0,k.UploaderType,k.Is_Active,k.RptName,k.ComponentType from KBYUploader k"
            " where k.SportID=10 and k.CodeID in (11,15,16,17) and not exists (Select 1 from KBYUploader z"
            " where z.ProfileID=k.ProfileID and z.CodeID=k.CodeID and z.SportID=0)"));
        return int(changed);
    });
}

// Gives each code that accreditations use as their type a copy under code type -35, and points the
// accreditations at the copy. The old code stays in the table, as other rows may use it. A second
// run finds nothing to do, because the types in use are then all of type -35.
int UpdateAccreditationTypes(db::Connection &conn)
{
    return db::inAction(conn, [](db::Transaction &tr) {
        struct Type
        {
            int id;
            QVariant name, abbrev, active, allowEdit, allowDelete;
        };
        // The types are read in full before the first write, since the loop below changes both
        // tables that the query reads.
        std::vector<Type> types;
        {
            // Types already moved (code type -35) stay where they are.
            db::Query q(tr, QStringLiteral("Select UniqueID,Name,Abbrev,Is_Active,AllowEdit,AllowDelete from Codes"
                                           " where UniqueID>0 and CodeType is distinct from -35 and UniqueID in"
                                           " (Select Distinct TypeID from Accreditations) order by UniqueID"));
            for (q.open(); !q.eof(); q.next())
                types.push_back({q.asInt(0), q.asVariant(1), q.asVariant(2), q.asVariant(3), q.asVariant(4),
                                 q.asVariant(5)});
        }
        db::Query add(tr, QStringLiteral(
            "Insert into Codes (UniqueID,CodeType,CodeID,SportID,Name,Abbrev,Is_Active,CnvCode,DataType,FieldSize,"
            "AllSports,AllowAdd,AllowEdit,AllowDelete,NameEdit,AbbrevEdit,CoachingPosition,RecStatus) Values"
            " (:ID,-35,0,-1,:N,:A,:ACT,NULL,'N',0,'T',NULL,:AE,:AD,NULL,NULL,'F',1)"));
        db::Query move(tr, QStringLiteral("Update Accreditations Set TypeID=:N where TypeID=:O"));
        for (const Type &t : types) {
            // The new key follows the largest one below 7000; keys from 7000 up are left out of
            // the search. With 412 as the largest, the first type gets 413 and the second 414,
            // because the search is repeated after each insert.
            const qint64 id =
                db::scalarInt64(tr, QStringLiteral("Select Max(UniqueID)+1 from Codes where UniqueID<7000"));
            add.setParams({id, t.name, t.abbrev, t.active, t.allowEdit, t.allowDelete});
            // The copy is written before the accreditations move to it, so they do not refer to a
            // code that does not exist yet.
            add.execute();
            move.setParams({id, t.id});
            move.execute();
        }
        return int(types.size());
    });
}

int FixSQL(db::Connection &conn)
{
    return db::inAction(conn, [](db::Transaction &tr) {
        // In standard SQL, double quotes enclose a name and single quotes a text, so a stored
        // condition such as Abbrev="GK" would look for a column called GK. It becomes Abbrev='GK'.
        // The "containing" test keeps statements without a double quote out of the update and of
        // the count.
        return int(db::exec(tr, QStringLiteral("Update StatCodes Set SeasonStatSQL=Replace(SeasonStatSQL,'\"','''')"
                                               " where SeasonStatSQL containing '\"'")) +
                   db::exec(tr, QStringLiteral("Update KBYUploader Set SQLText=Replace(SQLText,'\"','''')"
                                               " where SQLText containing '\"'")));
    });
}

void GrantNewRights(db::Connection &conn, const QString &programFolder, const QString &credentialsFolder)
{
    // The grants of the database's own script; the everyday user's
    // credentials file is written also when they fail.
    const auto writeUserFile = [&credentialsFolder] {
        const ServerCredentials user = DefaultCredentials(false);
        StoreCredentialsFile(CredentialsFilePath(QStringLiteral("user.ini"), credentialsFolder), EncryptText(user.user),
                             user.password);
    };
    try {
        maintenance::RunSQLScript(conn, QDir(programFolder).filePath(QStringLiteral("60_grants.sql")), true);
    } catch (...) {
        // A failure to write the file is swallowed here only. The inner handler has ended by the
        // time of the rethrow below, which therefore passes on the exception of the script.
        try {
            writeUserFile();
        } catch (...) {
            // The grants' failure is the one reported.
        }
        throw;
    }
    // After a script that succeeded, a failure to write the file does reach the caller.
    writeUserFile();
}

// --- Security levels and upload profiles ---------------------------------------

QString LevelRightsText(const QList<QVariant> &values)
{
    // Each right is known by its position in the text, which is the order of the values given. The
    // values T, null, T give "TFT" followed by 47 times "F"; a null counts as not granted.
    QString s;
    for (const QVariant &v : values)
        s += v.isNull() ? QStringLiteral("F") : v.toString();
    // Padding by the full length and then cutting gives exactly 50 characters for any number of
    // values, none included. That is also the width of the LevelStr column that UpdateLevels adds.
    s += QString(50, QLatin1Char('F'));
    return s.left(50);
}

QString UploadFieldsText(const QList<QVariant> &values)
{
    // Each value yields exactly one letter, so a field keeps its position whatever its column
    // held. "yes", null and "N" give "TFF" followed by 97 times "F"; a "1" also counts as "F",
    // since only a first letter T or Y is taken as yes.
    QString s;
    for (const QVariant &v : values) {
        const QString t = v.toString().trimmed().toUpper();
        s += t.startsWith(QLatin1Char('T')) || t.startsWith(QLatin1Char('Y')) ? QLatin1Char('T') : QLatin1Char('F');
    }
    s += QString(100, QLatin1Char('F'));
    return s.left(100);
}

namespace {

// The columns of Table in their order.
QStringList columnsOf(db::Transaction &tr, const QString &table)
{
    QStringList out;
    // The catalogue holds unquoted names in capitals, and the given name is compared as it stands,
    // so callers must pass it in capitals. A table that does not exist gives an empty list, which
    // both callers treat as nothing to do.
    db::Query q(tr, QStringLiteral("Select Trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where"
                                   " Trim(RDB$RELATION_NAME)=:T order by RDB$FIELD_POSITION"));
    q.setParams({table});
    for (q.open(); !q.eof(); q.next())
        out << q.asString(0);
    return out;
}

// Every row of Table (key column Key) with the text Make builds of the
// row's values of Sources, where Column does not hold it yet.
std::vector<std::pair<QVariant, QString>> rowsToRewrite(db::Transaction &tr, const QString &table, const QString &key,
                                                        const QStringList &sources, const QString &column,
                                                        const std::function<QString(const QList<QVariant> &)> &make,
                                                        const QString &alsoDifferent = {})
{
    std::vector<std::pair<QVariant, QString>> rows;
    // The order of the result is fixed: the key at 0, the text now stored at 1, the extra test at
    // 2 and the sources from 3 on. Without an extra test a constant 0 takes its place, so the
    // positions stay the same.
    db::Query q(tr, QStringLiteral("Select %1,%2,%3,%4 from %5")
                        .arg(key, column, alsoDifferent.isEmpty() ? QStringLiteral("0") : alsoDifferent,
                             sources.join(QLatin1Char(',')), table));
    for (q.open(); !q.eof(); q.next()) {
        QList<QVariant> values;
        for (int i = 0; i < sources.size(); ++i)
            values << q.asVariant(3 + i);
        const QString text = make(values);
        // A null is tested by itself, so that a row never filled is always rewritten. A row whose
        // text is right is still returned when the extra test gives something other than 0.
        if (q.isNull(1) || q.asString(1) != text || q.asInt(2) != 0)
            rows.emplace_back(q.asVariant(0), text);
    }
    // The rows are handed back as a list, so the caller updates the table only after this query is
    // finished with it.
    return rows;
}

} // namespace

// Turns the columns of an old rights table into one text per level. The old columns are not
// dropped here, so a later run reads them again and rewrites the levels whose text no longer
// agrees with them.
int UpdateLevels(db::Connection &conn)
{
    // Only a table of levels still in its old shape (a column per right) is
    // rebuilt: the levels of ours keep their rights and descriptions.
    const QStringList ours = {QStringLiteral("LEVEL_"), QStringLiteral("LEVELDESC"), QStringLiteral("LEVELSTR")};
    const QStringList columns =
        db::inAction(conn, [](db::Transaction &tr) { return columnsOf(tr, QStringLiteral("LEVELS")); });
    QStringList rights;
    // The first column is passed over, as are the three of the present shape. The rest are taken
    // as rights in their order in the table, and that order fixes each right's position in
    // LevelStr.
    for (int i = 1; i < columns.size(); ++i)
        if (!ours.contains(columns[i]))
            rights << columns[i];
    if (rights.isEmpty())
        return 0;
    // The column is added and committed on its own, because the statements of the next transaction
    // already name it.
    if (!columns.contains(QStringLiteral("LEVELSTR")))
        db::inAction(conn, [](db::Transaction &tr) {
            db::exec(tr, QStringLiteral("Alter Table Levels Add LevelStr Varchar(50)"));
        });
    return db::inAction(conn, [&rights](db::Transaction &tr) {
        const auto rows = rowsToRewrite(tr, QStringLiteral("LEVELS"), QStringLiteral("LEVEL_"), rights,
                                        QStringLiteral("LEVELSTR"), LevelRightsText);
        db::Query update(tr, QStringLiteral("Update Levels Set LevelStr=:S where Level_=:K"));
        for (const auto &[id, text] : rows) {
            update.setParams({text, id});
            update.execute();
        }
        // The number of levels rewritten; adding the column is not counted.
        return int(rows.size());
    });
}

int UpdateKBYMembProfile(db::Connection &conn)
{
    // Only a profile table still in its old shape (a column per member field
    // between the profile's two first and two last columns) is rebuilt.
    const QStringList ours = {QStringLiteral("PROFILEID"), QStringLiteral("UPLOADFIELDS"),
                              QStringLiteral("UPLOADFIELDRIGHTS")};
    const QStringList columns =
        db::inAction(conn, [](db::Transaction &tr) { return columnsOf(tr, QStringLiteral("KBYUPLOADERMEMB")); });
    QStringList fields;
    // The first two and the last two columns are left out by position: of ten columns, those with
    // index 2 to 7 are looked at. With four columns or fewer the loop does not run, and the
    // function returns 0.
    for (int i = 2; i < columns.size() - 2; ++i)
        if (!ours.contains(columns[i]))
            fields << columns[i];
    if (fields.isEmpty())
        return 0;
    const QString allRights(100, QLatin1Char('T'));
    return db::inAction(conn, [&](db::Transaction &tr) {
        // The extra test also selects a profile whose fields are right but whose rights are null
        // or not "T" throughout. Both texts are then written together, so each profile listed here
        // ends with all 100 rights set.
        const auto rows = rowsToRewrite(
            tr, QStringLiteral("KBYUPLOADERMEMB"), QStringLiteral("PROFILEID"), fields, QStringLiteral("UPLOADFIELDS"),
            UploadFieldsText,
            QStringLiteral("Case when UploadFieldRights is distinct from '%1' then 1 else 0 end").arg(allRights));
        db::Query update(tr, QStringLiteral("Update KBYUploaderMemb Set UploadFields=:S,UploadFieldRights=:R"
                                            " where ProfileID=:K"));
        for (const auto &[id, text] : rows) {
            update.setParams({text, allRights, id});
            update.execute();
        }
        return int(rows.size());
    });
}

// --- Member grid ----------------------------------------------------------------

int UpdateLayoutData(db::Connection &conn, const QString &programFolder)
{
    // The standard layouts are those the database's seed writes: its rows of
    // layouts 1 to 3 are read from the seed script beside the program.
    const QString path = QDir(programFolder).filePath(QStringLiteral("54_seed_competitions.sql"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EPYCException(QStringLiteral("Script file %1 is not available").arg(path));
    const QString text = QString::fromUtf8(file.readAll());
    // The patterns follow the seed script's statements letter by letter, blanks and capitals
    // included. If the script's layout changes, they must change with it: a data row that does not
    // match is missing from the standard, and the same row in the database is then deleted as an
    // extra.
    static const QRegularExpression layoutRow(QStringLiteral(
        R"(INSERT INTO LAYOUTS \(LAYOUTID, NAME, ISACTIVE, MAXIMISED, SCREENTOP, SCREENLEFT, SCREENWIDTH, SCREENHEIGHT\))"
        R"( VALUES \((\d+), '([^']*)', '([TF])', '([TF])', (-?\d+), (-?\d+), (-?\d+), (-?\d+)\);)"));
    static const QRegularExpression dataRow(QStringLiteral(
        R"(INSERT INTO LAYOUTDATA \(LAYOUTID, FIELDNO, FIELDPOS, WIDTH\) VALUES \((\d+), (-?\d+), (-?\d+), (-?\d+)\);)"));
    QList<QVariantList> layouts, data;
    for (auto it = layoutRow.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Layouts above 3 in the script are not part of the standard and are skipped. Layouts
        // above 3 in the database are not touched either.
        if (m.captured(1).toInt() <= 3)
            layouts.append({m.captured(1).toInt(), m.captured(2), m.captured(3), m.captured(4), m.captured(5).toInt(),
                            m.captured(6).toInt(), m.captured(7).toInt(), m.captured(8).toInt()});
    }
    for (auto it = dataRow.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).toInt() <= 3)
            data.append({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()});
    }
    // Checked before the transaction starts. Without it, a script that yields no data rows would
    // have all data of layouts 1 to 3 deleted as extras.
    if (layouts.size() != 3 || data.isEmpty())
        throw EPYCException(QStringLiteral("Script file %1 holds no standard layouts").arg(path));
    return db::inAction(conn, [&](db::Transaction &tr) {
        // Rows that differ from the standard, or are not part of it, go; the
        // missing ones are written.
        int changed = 0;
        // The parameters go by position, and the same list serves the comparison and the insert.
        // The captures of layoutRow, this query and addLayout must therefore keep one common
        // order.
        db::Query sameLayout(tr, QStringLiteral(
            "Select Count(*) from Layouts where LayoutID=? and Name=? and IsActive=? and Maximised=? and ScreenTop=?"
            " and ScreenLeft=? and ScreenWidth=? and ScreenHeight=?"));
        db::Query dropLayout(tr, QStringLiteral("Delete from Layouts where LayoutID=?"));
        db::Query addLayout(tr, QStringLiteral("Insert into Layouts (LayoutID,Name,IsActive,Maximised,ScreenTop,ScreenLeft,"
                                               "ScreenWidth,ScreenHeight) Values (?,?,?,?,?,?,?,?)"));
        for (const QVariantList &row : layouts) {
            sameLayout.setParams(row);
            sameLayout.open();
            // Exactly one match is wanted. No match and a doubled row both lead to the delete and
            // the fresh insert below, which leaves a single row.
            const bool same = sameLayout.asInt(0) == 1;
            sameLayout.close();
            if (same)
                continue;
            dropLayout.setParams({row[0]});
            dropLayout.execute();
            addLayout.setParams(row);
            addLayout.execute();
            ++changed;
        }
        // The layout and field pairs of the standard. Position and width are left out, because a
        // row that differs only in those is replaced further down, not removed as an extra.
        std::set<std::pair<int, int>> standard;
        for (const QVariantList &row : data)
            standard.emplace(row[0].toInt(), row[1].toInt());
        {
            // The extras are collected and the query closed first, as the deletes go to the table
            // it reads.
            std::vector<std::pair<int, int>> extra;
            db::Query q(tr, QStringLiteral("Select LayoutID,FieldNo from LayoutData where LayoutID<=3"));
            for (q.open(); !q.eof(); q.next())
                if (!standard.count({q.asInt(0), q.asInt(1)}))
                    extra.emplace_back(q.asInt(0), q.asInt(1));
            q.close();
            for (const auto &[layout, field] : extra)
                changed += int(db::exec(tr, QStringLiteral("Delete from LayoutData where LayoutID=? and FieldNo=?"),
                                        {layout, field}));
        }
        db::Query sameData(tr, QStringLiteral("Select Count(*) from LayoutData where LayoutID=? and FieldNo=? and"
                                              " FieldPos=? and Width=?"));
        db::Query dropData(tr, QStringLiteral("Delete from LayoutData where LayoutID=? and FieldNo=?"));
        db::Query addData(tr, QStringLiteral("Insert into LayoutData (LayoutID,FieldNo,FieldPos,Width) Values (?,?,?,?)"));
        // A user's change to a standard layout is undone here: if the script gives layout 1, field
        // 5 a width of 80 and the database holds 120, the row is deleted, written with 80 and
        // counted as one change.
        for (const QVariantList &row : data) {
            sameData.setParams(row);
            sameData.open();
            const bool same = sameData.asInt(0) == 1;
            sameData.close();
            if (same)
                continue;
            dropData.setParams({row[0], row[1]});
            dropData.execute();
            addData.setParams(row);
            addData.execute();
            ++changed;
        }
        // Adds up layouts replaced, extra rows deleted and data rows written; 0 means the standard
        // layouts were already in place.
        return changed;
    });
}

void ResetMemberGrid()
{
    // Removes only the MemberGrid key below the grid's own settings key. The layouts in the
    // database, which UpdateLayoutData restores, are not affected.
    DeleteSettingsKey(false, members::MemberGridKey() + QStringLiteral("\\MemberGrid"));
}

// --- Report list and files -------------------------------------------------------

int RemoveDudReports(db::Connection &conn, const QString &reportDir, const QString &customReportDir)
{
    // The search and the deletes share one transaction, so a failure part of the way leaves the
    // report list as it was.
    return db::inAction(conn, [&](db::Transaction &tr) {
        struct Report
        {
            int id;
            QString file;
        };
        // Collected first, since the loop below deletes from the table that the query reads.
        std::vector<Report> duds;
        {
            db::Query q(tr, QStringLiteral("Select Report_ID,FileName,IsCustom from Reports"));
            for (q.open(); !q.eof(); q.next()) {
                // The folder depends on the report's own IsCustom flag, so a standard report is
                // not looked for among the custom ones, nor the other way round.
                const QString folder = ReportFolder(q.asString(2) == QLatin1String("T"), QStringLiteral("EN"), reportDir,
                                                    customReportDir);
                // A folder that is not there (not set up, not reachable) says nothing.
                if (folder.isEmpty() || !QFileInfo(folder).isDir())
                    continue;
                const QString name = q.asString(1);
                // A report without a file name is kept: filePath then gives the folder itself,
                // which exists.
                if (!QFileInfo::exists(QDir(folder).filePath(name)))
                    duds.push_back({q.asInt(0), name});
            }
        }
        for (const Report &r : duds) {
            db::exec(tr, QStringLiteral("Delete From Reports where Report_ID=:RID"), {r.id});
            db::exec(tr, QStringLiteral("Delete from ReportSports where ReportID=:RID"), {r.id});
            // This table is searched by file name instead of by report id. Both sides are put in
            // capitals, so a difference in case does not leave a row behind.
            db::exec(tr, QStringLiteral("Delete from ReportImports where Upper(ReportFile)=:RF"), {r.file.toUpper()});
            db::exec(tr, QStringLiteral("Delete from ReportViews where ReportID=:RID"), {r.id});
        }
        return int(duds.size());
    });
}

// Moves the standard reports that the list does not name into the folder "Deleted". The list is
// good for one run: its check line is verified, then removed from the file, and only after that
// are reports moved. Without a list the result is 0, like that of a list already used.
int UpdateActiveReports(const QString &programFolder, const QString &reportDir)
{
    const QString listPath = QDir(programFolder).filePath(QStringLiteral("Active Reports.txt"));
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromUtf8(list.readAll());
    list.close();
    // The pair "\r\n" comes first in the pattern; otherwise a Windows line end would be split
    // twice and leave an empty line between any two.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A text that ends with a line end splits into one empty piece too many. It is dropped so that
    // the last line is the check line, which is removed further down.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    // A list without its check line (already used, or damaged) moves nothing.
    if (lines.size() < 2 || !maintenance::CheckCrc16Trailer(text))
        return 0;
    lines.removeLast();
    {
        // QSaveFile writes beside the list and replaces it on commit, so a failed write leaves the
        // old list with its check line, ready for another try. Once this has succeeded the list
        // counts as used, even if a move below throws.
        QSaveFile out(listPath);
        if (!out.open(QIODevice::WriteOnly))
            throw EPYCException(QStringLiteral("Unable to create file %1").arg(listPath));
        out.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        if (!out.commit())
            throw EPYCException(QStringLiteral("Unable to create file %1").arg(listPath));
    }
    QSet<QString> active;
    // Names are compared trimmed and in capitals, matching the toUpper() in the loop below, so
    // case and stray blanks in the list do not matter.
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            active.insert(line.trimmed().toUpper());
    // An empty list would make every standard report look inactive and move them all, so it moves
    // none.
    if (active.isEmpty())
        return 0;
    QDir reports(reportDir);
    // Only names ending in "_O.rpt" directly in the report folder are candidates; other reports
    // there stay, listed or not.
    const QStringList standard = reports.entryList({QStringLiteral("*_O.rpt")}, QDir::Files);
    if (standard.isEmpty())
        return 0;
    if (!reports.exists(QStringLiteral("Deleted")) && !reports.mkdir(QStringLiteral("Deleted")))
        throw EPYCException(QStringLiteral("Unable to create folder %1").arg(reports.filePath(QStringLiteral("Deleted"))));
    int moved = 0;
    for (const QString &name : standard) {
        if (active.contains(name.toUpper()))
            continue;
        // The settings file goes with its report: "Ladder_O.rpt" takes "Ladder_O.cfg" along. It
        // may be missing, which the exists test below passes over.
        const QString cfg = QFileInfo(name).completeBaseName() + QStringLiteral(".cfg");
        for (const QString &file : {name, cfg}) {
            if (!reports.exists(file))
                continue;
            const QString target = reports.filePath(QStringLiteral("Deleted/") + file);
            // QFile::rename does not overwrite, so a copy left from an earlier run has to go first
            // or the move would fail.
            QFile::remove(target);
            if (!QFile::rename(reports.filePath(file), target))
                throw EPYCException(QStringLiteral("Unable to move %1 to %2").arg(reports.filePath(file), target));
        }
        // Counts reports, not files. When a move throws, the reports moved before it stay in
        // "Deleted".
        ++moved;
    }
    return moved;
}

} // namespace pennant::fixups
