/*
 * Turns rows of the fixture, ladder, report and statistics profile tables into text files that
 * hold one definition each. Each export function fills a DefinitionText inside one db::readOnly
 * call, then hands it to writeDefinition after that call has returned, so a question to the user
 * does not keep the reading open. The order of the calls on DefinitionText is the order of the
 * keys in the file. A value that cannot be carried does not stop the reading: it is noted in the
 * DefinitionText, and writeDefinition raises it before it touches the disk. When the row does not
 * exist, the function returns false without any message.
 */
#include "reports/DefinitionFiles.h"

#include "reports/ReportExportOptions.h"

#include "core/EPYCException.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace pennant::reports {

namespace {

// The file is opened without QIODevice::Text, so these two characters reach it unchanged on every
// platform.
const QString CrLf = QStringLiteral("\r\n");

// The text of one definition, key by key. The first value a reader would cut
// (a line beginning with "[" or "###", a line break in a single value) is
// remembered as the refusal; the text is then not to be written.
class DefinitionText {
public:
    // The kind goes into both markers: "Ladder" gives "###Ladder_Start###" here and
    // "###Ladder_End###" in finish().
    explicit DefinitionText(const QString &kind) : kind_(kind) { text_ = QStringLiteral("###%1_Start###").arg(kind) + CrLf; }

    // The line break test comes before the test in line(), so a value that fails both is reported
    // for its line break.
    void single(const QString &key, const QString &value)
    {
        keyLine(key);
        oneLine(key, value);
        line(key, value);
    }
    // Refuses a line break in a value that must stay one line.
    void oneLine(const QString &key, const QString &value)
    {
        if (value.contains(u'\r') || value.contains(u'\n'))
            refuse(QStringLiteral("The definition file was not written: the value of %1 holds a line break, which a "
                                  "single value cannot carry.")
                       .arg(key));
    }
    // Writes the key, a count and that many lines. "a\r\nb\r\n" becomes the count 2 with the lines
    // "a" and "b": the break at the end closes the last line and does not open a third.
    void block(const QString &key, const QString &text)
    {
        keyLine(key);
        // Empty text still gets its key and a count of 0, so the key is present in the file
        // whether or not the column holds something.
        if (text.isEmpty()) {
            text_ += QStringLiteral("0") + CrLf;
            return;
        }
        // CR LF stands first in the pattern so that it counts as one break; with a single CR tried
        // first, each CR LF would add an empty line and raise the count.
        QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        // Drops one empty piece at the end only. "a\n\n" splits into "a", "" and "", and keeps "a"
        // and one empty line, count 2.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        items(key, lines);
    }
    // The items are tested only for how they begin. A line break inside an item would make the
    // count wrong, so items that can hold one go through oneLine() first.
    void list(const QString &key, const QStringList &values)
    {
        keyLine(key);
        items(key, values);
    }
    // A line of its own under the key before it ("[Views]" and its count).
    void count(const QString &key, int n)
    {
        keyLine(key);
        text_ += QString::number(n) + CrLf;
    }
    // Does not look at the refusal; writeDefinition tests that before it calls this.
    QString finish() const { return text_ + QStringLiteral("###%1_End###").arg(kind_) + CrLf + CrLf; }
    const QString &refusal() const { return refusal_; }

private:
    void keyLine(const QString &key) { text_ += key + CrLf; }
    void items(const QString &key, const QStringList &values)
    {
        // The count is taken from the list itself and written before the items, so the two agree
        // as long as an item is a single line.
        text_ += QString::number(values.size()) + CrLf;
        for (const QString &v : values)
            line(key, v);
    }
    void line(const QString &key, const QString &value)
    {
        // Applies to single values, block lines and list items alike. The text goes on growing
        // after a refusal, which does no harm because a refused text is not written. The message
        // quotes at most 40 characters of the line.
        if (value.startsWith(u'[') || value.startsWith(QStringLiteral("###")))
            refuse(QStringLiteral("The definition file was not written: the value of %1 has a line beginning with "
                                  "\"[\" or \"###\" (\"%2\"), which would end the value early.")
                       .arg(key, value.left(40)));
        text_ += value + CrLf;
    }
    void refuse(const QString &why)
    {
        // Later refusals are dropped, so the user is told of the first bad value in file order.
        if (refusal_.isEmpty())
            refusal_ = why;
    }
    QString kind_, text_, refusal_;
};

// A null and a column the query does not return both give an empty string, so a misspelt field
// name shows up as an empty value and not as an error.
QString text(const db::Query &q, const QString &field)
{
    const int i = q.fieldIndex(field);
    return i < 0 || q.isNull(i) ? QString() : q.asString(i);
}

// The column's text as stored (blocks keep their blanks).
QString memo(const db::Query &q, const QString &field)
{
    const int i = q.fieldIndex(field);
    return i < 0 || q.isNull(i) ? QString() : q.asString(i);
}

// Null gives an empty value, not "0", so a reader can tell a missing number from zero.
QString number(const db::Query &q, const QString &field)
{
    const int i = q.fieldIndex(field);
    return i < 0 || q.isNull(i) ? QString() : QString::number(q.asInt64(i));
}

// Writes the definition whole: refused values first, then, for an existing
// file, the user's consent (when Ask). A refused value or a file that cannot
// be written raises (EPYCException) for the window to show.
bool writeDefinition(const QString &fileName, const DefinitionText &definition, const QString &notReplaced, bool ask)
{
    // Tested before the question below, so the user is not asked to overwrite a file that would
    // not be written anyway.
    if (!definition.refusal().isEmpty())
        throw EPYCException(definition.refusal());
    // With ask false an existing file is replaced without a question, and notReplaced is not used.
    if (ask && QFile::exists(fileName)
        && !ui::dialogs().confirm(QStringLiteral("This file already exists, do you wish to overwrite it?"))) {
        ui::dialogs().message(notReplaced);
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place of the target at commit(). If
    // open, write or commit fails, the exception leaves with the earlier file still as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(definition.finish().toUtf8()) < 0 || !file.commit())
        throw EPYCException(QStringLiteral("The file %1 could not be written: %2").arg(fileName, file.errorString()));
    return true;
}

// Puts a column name in brackets, so that one name serves as both key and field: "Byes" gives
// "[Byes]".
QString key(const char *name)
{
    return QLatin1Char('[') + QString::fromLatin1(name) + QLatin1Char(']');
}

} // namespace

// The columns are looked up by name in the row, so the two name lists below must match the table's
// column names; their order is the order in the file.
bool ExportFixtureDefinition(db::Connection &conn, int fixtureId, const QString &fileName)
{
    DefinitionText d(QStringLiteral("Fixture"));
    const bool found = db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select * from Fixtures f where f.FixtureID=:F"));
        q.setParam(0, fixtureId);
        q.open();
        if (q.eof())
            return false;
        for (const char *f : {"Name", "Name_EN", "Name_FR", "Name_ES", "CompetitorNumber", "CompStyle", "RoundInc",
                              "Byes"})
            d.single(key(f), text(q, QString::fromLatin1(f)));
        // These may hold several lines, so they go through block(); single() would refuse them at
        // the first line break.
        for (const char *f : {"Method", "FixtureNotes", "FixtureNotes_EN", "FixtureNotes_FR", "FixtureNotes_ES"})
            d.block(key(f), memo(q, QString::fromLatin1(f)));
        return true;
    });
    if (!found)
        return false;
    return writeDefinition(fileName, d, QStringLiteral("Fixture definition file has not been replaced."), true);
}

