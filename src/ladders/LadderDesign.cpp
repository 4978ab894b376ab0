/*
 * Holds the editing rules of a ladder template's column lists and moves such a design between
 * memory and the tables LadderTypes, LadderStruct and LadderSports. LoadLadderDesign fills the
 * three lists, the list methods then change them in memory alone, and SaveLadderDesign checks
 * them, replaces the stored columns and has the ladder setup rebuilt in the same transaction. Sort
 * columns are tied to used columns by field name, and the position in a list is what gets stored
 * as the order, so both must stay in step while editing. The template commands write through
 * db::inAction, and the remaining functions build select texts or read names for display.
 */
#include "ladders/LadderDesign.h"
#include "core/Language.h"

#include "ladders/LadderSQL.h"

#include "core/EPYCException.h"
#include "core/KeyAllocation.h"
#include "core/Terminology.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

namespace pennant {
namespace {

// Blanks around the number are accepted; empty text, fractions and numbers beyond the int range
// are not. For example " 2 " gives true and 2, while "2.5" and "" give false. Value may be null
// when only the check is wanted.
bool wholeNumber(const QString &text, int *value)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Value is written on success alone, so after a failure the caller's variable keeps what it
    // held before.
    if (ok && value)
        *value = n;
    return ok;
}

} // namespace

// ---------------------------------------------------------------- working lists

int TLadderDesignLists::UsedIndexOf(const QString &name) const
{
    // The comparison is exact, including case, and the first match wins.
    for (int i = 0; i < Used.size(); ++i)
        if (Used[i].name == name)
            return i;
    return -1;
}

// The result doubles as the rank of the sort column: SaveLadderDesign stores it plus one as
// Sort_Order.
int TLadderDesignLists::SortIndexOf(const QString &name) const
{
    for (int i = 0; i < Sorts.size(); ++i)
        if (Sorts[i].name == name)
            return i;
    return -1;
}

// With three used columns, beforeUsed 1 puts the field at place 1 and shifts the old places 1 and
// 2 down, while -1 or 3 appends it at place 3.
int TLadderDesignLists::Add(int availableIndex, int beforeUsed)
{
    if (availableIndex < 0 || availableIndex >= Available.size())
        return -1;
    // Taken out as a copy, because its slot in Available is gone before the field goes into Used.
    const TLadderDesignField field = Available.takeAt(availableIndex);
    // A target outside the list means the end and is no failure; only a bad source index is
    // refused.
    const int at = beforeUsed >= 0 && beforeUsed < Used.size() ? beforeUsed : int(Used.size());
    Used.insert(at, field);
    Modified = true;
    return at;
}

// The reverse of Add, with the additional duty of keeping Sorts free of fields that are no longer
// used.
int TLadderDesignLists::Remove(int usedIndex, int beforeAvailable)
{
    if (usedIndex < 0 || usedIndex >= Used.size())
        return -1;
    const TLadderDesignField field = Used.takeAt(usedIndex);
    // A sort entry left behind would still occupy a rank: SaveLadderDesign numbers by position in
    // Sorts but writes rows for Used only, so the stored ranks would get a gap.
    const int sort = SortIndexOf(field.name);
    if (sort >= 0)
        Sorts.removeAt(sort);
    // The field goes where the caller asks, not back to its place by field id; that order returns
    // with the next LoadLadderDesign.
    const int at = beforeAvailable >= 0 && beforeAvailable < Available.size() ? beforeAvailable
                                                                               : int(Available.size());
    Available.insert(at, field);
    Modified = true;
    return at;
}

// The column is taken out and put in again at its target, so those in between close up: in [X, Y,
// Z], index 0 with delta 2 gives [Y, Z, X] and returns 2. A target outside the list leaves
// everything as it was and returns the given index, even when that index is itself invalid.
int TLadderDesignLists::MoveUsed(int index, int delta)
{
    const int to = index + delta;
    if (index < 0 || index >= Used.size() || to < 0 || to >= Used.size())
        return index;
    Used.move(index, to);
    // The order of the columns is part of the design: a move is a change.
    Modified = true;
    return to;
}

