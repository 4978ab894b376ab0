/*
 * Turns statistic codes into values, readable formulas and stored rows. A formula is evaluated by
 * handing TCalcul a list of name=value lines built from the fields of a row; the data set overload
 * only gathers those fields and passes them on. The functions that touch the database work inside
 * the caller's transaction and neither commit nor roll back, so a thrown error leaves that
 * decision to the caller. Applying a profile to many competitions looks up the sport first, then
 * runs the single-competition function for one after another.
 */
#include "ladders/StatValues.h"
#include "core/Language.h"

#include "ladders/TCalcul.h"

#include <platform/db/DataSet.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <core/SqlHelpers.h>

#include <QLocale>
#include <QRegularExpression>

namespace pennant {
namespace {

// Writes floating values with 15 significant digits and a point, so 0.1+0.2 goes to the evaluator
// as 0.3 and not with its binary remainder. Null is replaced by "0" before the type is looked at.
QString valueText(const QVariant &v)
{
    const QVariant d = NullDefault(v, QStringLiteral("0"));
    if (d.typeId() == QMetaType::Double || d.typeId() == QMetaType::Float)
        return QString::number(d.toDouble(), 'g', 15);
    return d.toString();
}

} // namespace

QVariant EvalStatFormula(TCalcul &evaluator, const QString &formula, const StatFields &fields, QChar resultKind,
                         const QString &extraVariables)
{
    QStringList lines;
    if (!extraVariables.isEmpty())
        lines << extraVariables.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines << QStringLiteral("x=1");
    // The name is compared in lower case, so STAT3 and TStat3 both become variables while TEAMID
    // is left out. The variable keeps the field's own spelling.
    for (const auto &f : fields)
        if (f.first.toLower().contains(QLatin1String("stat")))
            lines << f.first + QLatin1Char('=') + valueText(f.second);
    evaluator.SetVariables(lines.join(QLatin1Char('\n')));
    evaluator.Formula = formula;
    QString result;
    evaluator.Calculate(result);
    const bool number = resultKind == QLatin1Char('N');
    // The error flag is tested before the result text is used, so a failed evaluation cannot pass
    // on a partial result.
    if (evaluator.HasError())
        return number ? QVariant(0.0) : QVariant(QString());
    result.remove(QLatin1Char('"'));
    if (!number)
        return result;
    // The C locale reads "12.5" as 12.5 on a machine set to decimal commas too. Text that is no
    // number gives 0, the same value as an evaluation error.
    bool ok = false;
    const double d = QLocale::c().toDouble(result.trimmed(), &ok);
    return ok ? d : 0.0;
}

QVariant EvalStatFormula(TCalcul &evaluator, const QString &formula, const db::DataSet &dataSet, QChar resultKind,
                         const QString &extraVariables)
{
    StatFields fields;
    for (const QString &name : dataSet.fieldNames())
        fields.append({name, dataSet.value(name)});
    return EvalStatFormula(evaluator, formula, fields, resultKind, extraVariables);
}

QString StatFormulaToAbbrevs(db::Transaction &tr, const QString &formula, int sportId, int kind,
                             const QString &brackets, const QString &langIn)
{
    const QString lang = LanguageCode(langIn);
    // The search below is case-sensitive, so the formula is raised to upper case first and "stat3"
    // is found as STAT3.
    QString text = formula.toUpper();
    QHash<int, QString> abbrevs;
    db::Query q(tr, QStringLiteral("Select StatID,Coalesce(Abbrev_%1,Abbrev) from Statcodes where SportID=:SportID and"
                                   " Codetype=:Kind Order by StatID")
                        .arg(lang));
    q.setParams({sportId, kind});
    for (q.open(); !q.eof(); q.next())
        abbrevs.insert(q.asInt(0), q.asString(1));
    // With "[]" a code abbreviated G becomes [G]. A single character gives only the opening mark,
    // and an empty string gives neither.
    const QString open = brackets.size() >= 1 ? brackets.left(1) : QString();
    const QString close = brackets.size() >= 2 ? brackets.mid(1, 1) : QString();
    // From 50 down, so that STAT12 is not taken for STAT1.
    for (int n = 50; n >= 1; --n) {
        const QString key = QStringLiteral("STAT") + QString::number(n);
        if (text.contains(key) && abbrevs.contains(n))
            text.replace(key, open + abbrevs.value(n) + close);
    }
    return text;
}

void InitActiveStats(db::Transaction &tr, int compId, int sportId, const QString &langIn)
{
    // The range is checked before the delete, so a refused sport keeps the rows the competition
    // already has.
    if (sportId < 0 || sportId > 22)
        return;
    const QString lang = LanguageCode(langIn);
    db::Query del(tr, "Delete from ActiveStats where CompID=:CompID");
    del.setParams({compId});
    del.execute();
    // CodeID serves as the display order too, and a null Calculated is stored as 'F'. Only code
    // type -6 reads the name in the chosen language, falling back to Name when that is null.
    db::Query ins(tr, QStringLiteral("Insert into ActiveStats (CompID,CodeType,CodeID,UniqueID,DisplayOrder,DisplayNo,"
                                     "Calc,DisplayName) Select Cast(:CompID as Integer) Comp_ID,CodeType,CodeID,"
                                     "UniqueID,CodeID,10,Coalesce(Calculated,'F'),Case CodeType when -6 then "
                                     "Cast(Coalesce(Name_%1,Name)||' - Top 10' as Varchar(50)) else Name end from "
                                     "Statcodes where SportID=:SportID")
                          .arg(lang));
    ins.setParams({compId, sportId});
    ins.execute();
}

void ApplyStatProfileToComp(db::Transaction &tr, int profileId, int compId, const QString &clientId)
{
    {
        db::Query del(tr, "Delete from ActiveStats where CompID=:CompID");
        del.setParams({compId});
        del.execute();
        // A null flag, or a profile that does not exist, gives 'T' through the Coalesce around the
        // subselect.
        db::Query upd(tr, "Update Comp Set AutoRebuild=Coalesce((Select AutoRebuild from StatProfile where "
                          "ProfileID=:ProfileID),'T') where Comp_ID=:CompID");
        upd.setParams({profileId, compId});
        upd.execute();
    }
    int sport = 0;
    {
        db::Query q(tr, "Select SportID from StatProfile where profileID=:PID");
        q.setParams({profileId});
        q.open();
        if (!q.eof())
            sport = q.asInt(0);
    }
    // The outer join keeps a definition whose code the sport does not have. Its UniqueID arrives
    // null and is stored as 0 below, which is how two such rows can meet on one key.
    db::Query rows(tr, "Select s.*,c.UniqueID from StatDefinition s\nleft outer join Statcodes c on "
                       "s.codetype=c.codetype and s.codeid=c.codeid and c.sportid=:SportID\nwhere ProfileID=:ProfileID");
    rows.setParams({sport, profileId});
    db::Query ins(tr, "Insert into ActiveStats(CompID,CodeType,UniqueID,CodeID,DisplayOrder,DisplayNo,DisplayName,Calc,"
                      "DefaultSort,SortDir,UploadtoWeb) Values(:CompID,:CodeType,:UniqueID,:CodeID,:DisplayOrder,"
                      ":DisplayNo,:DisplayName,:Calc,:DefaultSort,:SortDir,:UploadtoWeb)");
    // Prepared once here, then run with new parameters for each definition of the profile.
    ins.prepare();
    for (rows.open(); !rows.eof(); rows.next()) {
        const int codeType = rows.asInt("CODETYPE");
        const int codeId = rows.asInt("CODEID");
        QVariant calc = rows.asVariant("CALC");
        if (clientId == QLatin1String("0003") && codeType == -5 && codeId == 21)
            calc = QStringLiteral("F");
        ins.setParams({compId, codeType, rows.isNull("UNIQUEID") ? 0 : rows.asInt("UNIQUEID"), codeId,
                       rows.asVariant("DISPLAYORDER"), rows.asVariant("DISPLAYNO"), rows.asVariant("DISPLAYNAME"), calc,
                       rows.asVariant("DEFAULTSORT"), rows.asVariant("SORTDIR"), rows.asVariant("UPLOADTOWEB")});
        // A second code without a statistic of the sport takes a key already
        // taken: that row is left out, the others still go in. Any other
        // refusal (a trigger, a lock) fails the whole action.
        try {
            ins.execute();
        } catch (const db::DbError &e) {
            // isc_unique_key_violation, isc_no_dup
            if (e.gdsCode() != 335544665 && e.gdsCode() != 335544349)
                throw;
        }
    }
}

int ApplyStatProfileToComps(db::Transaction &tr, int profileId, bool onlyLinked, const QString &clientId,
                            const std::function<void(int, int, const QString &)> &progress)
{
    int sport = 0;
    {
        db::Query q(tr, "Select SportID from StatProfile where ProfileID=:PID");
        q.setParams({profileId});
        q.open();
        // An unknown profile ends here with 0, before any competition has lost its rows.
        if (q.eof())
            return 0;
        sport = q.asInt(0);
    }
    // The competitions are read into a list first: progress needs the total, and the cursor on
    // Comp is finished before Comp is updated.
    QList<QPair<int, QString>> comps;
    {
        db::Query q(tr, onlyLinked ? QStringLiteral("Select Comp_ID,Name from Comp where RecStatus in (0,1) and "
                                                    "Sport_ID=:Sport and statprofileID=:ID")
                                   : QStringLiteral("Select Comp_ID,Name from Comp where RecStatus in (0,1) and "
                                                    "Sport_ID=:Sport"));
        // Set by name, because the ID parameter exists only in the statement for linked
        // competitions.
        q.setParam("Sport", sport);
        if (onlyLinked)
            q.setParam("ID", profileId);
        for (q.open(); !q.eof(); q.next())
            comps.append({q.asInt(0), q.asString(1)});
    }
    int done = 0;
    for (const auto &c : comps) {
        if (progress)
            progress(done + 1, comps.size(), c.second);
        ApplyStatProfileToComp(tr, profileId, c.first, clientId);
        ++done;
    }
    return done;
}

} // namespace pennant
