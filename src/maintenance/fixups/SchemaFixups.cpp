// The schema conversions of an older database: flag columns into the
// one-character domain, date-and-time columns that hold only dates or times
// into DATE or TIME, the member details split from PLAYRAW, the SQL dialect
// and empty dates. Each step is a schema change committed by itself and is
// skipped when it is done already, so a run that was cut off is finished by
// the next; a step that fails stops the fix-up naming its statement.

#include "maintenance/fixups/Fixups.h"
#include "maintenance/fixups/FixupSupport.h"

#include "platform/db/DatabaseInfo.h"
#include "core/Credentials.h"
#include "core/MaindataModule.h"
#include "maintenance/SchemaMaintenance.h"

#include <platform/db/DbError.h>
#include <platform/db/Services.h>
#include <platform/db/Statements.h>

#include <QSet>

#include <stdexcept>

namespace pennant::fixups {

using namespace detail;

namespace {

// Throws std::runtime_error with the reason on the first line and the SQL statement on the second.
// toType catches this type to move on to its copying path; elsewhere in these steps it ends the
// run.
[[noreturn]] void failed(const QString &why, const QString &statement)
{
    throw std::runtime_error(QStringLiteral("%1\n%2").arg(why, statement).toStdString());
}

// One schema change, committed by itself.
void ddl(db::Connection &conn, const QString &statement)
{
    try {
        // Each statement has its own transaction because later steps rely on earlier ones being
        // committed: a column added by one statement is filled by the next, and a rerun reads from
        // the catalogue how far the last run came.
        db::inAction(conn, [&](db::Transaction &tr) { db::exec(tr, statement); });
    } catch (const db::DbError &e) {
        // Database errors become the runtime_error of failed(), so callers have one exception type
        // to handle and the message carries the statement.
        failed(e.message(), statement);
    }
}

bool hasColumn(db::Connection &conn, const QString &table, const QString &column)
{
    // The question is asked in a short transaction of its own, so the answer reflects whatever
    // ddl() has committed just before. The other catalogue helpers here work the same way.
    return db::readOnly(conn, [&](db::Transaction &tr) { return columnExists(tr, table, column); });
}

bool hasRelation(db::Connection &conn, const QString &name)
{
    return db::readOnly(conn, [&](db::Transaction &tr) { return relationExists(tr, name); });
}

bool hasIndex(db::Connection &conn, const QString &name)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // The catalogue pads names with blanks, hence the Trim, and stores unquoted identifiers in
        // capitals, hence toUpper() on the name looked for.
        return db::scalarInt64(tr, QStringLiteral("Select Count(*) from RDB$INDICES where Trim(RDB$INDEX_NAME)=:N"),
                               {name.toUpper()}) > 0;
    });
}

bool hasConstraint(db::Connection &conn, const QString &name)
{
    return db::readOnly(conn, [&](db::Transaction &tr) { return constraintExists(tr, name.toUpper()); });
}

// Returns the name of the domain the column is based on, or an empty string when the column does
// not exist. A column declared with a plain type has an engine-made name starting with RDB$ here,
// so comparing with TF_BOOLEAN tells converted columns from unconverted ones.
QString domainOf(db::Connection &conn, const QString &table, const QString &column)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select Trim(RDB$FIELD_SOURCE) from RDB$RELATION_FIELDS where"
                                       " Trim(RDB$RELATION_NAME)=:T and Trim(RDB$FIELD_NAME)=:C"));
        q.setParams({table.toUpper(), column.toUpper()});
        q.open();
        return q.eof() ? QString() : q.asString(0);
    });
}

// RDB$FIELD_TYPE of the column (12 date, 13 time, 35 timestamp), 0 when missing.
int typeOf(db::Connection &conn, const QString &table, const QString &column)
{
    // The type is not stored with the column but with its domain, so the column's row in
    // RDB$RELATION_FIELDS is joined to RDB$FIELDS through RDB$FIELD_SOURCE.
    return db::readOnly(conn, [&](db::Transaction &tr) {
        return int(
            db::scalarInt64(tr,
                            QStringLiteral("Select f.RDB$FIELD_TYPE from RDB$RELATION_FIELDS r join RDB$FIELDS f"
                                           " on f.RDB$FIELD_NAME=r.RDB$FIELD_SOURCE where Trim(r.RDB$RELATION_NAME)=:T"
                                           " and Trim(r.RDB$FIELD_NAME)=:C"),
                            {table.toUpper(), column.toUpper()}));
    });
}

// Dropping an index that does not exist is an error in the engine, so the catalogue is asked first
// and a missing index is passed over.
void dropIndex(db::Connection &conn, const QString &name)
{
    if (hasIndex(conn, name))
        ddl(conn, QStringLiteral("Drop Index ") + name);
}

// The name is used only for the test; the statement must create an index of that very name, or the
// next run would not find it and would execute the statement again.
void ensureIndex(db::Connection &conn, const QString &name, const QString &statement)
{
    if (!hasIndex(conn, name))
        ddl(conn, statement);
}

// As with ensureIndex, name and statement must agree. The table has to exist, since the statement
// alters it; callers test that first.
void ensureConstraint(db::Connection &conn, const QString &name, const QString &statement)
{
    if (!hasConstraint(conn, name))
        ddl(conn, statement);
}

// The column's own default as its definition gives it ("DEFAULT 'T'"), empty
// when it has none.
QString defaultOf(db::Connection &conn, const QString &table, const QString &column)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // RDB$RELATION_FIELDS holds the default given to the column itself. One inherited from the
        // domain is stored with the domain and is not seen here, so such a column counts as having
        // none.
        db::Query q(tr, QStringLiteral("Select RDB$DEFAULT_SOURCE from RDB$RELATION_FIELDS where"
                                       " Trim(RDB$RELATION_NAME)=:T and Trim(RDB$FIELD_NAME)=:C"));
        q.setParams({table.toUpper(), column.toUpper()});
        q.open();
        // simplified() trims the text and folds runs of blanks and line breaks into one space, so
        // "default   -1" can be compared with "DEFAULT -1" in ensureDefault.
        return q.eof() || q.isNull(0) ? QString() : q.asString(0).simplified();
    });
}

