/*
 * Edits one grade in a dialog whose editors are bound to a single updatable row, with the
 * competition levels read beside it for the Level lookup. The constructor prepares both datasets
 * and the editors; OpenFormWith must follow to load the wanted grade or start a new row. Saving
 * asks validate about the name, and a failed save puts the row back into editing. The "..." button
 * opens the codes window and rereads the levels without losing typed values.
 */
#include "organisation/forms/GradesForm.h"

#include "organisation/forms/CodesForms.h"
#include "organisation/Grades.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"

#include <platform/dialogs/Dialogs.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::organisation {

TGradesForm::TGradesForm(db::Connection &connection, QWidget *parent)
    : RecordDialog(parent), connection_(connection), grade_(connection), levels_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("GradesForm"));
    setWindowTitle(QStringLiteral("Grade Administration"));
    setSavePhrase(QStringLiteral("saving grade data"));
    grade_.setSelectSql(GradeRecordSql());
    grade_.setUpdateTable(QStringLiteral("GRADES"), {QStringLiteral("GRADE_ID")});
    grade_.setUpdateMode(db::UpdateMode::EditInsert);
    // Id -1 lets the dataset open before the editors are bound to it below; OpenFormWith sets the
    // real id and reads again.
    grade_.setParam(QStringLiteral("GradeID"), -1);
    grade_.open();
    levels_.setSelectSql(GradeLevelsSql(Globals().InterfaceLanguage));
    levels_.setUpdateMode(db::UpdateMode::ReadOnly);
    levels_.open();

    buildRecord(grade_,
                {{"GRADE_ID", "Grade ID", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
                 {"NAME", "Name", ui::FieldKind::Text},
                 {"SHORT_NAME", "Short Name", ui::FieldKind::Text},
                 {"DIVISION", "Division", ui::FieldKind::Text},
                 {"LEVELNO", "Level", ui::FieldKind::Lookup,
                  ui::Lookup::fromDataSet(levels_, QStringLiteral("UNIQUEID"), QStringLiteral("SHOWNAME"))},
                 {"MATCHDURATION", "Match Duration", ui::FieldKind::Number, {}, 0},
                 {"LOYALTYPTS", "Loyalty Points", ui::FieldKind::Number}});
    btnAddLevel = addButton("btnAddLevel", QStringLiteral("..."));
    btnAddLevel->setToolTip(QStringLiteral("Add/Edit Competition Levels"));
    connect(btnAddLevel, &QPushButton::clicked, this, &TGradesForm::AddLevelClick);
}

TGradesForm::~TGradesForm() = default;

void TGradesForm::showEvent(QShowEvent *event)
{
    RecordDialog::showEvent(event);
    if (QWidget *name = fields()->editor(QStringLiteral("NAME")))
        name->setFocus();
}

void TGradesForm::OpenFormWith(int gradeId)
{
    // The levels are reread before the grade, so the Level lookup is current when the row is
    // shown. An id without a row, say 57, starts a new row with GRADE_ID 57, so a caller adding a
    // grade must pass an unused key.
    RefreshDataSet(levels_, false);
    grade_.setParam(QStringLiteral("GradeID"), gradeId);
    RefreshDataSet(grade_, true);
    if (grade_.isEmpty()) {
        grade_.append();
        grade_.setValue(QStringLiteral("GRADE_ID"), gradeId);
    } else {
        grade_.edit();
    }
}

QString TGradesForm::validate()
{
    // An empty string lets the save go on; any other text is the problem CheckGradeName found.
    return CheckGradeName(grade_.value(QStringLiteral("NAME")).toString()).value_or(QString());
}

void TGradesForm::saveFailed()
{
    // The typed grade stays pending: the user may correct it or cancel.
    if (grade_.state() == db::DataSetState::Browse && grade_.recNo() > 0)
        grade_.edit();
}

void TGradesForm::AddLevelClick()
{
    RunCommand(QStringLiteral("adding competition levels"), [this] {
        CheckWrite(NoArea, wkAdd);
        // What was typed is kept in the row; the grade's own level stays as it was.
        fields()->submit();
        if (ShowCodesWindow(connection_, -21, true, false) != 0) {
            RefreshDataSet(levels_, false);
            // Fills the editors again from the row submitted above, now against the reread levels.
            fields()->revert();
        }
    });
}

} // namespace pennant::organisation
