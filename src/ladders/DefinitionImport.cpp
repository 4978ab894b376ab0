/*
 * Brings definition files (reports, fixture templates, ladder templates and statistics profiles)
 * into the database. ImportDefinitions lists the files that match a mask, skips those whose
 * recorded date is not older than the file's, and passes the rest one by one to
 * ImportDefinitionFile. That one splits the text into DefinitionLines, picks the import function
 * by a word in the first line, and runs it in one transaction together with the ReportImports row
 * that records the file. The import functions find an existing row by name, gather columns in a
 * RowValues, then update or insert, and write the dependent rows last because these need the key.
 * A file that throws is listed in the result and the next one is still tried.
 */
#include "ladders/DefinitionImport.h"

#include "core/ErrorBox.h"
#include "core/TextDecoding.h"
#include "ladders/LadderSQL.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <stdexcept>

namespace pennant::reports {

namespace {

// A refusal of the file's content, with what and where.
struct BadDefinition : std::runtime_error {
    // The message is held as UTF-8, which is what toStdString gives. ImportDefinitions catches it
    // as a std::exception, so a refused file ends up beside database failures in the result's
    // errors.
    explicit BadDefinition(const QString &why) : std::runtime_error(why.toStdString()) {}
};

// The lines of one definition file and the reading of its keys: a key line
// is "[Key]" as a whole line (case ignored, first occurrence); its value runs
// to the next line beginning with "[" or "###"; empty lines before the first
// non-empty one are dropped.
class DefinitionLines {
public:
    explicit DefinitionLines(const QString &text)
    {
        // CR LF stands first among the alternatives, so a Windows line end counts as one break.
        // With a single CR tried first, every line would be followed by an empty one.
        lines_ = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        // A final line break would otherwise leave an empty last line that counts as an item of
        // the last block. A file of line breaks alone ends with no lines, which
        // ImportDefinitionFile tests for.
        while (!lines_.isEmpty() && lines_.last().isEmpty())
            lines_.removeLast();
    }

    const QStringList &lines() const { return lines_; }

    // The value's lines (empty: the key is missing or its value is empty).
    QStringList value(const QString &key) const
    {
        const QString keyLine = QLatin1Char('[') + key + QLatin1Char(']');
        int at = -1;
        for (int i = 0; i < lines_.size() && at < 0; ++i)
            if (lines_[i].trimmed().compare(keyLine, Qt::CaseInsensitive) == 0)
                at = i;
        // "[FileName]- Delete" names the report of a delete file.
        if (at < 0 && key.compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0)
            for (int i = 0; i < lines_.size() && at < 0; ++i)
                if (lines_[i].startsWith(keyLine, Qt::CaseInsensitive)
                    && lines_[i].mid(keyLine.size()).contains(QLatin1String("delete"), Qt::CaseInsensitive))
                    at = i;
        if (at < 0)
            return {};
        QStringList v;
        // A value has no end mark of its own, so no line of it may begin with "[" or "###": such a
        // line ends the value. The test is on the untrimmed line.
        for (int i = at + 1; i < lines_.size(); ++i) {
            const QString &l = lines_[i];
            if (l.startsWith(u'[') || l.startsWith(QLatin1String("###")))
                break;
            // Empty lines are dropped only while nothing has been collected; later ones belong to
            // the value, so paragraphs of a text block keep their spacing.
            if (v.isEmpty() && l.trimmed().isEmpty())
                continue;
            v << l;
        }
        return v;
    }

