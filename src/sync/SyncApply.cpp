/*
 * Writes the sections of a synchronisation file into the local tables, steered by a profile's rows
 * in SyncData and SyncFields. ApplySyncText has the file planned into sections and gives each to
 * one Applier, all in the caller's transaction. A section's format line must come before its data,
 * since prepare loads from it the table, key and column rules. For a data line, applyRow finds the
 * local row, writeValue collects the changed columns and post inserts or updates. A failing line
 * is counted and logged and the next one goes on, while ImportSyncFile refuses the whole file for
 * it.
 */
#include "sync/SyncApply.h"

#include "core/DateHelpers.h"
#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/SqlHelpers.h"
#include "core/Logs.h"
#include "core/TextDecoding.h"
#include "core/ShellHelpers.h"
#include "core/TextHelpers.h"
#include "ladders/CompSportDefaults.h"
#include "members/MembershipPackage.h"
#include "maintenance/fixups/Fixups.h"
#include "sync/SyncOnlineIds.h"
#include "sync/SyncSections.h"

#include "platform/dialogs/Dialogs.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Savepoint.h>
#include <platform/db/StatementCache.h>
#include <platform/db/Statements.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace pennant::sync {

namespace {

// Areas whose unchanged rows (same time stamp) are passed over.
bool stampedArea(int area)
{
    // Area 1 is not in the list because applyRow also looks at its NationalID before passing a row
    // over. Rows of other areas left out, such as 16 and 19, are worked through field by field
    // even when the stamp is the same.
    static const QSet<int> areas{2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 17, 20, 21, 22, 23, 25, 26, 27};
    return areas.contains(area);
}

enum class Kind { Text, Integer, Float, BigInt, Date, Timestamp, Other };

// writeValue picks its comparison and its rule for empty text by this kind. Numeric counts as
// Float because it is compared as a double. A type not listed becomes Other, which writeValue
// fills only through a lookup.
Kind kindOf(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Char:
    case db::FieldType::VarChar:
    case db::FieldType::TextBlob: return Kind::Text;
    case db::FieldType::SmallInt:
    case db::FieldType::Integer: return Kind::Integer;
    case db::FieldType::Numeric:
    case db::FieldType::Float:
    case db::FieldType::Double: return Kind::Float;
    case db::FieldType::BigInt: return Kind::BigInt;
    case db::FieldType::Date: return Kind::Date;
    case db::FieldType::Timestamp: return Kind::Timestamp;
    default: return Kind::Other;
    }
}

// Blanks around the number are allowed, but the rest must be a number as a whole: " 42 " gives 42,
// while "42a" and an empty text give the fallback.
qint64 numberOr(const QString &text, qint64 otherwise)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : otherwise;
}

// The row of a line: what the table holds (upper-case column names) and what the line wrote.
struct Row
{
    bool isNew = false;
    bool changed = false;
    // Starts as the stored row and takes in what the line sets, so later fields see the values of
    // earlier ones.
    QVariantMap current;
    // Only these columns go into the insert or update.
    QVariantMap written;
    QVariantList key;        // the key condition's values as the row was found

    QVariant value(const QString &column) const { return current.value(column); }
    // Fills both maps, so value() returns the new content at once and post finds it. It does not
    // compare with the old value: a caller that wants to avoid a needless update has to check
    // first.
    void set(const QString &column, const QVariant &v)
    {
        current.insert(column, v);
        written.insert(column, v);
        changed = true;
    }
};

struct FormatField
{
    QString column;          // local column, upper case; empty: not written
    bool lookup = false;
    QString formula;         // download formula
};

class Applier
{
public:
    Applier(db::Transaction &tr, int profileId, const SyncApplyOptions &options)
        : m_tr(tr), m_profile(profileId), m_options(options)
    {
        // The code becomes part of column names such as Name_EN in prepare and afterText, so it
        // has to be a plain identifier, and EN is used when it is not. Only its first three
        // characters count.
        m_language = (options.languageCode.isEmpty() ? Globals().InterfaceLanguage : options.languageCode).left(3);
        if (!IsPlainIdentifier(m_language))
            m_language = QStringLiteral("EN");
    }

