#include "organisation/forms/GradesForm.h"

#include "organisation/Grades.h"
#include "organisation/forms/AdminGrid.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/UserRights.h"

#include <platform/dialogs/Dialogs.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

std::function<int(int, bool, bool)> &levelChooser()
{
    static std::function<int(int, bool, bool)> hook;
    return hook;
}

} // namespace

void TGradesForm::SetLevelChooser(std::function<int(int, bool, bool)> chooser) { levelChooser() = std::move(chooser); }

TGradesForm::TGradesForm(db::Connection &connection, QWidget *parent)
    : Form(parent), grade_(connection), levels_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("GradesForm"));
    setWindowTitle(QStringLiteral("Grade Administration"));
    grade_.setSelectSql(GradeRecordSql());
    grade_.setUpdateTable(QStringLiteral("GRADES"), {QStringLiteral("GRADE_ID")});
    grade_.setUpdateMode(db::UpdateMode::EditInsert);
    grade_.setParam(QStringLiteral("GradeID"), -1);
    grade_.open();
    levels_.setSelectSql(GradeLevelsSql(Globals().InterfaceLanguage));
    levels_.setUpdateMode(db::UpdateMode::ReadOnly);
    levels_.open();

    fields_ = new ui::FieldBindings(
        grade_,
        {{"GRADE_ID", "Grade ID", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
         {"NAME", "Name", ui::FieldKind::Text},
         {"SHORT_NAME", "Short Name", ui::FieldKind::Text},
         {"DIVISION", "Division", ui::FieldKind::Text},
         {"LEVELNO", "Level", ui::FieldKind::Lookup,
          ui::Lookup::fromDataSet(levels_, QStringLiteral("UNIQUEID"), QStringLiteral("SHOWNAME"))},
         {"MATCHDURATION", "Match Duration", ui::FieldKind::Number, {}, 0},
         {"LOYALTYPTS", "Loyalty Points", ui::FieldKind::Number}},
        this);
    btnAddLevel = new QPushButton(QStringLiteral("..."), this);
    btnAddLevel->setObjectName(QStringLiteral("btnAddLevel"));
    btnAddLevel->setToolTip(QStringLiteral("Add/Edit Competition Levels"));
    btnAddLevel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAddLevel);
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    for (QPushButton *b : {btnOK, btnCancel, btnHelp}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *root = new QVBoxLayout(this);
    root->addWidget(fields_->panel());
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TGradesForm::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TGradesForm::helpRequested);
    connect(btnAddLevel, &QPushButton::clicked, this, &TGradesForm::AddLevelClick);
}

TGradesForm::~TGradesForm() = default;

void TGradesForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (QWidget *name = fields_->editor(QStringLiteral("NAME")))
        name->setFocus();
}

void TGradesForm::OpenFormWith(int gradeId)
{
    levels_.close();
    levels_.open();
    grade_.close();
    if (grade_.transaction().isActive())
        grade_.transaction().rollback();
    grade_.setParam(QStringLiteral("GradeID"), gradeId);
    grade_.open();
    if (grade_.isEmpty()) {
        grade_.append();
        grade_.setValue(QStringLiteral("GRADE_ID"), gradeId);
    } else {
        grade_.edit();
    }
}

bool TGradesForm::OKBtnClick()
{
    if (const QString problem = fields_->submit(); !problem.isEmpty()) {
        ShowErrorMessage(problem);
        return false;
    }
    if (const auto refusal = CheckGradeName(grade_.value(QStringLiteral("NAME")).toString())) {
        ShowErrorMessage(*refusal);
        return false;
    }
    if (!RunCommand(QStringLiteral("saving grade data"), [this] {
            grade_.post();
            grade_.transaction().commit();
        })) {
        // The typed grade stays pending: the user may correct it or cancel.
        try {
            if (grade_.state() == db::DataSetState::Browse && grade_.transaction().isActive())
                grade_.edit();
        } catch (const std::exception &) {
        }
        return false;
    }
    accept();
    return true;
}

void TGradesForm::AddLevelClick()
{
    RunCommand(QStringLiteral("adding competition levels"), [this] {
        CheckAddRight();
        if (!levelChooser()) {
            ui::dialogs().message(QStringLiteral("The Edit System Codes window is not available yet."));
            return;
        }
        // What was typed is kept in the row; the grade's own level stays as it was.
        fields_->submit();
        if (levelChooser()(-21, true, false) != 0) {
            levels_.close();
            levels_.open();
            fields_->revert();
        }
    });
}

void TGradesForm::reject()
{
    try {
        if (grade_.isOpen() && grade_.state() != db::DataSetState::Browse)
            grade_.cancel();
        if (grade_.transaction().isActive())
            grade_.transaction().rollback();
    } catch (const std::exception &) {
    }
    Form::reject();
}

} // namespace pennant::organisation