// Works as MoveUsed does, but on the ranking: the first entry of Sorts is the first sort key,
// whatever the order of the columns in Used.
int TLadderDesignLists::MoveSort(int index, int delta)
{
    const int to = index + delta;
    if (index < 0 || index >= Sorts.size() || to < 0 || to >= Sorts.size())
        return index;
    Sorts.move(index, to);
    Modified = true;
    return to;
}

int TLadderDesignLists::AddToSort(int usedIndex)
{
    if (usedIndex < 0 || usedIndex >= Used.size())
        return -1;
    const TLadderDesignField &field = Used[usedIndex];
    const int known = SortIndexOf(field.name);
    // A field can be sorted by once only. Asking again returns its present place and leaves its
    // direction, its rank and Modified alone.
    if (known >= 0)
        return known;
    Sorts.append({field.name, field.fieldId, QLatin1Char('D')});
    Modified = true;
    return int(Sorts.size()) - 1;
}

// The later sort columns each move up one rank; the field itself stays in Used.
void TLadderDesignLists::RemoveFromSort(int sortIndex)
{
    if (sortIndex < 0 || sortIndex >= Sorts.size())
        return;
    Sorts.removeAt(sortIndex);
    Modified = true;
}

// False means either a bad index or a direction that was set already. The character is stored as
// given, so the caller passes 'A' or 'D'; LoadLadderDesign reads anything other than A back as
// 'D'.
bool TLadderDesignLists::SetDirection(int sortIndex, QChar direction)
{
    if (sortIndex < 0 || sortIndex >= Sorts.size() || Sorts[sortIndex].direction == direction)
        return false;
    Sorts[sortIndex].direction = direction;
    Modified = true;
    return true;
}

// Setting the caption it already has does not count as a change, so Modified stays as it was.
bool TLadderDesignLists::SetCaption(int usedIndex, const QString &caption)
{
    if (usedIndex < 0 || usedIndex >= Used.size() || Used[usedIndex].caption == caption)
        return false;
    Used[usedIndex].caption = caption;
    Modified = true;
    return true;
}

// The text is kept as typed, without a check, so that unfinished input can be held here;
// LadderDesignProblem judges it before the save.
bool TLadderDesignLists::SetDecPts(int usedIndex, const QString &decPts)
{
    if (usedIndex < 0 || usedIndex >= Used.size() || Used[usedIndex].decPts == decPts)
        return false;
    Used[usedIndex].decPts = decPts;
    Modified = true;
    return true;
}

// ---------------------------------------------------------------- load and save

QString LadderReportName(int count)
{
    return count > 13 ? QStringLiteral("CustomLadderLdsc_O.rpt") : QStringLiteral("CustomLadderPtrt_O.rpt");
}