// A flag column into the one-character domain: its nulls 'T' (DefaultTrue,
// which also gives it the default 'T') or 'F'. A column that is missing is
// left as it is; so is one already in the domain, except that a column to
// default to 'T' and without any default gets it (the run that changed its
// type was cut off before its default).
int toBoolean(db::Connection &conn, const QString &table, const QString &column, bool defaultTrue)
{
    // The result is the number of columns changed, 0 or 1, which callers add up. A missing column
    // or table counts 0, so the lists may name columns that a given database does not have.
    if (!hasColumn(conn, table, column))
        return 0;
    if (domainOf(conn, table, column) == QLatin1String("TF_BOOLEAN")) {
        // For a column already in the domain: without defaultTrue nothing is left to do; with it,
        // any existing default is respected, even one other than 'T', and only a column with no
        // default goes on.
        if (!defaultTrue || !defaultOf(conn, table, column).isEmpty())
            return 0;
        maintenance::SetColumnDefault(table, column, QStringLiteral("'T'"));
        // SetColumnDefault hands back no result that is used here, so success is judged by reading
        // the default again from the catalogue. The statement given to failed() is for the message
        // and is not executed.
        if (defaultOf(conn, table, column).isEmpty())
            failed(QStringLiteral("The default of the column %1 of %2 could not be set.").arg(column, table),
                   QStringLiteral("Alter Table %1 Alter %2 Set Default 'T'").arg(table, column));
        return 1;
    }
    maintenance::ConvertColumnToBoolean(column, table, defaultTrue);
    // The conversion is likewise confirmed from the catalogue: unless the column now reports
    // TF_BOOLEAN as its domain, the run stops, and the columns after it in the list are not
    // touched.
    if (domainOf(conn, table, column) != QLatin1String("TF_BOOLEAN"))
        failed(QStringLiteral("The column %1 of %2 could not be converted.").arg(column, table),
               QStringLiteral("Alter Table %1 Alter %2 Type TF_BOOLEAN").arg(table, column));
    return 1;
}

// The columns listed, a trailing '*' marking those converted with the default 'T'.
int booleans(db::Connection &conn, const QString &table, const QStringList &columns)
{
    int changed = 0;
    // The star is cut off before the name reaches the database: "PLAYER*" converts PLAYER with the
    // default 'T', while "UMPIRE" converts UMPIRE with its nulls set to 'F' and no default.
    for (const QString &c : columns)
        changed += c.endsWith(QLatin1Char('*')) ? toBoolean(conn, table, c.chopped(1), true)
                                                : toBoolean(conn, table, c, false);
    return changed;
}

// Everything toType needs to recreate an index after the column has changed. An empty constraint
// means a plain index; otherwise constraintType holds the catalogue's wording, such as PRIMARY
// KEY, which goes straight into the new statement. segments is the comma-separated column list in
// key order.
struct IndexDefinition
{
    QString name, constraint, constraintType, segments;
    bool unique = false, descending = false;
};

// The indexes (and the constraints they carry) that include the column.
std::vector<IndexDefinition> indexesOn(db::Connection &conn, const QString &table, const QString &column)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        std::vector<IndexDefinition> out;
        // The exists test finds the column at any place in a key and still gives one row for each
        // index, where a join to the segments could repeat it. The left join keeps indexes that
        // carry no constraint; their constraint columns are null.
        db::Query q(tr, QStringLiteral(
            "Select Trim(i.RDB$INDEX_NAME),Coalesce(i.RDB$UNIQUE_FLAG,0),Coalesce(i.RDB$INDEX_TYPE,0),"
            "Trim(c.RDB$CONSTRAINT_NAME),Trim(c.RDB$CONSTRAINT_TYPE) from RDB$INDICES i"
            " left join RDB$RELATION_CONSTRAINTS c on c.RDB$INDEX_NAME=i.RDB$INDEX_NAME"
            " where Trim(i.RDB$RELATION_NAME)=:T and exists (Select 1 from RDB$INDEX_SEGMENTS s"
            " where s.RDB$INDEX_NAME=i.RDB$INDEX_NAME and Trim(s.RDB$FIELD_NAME)=:C)"));
        q.setParams({table.toUpper(), column.toUpper()});
        for (q.open(); !q.eof(); q.next()) {
            IndexDefinition d;
            d.name = q.asString(0);
            d.unique = q.asInt(1) == 1;
            // RDB$INDEX_TYPE is 1 for a descending index and 0 or null for an ascending one; the
            // Coalesce in the query folds the null into 0.
            d.descending = q.asInt(2) == 1;
            d.constraint = q.asString(3);
            d.constraintType = q.asString(4);
            out.push_back(d);
        }
        q.close();
        // The segments are read in a second pass, after the first query is closed. Their order
        // matters: a key on (MATCH_DATE, MATCH_TIME) serves different searches from one on
        // (MATCH_TIME, MATCH_DATE).
        for (IndexDefinition &d : out) {
            QStringList segments;
            db::Query s(tr, QStringLiteral("Select Trim(RDB$FIELD_NAME) from RDB$INDEX_SEGMENTS where"
                                           " Trim(RDB$INDEX_NAME)=:N order by RDB$FIELD_POSITION"));
            s.setParams({d.name});
            for (s.open(); !s.eof(); s.next())
                segments << s.asString(0);
            d.segments = segments.join(QLatin1Char(','));
        }
        return out;
    });
}

