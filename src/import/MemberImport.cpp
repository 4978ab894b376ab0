/*
 * Imports members from the rows of a sheet: a row is matched by name and date of birth, then
 * updates a member, adds one or is rejected. The constructor first checks the field definitions
 * against the columns of PLAYRAW and PLAYERDETAILS. importOneRow then gathers the values in two
 * RowValues sets and writes them at its end, through statements and look-up keys that Impl keeps
 * for the run. RunMemberImport drives it with one transaction, a savepoint for the row in work and
 * one commit, after which the log file is written.
 */
#include "import/MemberImport.h"

#include "core/ChooseOption.h"
#include "core/DateHelpers.h"
#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/ErrorBox.h"
#include "core/FailureText.h"
#include "core/KeyAllocation.h"
#include "core/Logs.h"
#include "core/TextHelpers.h"
#include "members/MemberClubs.h"
#include "members/MemberDetails.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include <platform/db/Savepoint.h>
#include "platform/db/StatementCache.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpperCase.h"
#include "platform/sys/TypedDates.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QTime>

namespace pennant {

namespace {

// Decides how importOneRow turns a cell into a value. A field on a column of kind Other is
// accepted by the constructor, but its cells are not written.
enum class ColumnKind { Text, Date, Integer, Double, Other };

struct ColumnInfo
{
    ColumnKind Kind = ColumnKind::Other;
    int Length = 0;      // characters of a CHAR or VARCHAR column; 0 for text blobs
    // True for a column of the TF_BOOLEAN domain. Its cell is read as a yes or no and stored as
    // "T" or "F", so the length cut for texts leaves it alone.
    bool TfBoolean = false;
};

// The columns of a table by upper-case name, read from the database's own
// description of it.
QHash<QString, ColumnInfo> tableColumns(db::Transaction &tr, const QString &table)
{
    // The table name is compared as it stands, so it must be given in upper case, the way Firebird
    // stores unquoted names. The join is needed because the type, length and scale belong to the
    // column's domain, not to the column itself.
    db::Query q(tr, QStringLiteral(
        "select trim(rf.RDB$FIELD_NAME), trim(rf.RDB$FIELD_SOURCE), f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE,"
        " f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_SCALE"
        " from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
        " where rf.RDB$RELATION_NAME = :T"));
    q.setParam(QStringLiteral("T"), table);
    QHash<QString, ColumnInfo> columns;
    for (q.open(); !q.eof(); q.next()) {
        ColumnInfo c;
        const int type = q.asInt(2);
        const int subType = q.asInt(3);
        const int scale = q.asInt(5);
        // These are Firebird's own type codes. A blob (261) counts as text only with subtype 1. An
        // integer (8) with a scale other than 0 is a decimal number kept in scaled form, so it
        // must not be written as a plain integer. A type without a case here stays Other.
        switch (type) {
        case 14: // CHAR
        case 37: // VARCHAR
            c.Kind = ColumnKind::Text;
            c.Length = q.asInt(4);
            break;
        case 261: c.Kind = subType == 1 ? ColumnKind::Text : ColumnKind::Other; break;
        case 12: case 13: case 35: c.Kind = ColumnKind::Date; break;
        case 8: c.Kind = scale == 0 ? ColumnKind::Integer : ColumnKind::Other; break;
        case 10: case 27: c.Kind = ColumnKind::Double; break;
        default: break;
        }
        // The domain's name is asked for because the type alone cannot tell a flag from a short
        // text.
        c.TfBoolean = q.asString(1).compare(QLatin1String("TF_BOOLEAN"), Qt::CaseInsensitive) == 0;
        columns.insert(q.asString(0).toUpper(), c);
    }
    return columns;
}

// A quoted name is matched with its exact case, so the column must already be in upper case.
// importOneRow ensures this for the field names with toUpper and spells its own names that way.
QString quoted(const QString &column)
{
    return QLatin1Char('"') + column + QLatin1Char('"');
}

// Brings a name into the form the UpperFirst_Name and UpperSurname columns are searched with.
// Control characters become spaces before the trim, so a tab or line break at either end
// disappears, while one in the middle still parts two words: "Mary", line break, "Ann" gives "MARY
// ANN".
QString cleanName(const QString &text)
{
    QString out = text;
    for (QChar &ch : out)
        if (ch.unicode() < 32)
            ch = QLatin1Char(' ');
    return db::upperCase(out.trimmed());
}

QString logStamp()
{
    return DisplayDate(QDate::currentDate()) + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

// The values written to one row, by column, in the order first set.
struct RowValues
{
    QStringList order;
    QHash<QString, QVariant> values;
    // Setting a column again replaces its value but keeps its place. That lets importOneRow put
    // defaults in first and the row's cells over them without naming a column twice in the
    // statement. The fixed order also gives rows with the same columns the same SQL text, which
    // can then reuse one prepared statement.
    void set(const QString &column, const QVariant &value)
    {
        if (!values.contains(column))
            order.append(column);
        values.insert(column, value);
    }
    bool isEmpty() const { return order.isEmpty(); }
};

// A field as the log names it: its heading, else its column.
QString fieldCaption(const ImportField &f)
{
    return f.DispName.trimmed().isEmpty() ? f.FldName.trimmed() : f.DispName.trimmed();
}

QString t(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace

// The positions agree with the DefaultStatus numbers importOneRow acts on: 0 is Player, 1 is Match
// Official (the UMPIRE flag), 2 is Coach. Changing the order here would set the wrong flags unless
// the flag arrays and the switch there change with it.
QStringList MemberImportStatusNames()
{
    return {QStringLiteral("Player"), QStringLiteral("Match Official"), QStringLiteral("Coach"),
            QStringLiteral("Official"), QStringLiteral("Miscellaneous"), QStringLiteral("Volunteer")};
}

QString MatchingMembersPickSql()
{
    // The outer joins keep members without a club in the list. A member of two clubs appears
    // twice, once with each club name, under the same Player_ID. The two parameters take names as
    // cleanName leaves them.
    return QStringLiteral(
        "Select p.Player_ID,p.First_Name,p.Surname,p.Date_of_Birth,c.Name as ClubName,p.Address_1,p.Suburb,"
        "p.First_Registered from Playraw p left outer join Memberclubs m on m.Player_ID=p.Player_ID"
        " left outer join clubs c on m.Club_ID=c.Club_ID"
        " where p.UpperFirst_Name=:FirstName and p.UpperSurname=:Surname and p.RecStatus>-1");
}

// Holds what one importer keeps between rows. The lists fields, targets, infos, insertLengths and
// lookupKeys share one index, the field's position, which is also the position of its cell in a
// row.
struct MemberImporter::Impl
{
    QList<ImportField> fields;
    QStringList targets;  // per field: "PLAYRAW" or "PLAYERDETAILS"
    QList<ColumnInfo> infos;
    QList<int> insertLengths;  // per field: the characters its insert statement takes (0: any)
    MemberImportSettings settings;
    PickMatchingMember pick;

    // The statements of a run, prepared on first use in the transaction they
    // were made for and run again for every row.
    db::Transaction *statementsOf = nullptr;
    db::StatementCache statements;
    // Made when the first row with a club needs it. It is built on a transaction, so bind drops it
    // together with the statements.
    std::unique_ptr<MemberClubSetter> clubs;
    // Per field: the keys its look-up gave in this run, by cell.
    QList<QHash<QString, int>> lookupKeys;
    // Action log ids taken from their counter and not used yet.
    qint64 nextActionId = 0;
    // Counts down from the size of the block. At 0 the next writeAction takes a new block.
    int actionIdsLeft = 0;
    // The rows still to come, the one in work included. It sets the size of the next block of
    // action log ids.
    int rowsExpected = 0;
    // The SQL that draws a member id from the generator and the SQL that finds a member already
    // holding it. The second may be empty, and a drawn id is then taken unchecked.
    QString playerKeyDraw, playerKeyCheck;

    // The statements stay with the transaction they were prepared in.
    void bind(db::Transaction &tr)
    {
        // Called at the start of each importRow. The same transaction keeps everything prepared so
        // far. Another one drops it, since a statement cannot go on in a transaction it was not
        // made for.
        if (statementsOf == &tr)
            return;
        statements.clear();
        clubs.reset();
        statementsOf = &tr;
    }
    db::Query &statement(db::Transaction &tr, const QString &sql)
    {
        return statements(tr, sql);
    }
    MemberClubSetter &clubSetter(db::Transaction &tr)
    {
        if (!clubs)
            clubs = std::make_unique<MemberClubSetter>(tr);
        return *clubs;
    }

    // The column list is part of the SQL text, so rows that fill the same columns in the same
    // order share one prepared statement, and a row that leaves a cell empty may need another.
    // Marks and parameters are built in the same loop and so stay in step.
    void insertRow(db::Transaction &tr, const QString &table, const RowValues &row)
    {
        QString columns, marks;
        QVariantList params;
        for (const QString &c : row.order) {
            if (!params.isEmpty()) {
                columns += QLatin1Char(',');
                marks += QLatin1Char(',');
            }
            columns += quoted(c);
            marks += QLatin1Char('?');
            params << row.values.value(c);
        }
        db::Query &q = statement(tr, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns, marks));
        q.setParams(params);
        q.execute();
    }

    void updateRow(db::Transaction &tr, const QString &table, const QString &keyColumn, int key, const RowValues &row)
    {
        // Without this return the statement would have an empty set list and fail. It happens for
        // an existing member when no status, activation or cell sets a column.
        if (row.isEmpty())
            return;
        QStringList sets;
        QVariantList params;
        for (const QString &c : row.order) {
            sets << quoted(c) + QStringLiteral("=?");
            params << row.values.value(c);
        }
        // The key goes in last because its mark stands in the where clause, after those of the set
        // list.
        params << key;
        db::Query &q = statement(tr, QStringLiteral("update %1 set %2 where %3=?").arg(table, sets.join(u','), keyColumn));
        q.setParams(params);
        q.execute();
    }

    // Gives the first column of the first row found. No row and a null both come back as 0, so 0
    // means "not found" to the callers and cannot serve as a real key.
    int lookup(db::Transaction &tr, const QString &formula, const QVariant &value)
    {
        db::Query &q = statement(tr, formula);
        q.setParam(0, value);
        q.open();
        const int key = q.eof() || q.isNull(0) ? 0 : q.asInt(0);
        q.close();
        return key;
    }
    // The key of a look-up cell, adding the value when allowed: 0 when none.
    // A cell looked up before in this run takes the key found then; a value
    // added by a look-up's insert may be found by any field afterwards, so an
    // insert forgets the cells found missing.
    int lookupOrAdd(db::Transaction &tr, int field, const ImportField &f, const QString &cell)
    {
        // The cell is remembered in upper case, so "Rovers" and "ROVERS" ask the database once.
        // The keys are kept for each field because each field has its own look-up statement.
        QHash<QString, int> &known = lookupKeys[field];
        const QString upper = db::upperCase(cell);
        if (const auto it = known.constFind(upper); it != known.constEnd())
            return it.value();
        int key = lookup(tr, f.LookupFormula, upper);
        // The insert statement gives no key back, so the look-up runs a second time to fetch it.
        // For a cell "Rovers" that is not there, the first look-up gives 0, the insert stores the
        // text as typed, and the second look-up finds the new row's key. When adding is not
        // allowed, the 0 itself is remembered and the cell is not searched again.
        if (key == 0 && settings.AddMissingLookups && !f.InsertFormula.isEmpty()) {
            db::Query &ins = statement(tr, f.InsertFormula);
            ins.setParam(0, cell);
            ins.execute();
            for (QHash<QString, int> &keys : lookupKeys)
                keys.removeIf([](const QHash<QString, int>::iterator it) { return it.value() == 0; });
            key = lookup(tr, f.LookupFormula, upper);
        }
        known.insert(upper, key);
        return key;
    }

    // A new member's key from the member generator, not taken by a member yet.
    int newMemberId(db::Transaction &tr)
    {
        // Draws until an id is free. If the generator stands at 100 and members 101 and 102 exist,
        // two draws are thrown away and 103 is returned, assuming it counts by one.
        for (;;) {
            db::Query &draw = statement(tr, playerKeyDraw);
            draw.open();
            const QVariant drawn = draw.asVariant(0);
            draw.close();
            if (drawn.isNull())
                throw db::DbError(QStringLiteral("No member id could be taken from the member counter."));
            if (playerKeyCheck.isEmpty())
                return drawn.toInt();
            db::Query &check = statement(tr, playerKeyCheck);
            check.setParam(0, drawn);
            check.open();
            const bool taken = !check.eof();
            check.close();
            if (!taken)
                return drawn.toInt();
        }
    }

    // The action log's row of the member, its id from the block taken for
    // the run.
    void writeAction(db::Transaction &tr, int action, int playerId)
    {
        // One block serves the whole run, so the counter is not asked again for each row. With 200
        // rows expected, the first written row takes 200 ids. Rows rejected before it have already
        // lowered the number. If expectRows was not called, the block holds a single id.
        if (actionIdsLeft == 0) {
            const int count = qMax(1, rowsExpected);
            qint64 id = NextTableIDBlock(QStringLiteral("MEMACTIONS"), count).toLongLong();
            // A counter that lags behind the table continues above its highest key.
            db::Query &max = statement(tr, QStringLiteral("select max(ACTION_ID) from MEMACTIONS"));
            max.open();
            // With a counter value of 4990 and a highest key of 5000 in the table, numbering
            // starts at 5001. Without this step the insert would meet ids already in use.
            if (!max.eof() && !max.isNull(0) && max.asVariant(0).toLongLong() >= id)
                id = max.asVariant(0).toLongLong() + 1;
            max.close();
            nextActionId = id;
            actionIdsLeft = count;
        }
        db::Query &q = statement(tr, QStringLiteral("insert into MEMACTIONS (ACTION_ID, PLAYER_ID, ACTION_, UPDATE_DATE,"
                                                    " UPDATE_TIME, LOGON) values (?, ?, ?, ?, ?, ?)"));
        q.setParams({nextActionId, playerId, action, QDate::currentDate(), QTime::currentTime(), settings.UserId.left(31)});
        q.execute();
        ++nextActionId;
        --actionIdsLeft;
    }
};

// Checks the whole field list before the first row, so a wrong definition stops the import with
// nothing written. It throws an EPYCException that names the field and the reason. For an accepted
// field it adds one entry each to targets, infos and insertLengths, which keeps them in step with
// fields.
MemberImporter::MemberImporter(db::Transaction &tr, const QList<ImportField> &fields,
                               const MemberImportSettings &settings)
    : d(std::make_unique<Impl>())
{
    d->fields = fields;
    d->settings = settings;
    d->lookupKeys.resize(fields.size());
    {
        const GeneratorKeySql keys = TableKeyGeneratorSql(QStringLiteral("Players"));
        d->playerKeyDraw = keys.Draw;
        d->playerKeyCheck = keys.Check;
    }
    const QHash<QString, ColumnInfo> member = tableColumns(tr, QStringLiteral("PLAYRAW"));
    const QHash<QString, ColumnInfo> details = tableColumns(tr, QStringLiteral("PLAYERDETAILS"));
    for (const ImportField &f : fields) {
        const QString name = f.FldName.trimmed().toUpper();
        auto refuse = [&](const QString &why) {
            throw EPYCException(QStringLiteral("The import field %1 \"%2\" (%3) %4")
                                    .arg(f.FieldNo).arg(f.DispName, f.FldName, why));
        };
        // PLAYRAW is asked first, so a column that exists in both tables is written there.
        // PLAYER_ID is refused in both, because importOneRow sets the key itself.
        if (member.contains(name) && name != u"PLAYER_ID") {
            d->targets << QStringLiteral("PLAYRAW");
            d->infos << member.value(name);
        } else if (details.contains(name) && name != u"PLAYER_ID") {
            d->targets << QStringLiteral("PLAYERDETAILS");
            d->infos << details.value(name);
        } else {
            refuse(QStringLiteral("is not a member column."));
        }
        auto checkFormula = [&](const QString &formula, db::StatementKind kind, const QString &what) {
            if (formula.trimmed().isEmpty())
                return;
            // The formula is prepared but not run. That is enough to find errors in it and to
            // learn its kind and its number of parameters.
            db::Query q(tr, formula);
            try {
                q.prepare();
            } catch (const db::DbError &e) {
                refuse(QStringLiteral("has a %1 that cannot be run: %2").arg(what, e.message()));
            }
            if (q.kind() != kind || q.paramCount() != 1)
                refuse(QStringLiteral("has a %1 that is not one statement taking the cell as its one parameter.").arg(what));
        };
        checkFormula(f.LookupFormula, db::StatementKind::Select, QStringLiteral("look-up"));
        // An added value's key is read back through the look-up, so an insert statement alone
        // could not give the column a value.
        if (!f.InsertFormula.trimmed().isEmpty() && f.LookupFormula.trimmed().isEmpty())
            refuse(QStringLiteral("has an insert statement but no look-up."));
        if (!f.InsertFormula.trimmed().isEmpty()) {
            db::Query q(tr, f.InsertFormula);
            try {
                q.prepare();
            } catch (const db::DbError &e) {
                refuse(QStringLiteral("has an insert statement that cannot be run: %1").arg(e.message()));
            }
            if ((q.kind() != db::StatementKind::Insert && q.kind() != db::StatementKind::Update
                 && q.kind() != db::StatementKind::ExecProcedure)
                || q.paramCount() != 1)
                refuse(QStringLiteral("has an insert statement that is not one statement taking the cell as its one parameter."));
            // The length the insert's parameter takes, which importOneRow uses to cut a cell
            // before it is searched or added.
            d->insertLengths << q.paramCharacters(0);
        } else {
            d->insertLengths << 0;
        }
    }
    // importOneRow reads cells 0, 2 and 6 by position, whatever columns the fields name. Rows are
    // padded to the number of fields, so at least 7 fields make these reads valid.
    if (fields.size() < 7)
        throw EPYCException(QStringLiteral("The member import needs at least 7 fields (first name, surname and date of birth "
                                           "in columns 1, 3 and 7); %1 are defined.").arg(fields.size()));
}

MemberImporter::~MemberImporter() = default;

// To be called before the first importRow, since the count is used when the first action log row
// is written.
void MemberImporter::expectRows(int count)
{
    d->rowsExpected = count;
}

void MemberImporter::setPickMember(PickMatchingMember pick)
{
    d->pick = std::move(pick);
}

// Wraps importOneRow and keeps the state that must follow a failure. The exception goes on to the
// caller, who has to undo the row's savepoint. The remembered look-up keys are dropped here
// because they may name rows that the undo removes.
MemberRowResult MemberImporter::importRow(db::Transaction &tr, int row, const QStringList &cells)
{
    d->bind(tr);
    try {
        MemberRowResult result = importOneRow(tr, row, cells);
        d->rowsExpected = qMax(0, d->rowsExpected - 1);
        return result;
    } catch (...) {
        // The row's savepoint takes back what its look-ups added.
        for (QHash<QString, int> &keys : d->lookupKeys)
            keys.clear();
        d->rowsExpected = qMax(0, d->rowsExpected - 1);
        throw;
    }
}

MemberRowResult MemberImporter::importOneRow(db::Transaction &tr, int row, const QStringList &cellsIn)
{
    // A short row is filled up with empty cells, so the loops below can use the field index on it
    // without a check.
    QStringList cells = cellsIn;
    while (cells.size() < d->fields.size())
        cells.append(QString());
    // What the log says of the row's values beside its outcome: texts cut to
    // their column and dates that were none.
    QStringList notes;
    // A text longer than its column is cut before any statement sees it, the
    // name search included.
    for (int c = 0; c < d->fields.size(); ++c) {
        const ColumnInfo &info = d->infos.at(c);
        // A cell of 25 characters for a column of 20 keeps its first 20 and leaves a note for the
        // log. Text blobs have length 0 and pass whole.
        if (info.Kind == ColumnKind::Text && !info.TfBoolean && info.Length > 0 && cells.at(c).size() > info.Length) {
            notes << QStringLiteral("%1 was cut to %2 characters.").arg(fieldCaption(d->fields.at(c))).arg(info.Length);
            cells[c] = cells.at(c).left(info.Length);
        }
        // A look-up value the row may add is cut to what its table holds.
        const int insertLength = d->insertLengths.value(c);
        // Cut before the look-up, so the search uses the same text the insert would store.
        // Otherwise the long text would not equal the shortened one in the table, and a later
        // import could add it again.
        if (info.Kind != ColumnKind::Text && insertLength > 0 && cells.at(c).trimmed().size() > insertLength) {
            notes << QStringLiteral("%1 was cut to %2 characters.").arg(fieldCaption(d->fields.at(c))).arg(insertLength);
            cells[c] = cells.at(c).trimmed().left(insertLength);
        }
    }
    const QString firstText = cells.at(0);
    const QString surnameText = cells.at(2);
    const QString names = firstText + QLatin1Char(' ') + surnameText;
    const QString firstName = cleanName(firstText);
    const QString surname = cleanName(surnameText);
    MemberRowResult result;

    // Tested on the cleaned names, so a cell holding only spaces or control characters counts as
    // missing. This comes before any search or id draw, so a rejected row uses up nothing.
    if (firstName.isEmpty() || surname.isEmpty()) {
        result.Outcome = MemberRowOutcome::MissingName;
        result.Progress = QStringLiteral("Importing of record %1 Unsuccessful, missing surname or first name data").arg(row);
        result.LogLine = QStringLiteral("%1 Record %2 %3 %4 rejected. Must have both surname and first name data.")
                             .arg(logStamp()).arg(row).arg(firstText, surnameText);
        return result;
    }

    // The members of that name (and date of birth), not deleted; the names'
    // upper-case copies (kept by the table's triggers) are indexed.
    const QDate birth = ParseBirthDateText(cells.at(6));
    QList<int> matches;
    {
        // The date narrows the search only when the cell held a valid one. A member stored without
        // a date of birth is not found by a row that has one, as null equals nothing in SQL. Each
        // of the two texts stays prepared for later rows.
        db::Query &q = d->statement(tr, birth.isValid()
                            ? QStringLiteral("Select Player_ID from Playraw where UpperFirst_Name=:FirstName"
                                             " and UpperSurname=:Surname and Date_of_Birth=:DOB and RecStatus>-1"
                                             " order by Player_ID")
                            : QStringLiteral("Select Player_ID from Playraw where UpperFirst_Name=:FirstName"
                                             " and UpperSurname=:Surname and RecStatus>-1"
                                             " order by Player_ID"));
        q.setParam(QStringLiteral("FirstName"), firstName);
        q.setParam(QStringLiteral("Surname"), surname);
        if (birth.isValid())
            q.setParam(QStringLiteral("DOB"), birth);
        for (q.open(); !q.eof(); q.next())
            matches << q.asInt(0);
        q.close();
    }

    int existing = 0; // the member updated; 0: a new member
    bool reject = false;
    // Name and date together count as certain, so nobody is asked. If several members fit, the one
    // with the lowest number is updated, because the query is ordered by Player_ID.
    if (!matches.isEmpty() && birth.isValid()) {
        existing = matches.first();
    } else if (!matches.isEmpty()) {
        QString choice = QStringLiteral("Select an option for importing") + QLatin1Char(' ') + firstName
                         + QLatin1Char(' ') + surname;
        const QString first = matches.size() == 1
                                  ? QStringLiteral("Update existing member #%1").arg(matches.first())
                                  : QStringLiteral("Update one of the %1 matching members").arg(matches.size());
        // Reached only when the name fits but the row has no valid date of birth. Answer 1
        // updates, 2 adds a new member by leaving existing at 0, and any other answer rejects the
        // row.
        const int option = ChooseOption(QStringLiteral("Import Options"), choice,
                                        QStringList{first, QStringLiteral("Add as a new member"),
                                                    QStringLiteral("Reject this member as a duplicate")},
                                        1);
        if (option == 1 && matches.size() == 1) {
            existing = matches.first();
        } else if (option == 1) {
            // Without a pick window, or when nothing is picked, the row is rejected and no member
            // is changed. A picked number that is not among the matches gives way to the lowest
            // match.
            const int picked = d->pick ? d->pick(tr, MatchingMembersPickSql(), {firstName, surname}) : 0;
            if (picked == 0)
                reject = true;
            else
                existing = matches.contains(picked) ? picked : matches.first();
        } else if (option != 2) {
            reject = true;
        }
    }
    if (reject) {
        result.Outcome = MemberRowOutcome::Duplicate;
        result.LogLine = QStringLiteral("%1 Record %2 %3 rejected as a duplicate member.").arg(logStamp()).arg(row).arg(names);
        return result;
    }

    const bool isNew = existing == 0;
    int id = existing;
    // Drawn only now, after every way a row can be rejected, so rejected rows leave no gap in the
    // member numbers.
    if (isNew)
        id = d->newMemberId(tr);

    RowValues member, details;
    bool detailsExist = false;
    QHash<QString, QVariant> current; // the member's values as they stand (existing members)
    // The three flags are read because the member-season rows repeat them, and the import may set
    // only one of them itself. The count tells whether the details row is to be updated or
    // inserted.
    if (!isNew) {
        db::Query &q = d->statement(tr, QStringLiteral("Select PLAYER, COACH, UMPIRE from PLAYRAW where PLAYER_ID=:PID"));
        q.setParam(QStringLiteral("PID"), id);
        q.open();
        current.insert(QStringLiteral("PLAYER"), q.asVariant(0));
        current.insert(QStringLiteral("COACH"), q.asVariant(1));
        current.insert(QStringLiteral("UMPIRE"), q.asVariant(2));
        q.close();
        db::Query &dq = d->statement(tr, QStringLiteral("Select count(*) from PLAYERDETAILS where PLAYER_ID=:PID"));
        dq.setParam(QStringLiteral("PID"), id);
        dq.open();
        detailsExist = dq.asInt(0) > 0;
        dq.close();
    }
    // Also true for a new member, whose detailsExist is still false. These are starting values: a
    // player status below, or a cell of the row, can replace them.
    if (!detailsExist) {
        details.set(QStringLiteral("PLAYER_ACTIVE"), QStringLiteral("F"));
        details.set(QStringLiteral("OFF_SEASON_ACTIVE"), QStringLiteral("F"));
    }
    bool ensureUmpire = false, ensureCoach = false;
    const int status = d->settings.DefaultStatus;
    if (isNew) {
        member.set(QStringLiteral("IS_ACTIVE"), QStringLiteral("T"));
        member.set(QStringLiteral("UPLOADTOWEB"), QStringLiteral("T"));
        static const char *const flags[] = {"PLAYER", "COACH", "UMPIRE", "MISC", "OFFICIAL", "NONPLAYING"};
        // The flag each status sets on a new member; Volunteer leaves NonPlaying alone.
        static const char *const statusFlag[] = {"PLAYER", "UMPIRE", "COACH", "OFFICIAL", "MISC", "VOLUNTEER"};
        static const char *const mai[] = {"P", "U", "C", "O", "M", "V"};
        // Every flag gets a value before the one for the status is set to "T". With status 2 the
        // row ends with COACH "T", the other flags "F" and MAI "C". A status outside 0 to 5 sets
        // no flag and an empty MAI.
        for (const char *flag : flags) {
            if (status == 5 && qstrcmp(flag, "NONPLAYING") == 0)
                continue;
            member.set(QLatin1String(flag), QStringLiteral("F"));
        }
        if (status >= 0 && status < 6) {
            member.set(QLatin1String(statusFlag[status]), QStringLiteral("T"));
            member.set(QStringLiteral("MAI"), QLatin1String(mai[status]));
        } else {
            member.set(QStringLiteral("MAI"), QString());
        }
        member.set(QStringLiteral("LIFEMEMBER"), QStringLiteral("F"));
        member.set(QStringLiteral("MAILINGLIST"), QStringLiteral("T"));
        member.set(QStringLiteral("DECEASED"), QStringLiteral("F"));
        member.set(QStringLiteral("ON_PERMIT"), QStringLiteral("F"));
        member.set(QStringLiteral("RECSTATUS"), 1);
        details.set(QStringLiteral("CAREER_GAMES"), 0);
        details.set(QStringLiteral("CAREERGOALS"), 0);
        details.set(QStringLiteral("JUNIOR"), QStringLiteral("F"));
        details.set(QStringLiteral("SENIOR"), QStringLiteral("F"));
        details.set(QStringLiteral("VETERAN"), QStringLiteral("F"));
        details.set(QStringLiteral("RECSTATUS"), 1);
        ensureUmpire = status == 1;
    } else {
        // An existing member keeps the flags he has, and the status only adds one: a coach
        // imported as a player ends up as both. RECSTATUS is touched only when the settings ask
        // for it.
        if (d->settings.ActivateMembers)
            member.set(QStringLiteral("RECSTATUS"), 1);
        switch (status) {
        case 0: member.set(QStringLiteral("PLAYER"), QStringLiteral("T")); break;
        case 1: member.set(QStringLiteral("UMPIRE"), QStringLiteral("T")); ensureUmpire = true; break;
        case 2: member.set(QStringLiteral("COACH"), QStringLiteral("T")); ensureCoach = true; break;
        case 3: member.set(QStringLiteral("OFFICIAL"), QStringLiteral("T")); break;
        case 4: member.set(QStringLiteral("MISC"), QStringLiteral("T")); break;
        case 5: member.set(QStringLiteral("NONPLAYING"), QStringLiteral("T")); break;
        default: break;
        }
    }
    if (status == 0) {
        details.set(QStringLiteral("PLAYER_ACTIVE"), QStringLiteral("T"));
        details.set(QStringLiteral("OFF_SEASON_ACTIVE"), QStringLiteral("T"));
    }

    // The club rows to write once the member row stands.
    int clubForRows = 0;
    // Stays empty unless a club field gave the row a club, and so also tells the end of this
    // method whether to write the club and season rows.
    QVariantList seasonFlags;
    // Gives a flag as this row has set it so far, else as the database holds it. For a new member
    // the flags come from the defaults above.
    auto flagNow = [&](const char *column) {
        const QString c = QLatin1String(column);
        if (member.values.contains(c))
            return member.values.value(c);
        return current.value(c);
    };

    for (int c = 0; c < d->fields.size(); ++c) {
        const ImportField &f = d->fields.at(c);
        const ColumnInfo &info = d->infos.at(c);
        RowValues &target = d->targets.at(c) == u"PLAYRAW" ? member : details;
        const QString column = f.FldName.trimmed().toUpper();
        const QString cell = cells.at(c);
        switch (info.Kind) {
        case ColumnKind::Text:
            // Empty cells are passed over, so an existing member keeps his text and is not blanked
            // by a gap in the sheet.
            if (cell.isEmpty())
                break; // a new member's column takes its default
            // Only the first character counts, in either case: "Yes", "true" and "1" store "T",
            // while "No", "0" and anything else store "F".
            if (info.TfBoolean) {
                const QString upper = cell.trimmed().toUpper();
                target.set(column, t(upper.startsWith(u'1') || upper.startsWith(u'T') || upper.startsWith(u'Y')));
            } else {
                target.set(column, info.Length > 0 ? cell.left(info.Length) : cell);
            }
            break;
        case ColumnKind::Date: {
            // Dates of birth have their own parser, the same one the member search above uses. An
            // unreadable date leaves the column out of the statement and adds a note to the log
            // line.
            const QDate date = sys::IsBirthDateField(column) ? ParseBirthDateText(cell) : ParseDateText(cell);
            if (date.isValid())
                target.set(column, date);
            else if (!cell.trimmed().isEmpty())
                notes << QStringLiteral("%1 \"%2\" was not a date and was left empty.")
                             .arg(fieldCaption(f), cell.trimmed());
            break;
        }
        case ColumnKind::Integer:
            if (column == u"CLUB_ID" && d->targets.at(c) == u"PLAYRAW") {
                const QString text = cell.trimmed();
                int club = 0;
                bool numeric = false;
                const int number = text.toInt(&numeric);
                // A number other than 0 is taken as the club's key without a look-up: "12" means
                // club 12. Other text, such as "Rovers", goes through the look-up and may be added
                // there.
                if (!text.isEmpty() && numeric && number != 0)
                    club = number;
                else if (!text.isEmpty() && !f.LookupFormula.isEmpty())
                    club = d->lookupOrAdd(tr, c, f, text);
                // An empty cell gives a new member the default club, and an existing one only when
                // the settings allow the change. A club that was named but not found leaves the
                // loop step here, so neither the member's club nor his season rows are written.
                if (club != 0) {
                    clubForRows = club;
                    member.set(QStringLiteral("CLUB_ID"), club);
                } else if (text.isEmpty() && (isNew || d->settings.ChangeClubOfExisting)) {
                    clubForRows = d->settings.DefaultClub;
                } else {
                    break;
                }
                seasonFlags = {flagNow("PLAYER"), flagNow("COACH"), flagNow("UMPIRE")};
                break;
            }
            if (cell.trimmed().isEmpty())
                break; // an empty cell keeps what the member has
            // A value the look-up does not know writes null, which clears the column of an
            // existing member. In a column without a look-up, a cell that is not a whole number is
            // stored as 0.
            if (!f.LookupFormula.isEmpty()) {
                const int key = d->lookupOrAdd(tr, c, f, cell);
                target.set(column, key != 0 ? QVariant(key) : QVariant());
            } else {
                bool ok = false;
                const int number = cell.trimmed().toInt(&ok);
                target.set(column, ok ? number : 0);
            }
            break;
        case ColumnKind::Double:
            if (!cell.trimmed().isEmpty())
                target.set(column, ParseFloatDef(cell, 0));
            break;
        case ColumnKind::Other: break;
        }
    }

    // The member row, then its details, club and season rows, then the log row.
    if (isNew) {
        // The key joins the values last and only for an insert. An update names it in the where
        // clause instead.
        member.set(QStringLiteral("PLAYER_ID"), id);
        d->insertRow(tr, QStringLiteral("PLAYRAW"), member);
    } else {
        d->updateRow(tr, QStringLiteral("PLAYRAW"), QStringLiteral("PLAYER_ID"), id, member);
    }
    if (detailsExist) {
        d->updateRow(tr, QStringLiteral("PLAYERDETAILS"), QStringLiteral("PLAYER_ID"), id, details);
    } else {
        details.set(QStringLiteral("PLAYER_ID"), id);
        d->insertRow(tr, QStringLiteral("PLAYERDETAILS"), details);
    }
    if (ensureUmpire) {
        // The insert takes its values from RDB$DATABASE, which holds exactly one row, so it adds
        // one row or none. An umpire who already has details keeps them as they are. The coach
        // statement below works the same way.
        db::Query &q = d->statement(tr, QStringLiteral("Insert into UmpireDetails (UmpireID,Umpire_Active,Umpire_OffSeasonActive,Sunday,"
                                       "Monday,Tuesday,Wednesday,Thursday,Friday,Saturday,RecStatus) "
                                       "Select :PID,'T','F','T','T','T','T','T','T','T',1 from RDB$DATABASE "
                                       "where not exists (select 1 from UmpireDetails where UmpireID=:PID)"));
        q.setParam(QStringLiteral("PID"), id);
        q.execute();
    }
    if (ensureCoach) {
        db::Query &q = d->statement(tr, QStringLiteral("Insert into CoachDetails (Player_ID,Coach_Active,Coach_OffSeasonActive,RecStatus) "
                                       "Select :PID,'T','T',1 from RDB$DATABASE "
                                       "where not exists (select 1 from CoachDetails where Player_ID=:PID)"));
        q.setParam(QStringLiteral("PID"), id);
        q.execute();
    }
    if (!seasonFlags.isEmpty()) {
        // Without a season chosen the rows go to the season of new
        // registrations, and the member's flags with them.
        const int season = d->settings.DefaultSeason != 0 ? d->settings.DefaultSeason : Globals().Idctrl.NewRegSeasonID;
        // The setter must run before the update, which changes only season rows that exist. The
        // update then copies the member's three flags to the row of this club and season.
        d->clubSetter(tr).set(id, clubForRows, 1, season);
        db::Query &q = d->statement(tr, QStringLiteral("Update MemberSeasons Set Player=:P,Coach=:C,Umpire=:U"
                                       " where Player_ID=:PID and Club_ID=:CID and Season_ID=:SID"));
        q.setParams({seasonFlags.at(0), seasonFlags.at(1), seasonFlags.at(2), id, clubForRows, season});
        q.execute();
    }
    // Written last, so the action log gets a row only for a member whose other statements have all
    // succeeded. The action is 5 for a new member and 6 for an updated one.
    d->writeAction(tr, isNew ? 5 : 6, id);

    result.Outcome = isNew ? MemberRowOutcome::Added : MemberRowOutcome::Updated;
    result.PlayerId = id;
    result.Progress = QStringLiteral("Importing record %1").arg(QStringLiteral("%1 %2 %3").arg(row).arg(firstText, surnameText));
    result.LogLine = isNew ? QStringLiteral("%1 Record %2 %3 added. New member id was %4.").arg(logStamp()).arg(row).arg(names).arg(id)
                           : QStringLiteral("%1 Record %2 %3 updated. The member id was %4.").arg(logStamp()).arg(row).arg(names).arg(id);
    // The cuts and unreadable dates share the row's own log line, so a user can see which record
    // lost part of its data.
    if (!notes.isEmpty())
        result.LogLine += QLatin1Char(' ') + notes.join(QLatin1Char(' '));
    return result;
}

QString ImportLogStartLine(const QString &filePath)
{
    return QStringLiteral("Import of %1 started on %2 at %3")
        .arg(filePath, DisplayDate(QDate::currentDate()), QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}

QStringList ImportLogEndLines(const QString &filePath)
{
    return {QString(),
            QStringLiteral("Import of file %1 finished at %2 on %3")
                .arg(filePath, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), DisplayDate(QDate::currentDate())),
            QString(80, QLatin1Char('-')), QString()};
}

// Rows that stood before a failure or a cancel are committed all the same. A failing row is
// reported through the outcome, while a commit that fails is thrown. Refused field definitions are
// thrown too, before a log line exists.
MemberImportOutcome RunMemberImport(db::Connection &conn, const QString &filePath, const office::SheetRows &dataRows,
                                    const QList<ImportField> &fields, const MemberImportSettings &settings,
                                    const MemberImportHooks &hooks)
{
    MemberImportOutcome outcome;
    // The log's lines wait for the commit: a run that never reaches it (the
    // program killed, the machine stopped) leaves no line saying a member
    // was added.
    QStringList logLines;
    auto log = [&](const QString &line) { logLines << line; };
    // Does nothing without a log file name. The lines are cleared once written, so a second call
    // would not repeat them.
    auto writeLog = [&] {
        if (hooks.LogFile.isEmpty())
            return;
        for (const QString &line : std::as_const(logLines))
            AppendToLog(hooks.LogFile, line, false);
        logLines.clear();
    };

    // The whole run is one transaction, each row under a savepoint.
    db::Transaction tr(conn);
    // Declared after the transaction, so it is destroyed before it, along with the statements it
    // prepared there.
    MemberImporter importer(tr, fields, settings);
    importer.setPickMember(hooks.PickMember);
    importer.expectRows(int(dataRows.size()));
    log(ImportLogStartLine(filePath));
    log(QString());
    db::Savepoint rowSave(tr, QStringLiteral("MEMBER_IMPORT_ROW"));

    for (int r = 1; r <= dataRows.size(); ++r) {
        // Asked between rows, so a row is never left half done. If the cancel comes before row 5,
        // LastRow stays 4 and those four rows go on to the commit.
        if (hooks.Cancelled && hooks.Cancelled()) {
            outcome.Cancelled = true;
            break;
        }
        outcome.LastRow = r;
        const QStringList &cells = dataRows.at(r - 1);
        // Set anew for each row, so an undo takes back this row alone, including look-up values it
        // added.
        rowSave.set();
        try {
            const MemberRowResult row = importer.importRow(tr, r, cells);
            // Rejected rows are logged but not counted, so Imported can be lower than LastRow.
            if (row.Outcome == MemberRowOutcome::Added || row.Outcome == MemberRowOutcome::Updated)
                ++outcome.Imported;
            if (hooks.Progress && !row.Progress.isEmpty())
                hooks.Progress(row.Progress);
            log(row.LogLine);
        } catch (const std::exception &e) {
            // The failing row goes; the rows before it stay and are committed.
            rowSave.undo();
            outcome.Error = MessageWithoutStatement(FailureMessage(e));
            outcome.Failed = true;
            log(QStringLiteral("%1 Record %2 %3 %4 failed to import. The message was %5")
                    .arg(logStamp()).arg(r).arg(cells.value(0), cells.value(2), outcome.Error));
            // The first failing row ends the run, and the rows after it are not tried.
            break;
        }
    }

    if (outcome.Failed)
        outcome.Message = QStringLiteral("Import failed after %1 members.\nThe error message was %2")
                              .arg(outcome.LastRow).arg(outcome.Error);
    else if (outcome.Cancelled)
        outcome.Message = QStringLiteral("Import cancelled after %1 members.").arg(outcome.LastRow);
    else
        outcome.Message = QStringLiteral("Import of %1 members successfully completed.").arg(outcome.LastRow);
    // Added before the commit, so if the commit fails, its message stands below the closing lines
    // in the log.
    for (const QString &line : ImportLogEndLines(filePath))
        log(line);
    try {
        // Until this succeeds no member of the run is saved. On failure the collected lines are
        // still written, with a last one saying that none of the members was kept, because the
        // "added" lines above it would otherwise mislead. The error then goes on to the caller.
        tr.commit();
    } catch (const db::DbError &e) {
        log(QStringLiteral("%1 The import could not be saved; no member of it was kept. The message was %2")
                .arg(logStamp(), MessageWithoutStatement(e.message())));
        writeLog();
        throw;
    }
    writeLog();
    if (hooks.Progress)
        hooks.Progress(QStringLiteral("Import complete"));
    return outcome;
}

} // namespace pennant