// The template row and its two lists are read in the same transaction. Only a missing LadderTypes
// row gives false; a ladder without fields or sports is still written, with counts of 0.
bool ExportLadderDefinition(db::Connection &conn, int ladderId, const QString &fileName)
{
    DefinitionText d(QStringLiteral("Ladder"));
    const bool found = db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query t(tr, QStringLiteral("Select l.Description,l.Description_EN,l.Description_FR,l.Description_ES,"
                                       "l.Abbreviation from LadderTypes l where l.Ladder_ID=:L"));
        t.setParam(0, ladderId);
        t.open();
        if (t.eof())
            return false;
        for (const char *f : {"Description", "Description_EN", "Description_FR", "Description_ES", "Abbreviation"})
            d.single(key(f), text(t, QString::fromLatin1(f)));
        // The heading has eleven names but the rows under [Fields] have ten values: Ladder_ID is
        // named here and left out there, so a row's first value belongs to Field_ID. Keep this
        // text and the name list of the loop below in step.
        d.single(QStringLiteral("[FieldHeaders]"),
                 QStringLiteral("(Ladder_ID,Field_ID,Sort_Field,Sort_Order,Field_Order,Sort_Direction,Display,"
                                "Display_EN,Display_FR,Display_ES,Decpts)"));
        db::Query s(tr, QStringLiteral("Select s.* from LadderStruct s where s.Ladder_ID=:L order by s.Field_ID"));
        s.setParam(0, ladderId);
        QStringList items;
        for (s.open(); !s.eof(); s.next()) {
            QStringList values;
            // Builds one row as values in SQL form. A Field_ID of 3, a null Sort_Field and a
            // Sort_Order of 1 begin the row as "3,,1".
            for (const char *f : {"Field_ID", "Sort_Field", "Sort_Order", "Field_Order", "Sort_Direction", "Display",
                                  "Display_EN", "Display_FR", "Display_ES", "Decpts"}) {
                const int i = s.fieldIndex(QString::fromLatin1(f));
                // Null leaves nothing between the commas, while an empty text is written as two
                // quotes, so the two stay distinct. Text columns are quoted with inner quotes
                // doubled (Team's becomes 'Team''s'); other types are written as whole numbers.
                if (s.isNull(i))
                    values << QString();
                else if (s.field(i).type == db::FieldType::VarChar || s.field(i).type == db::FieldType::Char)
                    values << QLatin1Char('\'') + s.asString(i).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                  QLatin1Char('\'');
                else
                    values << QString::number(s.asInt64(i));
            }
            items << values.join(QLatin1Char(','));
            // Quoting does not remove line breaks, and list() does not look for them, so the
            // finished row is tested here under the key it will be written with.
            d.oneLine(QStringLiteral("[Fields]"), items.last());
        }
        d.list(QStringLiteral("[Fields]"), items);
        db::Query sp(tr, QStringLiteral("Select SportID from LadderSports where LadderID=:L order by SportID"));
        sp.setParam(0, ladderId);
        QStringList sports;
        for (sp.open(); !sp.eof(); sp.next())
            sports << QString::number(sp.asInt(0));
        // Without any sports this writes the key and a count of 0.
        d.list(QStringLiteral("[LadderSports]"), sports);
        return true;
    });
    if (!found)
        return false;
    return writeDefinition(fileName, d, QStringLiteral("Ladder definition file has not been replaced."), true);
}