// A date-and-time column into DATE or TIME. The engine refuses some type
// changes in place: the values then go through a new column, checked before
// the old one is dropped. The indexes and keys over the column are dropped
// first and made again after.
int toType(db::Connection &conn, const QString &table, const QString &column, const QString &type)
{
    // Anything other than "DATE" is taken as TIME, so callers must pass exactly one of the two in
    // capitals. As separate types these belong to SQL dialect 3; in dialect 1 DATE names a
    // date-and-time type.
    const int wanted = type == QLatin1String("DATE") ? 12 : 13;
    // The name is fixed by the column, for instance CNV$MATCH_DATE for MATCH_DATE, so that a later
    // run can recognise the work of one that was cut off.
    const QString temporary = QStringLiteral("CNV$") + column.toUpper();
    const int current = typeOf(conn, table, column);
    // The old column gone with the temporary one present can only be the state between the Drop
    // and the renaming below. The values were checked before that Drop, so renaming is enough to
    // bring the data back under its own name.
    if (current == 0 && hasColumn(conn, table, temporary)) {
        // Cut off after the old column went: the new one takes its name.
        ddl(conn, QStringLiteral("Alter Table %1 Alter %2 To %3").arg(table, temporary, column));
        return 1;
    }
    // A missing column is no error, and one already of the wanted type is left alone with its
    // indexes. This is what makes a second run cheap.
    if (current == 0 || current == wanted)
        return 0;
    // The definitions must be read before anything is dropped, because afterwards the catalogue no
    // longer has them and this list in memory is the only source for making them again.
    const auto indexes = indexesOn(conn, table, column);
    // An index that belongs to a constraint cannot be dropped directly; dropping the constraint
    // takes the index with it. Plain indexes are dropped by name.
    for (const IndexDefinition &d : indexes)
        ddl(conn, d.constraint.isEmpty() ? QStringLiteral("Drop Index ") + d.name
                                         : QStringLiteral("Alter Table %1 Drop Constraint %2").arg(table, d.constraint));
    bool inPlace = true;
    try {
        // Tried first because it keeps the column, its position and its dependants. A refusal
        // arrives as the runtime_error thrown by ddl() and leads to the copy; the column still has
        // its old type then.
        ddl(conn, QStringLiteral("Alter Table %1 Alter %2 Type %3").arg(table, column, type));
    } catch (const std::runtime_error &) {
        inPlace = false;
    }
    if (!inPlace) {
        // The position has to be read while the old column exists. The new one is added at the end
        // of the table and would otherwise stay there.
        const int position = db::readOnly(conn, [&](db::Transaction &tr) {
            return int(db::scalarInt64(tr, QStringLiteral("Select RDB$FIELD_POSITION from RDB$RELATION_FIELDS where"
                                                          " Trim(RDB$RELATION_NAME)=:T and Trim(RDB$FIELD_NAME)=:C"),
                                       {table.toUpper(), column.toUpper()}));
        });
        // A temporary column left by an interrupted run is used again. Whatever it holds does not
        // matter, since the Update below has no condition and rewrites the value in every row.
        if (!hasColumn(conn, table, temporary))
            ddl(conn, QStringLiteral("Alter Table %1 Add %2 %3").arg(table, temporary, type));
        // The cast drops the part the new type cannot hold: 2001-05-04 00:00 becomes 2001-05-04 as
        // a DATE, and 1899-12-30 14:30 becomes 14:30 as a TIME.
        const QString copy = QStringLiteral("Update %1 Set %2=Cast(%3 as %4)").arg(table, temporary, column, type);
        ddl(conn, copy);
        // "is distinct from" treats two nulls as equal and a null against a value as different.
        // With <> the second case would give unknown, the row would not be counted and a lost
        // value would go unnoticed.
        const QString check = QStringLiteral("Select Count(*) from %1 where %2 is distinct from Cast(%3 as %4)")
                                  .arg(table, temporary, column, type);
        // One differing row is enough to stop. The old column has not been dropped at this point,
        // so the original values are still in the table.
        if (db::readOnly(conn, [&](db::Transaction &tr) { return db::scalarInt64(tr, check); }) != 0)
            failed(QStringLiteral("The copy of the column %1 of %2 differs from it.").arg(column, table), check);
        // The old column has to go before the new one can take its name. The two statements are
        // committed apart, and the test at the start of this function picks up a run that ended
        // between them.
        ddl(conn, QStringLiteral("Alter Table %1 Drop %2").arg(table, column));
        ddl(conn, QStringLiteral("Alter Table %1 Alter %2 To %3").arg(table, temporary, column));
        // RDB$FIELD_POSITION counts from 0 while the Position clause counts from 1: a column
        // stored at position 4 is put back with Position 5.
        ddl(conn, QStringLiteral("Alter Table %1 Alter %2 Position %3").arg(table, column).arg(position + 1));
    }
    for (const IndexDefinition &d : indexes) {
        // This piece serves both forms below. A unique descending index X gives "Create Unique
        // Descending Index X on ...", and a key gives "... Using Descending Index X", so an index
        // keeps its name and direction even under a constraint.
        const QString index = QStringLiteral("%1Index %2").arg(d.descending ? QStringLiteral("Descending ") : QString(), d.name);
        if (d.constraint.isEmpty())
            ddl(conn, QStringLiteral("Create %1%2 on %3 (%4)")
                          .arg(d.unique ? QStringLiteral("Unique ") : QString(), index, table, d.segments));
        else
            ddl(conn, QStringLiteral("Alter Table %1 Add Constraint %2 %3 (%4) Using %5")
                          .arg(table, d.constraint, d.constraintType, d.segments, index));
    }
    return 1;
}

// Converts the listed columns one after the other and returns how many were changed; an exception
// from one leaves those before it converted.
int types(db::Connection &conn, const QString &table, const QStringList &columns, const QString &type)
{
    int changed = 0;
    for (const QString &c : columns)
        changed += toType(conn, table, c, type);
    return changed;
}

// Turns a list of literals into the QStringList that types() takes. In spite of its name it is
// also used for columns that become TIME, such as START_PREF and END_PREF.
QStringList dates(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QLatin1String(n);
    return out;
}

// The column's default as its definition gives it ("DEFAULT -1"), unless it
// has that one already.
void ensureDefault(db::Connection &conn, const QString &table, const QString &column, const QString &value)
{
    if (!hasColumn(conn, table, column))
        return;
    const QString current = defaultOf(conn, table, column);
    // The stored text includes the keyword, so the value -1 is compared as "DEFAULT -1". Letter
    // case is ignored because the catalogue keeps the default as it was typed.
    if (current.compare(QStringLiteral("DEFAULT ") + value, Qt::CaseInsensitive) == 0)
        return;
    ddl(conn, QStringLiteral("Alter Table %1 Alter %2 Set Default %3").arg(table, column, value));
}

// Names with a star get the default 'T' and have their nulls set to 'T'; the others get 'F' for
// null. For the archive table the stars are removed by withoutDefaults, so there every null
// becomes 'F'.
const QStringList matchFlags = {QStringLiteral("FORFEIT"), QStringLiteral("PLAYED"), QStringLiteral("WASHOUT"),
                                QStringLiteral("INCLUDE_IN_STATS*"), QStringLiteral("REPLAYED"),
                                QStringLiteral("OPI_APPLY_IN_2ND"), QStringLiteral("IMPORTED"),
                                QStringLiteral("IMPORTED2"), QStringLiteral("ALLOCATED"), QStringLiteral("LOCKED"),
                                QStringLiteral("INCLUDE_PLAYER_STATS*")};
