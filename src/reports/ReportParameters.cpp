/*
 * Decides which parameters a report asks for and turns the answers into a record-selection
 * formula. A run starts at ReportNeedsParameters, which collects a view's fixed filter and tells
 * whether to ask. If so, the report's id list and the parameter rows are read, AssignParamSlots
 * places them, and BuildSelection writes one condition for each filled slot. JoinParameterText
 * adds that text to the view's filter, and JoinSelection combines the result with the template's
 * own formula. No state is kept between calls; the database is touched only by the two readers and
 * by ClearParametersRequired.
 */
#include "reports/ReportParameters.h"

#include "core/EPYCException.h"
#include "core/Language.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QRegularExpression>

namespace pennant {

namespace {

QDate readDate(const QString &text)
{
    // dd/mm/yyyy whatever the workstation's format; one-digit day and month too
    static const QRegularExpression form(QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})\s*$)"));
    // The pattern checks only the shape; QDate checks the calendar. "5/3/2008" gives 5 March 2008,
    // "31/2/2008" has the right shape but gives an invalid date, and "5/3/08" fails the pattern
    // because the year needs four digits.
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QString dateText(const QDate &d)
{
    return QStringLiteral("CDATE(%1,%2,%3)").arg(d.year()).arg(d.month()).arg(d.day());
}

QString quoted(const QString &text)
{
    // Doubling the quote keeps it inside the literal: O'Brien becomes 'O''Brien'.
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

} // namespace

QStringList ReportParamList(db::Connection &connection, int reportId)
{
    return db::readOnly(connection, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("select * from REPORTS where REPORT_ID = :ReportID"));
        q.setParam(QStringLiteral("ReportID"), reportId);
        q.open();
        QStringList lines;
        if (!q.eof()) {
            const QString text = q.asString(QStringLiteral("PARAM_DETAILS"));
            if (!text.isEmpty())
                lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
            // Only blank lines at the end go. One in the middle stays in the list and is passed
            // over later by AssignParamSlots.
            while (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
        }
        return lines;
    });
}

void ClearParametersRequired(db::Transaction &tr, int reportId)
{
    // Both flags are cleared because ReportNeedsParameters reads the view's flag as well as the
    // report's. Sharing one transaction keeps them in step if the caller rolls back.
    db::Query report(tr, QStringLiteral("Update Reports Set Param_Reqd='F' where Report_ID=?"));
    report.setParams({reportId});
    report.execute();
    db::exec(tr, QStringLiteral("Update ReportViews Set ParamsReqd='F' where ReportID=?"), {reportId});
}

QMap<int, TReportParam> ReadReportParams(db::Connection &connection, const QString &language)
{
    const QString l = LanguageCode(language);
    // Coalesce falls back to the plain column only for null, so a translation stored as an empty
    // text is shown empty.
    const QString name = QStringLiteral("Coalesce(r.Displayname_%1,r.DisplayName)").arg(l);
    const QString sel = QStringLiteral("Coalesce(r.Selection_Type_%1,r.Selection_Type)").arg(l);
    return db::readOnly(connection, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select %1 as ParamName,%2 as SelType,r.* from ReportParams r").arg(name, sel));
        QMap<int, TReportParam> params;
        for (q.open(); !q.eof(); q.next()) {
            TReportParam p;
            p.ParamID = q.asInt(QStringLiteral("PARAMID"));
            p.ParamName = q.asString(QStringLiteral("PARAMNAME"));
            p.SelType = q.asString(QStringLiteral("SELTYPE"));
            // Kinds and data types are trimmed and upper-cased here because the later code
            // compares them with exact one-letter texts.
            p.DisplayType = q.asString(QStringLiteral("DISPLAYTYPE")).trimmed().toUpper();
            p.TableName = q.asString(QStringLiteral("TABLENAME")).trimmed();
            p.FieldName = q.asString(QStringLiteral("FIELDNAME")).trimmed();
            p.DataType = q.asString(QStringLiteral("DATATYPE")).trimmed().toUpper();
            params.insert(p.ParamID, p);
        }
        return params;
    });
}

TParamSlots AssignParamSlots(const QStringList &paramList, const QMap<int, TReportParam> &params)
{
    TParamSlots assigned;
    for (const QString &line : paramList) {
        bool ok = false;
        const int id = line.trimmed().toInt(&ok);
        if (!ok || id <= 0 || !params.contains(id))
            continue;
        const QString kind = params.value(id).DisplayType;
        if (kind == QStringLiteral("T") || kind == QStringLiteral("D")) {
            // The two groups fill independently: with five list or date slots taken, a sixth such
            // parameter is dropped, but a later choice still gets its slot. An id listed twice
            // takes two slots.
            if (assigned.ListSlots.size() < ListSlotCount)
                assigned.ListSlots << id;
        } else if (kind == QStringLiteral("C")) {
            if (assigned.ChoiceSlots.size() < ChoiceSlotCount)
                assigned.ChoiceSlots << id;
        }
    }
    return assigned;
}

QString PickPrompt(const QString &selType)
{
    QString s = selType;
    s.replace(u';', u'\n');
    return QStringLiteral("Please select one or more records\n") + s;
}

bool IsDateText(const QString &text)
{
    return readDate(text).isValid();
}