// Reads the report row, its sports and, if asked, its views in one transaction, so the parts of
// the file belong together.
bool ExportReportDefinition(db::Connection &conn, int reportId, const QString &fileName, bool includeViews)
{
    DefinitionText d(QStringLiteral("Report"));
    const bool found = db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query r(tr, QStringLiteral("Select r.* from Reports r where Report_ID=:R"));
        r.setParam(0, reportId);
        r.open();
        if (r.eof())
            return false;
        d.single(QStringLiteral("[FileName]"), text(r, QStringLiteral("FileName")));
        for (const char *f : {"Name", "Name_EN", "Name_FR", "Name_ES", "Title", "Title_EN", "Title_FR", "Title_ES"})
            d.single(key(f), text(r, QString::fromLatin1(f)));
        // Read as numbers through number(), so a null is written as an empty line and not as 0.
        d.single(QStringLiteral("[Security_Level]"), number(r, QStringLiteral("Security_Level")));
        d.single(QStringLiteral("[Category]"), number(r, QStringLiteral("Category")));
        for (const char *f : {"IsCustom", "Param_Reqd", "Export", "Mail_Merge"})
            d.single(key(f), text(r, QString::fromLatin1(f)));
        d.block(QStringLiteral("[Param_Details]"), memo(r, QStringLiteral("Param_Details")));
        d.block(QStringLiteral("[Preset_Filters]"), memo(r, QStringLiteral("Preset_Filters")));
        // An empty column is passed on as it is and gives a count of 0. Other text is parsed and
        // written again by toText(), because the passwords are taken out of the parsed options;
        // the block therefore holds that form and not the stored text.
        const QString options = memo(r, QStringLiteral("Export_Options"));
        d.block(QStringLiteral("[Export_Options]"),
                options.isEmpty() ? options : TReportExportOptions::fromText(options).withoutPasswords().toText());
        // Two columns share one key and one line, parted by a comma; when both are null the line
        // is a comma alone.
        d.single(QStringLiteral("[MemberReport,GameReport]"),
                 text(r, QStringLiteral("MemberReport")) + u',' + text(r, QStringLiteral("GameReport")));
        for (const char *f : {"Notes", "Notes_EN", "Notes_FR", "Notes_ES"})
            d.block(key(f), memo(r, QString::fromLatin1(f)));

        db::Query s(tr, QStringLiteral("Select r.SportID from ReportSports r where r.ReportID=:R order by r.SportID"));
        s.setParam(0, reportId);
        QStringList sports;
        for (s.open(); !s.eof(); s.next())
            sports << QString::number(s.asInt(0));
        d.list(QStringLiteral("[Sports]"), sports);

        // Without includeViews the [Views] key is missing altogether; with it, a report that has
        // no views gets the key and a count of 0.
        if (includeViews) {
            db::Query v(tr, QStringLiteral("Select * from ReportViews r where r.ReportID=:R order by r.ViewNo"));
            v.setParam(0, reportId);
            struct View {
                QString name, description, paramsReqd, filter;
            };
            // The views are collected first because their count has to stand before them.
            QList<View> views;
            for (v.open(); !v.eof(); v.next())
                views.append({text(v, QStringLiteral("Name")), text(v, QStringLiteral("Description")),
                              text(v, QStringLiteral("ParamsReqd")), memo(v, QStringLiteral("ReportFilter"))});
            // Uses count() and not list(): what follows the number is a group of four keys per
            // view, not one line per item.
            d.count(QStringLiteral("[Views]"), int(views.size()));
            for (int n = 0; n < views.size(); ++n) {
                // Holds the number and the closing bracket, so "[ViewName" and "1]" join to
                // "[ViewName1]". The number is the position in the sorted list: views with ViewNo
                // 2 and 5 are written as 1 and 2.
                const QString no = QString::number(n + 1) + u']';
                d.single(QStringLiteral("[ViewName") + no, views[n].name);
                d.single(QStringLiteral("[ViewDescription") + no, views[n].description);
                d.single(QStringLiteral("[ParamsReqd") + no, views[n].paramsReqd);
                d.block(QStringLiteral("[ReportFilter") + no, views[n].filter);
            }
        }
        return true;
    });
    if (!found)
        return false;
    return writeDefinition(fileName, d, QStringLiteral("Report definition file has not been replaced."), true);
}