const QStringList memberFlags = {QStringLiteral("PLAYER*"), QStringLiteral("UMPIRE"), QStringLiteral("OFFICIAL"),
                                 QStringLiteral("COACH"), QStringLiteral("MISC"), QStringLiteral("IS_ACTIVE*"),
                                 QStringLiteral("UPLOADTOWEB*"), QStringLiteral("LIFEMEMBER"),
                                 QStringLiteral("MAILINGLIST*"), QStringLiteral("DECEASED"), QStringLiteral("ON_PERMIT"),
                                 QStringLiteral("NONPLAYING")};
const QStringList memberDates = {QStringLiteral("DATE_OF_BIRTH"), QStringLiteral("FIRST_REGISTERED"),
                                 QStringLiteral("LAST_REGISTERED"), QStringLiteral("RE_REGISTERED"),
                                 QStringLiteral("DUE_DATE"), QStringLiteral("REG_UNTIL_DATE")};

// The same columns, none with the default 'T' (the archive tables).
QStringList withoutDefaults(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << (c.endsWith(QLatin1Char('*')) ? c.chopped(1) : c);
    return out;
}

} // namespace

// Returns the number of columns converted. Defaults, indexes and keys put right on the way are not
// counted, so 0 does not mean that nothing was altered.
int UpdateOtherFields(db::Connection &conn)
{
    int n = booleans(conn, QStringLiteral("MATCHES"), matchFlags);
    // Taken before the conversions, since afterwards neither column is of type 35 any more. With
    // either still a timestamp, the three indexes are dropped once here; otherwise ONDATETIME,
    // which covers both columns, would be dropped and rebuilt by each toType call.
    const bool matchDates = typeOf(conn, QStringLiteral("MATCHES"), QStringLiteral("MATCH_DATE")) == 35 ||
                            typeOf(conn, QStringLiteral("MATCHES"), QStringLiteral("MATCH_TIME")) == 35;
    if (matchDates)
        for (const char *index : {"ONDATETIME", "ONMATCHDATE", "ONMATCHDATEDESC"})
            dropIndex(conn, QLatin1String(index));
    n += toType(conn, QStringLiteral("MATCHES"), QStringLiteral("MATCH_DATE"), QStringLiteral("DATE"));
    n += toType(conn, QStringLiteral("MATCHES"), QStringLiteral("MATCH_TIME"), QStringLiteral("TIME"));
    // Not tied to matchDates: if an earlier run converted the columns and ended before this point,
    // matchDates is false now while the indexes are still missing.
    ensureIndex(conn, QStringLiteral("ONDATETIME"), QStringLiteral("CREATE INDEX ONDATETIME ON MATCHES (MATCH_DATE, MATCH_TIME)"));
    ensureIndex(conn, QStringLiteral("ONMATCHDATE"), QStringLiteral("CREATE INDEX ONMATCHDATE ON MATCHES (MATCH_DATE)"));
    ensureIndex(conn, QStringLiteral("ONMATCHDATEDESC"),
                QStringLiteral("CREATE DESCENDING INDEX ONMATCHDATEDESC ON MATCHES (MATCH_DATE)"));
    n += toType(conn, QStringLiteral("MATCHES"), QStringLiteral("ENDTIME"), QStringLiteral("TIME"));
    n += types(conn, QStringLiteral("MATCHES"), dates({"DATE2", "DATE3", "DATE4"}), QStringLiteral("DATE"));
    // ensureDefault compares first, so a column that has this default already causes no schema
    // change. Rows already in the table keep their values, since a default applies to new rows
    // only.
    ensureDefault(conn, QStringLiteral("MATCHES"), QStringLiteral("GROUPNO"), QStringLiteral("-1"));
    ensureDefault(conn, QStringLiteral("MATCHES"), QStringLiteral("NUMBER_OF_DAYS"), QStringLiteral("1"));

    n += booleans(conn, QStringLiteral("ARCHMATC"), withoutDefaults(matchFlags));
    n += toType(conn, QStringLiteral("ARCHMATC"), QStringLiteral("MATCH_DATE"), QStringLiteral("DATE"));
    n += types(conn, QStringLiteral("ARCHMATC"), dates({"MATCH_TIME", "ENDTIME"}), QStringLiteral("TIME"));
    n += types(conn, QStringLiteral("ARCHMATC"), dates({"DATE2", "DATE3"}), QStringLiteral("DATE"));

    n += types(conn, QStringLiteral("COMPDATES"), dates({"ROUNDDATE", "ROUNDDATE2", "ROUNDDATE3", "ROUNDDATE4"}),
               QStringLiteral("DATE"));
    n += toType(conn, QStringLiteral("EXDATE"), QStringLiteral("EXCEPTION_DATE"), QStringLiteral("DATE"));
    for (const char *table : {"ACCREDITATIONS", "ARCHACCREDITATIONS", "OFFICIALS", "ARCHOFFICIALS"})
        n += types(conn, QLatin1String(table), dates({"STARTDATE", "ENDDATE"}), QStringLiteral("DATE"));
    for (const char *table : {"CAREERSTATS", "ARCHCAREERSTATS", "SEASONSTATS", "ARCHSEASONSTATS"})
        n += toType(conn, QLatin1String(table), QStringLiteral("LASTPLAYEDDATE"), QStringLiteral("DATE"));
    // Statistics 29 and 30 stay date-and-time columns: the present statistics
    // tables keep them so.
    n += toType(conn, QStringLiteral("GROUNDTIMES"), QStringLiteral("TIME_"), QStringLiteral("TIME"));
    for (const char *table : {"TEAMS", "ARCHTEAM"})
        n += types(conn, QLatin1String(table), dates({"START_PREF", "END_PREF"}), QStringLiteral("TIME"));
    n += types(conn, QStringLiteral("ARCHCOMP"), dates({"START_DATE", "MAX_AGE_DATE", "MIN_AGE_DATE", "JUNIOR_DATE"}),
               QStringLiteral("DATE"));
    n += toType(conn, QStringLiteral("ARCHCOMP"), QStringLiteral("DEF_START_TIME"), QStringLiteral("TIME"));
    for (const char *table : {"CLUBS", "ARCHCLUB", "TRANSFERCLUBS"})
        n += types(conn, QLatin1String(table), dates({"INC_DATE", "BOND_EXPIRY"}), QStringLiteral("DATE"));
    n += toType(conn, QStringLiteral("IDCTRL"), QStringLiteral("JUNIORDATE"), QStringLiteral("DATE"));
    for (const char *table : {"LEAGUE", "TRANSFERLEAGUES"})
        n += toType(conn, QLatin1String(table), QStringLiteral("INC_DATE"), QStringLiteral("DATE"));
    n += toType(conn, QStringLiteral("TMATCHES"), QStringLiteral("MATCH_DATE"), QStringLiteral("DATE"));
    n += toType(conn, QStringLiteral("TMATCHES"), QStringLiteral("MATCH_TIME"), QStringLiteral("TIME"));
    // The keys over converted columns, made again where a cut-off run left them out.
    if (hasRelation(conn, QStringLiteral("COMPDATES")))
        ensureConstraint(conn, QStringLiteral("PK_COMPDATES"),
                         QStringLiteral("ALTER TABLE COMPDATES ADD CONSTRAINT PK_COMPDATES PRIMARY KEY"
                                        " (COMPID, GROUPNO, ROUNDNO, ROUNDDATE)"));
    if (hasRelation(conn, QStringLiteral("EXDATE")))
        ensureConstraint(conn, QStringLiteral("PK_EXDATE"),
                         QStringLiteral("ALTER TABLE EXDATE ADD CONSTRAINT PK_EXDATE PRIMARY KEY (EXCEPTION_DATE, COMP_ID)"));
    if (hasRelation(conn, QStringLiteral("GROUNDTIMES")))
        ensureConstraint(conn, QStringLiteral("PK_GROUNDTIMES"),
                         QStringLiteral("ALTER TABLE GROUNDTIMES ADD CONSTRAINT PK_GROUNDTIMES PRIMARY KEY (GROUND_ID, TIME_)"));

    // ONAGE is dropped whenever it exists and is not made again here; PLAYRAW_ONAGE and
    // PLAYRAW_ONAGEDESC below index the date of birth.
    dropIndex(conn, QStringLiteral("ONAGE"));
    // The same order as for MATCHES: look at the type, drop the two indexes if the column is still
    // to be converted, convert, then create whichever index is missing, whatever this run has
    // done.
    const bool birthDates = typeOf(conn, QStringLiteral("PLAYRAW"), QStringLiteral("DATE_OF_BIRTH")) == 35;
    if (birthDates) {
        dropIndex(conn, QStringLiteral("PLAYRAW_ONAGE"));
        dropIndex(conn, QStringLiteral("PLAYRAW_ONAGEDESC"));
    }
    n += booleans(conn, QStringLiteral("PLAYRAW"), memberFlags);
    n += types(conn, QStringLiteral("PLAYRAW"), memberDates, QStringLiteral("DATE"));
    n += booleans(conn, QStringLiteral("ARCHPRAW"), withoutDefaults(memberFlags));
    n += types(conn, QStringLiteral("ARCHPRAW"), memberDates, QStringLiteral("DATE"));
    ensureIndex(conn, QStringLiteral("PLAYRAW_ONAGE"), QStringLiteral("CREATE INDEX PLAYRAW_ONAGE ON PLAYRAW (DATE_OF_BIRTH)"));
    ensureIndex(conn, QStringLiteral("PLAYRAW_ONAGEDESC"),
                QStringLiteral("CREATE DESCENDING INDEX PLAYRAW_ONAGEDESC ON PLAYRAW (DATE_OF_BIRTH)"));
    for (const char *table : {"CLEARANC", "ARCHCLEA"})
        n += types(conn, QLatin1String(table),
                   dates({"APPLICATION_DATE", "FINALISATION_DATE", "DATE_OF_LAST_ACTION", "TIME_LIMIT_DATE",
                          "DATE_OF_BIRTH"}),
                   QStringLiteral("DATE"));
    for (const char *table : {"TRIBUNAL", "ARCHTRIB"}) {
        n += types(conn, QLatin1String(table), dates({"HEARING_DATE", "CHARGE_DATE", "EXPIRY_DATE", "PENALTY_EXPIRY_DATE"}),
                   QStringLiteral("DATE"));
        // HEARINGTIME is handled apart from the dates above because types() applies one type to
        // its whole list.
        n += toType(conn, QLatin1String(table), QStringLiteral("HEARINGTIME"), QStringLiteral("TIME"));
    }
    return n;
}