// The used columns must be read before the available ones, because the last query leaves out what
// UsedIndexOf finds. All three queries build the field name with the same expression, which lets
// the lists be matched by name.
TLadderDesignLists LoadLadderDesign(db::Transaction &tr, int ladderId, const QString &langIn)
{
    // The code becomes part of column names such as Name_%1, which cannot be query parameters, so
    // it is put into the text.
    const QString lang = LanguageCode(langIn);
    TLadderDesignLists lists;
    {
        // There is no condition on IsActive here: a column whose field was deactivated later still
        // belongs to the design. A template that does not exist yields no rows and so an empty
        // list.
        db::Query q(tr, QStringLiteral("SELECT Coalesce(d2.Name_%1,d2.name) as LadderFieldname,d.ladder_ID,d.field_ID,"
                                       "d.field_order,Coalesce(d.display_%1,d.Display) as DisplayName, d.DecPts\n"
                                       "FROM ladderstruct d\n"
                                       "join laddertypes d1 on d1.ladder_ID=d.ladder_ID\n"
                                       "join ladderfields d2 on d.field_id=d2.field_id\n"
                                       "where d1.ladder_id= :ladder\n"
                                       "order by d.field_order")
                            .arg(lang));
        q.setParam("ladder", ladderId);
        // A NULL number of decimal places becomes empty text and a stored 0 becomes "0", so that
        // "use the default" and "no decimals" remain distinct through load and save.
        for (q.open(); !q.eof(); q.next())
            lists.Used.append({q.asString("LADDERFIELDNAME"), q.asInt("FIELD_ID"), q.asString("DISPLAYNAME"),
                               q.isNull("DECPTS") ? QString() : QString::number(q.asInt("DECPTS"))});
    }
    {
        db::Query q(tr, QStringLiteral("SELECT Coalesce(d2.name_%1,d2.Name) as LadderFieldName,d.ladder_ID,d.field_ID,"
                                       "d.sort_field,d.sort_order,d.sort_direction\n"
                                       "FROM ladderstruct d,laddertypes d1,ladderfields d2\n"
                                       "where  (d1.ladder_ID=d.ladder_ID)\n"
                                       "and (d.field_id=d2.field_id)\n"
                                       "and (d1.ladder_id= :ladder)\n"
                                       " and (d.sort_field='T')\n"
                                       "order by d.sort_order")
                            .arg(lang));
        q.setParam("ladder", ladderId);
        for (q.open(); !q.eof(); q.next()) {
            // Case and padding are evened out first; any value other than A counts as descending.
            const QString dir = q.asString("SORT_DIRECTION").trimmed().toUpper();
            lists.Sorts.append({q.asString("LADDERFIELDNAME"), q.asInt("FIELD_ID"),
                                dir == QLatin1String("A") ? QLatin1Char('A') : QLatin1Char('D')});
        }
    }
    {
        // Caption and decimal places come from the field catalogue here, not from the template;
        // they are the defaults that Add carries into Used.
        db::Query q(tr, QStringLiteral("Select Field_ID,Coalesce(Name_%1,Name) as LadderFieldName,"
                                       "Coalesce(Display_Name_%1,Display_Name) as LadderDisplayName,DecPts\n"
                                       "from ladderfields\n"
                                       "where IsActive='T' order by field_ID asc")
                            .arg(lang));
        for (q.open(); !q.eof(); q.next()) {
            const QString name = q.asString("LADDERFIELDNAME");
            if (lists.UsedIndexOf(name) >= 0)
                continue;
            lists.Available.append({name, q.asInt("FIELD_ID"), q.asString("LADDERDISPLAYNAME"),
                                    q.isNull("DECPTS") ? QString() : QString::number(q.asInt("DECPTS"))});
        }
    }
    // The lists were filled directly and not through Add or AddToSort, so Modified is still false.
    return lists;
}

// Reports the first problem found, the name before the columns. Empty text is the sign that the
// design can be saved.
QString LadderDesignProblem(const TLadderTemplateText &text, const TLadderDesignLists &lists)
{
    if (text.name.trimmed().isEmpty())
        return QStringLiteral("Please enter a name for the ladder template");
    // Empty decimal places pass, since they stand for the field's default. Both texts go into one
    // arg call, so a "%2" within a field name is not taken for the second placeholder.
    for (const TLadderDesignField &field : lists.Used)
        if (!field.decPts.trimmed().isEmpty() && !wholeNumber(field.decPts, nullptr))
            return QStringLiteral("The decimal places of the field %1 must be a whole number (\"%2\" is not).")
                .arg(field.name, field.decPts);
    return {};
}