// Reads the profile row, then runs one query five times, once per code type, and writes a list for
// each.
bool ExportStatProfileDefinition(db::Connection &conn, int profileId, const QString &fileName)
{
    DefinitionText d(QStringLiteral("StatProfile"));
    const bool found = db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query p(tr, QStringLiteral("Select Name,Name_EN,Name_FR,Name_ES,SportID from StatProfile where "
                                       "ProfileID=:P"));
        p.setParam(0, profileId);
        p.open();
        if (p.eof())
            return false;
        for (const char *f : {"Name", "Name_EN", "Name_FR", "Name_ES"})
            d.single(key(f), text(p, QString::fromLatin1(f)));
        // Column 4 is SportID by its place in the select above, so a change to that column list
        // must be matched here.
        d.single(QStringLiteral("[Sport]"), p.isNull(4) ? QStringLiteral("0") : QString::number(p.asInt(4)));

        db::Query s(tr, QStringLiteral("Select CodeID,DisplayNo,Calc,UploadtoWeb from StatDefinition where "
                                       "ProfileID=:P and CodeType=:T order by DisplayOrder,CodeID"));
        // Pairs each code type with the key its rows go under; the order here is the order of the
        // lists in the file. A code type without rows still gets its key and a count of 0.
        const std::pair<int, const char *> lists[] = {{-4, "[Player Match Stats]"},
                                                      {-5, "[Team Match Stats]"},
                                                      {-6, "[Player Round Stats]"},
                                                      {-7, "[Player Season Stats]"},
                                                      {-8, "[Team Season Stats]"}};
        for (const auto &[codeType, name] : lists) {
            s.setParam(QStringLiteral("P"), profileId);
            s.setParam(QStringLiteral("T"), codeType);
            QStringList items;
            // Nulls keep their comma, so an item has its four places: CodeID 12 and DisplayNo 1
            // with the other two null give "12,1,,".
            for (s.open(); !s.eof(); s.next())
                items << QStringList{number(s, QStringLiteral("CodeID")), number(s, QStringLiteral("DisplayNo")),
                                     text(s, QStringLiteral("Calc")), text(s, QStringLiteral("UploadtoWeb"))}
                             .join(u',');
            // Ends this pass before the next one binds another code type and opens the same query
            // again.
            s.close();
            d.list(QString::fromLatin1(name), items);
        }
        return true;
    });
    if (!found)
        return false;
    // Does not ask, so the caller must have the user's consent before this call; the text for a
    // declined question is left empty.
    return writeDefinition(fileName, d, QString(), false);
}

} // namespace pennant::reports