QString CrystalDateText(const QString &text)
{
    const QDate d = readDate(text);
    if (!d.isValid())
        throw EPYCException(QStringLiteral("'%1' is not a valid date").arg(text));
    return dateText(d);
}

QString BuildSelection(const QList<TParamSlotValue> &listSlots, const QList<TParamSlotValue> &choiceSlots,
                       const QMap<int, TReportParam> &params)
{
    QStringList conditions;
    for (const TParamSlotValue &slot : listSlots) {
        if (slot.ParamID <= 0 || !params.contains(slot.ParamID))
            continue;
        // Indexing a const map returns a copy and inserts nothing; the const reference keeps that
        // copy alive until the end of this pass.
        const TReportParam &p = params[slot.ParamID];
        const QString f = p.Field();
        // A date parameter with a selection text is picked from records like a list, so it goes to
        // the key branch. Only one without that text reads the two boxes.
        if (p.DisplayType == QStringLiteral("D") && p.SelType.trimmed().isEmpty()) {
            const bool first = !slot.First.isEmpty(), second = !slot.Second.isEmpty();
            if (first && second) {
                // With both boxes filled, an unreadable one is left out and the other stands alone
                // in the brackets; only when neither is a date does this throw. Two good dates
                // give "in [CDATE(2008,3,1) to CDATE(2008,3,31)]". The boxes are not put in order.
                QStringList range;
                for (const QString &box : {slot.First, slot.Second})
                    if (IsDateText(box))
                        range << CrystalDateText(box);
                if (range.isEmpty())
                    throw EPYCException(QStringLiteral("Neither '%1' nor '%2' is a valid date for %3")
                                            .arg(slot.First, slot.Second, p.ParamName));
                conditions << f + QStringLiteral(" in [") + range.join(QStringLiteral(" to ")) + u']';
            } else if (first) {
                conditions << f + QStringLiteral(" = ") + CrystalDateText(slot.First);
            } else if (second) {
                conditions << f + QStringLiteral(" = ") + CrystalDateText(slot.Second);
            }
        } else if (!slot.Keys.isEmpty()) {
            // Whole numbers stand as they are; any other key is a quoted text.
            QStringList keys;
            // Keys 12 and A1 give [12,'A1']. The number test accepts the signed 64-bit range; a
            // longer run of digits is treated as text.
            for (const QString &key : slot.Keys) {
                bool number = false;
                key.trimmed().toLongLong(&number);
                keys << (number ? key.trimmed() : quoted(key));
            }
            conditions << f + QStringLiteral(" in [") + keys.join(u',') + u']';
        }
    }
    for (const TParamSlotValue &slot : choiceSlots) {
        if (slot.ParamID <= 0 || !params.contains(slot.ParamID))
            continue;
        const TReportParam &p = params[slot.ParamID];
        const QString f = p.Field();
        const QString v = slot.First;
        if (v.trimmed().isEmpty())
            continue;
        if (p.DataType == QStringLiteral("B")) {
            // Any filled value other than TRUE, in whatever case, counts as 'F'; an empty box was
            // skipped above and adds no condition.
            const bool yes = v.toUpper() == QStringLiteral("TRUE");
            conditions << f + QStringLiteral("='") + (yes ? u'T' : u'F') + u'\'';
        } else if (p.DataType == QStringLiteral("T")) {
            // Both sides are upper-cased, so the comparison ignores case.
            conditions << QStringLiteral("UpperCase(") + f + QStringLiteral(")=") + quoted(v.toUpper());
        } else if (p.DataType == QStringLiteral("I")) {
            bool ok = false;
            v.trimmed().toLongLong(&ok);
            if (!ok)
                throw EPYCException(QStringLiteral("'%1' is not a valid integer value").arg(v));
            // The trimmed text is written as typed, so " 7 " gives =7. A data type other than the
            // three handled here adds no condition.
            conditions << f + u'=' + v.trimmed();
        }
    }
    return conditions.join(QStringLiteral(" and "));
}

bool ReportNeedsParameters(const TReportParamRow &row, QString &selection)
{
    if (row.ViewNo > 0) {
        // Runs before either flag is looked at, so the caller has the view's filter even when the
        // answer is false. Text is appended to what the caller passes, so it should start empty.
        // An empty filter splits into one empty line, which is removed, and nothing is added.
        QStringList lines = row.ReportFilter.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (const QString &line : lines)
            selection += line + u'\n';
        if (row.ParamsReqd.trimmed().toUpper() == QStringLiteral("F"))
            return false;
    }
    // Only "F" switches asking off; a blank flag still asks.
    if (row.ParamReqd.trimmed().toUpper() == QStringLiteral("F"))
        return false;
    return true;
}

QString JoinParameterText(const QString &selection, const QString &text)
{
    if (selection.isEmpty())
        return text;
    if (text.isEmpty())
        return selection;
    return selection + QStringLiteral(" and ") + text;
}

QString JoinSelection(const QString &own, const QString &selection)
{
    if (own.trimmed().isEmpty())
        return selection;
    if (selection.trimmed().isEmpty())
        return own;
    // The brackets keep an "or" inside either formula from binding across the "and": "a or b" with
    // "c" becomes "(a or b) and (c)".
    return u'(' + own.trimmed() + QStringLiteral(") and (") + selection.trimmed() + u')';
}

} // namespace pennant