namespace {

const QStringList compFlags = {
    QStringLiteral("AUTOREBUILD*"), QStringLiteral("ARCHIVED"), QStringLiteral("VOTEAFTERGAME"),
    QStringLiteral("SPONSORVOTEAFTERGAME"), QStringLiteral("USECOURTWISE"), QStringLiteral("USEGATETAKING"),
    QStringLiteral("USEPLAYERPOSN*"), QStringLiteral("ROUNDROBINBYES"), QStringLiteral("USEROUNDDATES"),
    QStringLiteral("HASRESULTS*"), QStringLiteral("AUTOADDPLAYERS"), QStringLiteral("NEEDSREDRAW"),
    QStringLiteral("TEAMSTATSINLADDER*"), QStringLiteral("USESEEDS"), QStringLiteral("FLOSSESTOPLAYED"),
    QStringLiteral("FLOSSESTOLOSSES"), QStringLiteral("FWINSTOPLAYED"), QStringLiteral("FWINSTOWINS"),
    QStringLiteral("BONUS_PTS_SECOND_INNINGS"), QStringLiteral("BONUS_PTS_INNINGS_SEP"), QStringLiteral("OFF_SEASON"),
    QStringLiteral("BATCH_RESULTS_PRINTED*"), QStringLiteral("MONDAY"), QStringLiteral("TUESDAY"),
    QStringLiteral("WEDNESDAY"), QStringLiteral("THURSDAY"), QStringLiteral("FRIDAY"), QStringLiteral("SATURDAY"),
    QStringLiteral("SUNDAY"), QStringLiteral("FINALS_DRAWN_UP"), QStringLiteral("STARTED"),
    QStringLiteral("IS_LADDER_PRINTED*"), QStringLiteral("MAX_AGE_COMPULSORY"), QStringLiteral("MIN_AGE_COMPULSORY"),
    QStringLiteral("BYES_TO_PLAYED"), QStringLiteral("UPLOADTOWEB*"), QStringLiteral("IGNORECLASHES"),
    QStringLiteral("USEPLAYNO*")};

// Each pair is a table and its columns in one string separated by blanks, with the star as in
// booleans(). "ISACTIVE* ISTAXED" becomes two columns, the first with the default 'T'.
// SkipEmptyParts keeps a doubled blank from producing an empty column name.
int booleanTables(db::Connection &conn, std::initializer_list<std::pair<const char *, const char *>> tables)
{
    int n = 0;
    for (const auto &[table, columns] : tables)
        n += booleans(conn, QLatin1String(table), QString::fromLatin1(columns).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    return n;
}

} // namespace

// Converts the flags first, then sets the numeric defaults and changes the date columns. Only
// converted columns enter the result; the ensureDefault calls do not.
int UpdateCompFields(db::Connection &conn)
{
    int n = booleans(conn, QStringLiteral("COMP"), compFlags);
    for (const char *column : {"COMPSTYLE", "COMPETITORTYPE", "PROFILEID"})
        ensureDefault(conn, QStringLiteral("COMP"), QLatin1String(column), QStringLiteral("1"));
    ensureDefault(conn, QStringLiteral("COMP"), QStringLiteral("LAST_ROUND_PLAYED"), QStringLiteral("0"));
    n += types(conn, QStringLiteral("COMP"), dates({"START_DATE", "MAX_AGE_DATE", "MIN_AGE_DATE", "JUNIOR_DATE"}),
               QStringLiteral("DATE"));
    n += toType(conn, QStringLiteral("COMP"), QStringLiteral("DEF_START_TIME"), QStringLiteral("TIME"));
    n += booleans(conn, QStringLiteral("ARCHCOMP"), compFlags);
    return n;
}

// Tables or columns a database lacks are passed over by toBoolean, so the table list can cover
// more than one database has.
int UpdateExtraFields(db::Connection &conn)
{
    return booleanTables(conn, {{"MEMBERTYPE", "ISACTIVE* ISTAXED"},
                                {"REGPLAY", "IS_ACTIVE* FINALS"},
                                {"ARCHRPLA", "IS_ACTIVE* FINALS"},
                                {"REPORTS", "ISCUSTOM MYREPORT"},
                                {"UMPIREDETAILS", "UMPIRE_ACTIVE MONDAY TUESDAY WEDNESDAY THURSDAY FRIDAY SATURDAY SUNDAY"},
                                {"TEAMS", "TEAMISPLAYER INCLUDEINCHAMP"},
                                {"OFFICIALS", "ISACTIVE*"},
                                {"ACCREDITATIONS", "ISACTIVE*"}});
}

int UpdateVenueFields(db::Connection &conn)
{
    return booleanTables(conn, {{"GROUNDS", "AVAIL_SAT* AVAIL_SUN* AVAIL_MON* AVAIL_TUE* AVAIL_WED* AVAIL_THU* AVAIL_FRI*"
                                            " SUIT_CHARGING NIGHT_GAMES SHOWINFIXTUREGRID MOUND PERMANENTDIAMOND"}});
}

// Some of these tables are also named in other steps, with different columns: REPORTS has ISCUSTOM
// and MYREPORT in UpdateExtraFields and five further flags here. The work on a table can be spread
// in this way because toBoolean looks at one column at a time.
int ExtraBooleanFields(db::Connection &conn)
{
    return booleanTables(
        conn,
        {{"KBYUPLOADERPROFILES", "ISACTIVE"},
         {"ACTIVESTATS", "CALC DEFAULTSORT"},
         {"CATEGORY", "ISACTIVE*"},
         {"CLEARANC", "SUPERSEDED* FROM_ARCHIVE INARCHIVE"},
         {"CLEARANCELOG", "PROCESSED*"},
         {"CLUBS", "INCORPORATED"},
         {"CODES", "ALLSPORTS ALLOWADD ALLOWEDIT ALLOWDELETE NAMEEDIT ABBREVEDIT COACHINGPOSITION"},
         {"COMPGROUPS", "STARTED"},
         {"CUSTOMFIELDS", "LOCKED"},
         {"GAMEPLAYERS", "STARTED*"},
         {"IDCTRL", "AUTO_APPROVED_CLEARANCES ROLLING_RESULTS HOME_GROUND_FLAG BACKUPPROMPT UPLOADPROMPT"
                    " PLAYERTITLESETFOCUS PLAYERBYDEFAULT* CCEMAIL USEALTERNATEID* AUTOARCHIVECLEARANCES"
                    " CHECKFORDUPLICATES EDITSENDOFFS UPLOADALLCLEARANCES USETEAMSASUMPIRES USECLUBSASUMPIRES"
                    " USEUMPIREPAYMENTS USEREGISTEREDGRADE CAREERSTATSCONFIGURED RUNSETUPWIZARD DOCAREER*"
                    " COACHBYDEFAULT UMPIREBYDEFAULT OFFICIALBYDEFAULT MAIBYDEFAULT COUNTBYES"},
         {"LADDERFIELDS", "CALCULATED ISACTIVE*"},
         {"LADDERS2", "INCLUDEINLADDER*"},
         {"LADDERSTATUS", "REBUILT"},
         {"LADDERSTRUCT", "SORT_FIELD"},
         {"LADDERTYPES", "LOCKED"},
         {"LAYOUTS", "ISACTIVE* MAXIMISED"},
         {"MAILBOX", "RETREC"},
         {"NATCUSTOMFIELDS", "LOCKED"},
         {"PLAYBASE", "NON_NATIONAL LH_HITTER RH_HITTER LH_PITCHER RH_PITCHER TBALL MASTERS SLOW_PITCH LIFE_MEMBER"
                      " PARTICIPATING_IN_SCORER"},
         {"PLAYERINNINGS", "BATTED NOT_OUT BOWLED"},
         {"REPORTS", "MAIL_MERGE EXPORT PARAM_REQD MEMBERREPORT SHOWONMENU"},
         {"REPORTVIEWS", "PARAMSREQD"},
         {"SEASONSTATS", "NEEDSREBUILD*"},
         {"SPORTS", "VIEW_REPORTS HIGHLIGHTS1 HIGHLIGHTS2 HIGHLIGHTS3 HIGHLIGHTS4"},
         {"KBYUPLOADER", "IS_ACTIVE"},
         {"STATCODES", "CALCULATED CAREERSTAT ALLOWDELETE NAMEEDIT ABBREVEDIT"},
         {"STATDEFINITION", "DEFAULTSORT"},
         {"STATPROFILE", "AUTOREBUILD"},
         {"TRANSFERCLUBS", "INCORPORATED"},
         {"VIEWS", "ISACTIVE"}});
}

namespace {

// Describes one detail table for splitDetails, which builds its SQL from these texts. The
// expressions and the condition must name PLAYRAW by the alias p, as the generated queries do.
struct DetailSplit
{
    const char *table;
    const char *create;
    const char *trigger;
    // The columns PLAYRAW gives the detail table: detail column = PLAYRAW expression.
    std::initializer_list<std::pair<const char *, const char *>> columns;
    const char *only;   // the members who have details of this kind
};

// Every member gets a row, since the condition 1=1 always holds. Columns of the new table that are
// not in the copy list, such as SUSPENDED_FROM, take their default or stay null. The trigger
// stamps LASTUPDATED on each update unless the transaction has set PENNANT_SKIP_TRIGGERS to '1'.
const DetailSplit playerSplit{
    "PLAYERDETAILS",
    "CREATE TABLE PLAYERDETAILS (PLAYER_ID INTEGER NOT NULL,ONLINEID BIGINT,MEMBERONLINEID BIGINT,"
    "PLAYER_ACTIVE TF_BOOLEAN,OFF_SEASON_ACTIVE TF_BOOLEAN,SUSPENDED_FROM DATE,SUSPENDED_UNTIL DATE,"
    "LAST_RECD_GAME DATE,CAREER_GAMES INTEGER DEFAULT 0,CAREERGOALS INTEGER DEFAULT 0,CAREERGAMES INTEGER,"
    "JUNIOR TF_BOOLEAN,SENIOR TF_BOOLEAN,VETERAN TF_BOOLEAN,DEFAULT_GRADE INTEGER,RECSTATUS SMALLINT DEFAULT 1,"
    "LASTUPDATED TIMESTAMP DEFAULT 'NOW',CONSTRAINT PK_PLAYERDETAILS PRIMARY KEY (PLAYER_ID))",
    "CREATE TRIGGER PLAYERDETAILSBU0 FOR PLAYERDETAILS ACTIVE BEFORE UPDATE POSITION 0 AS BEGIN"
    " IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'PENNANT_SKIP_TRIGGERS') = '1') THEN EXIT;"
    " NEW.LASTUPDATED = 'NOW'; END",
    {{"PLAYER_ACTIVE", "Coalesce(p.PLAYER_ACTIVE,'F')"},
     {"OFF_SEASON_ACTIVE", "Coalesce(p.OFF_SEASON_ACTIVE,'F')"},
     {"SUSPENDED_UNTIL", "Cast(p.SUSPENDED_UNTIL as Date)"},
     {"LAST_RECD_GAME", "Cast(p.LAST_RECD_GAME as Date)"},
     {"CAREER_GAMES", "p.CAREER_GAMES"},
     {"CAREERGOALS", "p.CAREERGOALS"},
     {"JUNIOR", "Coalesce(p.JUNIOR,'F')"},
     {"SENIOR", "Coalesce(p.SENIOR,'F')"},
     {"VETERAN", "Coalesce(p.VETERAN,'F')"},
     {"DEFAULT_GRADE", "p.DEFAULT_GRADE"}},
    "1=1"};

// Only members whose COACH flag is 'T' get a row; a null or any other value does not match. The
// flag itself is not in the list, so it stays in PLAYRAW.
const DetailSplit coachSplit{
    "COACHDETAILS",
    "CREATE TABLE COACHDETAILS (PLAYER_ID INTEGER NOT NULL,ONLINEID BIGINT,MEMBERONLINEID BIGINT,"
    "COACH_ACTIVE TF_BOOLEAN,COACH_OFFSEASONACTIVE TF_BOOLEAN,COACH_REGNO VARCHAR(20),INST_REGNO VARCHAR(20),"
    "RECSTATUS SMALLINT DEFAULT 1,LASTUPDATED TIMESTAMP DEFAULT 'NOW',"
    "CONSTRAINT PK_COACHDETAILS PRIMARY KEY (PLAYER_ID))",
    "CREATE TRIGGER COACHDETAILSBU0 FOR COACHDETAILS ACTIVE BEFORE UPDATE POSITION 0 AS BEGIN"
    " IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'PENNANT_SKIP_TRIGGERS') = '1') THEN EXIT;"
    " NEW.LASTUPDATED = 'NOW'; END",
    {{"COACH_ACTIVE", "Coalesce(p.COACH_ACTIVE,'F')"},
     {"COACH_OFFSEASONACTIVE", "Coalesce(p.COACH_OFFSEASONACTIVE,'F')"},
     {"COACH_REGNO", "p.COACH_REGNO"},
     {"INST_REGNO", "p.INST_REGNO"}},
    "p.COACH='T'"};

// The details of one kind out of PLAYRAW: the table made when missing, the
// members' rows copied where missing, the copy checked, and only then the
// old columns dropped.
int splitDetails(db::Connection &conn, const DetailSplit &s, const std::function<void()> &beforeDrop)
{
    const QString table = QLatin1String(s.table);
    QStringList columns, expressions;
    // Only columns PLAYRAW still has can be copied, compared or dropped. The two lists grow
    // together, so entry i of one belongs to entry i of the other, which the check below relies
    // on.
    for (const auto &[column, expression] : s.columns)
        if (hasColumn(conn, QStringLiteral("PLAYRAW"), QLatin1String(column))) {
            columns << QLatin1String(column);
            expressions << QLatin1String(expression);
        }
    // The columns are dropped together as the last step, so having none left shows that the split
    // was completed; the detail table existing would not show that.
    if (columns.isEmpty())
        return 0;   // split already
    if (!hasRelation(conn, table)) {
        ddl(conn, QLatin1String(s.create));
        ddl(conn, QLatin1String(s.trigger));
    }
    // The not exists condition lets a repeated run add only the missing members and leave rows
    // already there as they are. The strings are passed to one arg() call, which fills the places
    // in a single pass, so text put in is not searched for further markers.
    const QString copy = QStringLiteral("Insert into %1 (PLAYER_ID,%2,RECSTATUS) Select p.PLAYER_ID,%3,p.RECSTATUS"
                                        " from PLAYRAW p where %4 and not exists (Select 1 from %1 d"
                                        " where d.PLAYER_ID=p.PLAYER_ID)")
                             .arg(table, columns.join(QLatin1Char(',')), expressions.join(QLatin1Char(',')),
                                  QLatin1String(s.only));
    ddl(conn, copy);
    QStringList differs;
    for (int i = 0; i < columns.size(); ++i)
        differs << QStringLiteral("d.%1 is distinct from %2").arg(columns[i], expressions[i]);
    // Counts the members who lack a matching row, whether it is absent or differs in some column.
    // With members 10, 11 and 12 where 11 has no row and 12 another grade, the count is 2.
    // Comparing with the same expressions as the copy keeps a null flag stored as 'F' from looking
    // like a difference.
    const QString check = QStringLiteral("Select Count(*) from PLAYRAW p where %1 and not exists (Select 1 from %2 d"
                                         " where d.PLAYER_ID=p.PLAYER_ID and not (%3))")
                              .arg(QLatin1String(s.only), table, differs.join(QStringLiteral(" or ")));
    if (db::readOnly(conn, [&](db::Transaction &tr) { return db::scalarInt64(tr, check); }) != 0)
        failed(QStringLiteral("The copy of the member details in %1 differs from PLAYRAW.").arg(table), check);
    // Runs when the copy has been proved and PLAYRAW still has its old columns; an exception from
    // it leaves them in place. An empty function is allowed and skipped.
    if (beforeDrop)
        beforeDrop();
    QStringList drops;
    for (const QString &c : columns)
        drops << QStringLiteral("DROP ") + c;
    // One statement for all the columns, such as "Alter Table PLAYRAW DROP COACH_ACTIVE,DROP
    // COACH_REGNO", so they go together or not at all and the test for a finished split stays
    // reliable.
    ddl(conn, QStringLiteral("Alter Table PLAYRAW ") + drops.join(QLatin1Char(',')));
    return 1;
}

} // namespace

// Returns 0 to 2, the number of splits carried out. beforeDrop is called once for each split that
// has columns to move, so it may run twice. C++ does not fix which operand is evaluated first;
// neither split reads or drops a column belonging to the other.
int UpdateMemberTable(db::Connection &conn, const std::function<void()> &beforeDrop)
{
    return splitDetails(conn, playerSplit, beforeDrop) + splitDetails(conn, coachSplit, beforeDrop);
}

bool UpgradeDBDialect(db::Connection &conn)
{
    const int dialect = db::sqlDialect(conn);
    // Only dialect 1 is raised. False means there was nothing to do; true means that the dialect
    // was changed and the database opened again.
    if (dialect != 1)
        return false;
    // The services manager of the server that holds the database changes
    // it, given the path as the server sees it.
    const db::DatabaseLocation location = db::SplitDatabaseLocation(conn.database());
    TMaindataModule &module = MaindataModule();
    module.Disconnect();
    // A dialect that stayed is a failure of the line, which runs again; the
    // database is opened again all the same.
    try {
        SetDatabaseDialect(location.server, location.path, 3);
    } catch (...) {
        QString again;
        // A failure to open the database again is only logged here, so that the error passed on is
        // the one from changing the dialect.
        if (!module.Connect(true, &again))
            qCWarning(lcShell).noquote() << "The database was not opened again:" << again;
        throw;
    }
    QString again;
    // After a successful change a failed reconnection is an error in its own right, because the
    // steps that follow need an open database.
    if (!module.Connect(true, &again))
        throw std::runtime_error(
            ("The database could not be opened again after its dialect was raised: " + again).toStdString());
    return true;
}

int FixAllDates(db::Connection &conn)
{
    // Unlike the schema steps, all the updates share one transaction: an error in any table undoes
    // the clearing in the others.
    return db::inAction(conn, [](db::Transaction &tr) {
        std::vector<std::pair<QString, QString>> columns;
        {
            // Picks columns of type date (12) or timestamp (35) in ordinary stored tables. Views,
            // system tables and temporary tables are left out, and so are computed columns, which
            // cannot be updated. The names are collected first, and the query is gone before the
            // updates start.
            db::Query q(tr, QStringLiteral(
                "Select Trim(r.RDB$RELATION_NAME),Trim(rf.RDB$FIELD_NAME) from RDB$RELATIONS r"
                " join RDB$RELATION_FIELDS rf on rf.RDB$RELATION_NAME=r.RDB$RELATION_NAME"
                " join RDB$FIELDS f on f.RDB$FIELD_NAME=rf.RDB$FIELD_SOURCE"
                " where Coalesce(r.RDB$SYSTEM_FLAG,0)=0 and r.RDB$VIEW_BLR is null and Coalesce(r.RDB$RELATION_TYPE,0)=0"
                " and f.RDB$FIELD_TYPE in (12,35) and f.RDB$COMPUTED_BLR is null"
                " order by 1,2"));
            for (q.open(); !q.eof(); q.next()) {
                const QString field = q.asString(1).toUpper();
                // LASTUPDATED and any name containing TIME are passed over. In a column such as
                // ENDTIME that still has the old type, 1899-12-30 00:00 can stand for midnight,
                // and clearing it would lose a real time.
                if (field != QLatin1String("LASTUPDATED") && !field.contains(QLatin1String("TIME")))
                    columns.emplace_back(q.asString(0), q.asString(1));
            }
        }
        // The names come from the catalogue; quoted as identifiers all the same.
        const auto quoted = [](QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
        qint64 cleared = 0;
        // Against a timestamp the date counts as its midnight, so 1899-12-30 00:00 is cleared and
        // 1899-12-30 10:30 is kept. The total counts cleared values, not rows: a row with two such
        // columns adds 2.
        for (const auto &[table, field] : columns)
            cleared += db::exec(tr, QStringLiteral("Update %1 Set %2=NULL where %2=Cast('1899-12-30' as Date)")
                                        .arg(quoted(table), quoted(field)));
        return int(cleared);
    });
}

} // namespace pennant::fixups