void SaveLadderDesign(db::Connection &conn, int ladderId, const TLadderTemplateText &text,
                      const TLadderDesignLists &lists, const QString &langIn)
{
    // Checked before the transaction begins, so a refused design touches no table.
    const QString problem = LadderDesignProblem(text, lists);
    if (!problem.isEmpty())
        throw EPYCException(problem);
    const QString lang = LanguageCode(langIn);
    db::inAction(conn, [&](db::Transaction &tr) {
        // The text in the current language is replaced each time, the general Description only
        // while it is NULL or empty: an existing 'Main' stays, '' becomes the new name.
        db::Query row(tr, QStringLiteral("Update LadderTypes set Description_%1=:Name,"
                                         "Description=Coalesce(NullIf(Description,''),:Name),"
                                         "Abbreviation=:Abbreviation,Report_Name=:ReportName where Ladder_ID=:ID")
                              .arg(lang));
        row.setParam("Name", text.name);
        // An empty abbreviation is stored as NULL, not as an empty string.
        row.setParam("Abbreviation", text.abbreviation.isEmpty() ? QVariant() : QVariant(text.abbreviation));
        row.setParam("ReportName", LadderReportName(int(lists.Used.size())));
        row.setParam("ID", ladderId);
        // No updated row means the template is gone. This has to be found out before the inserts
        // below, which would otherwise create columns for a missing template.
        if (row.execute() == 0)
            throw EPYCException(QStringLiteral("The ladder template %1 no longer exists.").arg(ladderId));
        // The columns are rewritten as a whole, which covers added, removed and reordered ones
        // alike. The delete must come before the inserts, or it would take the new rows too.
        db::exec(tr, QStringLiteral("Delete from LadderStruct where Ladder_ID=:ID"), {ladderId});
        // Prepared once and executed for each column, so every parameter has to be set again on
        // each pass. The caption goes to both the language column and the general one.
        db::Query ins(tr, QStringLiteral("Insert into ladderstruct (Ladder_ID,Field_ID,Sort_Field,Sort_Order,"
                                         "Field_Order,Sort_Direction,Display_%1,Display,DecPts)\n"
                                         "Values ( :ladder , :field, :sortfield, :sortorder, :fieldorder, :sortdir, "
                                         ":display,:display, :decpts)")
                              .arg(lang));
        // Field order and sort order are both stored from 1, with sort order 0 for a column that
        // is not sorted by. With Used [X, Y, Z] and Sorts [Z 'A', X 'D'], X is stored as field
        // order 1, T, sort order 2, D; Y as 2, F, 0, D; and Z as 3, T, 1, A.
        for (int i = 0; i < lists.Used.size(); ++i) {
            const TLadderDesignField &field = lists.Used[i];
            const int sort = lists.SortIndexOf(field.name);
            int decPts = 0;
            // The flag tells a typed "0", stored as 0, from an empty text, which leaves decPts at
            // 0 as well but is stored as NULL.
            const bool hasDecPts = wholeNumber(field.decPts, &decPts);
            ins.setParam("ladder", ladderId);
            ins.setParam("field", field.fieldId);
            ins.setParam("sortfield", sort >= 0 ? QStringLiteral("T") : QStringLiteral("F"));
            ins.setParam("sortorder", sort >= 0 ? sort + 1 : 0);
            ins.setParam("fieldorder", i + 1);
            ins.setParam("sortdir", QString(sort >= 0 ? lists.Sorts[sort].direction : QLatin1Char('D')));
            ins.setParam("display", field.caption);
            // Empty: the field's own default applies.
            ins.setParam("decpts", hasDecPts ? QVariant(decPts) : QVariant());
            ins.execute();
        }
        // Runs last and in the same transaction, so that it works from the columns just written.
        RebuildLadderSetup(tr, ladderId, lang);
    });
}

// ---------------------------------------------------------------- template list commands

void AssignLadderTemplate(db::Connection &conn, int ladderId, int compId)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // A competition number that does not exist updates no row and raises no error.
        db::exec(tr, QStringLiteral("Update Comp Set Ladder_ID=:L where Comp_ID=:C"), {ladderId, compId});
    });
}

void AddLadderSport(db::Connection &conn, int ladderId, int sportId)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // Matching on both keys makes a repeated call harmless: the existing pair is updated and
        // no second row appears.
        db::exec(tr,
                 QStringLiteral("Update or Insert into LadderSports (LadderID,SportID) Values(:L,:S) "
                                "matching (LadderID,SportID)"),
                 {ladderId, sportId});
    });
}

void RemoveLadderSport(db::Connection &conn, int ladderId, int sportId)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Delete from LadderSports where LadderID=:L and SportID=:S"), {ladderId, sportId});
    });
}

