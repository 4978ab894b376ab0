/*
 * Lets the user pick a report in a general number-picking dialog and hands back its file name and
 * title. The dialog holds only text lines, so the id at the front of the chosen line leads back to
 * the report through a hash filled along with the list. Both results are cleared first and set
 * last, so every early return leaves them empty.
 */
#include "members/forms/MemberReportChoice.h"

#include "core/Language.h"
#include "core/MaindataModule.h"
#include "fixtures/forms/CompetitorNumberForms.h"
#include "reports/ReportSupport.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QListWidget>

namespace pennant {

void ChooseMemberReport(QString &title, QString &fileName)
{
    title.clear();
    fileName.clear();
    const QList<TMemberReportChoice> choices =
        MemberReportChoices(MaindataModule().MainFIBDatabase, InterfaceLanguageCode());
    struct Row { QString fileName, title; };
    QHash<int, Row> reports;
    TPickTeamNumberForm form(QApplication::activeWindow());
    form.setWindowTitle(QStringLiteral("Player Report Selection"));
    form.PromptLabel->setText(QStringLiteral("Please select the report."));
    form.FreeChoice = true;
    for (const TMemberReportChoice &choice : choices) {
        reports.insert(choice.ReportID, {choice.FileName, choice.Title});
        form.NumberList->addItem(QStringLiteral("%1,%2").arg(choice.ReportID).arg(choice.Name));
    }
    if (form.exec() != QDialog::Accepted || !form.NumberList->currentItem())
        return;
    // Only the text before the first comma counts, so commas in the name do no harm: "12,Juniors,
    // girls" gives 12.
    const int id = form.NumberList->currentItem()->text().section(QLatin1Char(','), 0, 0).toInt();
    const auto found = reports.constFind(id);
    if (found == reports.cend())
        return;
    fileName = found->fileName;
    title = found->title;
}

} // namespace pennant
