/*
 * Turns a ladder template, stored as rows in the template tables, into the select text that reads
 * ladder rows. Both builders walk the template's columns in field order, and for each one
 * valueColumn picks the source and columnTerm writes the select term. orderLine then sorts by
 * select column number, so it depends on the fixed columns coming first and the template columns
 * following in the same field order. The last method stores the same design as one flat row.
 * Everything runs in the caller's transaction, and the output lists are cleared before they are
 * filled.
 */
#include "ladders/LadderSQL.h"
#include "core/Language.h"

#include <platform/db/Query.h>

#include <QRegularExpression>

namespace pennant {
namespace {

// These seven columns are what the "+ 7" in orderLine counts, so adding or removing one here means
// changing the offset there.
const char *const kFixedSelect = "Select l.compid,l.roundNo,l.teamID,l.posn,l.GroupPosition,t.Ladder_name,l.GroupNo";
const char *const kRoundWhere = "where  (l.includeinladder='T') and (l.compid= :compid) and (l.roundNo= :roundNo)";

// Accepts a letter followed by up to 62 letters, digits, underscores or dollar signs, 63
// characters in total. Anything with a space, bracket or operator counts as a formula.
bool isPlainName(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return re.match(s).hasMatch();
}

// The value column X of a template column.
QString valueColumn(const db::Query &q)
{
    // The values are trimmed because a trailing blank would fail isPlainName and turn a column
    // name into a bracketed formula.
    if (q.asString("CALCULATED") != QLatin1String("T"))
        return q.asString("NAME").trimmed();
    const QString calc = q.asString("CALCFIELDNAME").trimmed();
    return calc.isEmpty() ? q.asString("FORMULA").trimmed() : calc;
}

// Builds one select term with its leading comma. Points with 0 decimals gives ",Cast(l.Points as
// Integer) Points", and with 2 decimals ",l.Points as LADDERPoints_2". The formula a/b of field 31
// with 2 decimals gives ",(a/b) as LADDERFLD31_2". A negative count is cast like 0.
QString columnTerm(int fieldId, const QString &x, int decPts)
{
    const bool plain = isPlainName(x);
    const QString expr = plain ? QStringLiteral("l.") + x : QStringLiteral("(") + x + QStringLiteral(")");
    const QString name = plain ? x : QStringLiteral("FLD") + QString::number(fieldId);
    // These two fields are selected as they are, with neither the cast nor the decimals suffix, so
    // this test has to come before the one on decPts.
    if (fieldId == 23 || fieldId == 25)
        return QStringLiteral(",") + expr + (plain ? QString() : QStringLiteral(" as ") + name);
    if (decPts > 0)
        return QStringLiteral(",") + expr + QStringLiteral(" as LADDER") + name + QLatin1Char('_') +
               QString::number(decPts);
    return QStringLiteral(",Cast(") + expr + QStringLiteral(" as Integer) ") + name;
}

// Sorts by column number instead of name, as the aliases vary with the decimals: a Field_Order of
// 3 becomes "10 ASC". This fits only while Field_Order runs from 1 without gaps. "ORDER BY 5"
// takes the sort columns by their Sort_Order. Without sort columns the result is an empty string,
// which still fills the fourth line.
QString orderLine(db::Transaction &tr, int ladderId)
{
    db::Query q(tr,
                "SELECT d.Name,d.calculated,d.formula,d1.Sort_Field,d1.Sort_Order,d1.Field_Order,d2.Ladder_ID, "
                "d1.Ladder_ID,d1.Sort_Direction,d1.display\n"
                "from ladderfields d\n"
                "join ladderstruct d1 on d.Field_ID = d1.Field_ID\n"
                "join laddertypes d2 on d2.ladder_ID= d1.ladder_id\n"
                "where d1.sort_field='T'\n"
                "and d2.ladder_ID= :ladderno\n"
                "ORDER BY 5");
    q.setParam("ladderno", ladderId);
    QStringList items;
    for (q.open(); !q.eof(); q.next())
        items << QString::number(q.asInt("FIELD_ORDER") + 7) +
                     (q.asString("SORT_DIRECTION") == QLatin1String("D") ? QStringLiteral(" DESC")
                                                                          : QStringLiteral(" ASC"));
    q.close();
    return items.isEmpty() ? QString() : QStringLiteral("order by ") + items.join(QLatin1Char(','));
}

} // namespace

// The two forms differ in more than the columns. The upload form has five fixed columns, covers
// every printed ladder of the template and profile, writes both ids into the text and sorts by
// name. The per-round form leaves :compid and :roundNo to the caller and ignores profileId.
void BuildLadderSQL(db::Transaction &tr, int ladderId, QStringList &lines, bool forUpload, int profileId)
{
    lines.clear();
    // For the upload, group -1 is sent as group 1 once the finals of a style 1 competition are
    // drawn up. Other rows keep their group number.
    QString select = forUpload
                         ? QStringLiteral("Select l.CompID,Case when (l.Groupno=-1) and (c.Finals_Drawn_Up='T') and "
                                          "(c.CompStyle=1) then 1 else l.GroupNo end GroupNo,l.RoundNo,l.TeamID,l.Posn")
                         : QString::fromLatin1(kFixedSelect);
    db::Query q(tr,
                "Select d1.Field_ID,d1.DecPts,d2.Name,d2.Calculated,d2.CalcFieldName,d2.Formula from laddertypes d\n"
                "join ladderstruct d1 on d.ladder_id=d1.ladder_id\n"
                "join ladderfields d2 on d1.field_id=d2.field_id\n"
                "where d.ladder_id= :ladderno\n"
                "order by d1.field_order");
    q.setParam("ladderno", ladderId);
    for (q.open(); !q.eof(); q.next()) {
        // The template's own decimal places only (empty counts as 0).
        const int dp = q.asInt("DECPTS");
        select += columnTerm(q.asInt("FIELD_ID"), valueColumn(q), dp);
    }
    q.close();
    lines << select;
    if (forUpload) {
        lines << QStringLiteral("from ladders2 l join teams t on t.Team_ID=l.TeamID join comp c on l.compID=C.Comp_ID "
                                " and c.RecStatus=1 ");
        lines << QStringLiteral("where c.Is_Ladder_Printed='T' and l.includeinladder='T' and c.Ladder_ID=") +
                     QString::number(ladderId) + QStringLiteral(" and c.ProfileID=") + QString::number(profileId);
        lines << QStringLiteral("Order by l.CompID,l.RoundNo,l.Posn");
    } else {
        lines << QStringLiteral("from ladders2 l join teams t on t.Team_ID=l.TeamID join comp c on l.compID=C.Comp_ID ");
        lines << QString::fromLatin1(kRoundWhere);
        lines << orderLine(tr, ladderId);
    }
}

// Fills the formulas, captions and formats in one pass, so entry i of formulas and formats belongs
// to caption i + 7. Unlike BuildLadderSQL, an empty decimal count falls back to the field's own
// before it becomes 0, so the two selects can differ in cast and alias for the same column.
void BuildLadderReportSQL(db::Transaction &tr, int ladderId, QStringList &lines, QStringList &formulas,
                          QStringList &captions, QStringList &formats, const QString &langIn)
{
    lines.clear();
    formulas.clear();
    captions.clear();
    formats.clear();
    const QString lang = LanguageCode(langIn);
    captions << QStringLiteral("Comp ID") << QStringLiteral("Round") << QStringLiteral("Team ID")
             << QStringLiteral("Posn") << QStringLiteral("Grp Posn") << QStringLiteral("Team")
             << QStringLiteral("Grp No");
    QString select = QString::fromLatin1(kFixedSelect);
    // The language code becomes part of two column names, which is why it goes through
    // LanguageCode first. One arg call fills both places.
    db::Query q(tr, QStringLiteral("Select d2.Field_ID,Coalesce(d1.Decpts,d2.decPts,0) as DecimalPts,d2.Calculated,"
                                   "Coalesce(d1.Display_%1,d2.Display_Name_%1) as DisplayName\n"
                                   ",d2.CalcFieldName,d1.Field_Order,d2.Name,d2.CrystalFormula,d2.Formula\n"
                                   "from laddertypes d\n"
                                   "join ladderstruct d1 on d.ladder_id=d1.ladder_id\n"
                                   "join ladderfields d2 on d1.field_id=d2.field_id\n"
                                   "where d.ladder_id= :ladderno\n"
                                   "order by d1.field_order")
                        .arg(lang));
    q.setParam("ladderno", ladderId);
    for (q.open(); !q.eof(); q.next()) {
        const int n = q.asInt("DECIMALPTS");
        const bool calculated = q.asString("CALCULATED") == QLatin1String("T");
        // 2 decimals give "0.00" and none give "0". qMax keeps a negative count from reaching the
        // fill constructor.
        formats << (n != 0 ? QStringLiteral("0.") + QString(qMax(n, 0), QLatin1Char('0')) : QStringLiteral("0"));
        const QString base = calculated ? q.asString("CRYSTALFORMULA")
                                        : QStringLiteral("{ladders2.") + q.asString("NAME").trimmed() +
                                              QLatin1Char('}');
        // Points with 2 decimals becomes "ToText({ladders2.Points},2,'')". The "},2" in it is the
        // mark by which the printed layout widens a column, so the spelling matters. A negative
        // count leaves the formula unwrapped.
        formulas << (n < 0 ? base
                           : QStringLiteral("ToText(") + base + QLatin1Char(',') + QString::number(n) +
                                 QStringLiteral(",'')"));
        captions << q.asString("DISPLAYNAME");
        select += columnTerm(q.asInt("FIELD_ID"), valueColumn(q), n);
    }
    q.close();
    lines << select;
    lines << QStringLiteral("from ladders2 l  join teams t on (t.Team_ID=l.TeamID) join comp c on (l.compID=c.Comp_ID) ");
    lines << QString::fromLatin1(kRoundWhere);
    lines << orderLine(tr, ladderId);
}

// Deletes the old row and inserts a new one in the caller's transaction, so a rollback there
// brings the old row back. A template without columns still gets a row, with NumFields 0.
void RebuildLadderSetup(db::Transaction &tr, int ladderId, const QString &langIn)
{
    const QString lang = LanguageCode(langIn);
    {
        db::Query del(tr, "Delete from LadderSetup where Ladder_ID=:ID");
        del.setParam("ID", ladderId);
        del.execute();
    }
    QStringList fld, dsp;
    QVariantList dp;
    int numFields = 0;
    {
        db::Query q(tr, QStringLiteral("Select Coalesce(l.CalcFieldName,l.Formula,l.Name) as FLD,s.Display_%1 as DSP,"
                                       "s.DecPts as DP from LadderStruct s join LadderFields l on l.Field_ID=s.Field_ID"
                                       " where s.Ladder_ID=:ID order by s.Field_Order")
                            .arg(lang));
        q.setParam("ID", ladderId);
        for (q.open(); !q.eof(); q.next()) {
            // Counts past the 20 stored slots: a template of 23 columns stores NumFields 23 but
            // fills only FLD1 to FLD20.
            ++numFields;
            if (fld.size() < 20) {
                fld << q.asString("FLD");
                dsp << q.asString("DSP");
                // Kept as a variant so that an empty decimal count is stored as null and not as 0.
                dp << q.asVariant("DP");
            }
        }
    }
    QString cols = QStringLiteral("Ladder_ID,NumFields");
    QString vals = QStringLiteral(":Ladder_ID,:NumFields");
    // Names and parameters are built in the same loop so that both lists stay in the same order.
    for (int n = 1; n <= 20; ++n) {
        cols += QStringLiteral(",FLD%1,DSP%1,DP%1").arg(n);
        vals += QStringLiteral(",:FLD%1,:DSP%1,:DP%1").arg(n);
    }
    db::Query ins(tr, QStringLiteral("Insert into LadderSetup (") + cols + QStringLiteral(") Values (") + vals +
                          QLatin1Char(')'));
    ins.setParam("Ladder_ID", ladderId);
    ins.setParam("NumFields", numFields);
    for (int n = 1; n <= 20; ++n) {
        // Each of the 60 slot parameters is set. Slots beyond the template's columns get null.
        const bool has = n <= fld.size();
        ins.setParam(QStringLiteral("FLD%1").arg(n), has ? QVariant(fld[n - 1]) : QVariant());
        ins.setParam(QStringLiteral("DSP%1").arg(n), has ? QVariant(dsp[n - 1]) : QVariant());
        ins.setParam(QStringLiteral("DP%1").arg(n), has ? dp[n - 1] : QVariant());
    }
    ins.execute();
}

} // namespace pennant