int NewLadderTemplate(db::Connection &conn, int sourceLadderId, int defaultSport, const QString &langIn)
{
    const QString lang = LanguageCode(langIn);
    // Drawn before the transaction, because all the inserts below and the return value need the
    // same key.
    const int id = NextTableID(QStringLiteral("LadderTypes"), false).toInt();
    const QString title = QStringLiteral("New Ladder Template");
    db::inAction(conn, [&](db::Transaction &tr) {
        // The values are given by position, so the title is listed twice for the two places of
        // :Name.
        db::exec(tr,
                 QStringLiteral("Insert into LadderTypes (Ladder_ID,Locked,Report_Name,Description_%1,Description,"
                                "Abbreviation) Values (:ID,'F',:Report,:Name,:Name,'New')")
                     .arg(lang),
                 {id, LadderReportName(0), title, title});
        // The copy is made inside the database. A source without columns selects no rows, and the
        // new template simply starts empty.
        db::exec(tr,
                 QStringLiteral("Insert into LadderStruct (Ladder_ID,Field_ID,Sort_Field,Sort_Order,Field_Order,"
                                "Sort_Direction,Display,DecPts) "
                                "Select :ID,Field_ID,Sort_Field,Sort_Order,Field_Order,Sort_Direction,Display,DecPts "
                                "from LadderStruct where Ladder_ID=:OtherID"),
                 {id, sourceLadderId});
        // Clears any sports already recorded under this key, so that the default sport is the only
        // one afterwards.
        db::exec(tr, QStringLiteral("Delete from LadderSports where LadderID=:ID"), {id});
        db::exec(tr, QStringLiteral("Insert into LadderSports (LadderID,SportID) Values(:ladderID,:SportID)"),
                 {id, defaultSport});
    });
    return id;
}

bool DeleteLadderTemplate(db::Connection &conn, int ladderId)
{
    // Set to true only after the last delete; leaving the action early therefore reports false.
    bool deleted = false;
    db::inAction(conn, [&](db::Transaction &tr) {
        db::Query locked(tr, QStringLiteral("Select Locked from LadderTypes where Ladder_ID=:ID"));
        locked.setParam("ID", ladderId);
        locked.open();
        // A template that does not exist is treated like a locked one. The return leaves only the
        // lambda, so the action ends normally with nothing written.
        if (locked.eof() || locked.asString("LOCKED") == QLatin1String("T"))
            return;
        locked.close();
        // A template still in use stays: its ladders would lose their columns.
        db::Query uses(tr, QStringLiteral("Select (Select count(*) from Comp where Ladder_ID=:ID and RecStatus>=0),"
                                          " (Select count(*) from LadderSetup where Ladder_ID=:ID) from rdb$database"));
        uses.setParam("ID", ladderId);
        uses.open();
        // The select on rdb$database always gives exactly one row holding both counts, so no
        // end-of-data test is needed. The counts have no names and are read by position.
        const int comps = uses.asInt(0), setups = uses.asInt(1);
        uses.close();
        if (comps > 0)
            throw EPYCException(ApplyTerminology(
                QStringLiteral("This ladder template is used by %1 competition(s), it cannot be deleted.").arg(comps)));
        if (setups > 0)
            throw EPYCException(QStringLiteral("This ladder template is used by the ladder setup, it cannot be "
                                               "deleted."));
        db::exec(tr, QStringLiteral("Delete from LadderTypes where Ladder_ID=:ID"), {ladderId});
        db::exec(tr, QStringLiteral("Delete from LadderStruct where Ladder_ID=:ID"), {ladderId});
        db::exec(tr, QStringLiteral("Delete from LadderSports where LadderID=:ID"), {ladderId});
        deleted = true;
    });
    return deleted;
}

// Other characters are kept as they are: "A/B\C" becomes "A B C.cfg".
QString ProposedLadderDefinitionFileName(const QString &ladderType)
{
    QString name = ladderType;
    name.replace(QLatin1Char('/'), QLatin1Char(' ')).replace(QLatin1Char('\\'), QLatin1Char(' '));
    return name + QStringLiteral(".cfg");
}

QString LadderTemplateRowSelect()
{
    return QStringLiteral("Select d.* from laddertypes d where d.ladder_id=:laddid");
}

QString LadderTemplateCompsSelect()
{
    return QStringLiteral("Select Comp_ID,Ladder_Name from comp where ladder_id=:ladder");
}