    // A single value: the first line; empty when not given.
    QString single(const QString &key) const
    {
        // The line is returned untrimmed; callers that need a bare word or number trim it
        // themselves.
        const QStringList v = value(key);
        return v.isEmpty() ? QString() : v.first();
    }
    // A text block or list: present when its count line is; the lines after it.
    bool block(const QString &key, QStringList &items) const
    {
        // The first line is the count, which is dropped without being compared with the lines that
        // follow. "[Notes]", "2", "a", "b" gives a and b. "[Notes]", "0" gives true with no items,
        // which clears the column through blockText; a missing key gives false and leaves the
        // caller's list as it was.
        const QStringList v = value(key);
        if (v.isEmpty())
            return false;
        items = v.mid(1);
        return true;
    }

private:
    QStringList lines_;
};

// Text that is no number reads as 0, the same as a real 0. Callers that must tell "not given" from
// 0 test the text for empty first.
int toInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A text block as stored: each line ended by CR LF; no lines: null (cleared).
QVariant blockText(const QStringList &lines)
{
    // A null of type text, not an empty string. The column is still listed in the row, so an
    // update overwrites the stored text with null.
    if (lines.isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    QString t;
    for (const QString &l : lines)
        t += l + QStringLiteral("\r\n");
    return t;
}

// Column values to write into one row; the names are this file's own.
struct RowValues {
    // The two lists run in parallel: columns[i] takes values[i]. Change them through set() so that
    // their lengths and order stay equal, since insert and update bind the values by position.
    QStringList columns;
    QVariantList values;
    // Setting a column a second time replaces its value in place. importReport depends on this: it
    // gives defaults first and lets the file's keys override them, and a column named twice would
    // make the statement invalid. Names are compared with case.
    void set(const QString &column, const QVariant &value)
    {
        const int i = int(columns.indexOf(column));
        if (i >= 0) {
            values[i] = value;
            return;
        }
        columns << column;
        values << value;
    }
    // Table and column names are put into the statement as text, so they must come from this
    // code's own lists; the values go as parameters.
    void insert(db::Transaction &tr, const QString &table) const
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        db::exec(tr, QStringLiteral("Insert into %1 (%2) values (%3)").arg(table, columns.join(u','), marks.join(u',')),
                 values);
    }
    // Only the columns that were set are written, so whatever the file does not mention keeps its
    // stored value. With no columns there is nothing to do, and the statement would have an empty
    // set list.
    void update(db::Transaction &tr, const QString &table, const QString &keyColumn, int key) const
    {
        if (columns.isEmpty())
            return;
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral("=?");
        // The key goes last because its mark stands in the where clause, after those of the set
        // list.
        QVariantList params = values;
        params << key;
        db::exec(tr, QStringLiteral("Update %1 set %2 where %3=?").arg(table, sets.join(u','), keyColumn), params);
    }
};

// The next key from an IDCTRL counter, raised past the table's highest key,
// the counter advanced in the file's transaction.
int takeCounter(db::Transaction &tr, const QString &counter, const QString &table, const QString &keyColumn)
{
    // The counter holds the next key to give out. Stored 40 with a highest key of 45 gives 46 and
    // leaves 47; stored 50 with the same table gives 50 and leaves 51. A null counter counts as 0.
    const int stored = db::scalar(tr, QStringLiteral("Select Coalesce(%1,0) from IDCtrl").arg(counter)).toInt();
    const int highest = db::scalar(tr, QStringLiteral("Select Coalesce(Max(%1),0) from %2").arg(keyColumn, table)).toInt();
    const int key = std::max(stored, highest + 1);
    db::exec(tr, QStringLiteral("Update IDCtrl set %1=?").arg(counter), {key + 1});
    return key;
}

// The next value of a generator that no row of the table holds yet.
int takeGenerator(db::Transaction &tr, const QString &generator, const QString &table, const QString &keyColumn)
{
    // An invalid scalar means that no row holds the key. With rows 7 and 8 present and a generator
    // about to give 7, the loop passes over both and returns 9.
    for (;;) {
        const int key = int(db::nextGeneratorValue(tr, generator));
        if (!db::scalar(tr, QStringLiteral("Select 1 from %1 where %2=?").arg(table, keyColumn), {key}).isValid())
            return key;
    }
}

// A missing or empty value leaves the column out of the row: an update keeps what is stored and an
// insert leaves it to the table. A single value can therefore not be cleared by a file, unlike a
// text block.
void setSingle(RowValues &row, const DefinitionLines &d, const QString &key, const QString &column)
{
    const QString v = d.single(key);
    if (!v.isEmpty())
        row.set(column, v);
}

// As setSingle, but the column gets a number; a value that is given and is not a number is stored
// as 0.
void setInteger(RowValues &row, const DefinitionLines &d, const QString &key, const QString &column)
{
    const QString v = d.single(key);
    if (!v.isEmpty())
        row.set(column, toInt(v));
}

// The column is set whenever the key has its count line, even with no text after it, and is then
// cleared to null. Without the key it is left alone.
void setBlock(RowValues &row, const DefinitionLines &d, const QString &key, const QString &column)
{
    QStringList lines;
    if (d.block(key, lines))
        row.set(column, blockText(lines));
}

// Only the very first character counts, and case matters: "True" gives T, while "t", " T" and an
// empty text give F.
QString TF(const QString &text) { return text.startsWith(u'T') ? QStringLiteral("T") : QStringLiteral("F"); }

// Works in two ways. A delete file removes the named report and ends there; any other file adds or
// updates the report row, then its sports and views. Sports and views are only added or updated
// here, so those the file does not name stay in place.
void importReport(db::Transaction &tr, const DefinitionLines &d, WaitProgress &progress)
{
    const QStringList &lines = d.lines();
    // The delete mark is looked for in the second line only and in any case, for example
    // "[FileName]- Delete". The same line then serves DefinitionLines::value as the key line that
    // gives the report's name.
    const bool deleting = lines.size() > 1 && lines[1].toUpper().contains(QLatin1String("[FILENAME]"))
                          && lines[1].toUpper().contains(QLatin1String("DELETE"));
    const QString fileName = d.single(QStringLiteral("FileName")).trimmed();
    if (fileName.isEmpty())
        throw BadDefinition(QStringLiteral("The report file names no report ([FileName] is missing or empty)."));

    // Both sides are upper-cased, so a report is found again when its file name differs only in
    // case. The name is later written in the spelling of the file.
    db::Query find(tr, QStringLiteral("Select Report_ID,IsCustom from Reports where Upper(FileName)=?"));
    find.setParam(0, fileName.toUpper());
    find.open();
    const bool exists = !find.eof();
    int reportId = exists ? find.asInt(0) : 0;
    const QString isCustom = exists && !find.isNull(1) ? find.asString(1) : QString();
    find.close();

    if (deleting) {
        // Only a report with IsCustom "F" is deleted; one with "T" or null stays. In that case,
        // and when the report does not exist, nothing changes, but the caller still records the
        // file as processed.
        if (exists && isCustom == QLatin1String("F")) {
            progress.setLine(1, QStringLiteral("Deleting report ") + fileName);
            // The dependent rows go first, so that at no point does a view or sport row refer to a
            // report that is gone.
            db::exec(tr, QStringLiteral("Delete from ReportViews where ReportID=?"), {reportId});
            db::exec(tr, QStringLiteral("Delete from ReportSports where ReportID=?"), {reportId});
            db::exec(tr, QStringLiteral("Delete from Reports where Report_ID=?"), {reportId});
        }
        return;
    }

    RowValues row;
    if (!exists) {
        progress.setLine(1, QStringLiteral("Adding report ") + fileName);
        reportId = takeCounter(tr, QStringLiteral("Reports"), QStringLiteral("Reports"), QStringLiteral("Report_ID"));
        row.set(QStringLiteral("Report_ID"), reportId);
        // These starting values are for a new report only. On an update they are not set, so the
        // access count and the menu setting of the existing report survive the import.
        row.set(QStringLiteral("Times_Accessed"), 0);
        row.set(QStringLiteral("ShowOnMenu"), QStringLiteral("T"));
        row.set(QStringLiteral("MyReport"), QStringLiteral("F"));
        row.set(QStringLiteral("MemberReport"), QStringLiteral("F"));
        row.set(QStringLiteral("GameReport"), QStringLiteral("F"));
    } else {
        progress.setLine(1, QStringLiteral("Updating report ") + fileName);
    }
    progress.processEvents();
    row.set(QStringLiteral("FileName"), fileName);
    for (const char *k : {"Name", "Name_EN", "Name_FR", "Name_ES", "Title", "Title_EN", "Title_FR", "Title_ES"})
        setSingle(row, d, QString::fromLatin1(k), QString::fromLatin1(k));
    for (const char *k : {"Notes", "Notes_EN", "Notes_FR", "Notes_ES", "Preset_Filters", "Export_Options"})
        setBlock(row, d, QString::fromLatin1(k), QString::fromLatin1(k));
    // The key is accepted with a blank or an underscore, and the blank form wins when both have a
    // value. "Param Details" below is read by the same rule.
    QString level = d.single(QStringLiteral("Security Level"));
    if (level.isEmpty())
        level = d.single(QStringLiteral("Security_Level"));
    if (!level.isEmpty())
        row.set(QStringLiteral("Security_Level"), toInt(level));
    setInteger(row, d, QStringLiteral("Category"), QStringLiteral("Category"));
    for (const char *k : {"IsCustom", "Param_Reqd", "Export", "Mail_Merge"})
        setSingle(row, d, QString::fromLatin1(k), QString::fromLatin1(k));
    QStringList details;
    if (d.block(QStringLiteral("Param Details"), details) || d.block(QStringLiteral("Param_Details"), details))
        row.set(QStringLiteral("Param_Details"), blockText(details));
    // One key carries both flags: "T,F" is split at the comma into MemberReport T and GameReport
    // F. Without a comma only MemberReport is set, and GameReport keeps its default or stored
    // value.
    const QString kinds = d.single(QStringLiteral("MemberReport,GameReport"));
    if (!kinds.isEmpty()) {
        const int comma = int(kinds.indexOf(u','));
        if (comma >= 0) {
            row.set(QStringLiteral("MemberReport"), TF(kinds.left(comma)));
            row.set(QStringLiteral("GameReport"), TF(kinds.mid(comma + 1)));
        } else {
            row.set(QStringLiteral("MemberReport"), TF(kinds));
        }
    }
    // The report row is written before its sports and views because their rows carry its
    // Report_ID.
    if (exists)
        row.update(tr, QStringLiteral("Reports"), QStringLiteral("Report_ID"), reportId);
    else
        row.insert(tr, QStringLiteral("Reports"));

    QStringList sports;
    if (d.block(QStringLiteral("Sports"), sports)) {
        db::Query has(tr, QStringLiteral("Select 1 from ReportSports where ReportID=? and SportID=?"));
        db::Query add(tr, QStringLiteral("Insert into ReportSports (ReportID,SportID) values (?,?)"));
        // The check runs before every insert in the same transaction, so it also sees the rows
        // added by earlier turns, and a sport listed twice is added once. Both queries are
        // prepared once and reused with new parameters.
        for (const QString &item : sports) {
            const int sport = toInt(item);
            has.setParams({reportId, sport});
            has.open();
            const bool there = !has.eof();
            has.close();
            if (!there) {
                add.setParams({reportId, sport});
                add.execute();
            }
        }
    }

    const QString views = d.single(QStringLiteral("Views"));
    if (!views.isEmpty()) {
        const int n = toInt(views);
        // The count sets how far the numbered keys are read: 3 looks for ViewName1 to ViewName3. A
        // number without a name is passed over and does not end the loop.
        for (int i = 1; i <= n; ++i) {
            const QString no = QString::number(i);
            const QString name = d.single(QStringLiteral("ViewName") + no);
            if (name.isEmpty())
                continue;
            // A view is matched by its name within this report, not by its number in the file; an
            // invalid result means that it is new.
            const QVariant viewNo =
                db::scalar(tr, QStringLiteral("Select ViewNo from ReportViews where ReportID=? and Upper(Name)=?"),
                           {reportId, name.toUpper()});
            RowValues view;
            setSingle(view, d, QStringLiteral("ViewDescription") + no, QStringLiteral("Description"));
            const QString params = d.single(QStringLiteral("ParamsReqd") + no);
            if (!params.isEmpty())
                view.set(QStringLiteral("ParamsReqd"), TF(params));
            setBlock(view, d, QStringLiteral("ReportFilter") + no, QStringLiteral("ReportFilter"));
            if (viewNo.isValid()) {
                // The key here has two columns, so RowValues::update cannot be used and the
                // statement is built by hand. ReportID and ViewNo follow the column values in the
                // order of their marks. A view given by name alone has nothing to update.
                if (!view.columns.isEmpty()) {
                    QVariantList params2 = view.values;
                    params2 << reportId << viewNo;
                    QStringList sets;
                    for (const QString &c : view.columns)
                        sets << c + QStringLiteral("=?");
                    db::exec(tr, QStringLiteral("Update ReportViews set %1 where ReportID=? and ViewNo=?")
                                     .arg(sets.join(u',')),
                             params2);
                }
            } else {
                // View numbers count within one report: the first view gets 1, and after 1 to 3
                // the next gets 4. The insert below is visible to the next turn, so two new views
                // in one file get different numbers.
                const int next =
                    db::scalar(tr, QStringLiteral("Select Coalesce(Max(ViewNo),0)+1 from ReportViews where ReportID=?"),
                               {reportId})
                        .toInt();
                view.set(QStringLiteral("ReportID"), reportId);
                view.set(QStringLiteral("ViewNo"), next);
                view.set(QStringLiteral("Name"), name);
                view.insert(tr, QStringLiteral("ReportViews"));
            }
        }
    }
}

// The ladder column list the writer gives, and the older one.
const QString LadderHeader = QStringLiteral(
    "(Ladder_ID,Field_ID,Sort_Field,Sort_Order,Field_Order,Sort_Direction,Display,Display_EN,Display_FR,Display_ES,"
    "Decpts)");
// Assumed when the file has no [FieldHeaders]. After Ladder_ID is taken off it expects seven
// values in a line, where the newer list expects ten.
const QString OlderLadderHeader =
    QStringLiteral("(Ladder_ID,Field_ID,Sort_Field,Sort_Order,Field_Order,Sort_Direction,Display,DecPts)");

// One "[Fields]" item read as comma-separated SQL literals: a number, a text
// in single (or, in older files, double) quotes with the quote doubled
// inside, or nothing (null). Anything else refuses the item.
QVariantList readLiterals(const QString &item)
{
    // Each turn of the outer loop reads one value and then the comma after it. For example
    // 5,'Team''s',,2 gives the number 5, the text Team's, a null and the number 2.
    QVariantList values;
    int i = 0;
    const int n = int(item.size());
    for (;;) {
        while (i < n && item[i] == u' ')
            ++i;
        if (i < n && (item[i] == u'\'' || item[i] == u'"')) {
            // The opening quote is remembered, so the other kind of quote inside the text is an
            // ordinary character.
            const QChar quote = item[i++];
            QString text;
            for (;;) {
                if (i >= n)
                    throw BadDefinition(QStringLiteral("The ladder column \"%1\" has a text without its closing quote.")
                                            .arg(item));
                if (item[i] == quote) {
                    // Two quotes in a row stand for one in the text, and both are stepped over; a
                    // single one ends the text. Commas before that end belong to the text.
                    if (i + 1 < n && item[i + 1] == quote) {
                        text += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += item[i++];
            }
            values << text;
        } else {
            const int start = i;
            while (i < n && item[i] != u',')
                ++i;
            const QString token = item.mid(start, i - start).trimmed();
            if (token.isEmpty()) {
                // Nothing between two commas, or after a last comma, is a null that keeps its
                // place. "5," therefore gives two values, and the count checked in importLadder
                // stays in step with the columns.
                values << QVariant();
            } else {
                bool ok = false;
                // Only whole numbers are accepted; 1.5 or an unquoted word refuses the item, and
                // with it the file.
                const qlonglong v = token.toLongLong(&ok);
                if (!ok)
                    throw BadDefinition(
                        QStringLiteral("The ladder column \"%1\" holds \"%2\", which is neither a number nor a quoted text.")
                            .arg(item, token));
                values << v;
            }
        }
        while (i < n && item[i] == u' ')
            ++i;
        if (i >= n)
            break;
        // After a closing quote only blanks may come before the comma, so 'a'b is refused here. An
        // unquoted value has already run up to its comma or the end.
        if (item[i] != u',')
            throw BadDefinition(QStringLiteral("The ladder column \"%1\" cannot be read after \"%2\".")
                                    .arg(item, item.left(i)));
        ++i;
    }
    return values;
}

// The whole column list is read and checked before the first write. The template row is then added
// or updated, while its columns and sports are replaced entirely by those in the file.
void importLadder(db::Transaction &tr, const DefinitionLines &d, WaitProgress &progress)
{
    const QString description = d.single(QStringLiteral("Description"));
    if (description.isEmpty())
        throw BadDefinition(QStringLiteral("The ladder file names no template ([Description] is missing or empty)."));
    QString header = d.single(QStringLiteral("FieldHeaders")).trimmed();
    const bool older = header.isEmpty();
    // The header must equal a known list apart from case. This matters beyond the reading, because
    // its names go into the insert statement as text.
    if (older)
        header = OlderLadderHeader;
    else if (header.compare(LadderHeader, Qt::CaseInsensitive) != 0)
        throw BadDefinition(QStringLiteral("The ladder file's [FieldHeaders] \"%1\" is not a known column list.").arg(header));
    // The brackets around the list are cut off, then it is split into names that match the values
    // of each line by position.
    QStringList columns = header.mid(1, header.size() - 2).split(u',');
    columns.removeFirst();  // Ladder_ID is this database's key

    QStringList fields;
    d.block(QStringLiteral("Fields"), fields);
    QList<QVariantList> rows;
    for (const QString &raw : fields) {
        // A line without a comma, such as an empty one at the end of the block, is no column
        // definition and is skipped without an error.
        if (!raw.contains(u','))
            continue;
        const QVariantList values = readLiterals(raw);
        if (values.size() != columns.size())
            throw BadDefinition(QStringLiteral("The ladder column \"%1\" has %2 values where %3 are expected.")
                                    .arg(raw)
                                    .arg(values.size())
                                    .arg(columns.size()));
        for (int c = 0; c < columns.size(); ++c) {
            // Sort_Field, Sort_Direction and the Display columns need a quoted text, the others a
            // number. A null fits either kind. This catches lines that have the right number of
            // values but in the wrong places.
            const bool textColumn = columns[c].compare(QLatin1String("Sort_Field"), Qt::CaseInsensitive) == 0
                                    || columns[c].compare(QLatin1String("Sort_Direction"), Qt::CaseInsensitive) == 0
                                    || columns[c].startsWith(QLatin1String("Display"), Qt::CaseInsensitive);
            if (!values[c].isNull() && textColumn != (values[c].typeId() == QMetaType::QString))
                throw BadDefinition(QStringLiteral("The ladder column \"%1\" gives %2 a value of the wrong kind.")
                                        .arg(raw, columns[c]));
        }
        rows << values;
    }

    // An existing template is matched by its description in any case and keeps its Ladder_ID, so
    // rows elsewhere that hold this key remain tied to it.
    const QVariant found =
        db::scalar(tr, QStringLiteral("Select Ladder_ID from LadderTypes where Upper(Description)=?"), {description.toUpper()});
    int ladderId = found.toInt();
    RowValues row;
    if (found.isValid()) {
        progress.setLine(1, QStringLiteral("Updating ladder template ") + description);
    } else {
        progress.setLine(1, QStringLiteral("Adding ladder template ") + description);
        ladderId = takeGenerator(tr, QStringLiteral("GEN_LADDERTYPE_ID"), QStringLiteral("LadderTypes"),
                                 QStringLiteral("Ladder_ID"));
        row.set(QStringLiteral("Ladder_ID"), ladderId);
    }
    progress.processEvents();
    row.set(QStringLiteral("Description"), description);
    for (const char *k : {"Description_EN", "Description_FR", "Description_ES", "Abbreviation"})
        setSingle(row, d, QString::fromLatin1(k), QString::fromLatin1(k));
    // Locked and Report_Name are set on updates as well as on new templates, so an import resets
    // both.
    row.set(QStringLiteral("Locked"), QStringLiteral("F"));
    row.set(QStringLiteral("Report_Name"), QStringLiteral("CustomladderPtrt_O.rpt"));
    if (found.isValid())
        row.update(tr, QStringLiteral("LadderTypes"), QStringLiteral("Ladder_ID"), ladderId);
    else
        row.insert(tr, QStringLiteral("LadderTypes"));

    // The old columns are removed and the file's written afresh, because the lines carry no key by
    // which single ones could be matched. A file without [Fields] leaves the template with no
    // columns.
    db::exec(tr, QStringLiteral("Delete from LadderStruct where Ladder_ID=?"), {ladderId});
    for (const QVariantList &values : rows) {
        RowValues field;
        field.set(QStringLiteral("Ladder_ID"), ladderId);
        for (int c = 0; c < columns.size(); ++c)
            field.set(columns[c], values[c]);
        // The older list has no Display_EN, so its one display text is stored there too; the
        // French and Spanish columns are left out of the insert.
        if (older)
            field.set(QStringLiteral("Display_EN"), values[columns.indexOf(QStringLiteral("Display"))]);
        field.insert(tr, QStringLiteral("LadderStruct"));
    }
    RebuildLadderSetup(tr, ladderId);

    // Here the sports are replaced, unlike those of a report: a file without [LadderSports] leaves
    // the template with none.
    db::exec(tr, QStringLiteral("Delete from LadderSports where LadderID=?"), {ladderId});
    QStringList sports;
    d.block(QStringLiteral("LadderSports"), sports);
    QList<int> added;
    for (const QString &item : sports) {
        const int sport = toInt(item);
        // The stored rows have just been deleted, so repeats can only come from the file itself,
        // and the list in memory is enough to drop them.
        if (added.contains(sport))
            continue;
        added << sport;
        db::exec(tr, QStringLiteral("Insert into LadderSports (LadderID,SportID) values (?,?)"), {ladderId, sport});
    }
}

void importFixture(db::Transaction &tr, const DefinitionLines &d, WaitProgress &progress)
{
    const QString name = d.single(QStringLiteral("Name"));
    if (name.isEmpty())
        throw BadDefinition(QStringLiteral("The fixture file names no template ([Name] is missing or empty)."));
    // When several templates share the name, the one with the lowest FixtureID is updated and the
    // others stay untouched.
    const QVariant found =
        db::scalar(tr, QStringLiteral("Select First 1 FixtureID from Fixtures where Upper(Name)=? order by FixtureID"),
                   {name.toUpper()});
    int fixtureId = found.toInt();
    RowValues row;
    if (found.isValid()) {
        progress.setLine(1, QStringLiteral("Updating Fixture template ") + name);
    } else {
        progress.setLine(1, QStringLiteral("Adding fixture template ") + name);
        // The new key comes from the IDCtrl counter, which takeCounter raises past the highest
        // stored key, so it cannot meet an existing template.
        fixtureId = takeCounter(tr, QStringLiteral("Fixtures"), QStringLiteral("Fixtures"), QStringLiteral("FixtureID"));
        row.set(QStringLiteral("FixtureID"), fixtureId);
    }
    progress.processEvents();
    row.set(QStringLiteral("Name"), name);
    for (const char *k : {"Name_EN", "Name_FR", "Name_ES"})
        setSingle(row, d, QString::fromLatin1(k), QString::fromLatin1(k));
    for (const char *k : {"CompetitorNumber", "CompStyle", "RoundInc", "Byes"})
        setInteger(row, d, QString::fromLatin1(k), QString::fromLatin1(k));
    setBlock(row, d, QStringLiteral("Method"), QStringLiteral("Method"));
    if (found.isValid())
        row.update(tr, QStringLiteral("Fixtures"), QStringLiteral("FixtureID"), fixtureId);
    else
        row.insert(tr, QStringLiteral("Fixtures"));
}

// The profile row is added, or updated when the name exists, and its statistics are then replaced
// by the five lists of the file. A statistic's display name is not in the file; it is looked up in
// StatCodes by code type, sport and code.
void importStatProfile(db::Transaction &tr, const DefinitionLines &d, WaitProgress &progress)
{
    const QString name = d.single(QStringLiteral("Name"));
    if (name.isEmpty())
        throw BadDefinition(QStringLiteral("The statistics profile file names no profile ([Name] is missing or empty)."));
    const QVariant found =
        db::scalar(tr, QStringLiteral("Select First 1 ProfileID from StatProfile where Upper(Name)=? order by ProfileID"),
                   {name.toUpper()});
    int profileId = found.toInt();
    RowValues row;
    if (found.isValid()) {
        progress.setLine(1, QStringLiteral("Updating Stats Profile ") + name);
    } else {
        progress.setLine(1, QStringLiteral("Adding Stats Profile ") + name);
        profileId = takeGenerator(tr, QStringLiteral("GEN_STATPROFILE_ID"), QStringLiteral("StatProfile"),
                                  QStringLiteral("ProfileID"));
        row.set(QStringLiteral("ProfileID"), profileId);
        // Set for a new profile only; an existing one keeps its own Advanced value.
        row.set(QStringLiteral("Advanced"), QStringLiteral("F"));
    }
    progress.processEvents();
    row.set(QStringLiteral("Name"), name);
    for (const char *k : {"Name_EN", "Name_FR", "Name_ES"})
        setSingle(row, d, QString::fromLatin1(k), QString::fromLatin1(k));
    setInteger(row, d, QStringLiteral("Sport"), QStringLiteral("SportID"));
    if (found.isValid())
        row.update(tr, QStringLiteral("StatProfile"), QStringLiteral("ProfileID"), profileId);
    else
        row.insert(tr, QStringLiteral("StatProfile"));

    db::exec(tr, QStringLiteral("Delete from StatDefinition where ProfileID=?"), {profileId});
    const int sport = toInt(d.single(QStringLiteral("Sport")));
    db::Query codeName(tr, QStringLiteral("Select Name from StatCodes where CodeType=? and SportID=? and CodeID=?"));
    db::Query add(tr, QStringLiteral("Insert into StatDefinition (ProfileID,CodeType,CodeID,DisplayOrder,CnvCode,"
                                     "DisplayNo,DisplayName,Calc,UploadToWeb) values (?,?,?,?,'ST',?,?,?,?)"));
    // Each pair ties a list's key in the file to the CodeType under which its statistics are
    // looked up and stored.
    const std::pair<int, const char *> lists[] = {{-4, "Player Match Stats"},
                                                  {-5, "Team Match Stats"},
                                                  {-6, "Player Round Stats"},
                                                  {-7, "Player Season Stats"},
                                                  {-8, "Team Season Stats"}};
    for (const auto &[codeType, key] : lists) {
        // Declared inside the loop because block() leaves the list untouched when the key is
        // missing; a shared one would carry the previous list's items into this code type.
        QStringList items;
        d.block(QString::fromLatin1(key), items);
        // The position in the list, counted from 0, becomes DisplayOrder. An item that is left out
        // leaves a gap, and the order of the others holds.
        for (int p = 0; p < items.size(); ++p) {
            const QStringList parts = items[p].split(u',');
            // Gives one flag of the line, or the default when the line is too short; a field that
            // is present but empty stays empty. Control characters become blanks, so that trimming
            // also removes them at the ends.
            const auto part = [&](int i, const QString &missing) {
                if (i >= parts.size())
                    return missing;
                QString t = parts[i];
                for (QChar &c : t)
                    if (c.unicode() < 32)
                        c = u' ';
                return t.trimmed();
            };
            // A line is code, number to display, Calc, UploadToWeb, and only the code is needed.
            // "12" alone gives code 12 with 10, F and T; "12,5,T" gives 5, T and T.
            const int codeId = parts.size() > 0 ? toInt(parts[0]) : 0;
            const int displayNo = parts.size() > 1 ? toInt(parts[1]) : 10;
            codeName.setParams({codeType, sport, codeId});
            codeName.open();
            QString display = codeName.eof() || codeName.isNull(0) ? QString() : codeName.asString(0);
            codeName.close();
            // In the player round list the display name also tells how many are shown: a display
            // number of 5 appends " - Top 5". A code with no name in StatCodes then has only this
            // suffix.
            if (codeType == -6)
                display += QStringLiteral(" - Top ") + QString::number(displayNo);
            // The name is cut after the suffix has been added, so what is stored is never longer
            // than 50 characters.
            add.setParams({profileId, codeType, codeId, p, displayNo, display.left(50),
                           part(2, QStringLiteral("F")), part(3, QStringLiteral("T"))});
            try {
                add.execute();
            } catch (const db::DbError &) {
                // a statistic the profile cannot hold (a repeated code, a bad
                // flag) is left out; the engine has undone that statement only
            }
        }
    }
}

// The words are tried in this order and the first found decides: a line with both "report" and
// "ladder" is a report. An empty result means no known kind.
QString kindOf(const QString &firstLine)
{
    const QString l = firstLine.toLower();
    for (const char *k : {"report", "fixture", "ladder", "statprofile"})
        if (l.contains(QLatin1String(k)))
            return QString::fromLatin1(k);
    return {};
}

QString failureText(const QString &fileName, const QString &why)
{
    return QStringLiteral("An error has occurred importing file %1. The error message is %2").arg(fileName, why);
}

// Files are stamped to the millisecond; the database keeps that.
QDateTime fileDateOf(const QFileInfo &file)
{
    QDateTime t = file.lastModified();
    // A file without a readable time gets a fixed early date. It is imported while it has no
    // history, and skipped once any later or equal date is recorded.
    if (!t.isValid())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return t;
}

} // namespace

// The folder is dropped and the rest upper-cased, cut to 50 characters with the prefix included,
// and trimmed. ImportDefinitions compares this with the upper-cased, trimmed names from
// ReportImports, so both sides must keep the same form.
QString DefinitionHistoryName(const QString &historyPrefix, const QString &fileName)
{
    return (historyPrefix + QFileInfo(fileName).fileName()).toUpper().left(50).trimmed();
}

void ImportDefinitionFile(db::Connection &conn, const QString &fileName, const QString &historyName,
                          const QDateTime &fileDate, WaitProgress &progress)
{
    QFile file(fileName);
    // The file is read before the transaction is opened, so an unreadable one fails without
    // touching the database.
    if (!file.open(QIODevice::ReadOnly))
        throw BadDefinition(QStringLiteral("The file cannot be read: %1").arg(file.errorString()));
    const DefinitionLines d(DecodeText(file.readAll()));
    file.close();

    // The definition and its history row belong to one transaction. When an import function
    // throws, the history row is not reached, so the next run tries the file again.
    db::inAction(conn, [&](db::Transaction &tr) {
        const QString kind = d.lines().isEmpty() ? QString() : kindOf(d.lines().first());
        // The import functions need content after the heading line. A file of no known kind is let
        // through even when it has only one line, since nothing is imported from it.
        if (!kind.isEmpty() && d.lines().size() < 2)
            throw BadDefinition(QStringLiteral("The file holds no definition after its first line."));
        if (kind == QLatin1String("report"))
            importReport(tr, d, progress);
        else if (kind == QLatin1String("fixture"))
            importFixture(tr, d, progress);
        else if (kind == QLatin1String("ladder"))
            importLadder(tr, d, progress);
        else if (kind == QLatin1String("statprofile"))
            importStatProfile(tr, d, progress);
        // Also reached for empty files, files of no known kind and delete files that found nothing
        // to delete, so these are not processed again until their date is newer.
        db::exec(tr, QStringLiteral("Insert into ReportImports (ReportFile,ImportDate) values (?,?)"), {historyName, fileDate});
    });
}

// Failures within a file, and in the counter update, are collected in the result. A failure while
// reading the history is not caught here and passes to the caller.
DefinitionImportResult ImportDefinitions(db::Connection &conn, const QString &pathMask, const QString &historyPrefix,
                                         WaitProgress &progress)
{
    DefinitionImportResult result;
    const QFileInfo mask(pathMask);
    const QDir folder = mask.dir();
    // Hidden and system files are included. The sorting by name fixes the order of processing,
    // which matters when two files define the same template: the later name wins.
    const QFileInfoList files = folder.entryInfoList(QStringList{mask.fileName()},
                                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name);

    // The latest processing of every name, read at once, and whether the
    // fixture counter is behind the templates already stored.
    QHash<QString, QDateTime> latest;
    bool counterBehind = false;
    db::readOnly(conn, [&](db::Transaction &tr) {
        // The counter is behind when it is null or below the highest FixtureID plus 1: with a
        // highest ID of 20, a counter of 12 is behind and 21 is not.
        counterBehind = db::scalar(tr, QStringLiteral("Select 1 from IDCtrl where Fixtures is null or Fixtures<(Select "
                                                      "Max(FixtureID)+1 from Fixtures)"))
                            .isValid();
        if (!files.isEmpty()) {
            // Every import adds a row, so a name can occur many times; only its latest date
            // decides whether the file is due.
            db::Query q(tr, QStringLiteral("Select Upper(ReportFile),Max(ImportDate) from ReportImports group by 1"));
            for (q.open(); !q.eof(); q.next())
                if (!q.isNull(0) && !q.isNull(1))
                    latest.insert(q.asString(0).trimmed(), q.asDateTime(1));
        }
    });
    // The fixture counter follows the templates already stored, only upwards.
    if (counterBehind) {
        // Has a transaction of its own, so a failure is only noted and the files are still
        // imported. The statement repeats the condition, so a counter raised since the check is
        // not lowered.
        try {
            db::inAction(conn, [](db::Transaction &tr) {
                db::exec(tr, QStringLiteral("Update IDCtrl set Fixtures=(Select Max(FixtureID)+1 from Fixtures) "
                                            "where Fixtures is null or Fixtures<(Select Max(FixtureID)+1 from Fixtures)"));
            });
        } catch (const db::DbError &e) {
            result.errors << e.message();
        }
    }

    bool shown = false;
    for (const QFileInfo &info : files) {
        const QString full = folder.filePath(info.fileName());
        const QString history = DefinitionHistoryName(historyPrefix, info.fileName());
        const QDateTime date = fileDateOf(info);
        const auto last = latest.constFind(history);
        // An equal date counts as already processed, so an unchanged file is skipped. A file put
        // in place with a date older than the recorded one is skipped too.
        if (last != latest.constEnd() && last->isValid() && *last >= date)
            continue;
        // The heading appears only when a first file is due; a run with nothing to import leaves
        // the progress display untouched.
        if (!shown) {
            progress.setLine(0, QStringLiteral("Processing update config files, please wait"));
            shown = true;
        }
        progress.processEvents();
        try {
            ImportDefinitionFile(conn, full, history, date, progress);
            result.applied << full;
            // Keeps the table in step with the row just stored, so a later file in this run with
            // the same history name is compared with this date. A failed file leaves it unchanged.
            latest.insert(history, date);
        } catch (const std::exception &e) {
            result.failed << full;
            result.errors << failureText(full, FailureMessage(e));
        }
    }
    return result;
}

} // namespace pennant::reports
