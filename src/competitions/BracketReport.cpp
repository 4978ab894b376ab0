/*
 * Fills a report template's formulas with the texts of a built bracket and shows it in a preview
 * window. ShowKnockoutTree checks the conditions, opens the template and hands it to
 * ApplyKnockoutTreeFormulas, which matches formulas by name and number and asks the
 * Knockout...Formula functions for their text. Those depend on BuildBracket's cell order and on
 * the line order inside a cell's text.
 */
#include "competitions/BracketReport.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "reports/KBYCrpe.h"
#include "reports/PrepareReport.h"
#include "reports/ReportSupport.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace pennant::competitions {

namespace {

// A formula text literal: the text in double quotes, a quote inside doubled.
QString quoted(const QString &text, QChar quote = QLatin1Char('"'))
{
    // Inner quotes are doubled before the outer ones go on, so 5" becomes "5""" and cannot end the
    // literal early.
    QString inner = text;
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

const TBracketCell *cellNumber(const TBracket &bracket, int n)
{
    // Numbers count from 1, so cell 1 is index 0; a number outside the list gives null.
    return n >= 1 && n <= bracket.cells.size() ? &bracket.cells.at(n - 1) : nullptr;
}

// "game12" -> ("game", 12); a name without a number after its word gives no match.
bool numberedName(const QString &name, const QString &word, int *n)
{
    // The name is lowered but word is not, so word must be passed in lower case. Trailing letters
    // fail the conversion: game12a is no match.
    const QString lower = name.toLower();
    if (!lower.startsWith(word) || lower.size() == word.size())
        return false;
    bool ok = false;
    *n = lower.mid(word.size()).toInt(&ok);
    return ok;
}

} // namespace

bool HasKnockoutTree(int numTeams) { return numTeams == 4 || numTeams == 8 || numTeams == 16 || numTeams == 32; }

QString KnockoutTreeFileName(int numTeams) { return QStringLiteral("Knockout%1_O.rpt").arg(numTeams); }

QStringList MatchCellTexts(const QString &cellText)
{
    QString text = cellText;
    // The pair must be replaced before the lone carriage return, or each "\r\n" would become two
    // breaks and push later lines out of position.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

QString KnockoutGameFormula(const TBracket &bracket, int n)
{
    const TBracketCell *cell = cellNumber(bracket, n);
    if (!cell)
        return quoted(QString());
    const QStringList lines = MatchCellTexts(cell->text);
    QString formula = quoted(lines.value(0));
    if (lines.size() > 2)
        formula += QStringLiteral("+\"\n\"+") + quoted(lines.at(2));
    return formula;
}

QString KnockoutResultFormula(const TBracket &bracket, int n)
{
    const TBracketCell *cell = cellNumber(bracket, n);
    return quoted(cell ? MatchCellTexts(cell->text).value(1) : QString());
}

QString KnockoutDescFormula(const TBracket &bracket, int n)
{
    // n is a bracket column, not a cell. The literal uses single quotes, so an apostrophe in the
    // name is the character doubled.
    return quoted(bracket.roundNames.value(n), QLatin1Char('\''));
}

void ApplyKnockoutTreeFormulas(TCrpeReportItem &report, const TBracket &bracket)
{
    for (int i = 0; i < report.Formulas.Count(); ++i) {
        TCrpeFormulasItem *formula = report.Formulas.GetItem(i);
        const QString name = formula->GetFormulaName();
        int n = 0;
        if (numberedName(name, QStringLiteral("game"), &n)) {
            formula->SetFormulaText(KnockoutGameFormula(bracket, n));
            // Result formulas are reached through the game formula of the same number, so a result
            // without its game formula stays as it is.
            if (TCrpeFormulasItem *result = report.Formulas.FindByName(QStringLiteral("Result%1").arg(n)))
                result->SetFormulaText(KnockoutResultFormula(bracket, n));
        } else if (numberedName(name, QStringLiteral("desc"), &n)) {
            formula->SetFormulaText(KnockoutDescFormula(bracket, n));
        }
    }
}

QString KnockoutTreeTitle(const QString &compName, bool losers)
{
    // Terminology is applied before the name goes in, so the competition's own name is not altered
    // by it.
    return ApplyTerminology(QStringLiteral("Knockout Tree for %1"))
        .arg(compName + QStringLiteral(" (") + ApplyTerminology(losers ? QStringLiteral("Losers") : QStringLiteral("Winners"))
             + QLatin1Char(')'));
}

void ShowKnockoutTree(const TBracket &bracket, int compId, const QString &compName, bool losers)
{
    CheckWrite(raReports);
    // The size comes from the bracket's numTeams, which is 0 for an empty bracket, so that case
    // also ends here without a message.
    if (!HasKnockoutTree(bracket.numTeams))
        return;
    if (!CrystalRuntimeInstalled())
        throw EPYCException(QStringLiteral("Crystal reports doesn't appear to be installed"));
    const QString file = ReportFolder(false, Globals().InterfaceLanguage) + KnockoutTreeFileName(bracket.numTeams);
    if (!QFileInfo(file).isFile())
        throw EPYCException(QStringLiteral(
            "You are missing the knockout report. Please contact Kestrelby support to obtain this report."));
    TKBYCrpe &crpe = ReportEngine();
    PrepareReport(crpe, file, QStringLiteral("Knockout Tree"), toWindow, false);
    if (!crpe.Report())
        return;
    crpe.SetWindowState(Qt::WindowMaximized);
    // Formulas, record selection and title are set on the open report before Show brings up the
    // preview.
    ApplyKnockoutTreeFormulas(crpe, bracket);
    crpe.Report()->setRecordSelectionFormula(QStringLiteral("{Comp.Comp_ID}=%1").arg(compId));
    crpe.Report()->setTitle(KnockoutTreeTitle(compName, losers));
    crpe.Show();
}

} // namespace pennant::competitions