// Lang goes into the column name as given, without LanguageCode. Condition is joined directly to
// the parameter name, so it has to begin with a blank or a line break, and it may use the aliases
// l and s.
QString LadderActiveSportsSelect(const QString &lang, const QString &condition)
{
    return QStringLiteral("Select Coalesce(s.Name_%1,s.Name) as SportName,l.* from "
                          "LadderSports l\nJoin Sports s on l.SportID=s.ID\n"
                          "where l.LadderID=:LadderID")
               .arg(lang) +
           condition + QStringLiteral("\norder by 1");
}

// The counterpart of LadderActiveSportsSelect. The sports table has no alias here, so a condition
// written with the prefix s does not fit this select.
QString LadderInactiveSportsSelect(const QString &lang, const QString &condition)
{
    return QStringLiteral("Select Coalesce(Name_%1,Name) as SportName,ID from Sports\n"
                          "where ID not in\n(Select L.SportID\nfrom LadderSports L\n"
                          "where L.LadderID = :LadderID)")
               .arg(lang) +
           condition + QStringLiteral("\norder by 1");
}

// The outer join keeps competitions without a template, with an empty Description. The text ends
// without a where or order clause, so a caller can add either.
QString LadderAssignableCompsSql()
{
    return QStringLiteral("Select Comp_ID,Name,Started,Last_Round_Played,l.Description from Comp c Left outer "
                          "Join LadderTypes l on (l.Ladder_ID=c.Ladder_ID)");
}

QString LadderFieldDescription(db::Transaction &tr, int fieldId, const QString &lang)
{
    db::Query q(tr, QStringLiteral("Select Coalesce(FieldDesc_%1,FieldDesc) as FldDesc from LadderFields "
                                   "where Field_ID=:ID")
                        .arg(lang));
    q.setParam("ID", fieldId);
    q.open();
    return q.eof() ? QString() : q.asString(0);
}

// The sort is by ID, not by name, which puts the "All Sports" row with its -1 ahead of keys from 0
// upwards. That row is offered only when no filter is given.
QString LadderSportFilterSql(const QString &langIn, const QString &filter)
{
    const QString lang = LanguageCode(langIn);
    QString sql = QStringLiteral("Select ID,Coalesce(Name_%1,Name) as SportName from Sports").arg(lang);
    if (!filter.trimmed().isEmpty())
        sql += QLatin1Char(' ') + filter.trimmed();
    else
        sql += QStringLiteral("\nUnion\nSelect -1,Cast(' All Sports' as Varchar(50)) from IDCtrl");
    return sql + QStringLiteral("\nOrder by 1");
}

// The parameter :SportID exists only when bySport is true, so the caller must set it in that case
// alone.
QString LadderTemplateListSql(const QString &langIn, bool bySport)
{
    QString sql = QStringLiteral("SELECT COALESCE(DESCRIPTION_%1,DESCRIPTION) AS LADDERTYPE,L.* \nFROM Laddertypes L")
                      .arg(LanguageCode(langIn));
    if (bySport)
        sql += QStringLiteral("\nWhere L.Ladder_ID in (Select LadderID from LadderSports where SportID=:SportID)");
    return sql;
}

QString LadderTemplateSports(db::Transaction &tr, int ladderId, const QString &langIn, const QString &filter)
{
    QString sql = QStringLiteral("Select Coalesce(s.Name_%1,s.Name) as SportName from ladderSports l\n"
                                 "join Sports s on l.SportID=s.ID\n"
                                 "where l.ladderid=:Ladderid\n")
                      .arg(LanguageCode(langIn));
    // Put into lower case so that the leading word is recognised however it was written.
    QString f = filter.trimmed().toLower();
    if (!f.isEmpty()) {
        // The statement has its own where already, so the filter's word is dropped and the rest
        // joined with "and": "Where s.ID < 5" becomes "and s.id < 5". A filter without that word
        // is added as it is.
        if (f.startsWith(QLatin1String("where")))
            f = f.mid(5).trimmed();
        sql += QStringLiteral("and ") + f + QLatin1Char('\n');
    }
    sql += QStringLiteral("order by 1");
    db::Query q(tr, sql);
    q.setParam("Ladderid", ladderId);
    QStringList names;
    for (q.open(); !q.eof(); q.next())
        names << q.asString(0);
    // A template offered for no sport gives an empty string.
    return names.join(QLatin1Char(','));
}

} // namespace pennant