    void applySection(const PlannedSection &section, SyncApplyResult &result);

private:
    void log(const QString &line, bool stamped)
    {
        if (!m_options.logFile.isEmpty())
            AppendToLog(m_options.logFile, line, stamped);
    }
    bool prepare(const QString &formatLine);
    void applyConfigurationLine(int area, const QString &line, const QStringList &fields);
    bool applyRow(const QStringList &fields, SyncApplyResult &result);
    db::Query &query(const QString &sql) { return m_queries(m_tr, sql); }
    // Gives the first column of the first row, or an invalid QVariant when there is no row.
    // Callers that convert the result to a number therefore get 0 for "not found".
    QVariant single(const QString &sql, const QVariantList &params)
    {
        db::Query &q = query(sql);
        q.setParams(params);
        q.open();
        const QVariant v = q.eof() ? QVariant() : q.asVariant(0);
        q.close();
        return v;
    }
    // 0 means that no row carries this online ID. The table and column names are pasted into the
    // SQL, so they must be identifiers and never text from a file line; the ID itself goes in as a
    // parameter.
    qint64 localKey(const QString &table, const QString &keyColumn, qint64 onlineId)
    {
        return single(QStringLiteral("Select %1 from %2 where OnlineID=:OID").arg(keyColumn, table), {onlineId})
            .toLongLong();
    }
    // A download formula: a select of the local key with :VALUE for the value; 0 when it finds none.
    qint64 lookUp(const QString &formula, const QVariant &value)
    {
        db::Query &q = query(formula);
        // The formula text comes from SyncFields. One that is not a select is not run and counts
        // as nothing found.
        if (q.kind() != db::StatementKind::Select)
            return 0;
        q.setParam(QStringLiteral("VALUE"), value);
        q.open();
        const qint64 local = q.eof() ? 0 : q.asInt64(0);
        q.close();
        return local;
    }
    // A column's place in the format line is also its place in the data lines. The result is -1
    // when the section does not bring the column.
    int formatIndex(const QString &name) const
    {
        for (int i = 0; i < m_format.size(); ++i)
            if (m_format[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // Line breaks written as tags become CR LF and double quotes are dropped, so a quoted "Hall
    // 2<br>Gate B" is stored as two lines without quotes. applyRow passes a field through here
    // before it reads or compares it.
    static QString cleaned(const QString &text)
    {
        QString t = text;
        t.replace(QLatin1String("<br>"), QLatin1String("\r\n"));
        t.replace(QLatin1String("<BR>"), QLatin1String("\r\n"));
        t.remove(QLatin1Char('"'));
        return t;
    }
    void writeValue(Row &row, const FormatField &field, const QString &text, int &memberTypeChange);
    void afterText(Row &row, const QString &column);
    void post(Row &row);

    db::Transaction &m_tr;
    int m_profile;
    // Held by reference, so the options must live as long as the Applier.
    const SyncApplyOptions &m_options;
    QString m_language;
    db::StatementCache m_queries;

    // the section being applied
    int m_area = 0;
    // True only after prepare has accepted a format line of the current section; until then data
    // lines are skipped.
    bool m_ready = false;
    QString m_table;
    QHash<QString, Kind> m_columns;
    QString m_primaryKey;
    QString m_generator;
    // Kept in the order of the set-up's key condition, which is the order in which applyRow
    // supplies the key values.
    QStringList m_keyColumns;
    QStringList m_format;
    QList<FormatField> m_fields;
};

// Loads the area's set-up and checks the names found there before they are pasted into SQL. It
// returns false when the area, its table or its key condition cannot be used. m_ready then stays
// false, and applySection skips the data lines that follow.
bool Applier::prepare(const QString &formatLine)
{
    m_ready = false;
    m_format = FormatColumns(formatLine);
    db::Query area(m_tr, QStringLiteral("Select TblName, PrimaryKey, GeneratorName, KeyField from SyncData "
                                        "where ProfileID=:PID and AreaID=:AID"));
    area.setParam(QStringLiteral("PID"), m_profile);
    area.setParam(QStringLiteral("AID"), m_area);
    area.open();
    if (area.eof())
        return false;
    // Only the first word counts: "Teams t" gives TEAMS, so an alias after the table name is
    // dropped.
    m_table = area.asString(0).trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    m_primaryKey = area.asString(1).trimmed().toUpper();
    m_generator = area.asString(2).trimmed();
    QString keyField = area.asString(3).trimmed();
    area.close();
    if (!IsPlainIdentifier(m_table))
        return false;

    m_columns.clear();
    {
        // The condition matches no row and the statement is only prepared, not opened, since just
        // the column names and types are wanted.
        db::Query shape(m_tr, QStringLiteral("select * from %1 where 1=0").arg(m_table));
        shape.prepare();
        for (int i = 0; i < shape.fieldCount(); ++i)
            m_columns.insert(shape.field(i).name.toUpper(), kindOf(shape.field(i).type));
    }
    if (m_columns.isEmpty())
        return false;
    // An unusable primary key or generator does not make the area unusable: post then inserts
    // without drawing a key value.
    if (!m_primaryKey.isEmpty() && (!IsPlainIdentifier(m_primaryKey) || !m_columns.contains(m_primaryKey)))
        m_primaryKey.clear();
    if (!IsPlainIdentifier(m_generator))
        m_generator.clear();

    // the key condition: column=:param joined by "and"
    static const QRegularExpression leadingWhere(QStringLiteral("^where\\s+"),
                                                 QRegularExpression::CaseInsensitiveOption);
    keyField.remove(leadingWhere);
    static const QRegularExpression part(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9_$]*)\\s*=\\s*:[A-Za-z0-9_]+\\s*$"));
    m_keyColumns.clear();
    for (const QString &piece : keyField.split(QRegularExpression(QStringLiteral("\\s+and\\s+"),
                                                                  QRegularExpression::CaseInsensitiveOption))) {
        // "where CompID=:C and GroupNo=:G" gives COMPID and GROUPNO. The parameter names are
        // dropped, so only the order matters. A piece of another form refuses the area, because a
        // condition understood only in part could reach more rows than the one meant.
        const auto m = part.match(piece);
        if (!m.hasMatch() || !m_columns.contains(m.captured(1).toUpper()))
            return false;
        m_keyColumns << m.captured(1).toUpper();
    }
    if (m_keyColumns.isEmpty())
        return false;

    // each format column's local column and rules
    db::Query fields(m_tr, QStringLiteral("Select FldDesc, FldName, IsLookup, DownloadFormula from SyncFields "
                                          "where ProfileID=:PID and AreaID=:AID order by FieldID"));
    fields.setParam(QStringLiteral("PID"), m_profile);
    fields.setParam(QStringLiteral("AID"), m_area);
    struct Setup
    {
        QString column;
        bool lookup;
        QString formula;
    };
    QHash<QString, Setup> byName;
    for (fields.open(); !fields.eof(); fields.next()) {
        const QString name = fields.asString(0).trimmed().toUpper();
        // When a description occurs twice, the entry with the lower FieldID wins, as the rows come
        // in that order.
        if (!byName.contains(name))
            byName.insert(name, {fields.asString(1).trimmed(), fields.asString(2).startsWith(QLatin1Char('T')),
                                 fields.isNull(3) ? QString() : fields.asString(3).trimmed()});
    }
    m_fields.clear();
    for (const QString &name : m_format) {
        FormatField f;
        const auto it = byName.constFind(name.toUpper());
        // A format column without set-up, with the formula IGNORE, or naming a column the table
        // lacks keeps an empty local column, and applyRow then passes over its field.
        if (it != byName.cend() && it->formula.toUpper() != QLatin1String("IGNORE")) {
            QString column = it->column;
            // In area 14 these two texts have a column for each language: with the language EN,
            // Name goes to NAME_EN.
            if (m_area == 14 && (column.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 ||
                                 column.compare(QLatin1String("Abbrev"), Qt::CaseInsensitive) == 0))
                column += QLatin1Char('_') + m_language;
            column = column.toUpper();
            if (IsPlainIdentifier(column) && m_columns.contains(column)) {
                f.column = column;
                f.lookup = it->lookup;
                f.formula = it->formula;
            }
        }
        // Added for columns that are not written too, so that m_fields[i] still belongs to field i
        // of a data line.
        m_fields << f;
    }
    m_ready = true;
    return true;
}

// Area 102 gets the line unsplit, the others its fields. Area 101 does not come here, because
// applySection hands over that section as a whole.
void Applier::applyConfigurationLine(int area, const QString &line, const QStringList &fields)
{
    switch (area) {
    case 0: ApplyOnlineIDMapping(m_tr, m_profile, fields); break;
    case 100: ApplyCodeTypePermissions(m_tr, fields); break;
    case 102: ApplyNatConfigLine(m_tr, line); break;
    default: break;
    }
}

// Works through the lines in file order. Format lines only load rules; other lines are guarded one
// at a time, so a bad line does not stop the ones after it.
void Applier::applySection(const PlannedSection &section, SyncApplyResult &result)
{
    m_area = section.areaId;
    m_ready = false;
    if (section.areaId != 0 && !IsConfigurationArea(section.areaId))
        log(QStringLiteral("Processing section %1...").arg(section.name), false);

    db::Savepoint savepoint(m_tr, QStringLiteral("SYNC_LINE"));
    // Runs one piece of work under the savepoint, so a failing line can be undone without losing
    // the lines before it. The work returns true when it wrote a row, which raises linesWritten.
    // An exception derived from std::exception ends here: the first one is kept for the user, and
    // each goes to the log.
    const auto guarded = [&](const QString &line, const std::function<bool()> &work) {
        try {
            if (savepoint.run(work))
                ++result.linesWritten;
        } catch (const std::exception &e) {
            ++result.linesFailed;
            const auto *dbError = dynamic_cast<const db::DbError *>(&e);
            // The line first: what follows the engine's words (its statement)
            // is not shown to the user.
            const QString failure =
                line + QStringLiteral("\r\n") + (dbError ? dbError->message() : QString::fromStdString(e.what()));
            if (result.firstFailure.isEmpty())
                result.firstFailure = failure;
            log(failure, true);
        }
    };

    // The lines of this section are handed over together, so they succeed or fail as one and count
    // as a single line.
    if (section.areaId == 101) {
        guarded(section.name, [&] {
            MapMemberFieldNames(m_tr, section.lines);
            return true;
        });
        return;
    }
    const qsizetype count = section.lines.size();
    if (count == 1 && m_options.progress)
        m_options.progress(QStringLiteral("  0 of 0"));
    for (qsizetype i = 0; i < count; ++i) {
        const QString &line = section.lines[i];
        if (i >= 1 && m_options.progress)
            m_options.progress(QStringLiteral("  %1%  %2 of %3")
                                   .arg(qRound(double(i) * 100 / double(count - 1)))
                                   .arg(i)
                                   .arg(count - 1));
        if (i == count - 1 && count > 1)
            log(QStringLiteral("%1 of %2 processed").arg(i).arg(count - 1), false);
        if (line.contains(QLatin1String("##Format:"))) {
            if (!IsConfigurationArea(section.areaId) && !prepare(line))
                log(QStringLiteral("Section %1 cannot be applied: its set-up does not fit this database.")
                        .arg(section.name),
                    true);
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (IsConfigurationArea(section.areaId)) {
            // Returning false keeps configuration lines out of linesWritten; their failures are
            // still counted.
            guarded(line, [&] {
                applyConfigurationLine(section.areaId, line, fields);
                return false;
            });
        } else if (m_ready && section.areaId >= 1 && section.areaId <= 27 && section.areaId != 24) {
            guarded(line, [&] { return applyRow(fields, result); });
        }
    }
}

// Works out the local key from the online IDs in a way that depends on the area, reads the row,
// gathers the changes in a Row and posts once. True means that a row was inserted or updated.
// False is the normal answer for an unchanged row or a line that cannot be placed, while errors
// travel as exceptions to applySection.
bool Applier::applyRow(const QStringList &fields, SyncApplyResult &result)
{
    // A line may have fewer fields than its format line; a missing one reads as an empty text.
    const auto field = [&](int i) { return i >= 0 && i < fields.size() ? fields[i] : QString(); };
    QSet<int> keyPositions;
    QVariantList key;
    qint64 onlineId = -1;
    // what a new row starts with
    QVariantMap start;
    qint64 club = -1;

    if (m_area == 16) {
        const int o = formatIndex(QStringLiteral("OnlineID")), t = formatIndex(QStringLiteral("TeamOnlineID")),
                  c = formatIndex(QStringLiteral("CompOnlineID"));
        if (o < 0 || t < 0 || c < 0)
            return false;
        keyPositions = {o, t, c};
        onlineId = numberOr(cleaned(field(o)), -1);
        // A competitor already known by its online ID supplies its own key from the table.
        // Otherwise the key is built from the local competition and team, which must both exist.
        db::Query &found = query(QStringLiteral("Select CompID, CompetitorID, GroupNo, CompetitorNo from Competitors "
                                                "where OnlineID=:OID"));
        found.setParam(0, onlineId);
        found.open();
        if (!found.eof()) {
            key = {found.asInt(0), found.asInt(1), found.asInt(2)};
        } else {
            const qint64 comp = localKey(QStringLiteral("COMP"), QStringLiteral("COMP_ID"),
                                         numberOr(cleaned(field(c)), -1));
            const qint64 team = localKey(QStringLiteral("TEAMS"), QStringLiteral("TEAM_ID"),
                                         numberOr(cleaned(field(t)), -1));
            found.close();
            if (comp == 0 || team == 0)
                return false; // a competitor of a competition or team this database does not hold
            // The next free number in the competition: after a highest CompetitorNo of 7 it is 8,
            // and in a competition without competitors it is 1.
            const int next = single(QStringLiteral("Select Coalesce(Max(CompetitorNo),0)+1 from Competitors "
                                                   "where CompID=:C"),
                                    {comp})
                                 .toInt();
            // The start values repeat the key because the field loop skips the key positions and
            // an insert holds only what was set. Without them the new row would lack its
            // competition and team.
            key = {comp, team, -1};
            start = {{"COMPID", comp}, {"COMPETITORID", team}, {"GROUPNO", -1}, {"COMPETITORNO", next}};
        }
        found.close();
    } else if (m_area == 15 || m_area == 18) {
        const int o = formatIndex(QStringLiteral("OnlineID")), f = formatIndex(QStringLiteral("FieldID"));
        if (o < 0 || f < 0)
            return false;
        keyPositions = {o, f};
        onlineId = numberOr(cleaned(field(o)), -1);
        key = {numberOr(cleaned(field(f)), -9999)};
    } else if (m_area == 27) {
        const int o = formatIndex(QStringLiteral("OnlineID")), c = formatIndex(QStringLiteral("ClubOnlineID"));
        if (o < 0 || c < 0)
            return false;
        keyPositions = {o, c};
        onlineId = numberOr(cleaned(field(o)), -1);
        const qint64 k = onlineId > 0 ? localKey(QStringLiteral("MEMBERSEASONS"), QStringLiteral("MEMBERSEASON_ID"),
                                                 onlineId)
                                      : 0;
        // -9999 takes the place of a key that was not found, so that the select further down comes
        // back empty and the row counts as new.
        key = {k == 0 ? -9999 : k};
        const qint64 clubOnline = numberOr(cleaned(field(c)), 0);
        // A missing club, or one this database does not hold, gives 0 and not NULL.
        club = clubOnline == 0 ? 0 : localKey(QStringLiteral("CLUBS"), QStringLiteral("CLUB_ID"), clubOnline);
    } else if (m_area == 6) {
        const int o = formatIndex(QStringLiteral("OnlineID")), m = formatIndex(QStringLiteral("MemberOnlineID"));
        if (o < 0 || m < 0)
            return false;
        keyPositions = {o, m};
        onlineId = numberOr(cleaned(field(o)), -1);
        qint64 k = 0;
        if (onlineId > 0) {
            k = localKey(QStringLiteral("PLAYERDETAILS"), QStringLiteral("PLAYER_ID"), onlineId);
            const qint64 member = numberOr(cleaned(field(m)), 0);
            // Player details not known by their own online ID are looked for through the member.
            // The member's PLAYER_ID then finds an existing details row or becomes the key of a
            // new one.
            if (k == 0 && member > 0)
                k = localKey(QStringLiteral("PLAYRAW"), QStringLiteral("PLAYER_ID"), member);
        }
        key = {k == 0 ? -9999 : k};
        start = {{"PLAYER_ID", key.first()}};
    } else {
        // the member financials (19) are members' rows too; the "Changes" section leaves them out
        const AreaTable target = m_area == 19 ? AreaTable{QStringLiteral("PLAYRAW"), QStringLiteral("PLAYER_ID")}
                                              : SyncAreaTable(m_area);
        if (target.table.isEmpty())
            return false;
        // In these areas the online ID is the first field of a line, whatever the format line
        // calls it.
        keyPositions = {0};
        onlineId = numberOr(cleaned(field(0)), -1);
        if (onlineId < 0)
            return false;
        const qint64 k = localKey(target.table, target.keyColumn, onlineId);
        key = {k == 0 ? -9999 : k};
    }
    // Key values are matched to key columns by position alone, so a set-up with a different number
    // of key columns cannot be applied.
    if (key.size() != m_keyColumns.size())
        return false;

    // the local row
    Row row;
    row.key = key;
    QStringList conditions;
    for (const QString &c : m_keyColumns)
        conditions << c + QStringLiteral("=?");
    const QString where = conditions.join(QLatin1String(" and "));
    {
        db::Query &read = query(QStringLiteral("select * from %1 where %2").arg(m_table, where));
        read.setParams(key);
        read.open();
        if (read.eof()) {
            row.isNew = true;
        } else {
            for (int i = 0; i < read.fieldCount(); ++i)
                row.current.insert(read.field(i).name.toUpper(), read.asVariant(i));
        }
        read.close();
    }
    if (row.isNew) {
        // These two areas only update rows that are already here; a line with an unknown FieldID
        // is passed over.
        if (m_area == 15 || m_area == 18)
            return false;
        // A new row counts as changed from the start, so the test before post lets it through even
        // when no field differs from empty.
        row.changed = true;
        for (auto it = start.cbegin(); it != start.cend(); ++it)
            if (m_columns.contains(it.key()))
                row.set(it.key(), it.value());
    }
    // The club field is a key position, which the field loop skips, so its local key has to be set
    // here.
    if (m_area == 27 && m_columns.contains(QStringLiteral("CLUB_ID")))
        row.set(QStringLiteral("CLUB_ID"), club);
    // The row may have been found by something other than its online ID, such as its FieldID or
    // its member, so the ID is filled in or put right here.
    if (m_columns.contains(QStringLiteral("ONLINEID")) &&
        (row.isNew || row.value(QStringLiteral("ONLINEID")).isNull() ||
         row.value(QStringLiteral("ONLINEID")).toLongLong() != onlineId))
        row.set(QStringLiteral("ONLINEID"), onlineId);

    // unchanged since the service's stamp: passed over
    if (!row.isNew) {
        // LASTUPDATED is stored in local time, so it is turned back into a UTC stamp text before
        // it is compared with the field.
        const int stamp = formatIndex(QStringLiteral("TimeStamp"));
        const QVariant stored = row.value(QStringLiteral("LASTUPDATED"));
        if (stamp >= 0 && stored.isValid() &&
            cleaned(field(stamp)).trimmed() == UtcStampText(stored.toDateTime())) {
            if (stampedArea(m_area))
                return false;
            // A member with an unchanged stamp is passed over only when the line brings a
            // NationalID that is empty or equal to the stored one. With a different number, or a
            // format without that column, the fields are worked through as usual.
            if (m_area == 1) {
                const int national = formatIndex(QStringLiteral("NationalID"));
                if (national >= 0) {
                    const QString text = cleaned(field(national));
                    if (text.isEmpty() || text == row.value(QStringLiteral("NATIONALID")).toString())
                        return false;
                }
            }
        }
    }

    // Receives the local key of a newly assigned member type from writeValue; 0 means that no
    // package has to be applied.
    int memberTypeChange = 0;
    // The shorter list sets the end: surplus fields are ignored, and missing ones leave their
    // columns untouched. The order of the fields counts, since writeValue and afterText read
    // columns that were set earlier in the same line.
    for (int i = 0; i < fields.size() && i < m_fields.size(); ++i) {
        if (keyPositions.contains(i) || m_fields[i].column.isEmpty())
            continue;
        writeValue(row, m_fields[i], cleaned(fields[i]), memberTypeChange);
    }
    if (!row.changed)
        return false;
    post(row);

    // This follows the post because the competition's row has to exist first. A COMP_ID drawn from
    // the generator is already in the row, as post stores it through set(). A sport of 0 or NULL
    // falls back to the default sport.
    if (m_area == 11 && row.isNew) {
        const int sport = row.value(QStringLiteral("SPORT_ID")).toInt();
        InitCompFromSport(m_tr, row.value(QStringLiteral("COMP_ID")).toInt(), sport > 0 ? sport : Globals().DefaultSport);
    }
    // The package is applied after the post, when the member's row already holds the new type.
    // Clearing the type leaves the number at 0, so no package follows.
    if (m_area == 1 && memberTypeChange > 0) {
        const int player = row.value(QStringLiteral("PLAYER_ID")).toInt();
        result.updatedMembers << player;
        ApplyMemberPackage(m_tr, player, memberTypeChange);
    }
    return true;
}

// Puts one field into the row by the first rule that fits: lookup, then formula, then the kind of
// the column. Outside the lookups a value is set only when it differs from the current one, which
// lets applyRow leave out an update that would change nothing.
void Applier::writeValue(Row &row, const FormatField &f, const QString &text, int &memberTypeChange)
{
    const QString &column = f.column;
    const Kind kind = m_columns.value(column, Kind::Other);
    const QVariant current = row.value(column);
    if (f.lookup) {
        qint64 local = 0;
        const qint64 online = numberOr(text, 0);
        if (online != 0) {
            // The table depends on the row's ENTITYTYPE, which must be stored already or come
            // earlier in the line. With type 3 the online ID is turned into a TEAM_ID from TEAMS;
            // a type not in the list leaves the result at 0.
            if (m_area == 9 && column == QLatin1String("ENTITYID")) {
                static const QHash<int, std::pair<const char *, const char *>> entities{
                    {2, {"CLUBS", "CLUB_ID"}}, {3, {"TEAMS", "TEAM_ID"}}, {4, {"GROUNDS", "GROUND_ID"}},
                    {5, {"COMP", "COMP_ID"}}};
                const auto it = entities.constFind(row.value(QStringLiteral("ENTITYTYPE")).toInt());
                if (it != entities.cend())
                    local = localKey(QString::fromLatin1(it->first), QString::fromLatin1(it->second), online);
            } else if (!f.formula.isEmpty()) {
                local = lookUp(f.formula, online);
            }
        } else if (m_area == 1 && column == QLatin1String("PASSPORTPLACEOFISSUEID") && !text.trimmed().isEmpty() &&
                   !f.formula.isEmpty()) {
            // This field can hold a text in place of an online ID. numberOr makes 0 of it, and the
            // formula then searches by the text itself.
            local = lookUp(f.formula, text);
        }
        // Unlike the other lookups this one is compared first, because a new type also sets off
        // the package in applyRow. A type that is not found clears the column.
        if (column == QLatin1String("MEMBERTYPEID")) {
            if (!current.isNull() && current.toLongLong() == local)
                return;
            row.set(column, local == 0 ? QVariant() : QVariant(local));
            if (local != 0)
                memberTypeChange = int(local);
            return;
        }
        // Three columns take 0 when nothing was found, the other lookups NULL. There is no
        // comparison with the current value, so a line that fills a lookup column leads to an
        // update even when the key is the same.
        if (local == 0)
            row.set(column, (column == QLatin1String("COMP_ID") || column == QLatin1String("PLAYER_ID") ||
                             column == QLatin1String("ENTITYID"))
                                ? QVariant(0)
                                : QVariant());
        else
            row.set(column, local);
        return;
    }
    // The formula sees the field as VALUE. Its result is used for text and whole-number columns; a
    // column of another kind stays as it is.
    if (!f.formula.isEmpty()) {
        const QString value = EvaluateStatFormula(f.formula, QStringLiteral("VALUE=") + text, QLatin1Char('T')).toString();
        if (kind == Kind::Text) {
            if (value.isEmpty()) {
                if (!current.isNull())
                    row.set(column, QVariant());
            } else if (current.toString() != value || current.isNull()) {
                row.set(column, value);
            }
            afterText(row, column);
        } else if (kind == Kind::Integer || kind == Kind::BigInt) {
            const qint64 n = numberOr(value, 0);
            if (current.isNull() || current.toLongLong() != n)
                row.set(column, n);
        }
        return;
    }
    switch (kind) {
    case Kind::Text:
        if (text.isEmpty()) {
            if (!current.isNull())
                row.set(column, QVariant());
        } else if (current.isNull() || current.toString() != text) {
            row.set(column, text);
        }
        // Called even when the text is unchanged, so that a dependent column such as COUNTRYID can
        // still be filled or corrected.
        afterText(row, column);
        break;
    case Kind::Integer:
    case Kind::BigInt:
        if (text.trimmed().isEmpty()) {
            if (!current.isNull())
                row.set(column, QVariant());
        } else {
            // Text that is no number counts as 0. A NULL also reads as 0, so an incoming "0"
            // leaves a NULL Integer column alone, while a BigInt column gets the 0 written.
            const qint64 n = numberOr(text, 0);
            if ((kind == Kind::BigInt && current.isNull()) || current.toLongLong() != n)
                row.set(column, n);
        }
        break;
    case Kind::Float:
        if (text.trimmed().isEmpty()) {
            if (!current.isNull())
                row.set(column, QVariant());
        } else {
            const double d = ParseFloatDef(text, 0);
            if (current.toDouble() != d)
                row.set(column, d);
        }
        break;
    case Kind::Date:
    case Kind::Timestamp:
        if (column == QLatin1String("LASTUPDATED")) {
            const QString stamp = text.trimmed();
            // With no stamp in the line, or the one already stored, the column stays as it is.
            if (stamp.isEmpty() || (current.isValid() && UtcStampText(current.toDateTime()) == stamp))
                break;
            try {
                row.set(column, UtcToLocalNow(StampToDateTime(stamp)));
            } catch (const std::exception &) {
                // a stamp that is no time leaves the column
            }
        } else if (text.trimmed().isEmpty() || text.trimmed() == QLatin1String("0000-00-00")) {
            if (!current.isNull())
                row.set(column, QVariant());
        } else {
            // Only the first ten characters count: "2024-05-03 18:30:00" is read as 3 May 2024,
            // and a Timestamp column gets that day at midnight. Days alone are compared, so a
            // stored time on the same day is kept. A date that does not exist clears the column.
            const QDate date = QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
            if (!date.isValid()) {
                if (!current.isNull())
                    row.set(column, QVariant());
            } else if (current.isNull() || current.toDate() != date) {
                row.set(column, kind == Kind::Date ? QVariant(date) : QVariant(QDateTime(date, QTime(0, 0))));
            }
        }
        break;
    case Kind::Other: break;
    }
}

// Keeps columns that depend on a text column in step with it. It reads the text from the row, so
// it has to run after the field itself was set.
void Applier::afterText(Row &row, const QString &column)
{
    // In area 3 a new row takes its NAME as LADDER_NAME too, and a LADDER_NAME field later in the
    // line can replace it. The copy the other way, from LADDER_NAME to NAME, is not tied to an
    // area or to new rows.
    if (m_area == 3 && row.isNew && column == QLatin1String("NAME") && m_columns.contains(QStringLiteral("LADDER_NAME")))
        row.set(QStringLiteral("LADDER_NAME"), row.value(column));
    if (column == QLatin1String("LADDER_NAME") && m_columns.contains(QStringLiteral("NAME")) &&
        row.value(QStringLiteral("NAME")) != row.value(column))
        row.set(QStringLiteral("NAME"), row.value(column));
    if (m_area == 1 && (column == QLatin1String("COUNTRY") || column == QLatin1String("PASSPORTCOUNTRY") ||
                        column == QLatin1String("COUNTRYOB"))) {
        // COUNTRY leads to COUNTRYID and PASSPORTCOUNTRY to PASSPORTCOUNTRYID. The country is
        // searched by its name in the chosen language, in upper case on both sides; an empty or
        // unknown name clears the ID.
        const QString idColumn = column + QStringLiteral("ID");
        if (!m_columns.contains(idColumn))
            return;
        const QVariant text = row.value(column);
        QVariant id;
        if (!text.isNull())
            id = single(QStringLiteral("Select CountryID from Countries where Upper(Name_%1)=:CNT").arg(m_language),
                        {text.toString().toUpper()});
        if (row.value(idColumn) != id)
            row.set(idColumn, id);
    }
}

// Writes the collected columns in a single statement. The map is sorted by column name, so lines
// that set the same columns give the same SQL text, and the cached statement can serve them again.
void Applier::post(Row &row)
{
    if (row.isNew) {
        // A key brought by the line or the start values is kept; otherwise the next generator
        // value is taken.
        if (!m_primaryKey.isEmpty() && !m_generator.isEmpty() && !row.written.contains(m_primaryKey))
            row.set(m_primaryKey, db::nextGeneratorValue(m_tr, m_generator));
        if (m_area == 22) {
            if (m_columns.contains(QStringLiteral("CTYPE")))
                row.set(QStringLiteral("CTYPE"), 3);
            // Names the line did not bring are copied from the member's own row. This needs
            // PLAYER_ID, so it can only happen after the fields have been worked through.
            const QVariant player = row.value(QStringLiteral("PLAYER_ID"));
            for (const char *name : {"SURNAME", "FIRST_NAME"}) {
                const QString c = QString::fromLatin1(name);
                if (m_columns.contains(c) && row.value(c).isNull())
                    row.set(c, single(QStringLiteral("Select %1 from Playraw where Player_ID=:PID").arg(c), {player}));
            }
        }
        // Columns that were not set are left out of the insert, so the table's own defaults apply
        // to them.
        QStringList columns, marks;
        QVariantList values;
        for (auto it = row.written.cbegin(); it != row.written.cend(); ++it) {
            columns << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        db::Query &q = query(QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(m_table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        q.setParams(values);
        q.execute();
        return;
    }
    QStringList sets, conditions;
    QVariantList values;
    for (auto it = row.written.cbegin(); it != row.written.cend(); ++it) {
        sets << it.key() + QStringLiteral("=?");
        values << it.value();
    }
    if (sets.isEmpty())
        return;
    for (const QString &c : m_keyColumns)
        conditions << c + QStringLiteral("=?");
    // The placeholders go by position, so the key values must follow the new column values. They
    // are the key as it was found, which still reaches the row when one of its key columns is
    // itself being changed.
    values += row.key;
    db::Query &q = query(QStringLiteral("update %1 set %2 where %3")
                             .arg(m_table, sets.join(QLatin1Char(',')), conditions.join(QLatin1String(" and "))));
    q.setParams(values);
    q.execute();
}

// Sets a Firebird context variable that triggers can read, or removes it by passing NULL. It
// belongs to the current transaction, so work in other transactions does not see it.
void setSkipTriggers(db::Transaction &tr, bool skip)
{
    db::Query q(tr, QStringLiteral("select RDB$SET_CONTEXT('USER_TRANSACTION', 'PENNANT_SKIP_TRIGGERS', ?) "
                                   "from RDB$DATABASE"));
    q.setParam(0, skip ? QVariant(QStringLiteral("1")) : QVariant());
    q.open();
    q.close();
}

} // namespace

// Commit and rollback are left to the caller. Lines that failed do not throw, so the caller has to
// look at linesFailed in the result.
SyncApplyResult ApplySyncText(db::Transaction &tr, int profileId, const QStringList &fileLines,
                              const SyncApplyOptions &options)
{
    QList<SyncArea> areas;
    {
        db::Query q(tr, QStringLiteral("Select AreaID, AreaName from SyncData where ProfileID=:PID "
                                       "order by ProcessOrder, AreaID"));
        q.setParam(QStringLiteral("PID"), profileId);
        for (q.open(); !q.eof(); q.next())
            areas.append({q.asInt(0), q.asString(1).trimmed()});
    }
    const QList<PlannedSection> plan = PlanSyncFile(fileLines, areas);
    const auto status = [&](const QString &line) {
        if (options.status)
            options.status(line);
    };
    SyncApplyResult result;
    // The context variable lives in a transaction, so one must be running before it is set.
    tr.ensureStarted();
    setSkipTriggers(tr, true);
    try {
        Applier applier(tr, profileId, options);
        for (const PlannedSection &section : plan) {
            switch (section.areaId) {
            case 0: status(QStringLiteral("Changes")); break;
            case 102: status(QStringLiteral("Processing National Configuration section...")); break;
            case 100: status(QStringLiteral("Processing National Configuration codes section...")); break;
            case 101: status(QStringLiteral("Processing compulsory fields section...")); break;
            default: status(section.name); break;
            }
            applier.applySection(section, result);
        }
    } catch (...) {
        // The transaction is the caller's and may be used further after the error, so the variable
        // is cleared before the exception goes on.
        setSkipTriggers(tr, false);
        throw;
    }
    setSkipTriggers(tr, false);
    return result;
}

// The file is read and decoded as a whole first, so one that cannot be opened is refused before a
// table is touched.
SyncApplyResult ProcessSyncFile(db::Transaction &tr, int profileId, const QString &fileName,
                                const SyncApplyOptions &options)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw SyncFileRefused(QStringLiteral("The synchronisation file %1 cannot be read: %2")
                                  .arg(fileName, file.errorString()));
    return ApplySyncText(tr, profileId, ReplyLines(DecodeText(file.readAll())), options);
}

// The merge comes after the action, when the rows of the file are in place. linesFailed is not
// examined here, only handed back, whereas ImportSyncFile turns it into a refusal.
SyncApplyResult ProcessSyncFile(db::Connection &conn, int profileId, const QString &fileName,
                                const SyncApplyOptions &options)
{
    const SyncApplyResult result = db::inAction(
        conn, [&](db::Transaction &tr) { return ProcessSyncFile(tr, profileId, fileName, options); });
    fixups::MergeDuplicateOnlineIDs(conn);
    return result;
}

QString ImportLogFileName(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.fileName().chopped(suffix.size() + 1);
    return info.dir().filePath(base + QStringLiteral(" import log") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

// Imports a file completely or not at all: the commit is reached only when no line failed.
// Refusals from reading, from failed lines and from the database get the same message, which names
// the log.
void ImportSyncFile(db::Connection &conn, const QString &fileName, int profileId, const SyncApplyOptions &options)
{
    if (!QFileInfo(fileName).isFile())
        throw EPYCException(QStringLiteral("The import sync file %1 does not exist").arg(fileName));
    SyncApplyOptions importOptions = options;
    // Set on a copy, so the caller's options stay as they are; a log file named there is replaced
    // for this import.
    importOptions.logFile = ImportLogFileName(fileName);
    const auto refuse = [&](const QString &what) {
        // One call fills in the three texts together, so a "%2" inside a file name or a failure
        // text is not taken for a placeholder.
        throw EPYCException(QStringLiteral("The import sync file %1 was not applied; nothing was changed.\n%2\n"
                                           "The import log is %3.")
                                .arg(QDir::toNativeSeparators(fileName), what,
                                     QDir::toNativeSeparators(importOptions.logFile)));
    };
    try {
        // Hand-built: a file with lines that failed ends without a commit and is refused, not thrown.
        db::Transaction tr(conn);
        db::TransactionGuard guard(tr);
        const SyncApplyResult result = ProcessSyncFile(tr, profileId, fileName, importOptions);
        if (result.linesFailed > 0) {
            // One file, one action: a line that cannot be written keeps the whole file out.
            AppendToLog(importOptions.logFile,
                        QStringLiteral("%1 line(s) could not be written; the file was not applied.")
                            .arg(result.linesFailed),
                        true);
            refuse(QStringLiteral("%1 line(s) could not be written, the first: %2")
                              .arg(result.linesFailed)
                              .arg(result.firstFailure));
        }
        guard.commit();
    } catch (const SyncFileRefused &e) {
        refuse(e.text);
    } catch (const db::DbError &e) {
        refuse(e.message());
    }
    // The import is committed by now. An error in the merge must therefore stay outside the
    // handlers above, whose message says that nothing was changed.
    fixups::MergeDuplicateOnlineIDs(conn);
    if (ui::dialogs().confirm(QStringLiteral("Processing of synchronisation import file complete, would you like to "
                                             "view the import log file now?")))
        ShellOpenDocument(importOptions.logFile);
}

} // namespace pennant::sync
