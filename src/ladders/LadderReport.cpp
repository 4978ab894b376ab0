/*
 * Works out everything a printed ladder needs as plain values and report formula text, without
 * touching the report engine. LadderReportLayout is the entry point: the number of columns decides
 * the template, font and widths, and the template's formulas are then matched by name to those
 * columns. Last, the title and record selections are built from either a single ladder view or a
 * picked list of competitions, with the view taking precedence when both are given.
 */
#include "ladders/LadderReport.h"

#include <QRegularExpression>

namespace pennant {

QString LadderReportFileName(int columns)
{
    // 13 columns still fit the portrait template; 14 switch to landscape. LadderReportMaxFields
    // must use the same limit, as it tells how many fields the chosen template has.
    return columns > 13 ? QStringLiteral("CustomladderLdsc_O.rpt") : QStringLiteral("CustomladderPtrt_O.rpt");
}

int LadderReportMaxFields(int columns)
{
    return columns > 13 ? 20 : 13;
}

int LadderReportFontSize(int columns)
{
    // Each template shrinks its font near its own limit: 12 and 13 columns print at 7 in portrait,
    // 14 to 16 return to 8 in landscape, and 17 or more use 7 again.
    const bool small = columns > 13 ? columns >= 17 : columns >= 12;
    return small ? 7 : 8;
}

QList<TLadderPrintColumn> LadderReportColumns(const QStringList &formulas, int leftEdge, int rightEdge)
{
    QList<TLadderPrintColumn> columns;
    const int n = int(formulas.size());
    if (n == 0)
        return columns;
    // Whole-number division, so a remainder of the width is left unused at the right.
    const int w = (rightEdge - leftEdge) / n;
    for (int k = 0; k < n; ++k)
        columns << TLadderPrintColumn{formulas.at(k), leftEdge + k * w, w};
    // A lone column has nobody to take the extra from: it keeps the whole width.
    if (n == 1)
        return columns;
    // Widens one column by a share of its current width and takes the extra evenly from the
    // others. Four columns of 250 widened by 0.2 become one of 300 and three of 234; the
    // rounded-down shares make the total 1002 instead of 1000.
    const auto widen = [&](int k, double factor) {
        const int extra = int(columns[k].width * factor);
        columns[k].width += extra;
        for (int j = 0; j < n; ++j)
            if (j != k)
                columns[j].width -= extra / (n - 1);
        // The left edges are rebuilt from the new widths; the first column stays at the left edge.
        for (int j = 1; j < n; ++j)
            columns[j].left = columns[j - 1].left + columns[j - 1].width;
    };
    // A field followed by ",2" or ",1" prints that many decimals and needs more room. Each
    // widening starts from widths already changed by earlier ones, so the order of the columns
    // affects the result.
    for (int k = 0; k < n; ++k) {
        if (formulas.at(k).contains(QLatin1String("},2")))
            widen(k, 0.2);
        if (formulas.at(k).contains(QLatin1String("},1")))
            widen(k, 0.1);
    }
    return columns;
}

QString LadderQuotedText(const QString &text)
{
    QString t = text;
    // A quote inside a quoted report string is written twice: O'Brien becomes 'O''Brien'.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString LadderHeaderFormula(const QString &caption)
{
    QString t = caption;
    // Quotes must be doubled before the spaces are replaced, or the quotes that the replacement
    // brings in would be doubled too. "Goals For" ends as 'Goals'+chr(13)+'For', one word to a
    // line.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    t.replace(QLatin1Char(' '), QStringLiteral("'+chr(13)+'"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString LadderPrintSelection(const QList<int> &compIds, bool includeAllRounds)
{
    QStringList ids;
    for (int id : compIds)
        ids << QString::number(id);
    // Compares with each competition's own last round, so competitions at different rounds can
    // share a report. Ids 3 and 5 end the text with "in [3,5]".
    return (includeAllRounds ? QStringLiteral("{ladders2.IncludeinLadder}='T' and "
                                              "{ladders2.roundNo}<={Comp.Last_Round_Played} and {Comp.Comp_ID}")
                             : QStringLiteral("{ladders2.IncludeinLadder}='T' and "
                                              "{ladders2.roundNo}={Comp.Last_Round_Played} and {Comp.Comp_ID}"))
        + QStringLiteral(" in [") + ids.join(QLatin1Char(',')) + QLatin1Char(']');
}

int LadderShowResultsValue(int resultsKind)
{
    switch (resultsKind) {
    case 0:
        return 1;
    case 1:
        return 2;
    default:
        return 3;
    }
}

namespace {

// "Field12" -> 12 for Prefix "field"; 0 when the name is not Prefix + a number.
int numberedName(const QString &lowerName, const QString &prefix)
{
    // The comparison is case-sensitive, so the name must arrive in lower case. A bare prefix or
    // trailing letters fail the conversion and give 0.
    if (!lowerName.startsWith(prefix))
        return 0;
    bool ok = false;
    const int k = lowerName.mid(prefix.size()).toInt(&ok);
    return ok ? k : 0;
}

bool onePool(const TLadderReportView &v)
{
    // In a filtered view a key divisible by 100 stands for the whole range of groups: 203 selects
    // one pool, 200 the range from startGroup to endGroup.
    return v.filtered && v.groupKey % 100 != 0;
}

QString groupRange(const TLadderReportView &v)
{
    return QStringLiteral(" in [%1 to %2]").arg(v.startGroup).arg(v.endGroup);
}

// The matches under the ladder: the competition's, of the shown pools, up to
// the round (all results) or of the round (last round results).
QString viewMatchSelection(const TLadderReportView &v)
{
    QString sel = QStringLiteral("{matches.COMP_ID} = %1").arg(v.compId);
    if (v.filtered)
        sel += onePool(v) ? QStringLiteral(" and {matches.GROUPNO} = %1").arg(v.groupKey)
                          : QStringLiteral(" and {matches.GROUPNO}") + groupRange(v);
    // Mode 2 shows no matches and does not get here, so anything but 0 means the one round.
    sel += (v.mode == 0 ? QStringLiteral(" and {matches.ROUNDNO} <= %1") : QStringLiteral(" and {matches.ROUNDNO} = %1"))
               .arg(v.round);
    return sel;
}

QString pickerMatchSelection(const TLadderReportPick &p)
{
    // The round comes from the competition record, as the picked competitions need not have
    // reached the same one.
    QStringList ids;
    for (int id : p.compIds)
        ids << QString::number(id);
    return QStringLiteral("{matches.COMP_ID} in [") + ids.join(QLatin1Char(',')) + QLatin1Char(']')
           + (p.resultsKind == 0 ? QStringLiteral(" and {matches.ROUNDNO} <= {Comp.Last_Round_Played}")
                                 : QStringLiteral(" and {matches.ROUNDNO} = {Comp.Last_Round_Played}"));
}

} // namespace

TLadderReportLayout LadderReportLayout(const TLadderReportInput &in)
{
    TLadderReportLayout l;
    const int n = int(in.formulas.size());
    l.fileName = LadderReportFileName(n);
    l.landscape = n > 13;
    l.maxFields = LadderReportMaxFields(n);
    l.fontSize = LadderReportFontSize(n);
    l.columns = LadderReportColumns(in.formulas, in.leftEdge, in.rightEdge);

    const TLadderReportView *view = in.view ? &*in.view : nullptr;
    // The view's print leaves the first formula of the collection alone.
    for (int i = view ? 1 : 0; i < in.formulaFields.size(); ++i) {
        const QString &name = in.formulaFields.at(i).first;
        const QString &text = in.formulaFields.at(i).second;
        const QString lower = name.toLower();
        TLadderReportField f;
        f.name = name;
        // A single pool prints the position within the pool, anything else the overall position.
        if (lower == QLatin1String("posn")) {
            f.text = view && onePool(*view) ? QStringLiteral("ToText({Ladders2.GroupPosition},0)")
                                            : QStringLiteral("ToText({Ladders2.Posn},0)");
        } else if (lower == QLatin1String("roundnumber")) {
            // Skipping the field leaves the template's own text in place, as only a filtered view
            // has a pool name to append.
            if (!view || !view->filtered)
                continue;
            f.text = onePool(*view) ? text + QStringLiteral("+") + LadderQuotedText(QStringLiteral(" ") + view->groupName)
                                    : text + QStringLiteral("+")
                                          + LadderQuotedText(QStringLiteral(" ") + view->allPoolsText + QStringLiteral(" "));
        } else if (int k = numberedName(lower, QStringLiteral("field")); k > 0) {
            // A spare template field is blanked, not skipped, so its original formula does not
            // print beside the ladder.
            if (k > n) {
                f.text.clear();
            } else {
                f.text = l.columns.at(k - 1).formula;
                f.placed = true;
            }
        } else if (int k = numberedName(lower, QStringLiteral("header")); k > 0) {
            if (k > n) {
                f.text.clear();
            } else {
                // Captions are offset by 6, so Header1 takes entry 7. A missing caption gives an
                // empty quoted string.
                f.text = LadderHeaderFormula(in.captions.value(k + 6));
                f.placed = true;
            }
        } else {
            continue;
        }
        // A header gets the same left edge and width as the field with its number, which keeps the
        // two aligned.
        if (f.placed) {
            const int k = numberedName(lower, lower.startsWith(QLatin1String("field")) ? QStringLiteral("field")
                                                                                        : QStringLiteral("header"));
            f.fontSize = l.fontSize;
            f.left = l.columns.at(k - 1).left;
            f.width = l.columns.at(k - 1).width;
        }
        l.fields << f;
    }

    if (view) {
        l.title = QStringLiteral("Ladder for %1").arg(view->ladderName);
        l.showMatches = view->mode != 2;
        if (l.showMatches)
            l.matchSelection = viewMatchSelection(*view);
        l.selection = QStringLiteral("{ladders2.IncludeinLadder}='T' and {ladders2.compid}=%1 and {ladders2.roundno}=%2")
                          .arg(view->compId)
                          .arg(view->round);
        // Narrows the ladder rows by the same pool rule as the matches, so both parts of the page
        // cover the same groups.
        if (view->filtered)
            l.selection += onePool(*view) ? QStringLiteral(" and {ladders2.GroupNo}=%1").arg(view->groupKey)
                                          : QStringLiteral(" and {ladders2.GroupNo}") + groupRange(*view);
        // Gives the same values as LadderShowResultsValue: 1 for all results, 2 for the last
        // round, 3 for none.
        l.showResults = view->mode == 0 ? 1 : view->mode == 1 ? 2 : 3;
        l.startNewPage = false;
    } else if (in.picker) {
        l.title = QStringLiteral("Ladders for ") + in.picker->associationName;
        l.selection = LadderPrintSelection(in.picker->compIds, in.picker->includeAllRounds);
        l.showResults = LadderShowResultsValue(in.picker->resultsKind);
        l.startNewPage = in.picker->onePerPage;
        // Kind 2 prints no matches, so their selection stays unset.
        l.showMatches = in.picker->resultsKind != 2;
        if (l.showMatches)
            l.matchSelection = pickerMatchSelection(*in.picker);
    }
    return l;
}

} // namespace pennant
