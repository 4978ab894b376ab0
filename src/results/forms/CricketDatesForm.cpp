/*
 * Edits the number of days of a multi-day round or match and the date of each day. OpenForRound or
 * OpenForMatch sets the mode, puts a row into edit or insert and passes it to bind, which builds
 * the editors and watches the row so that ShowDays follows the days field. OK submits the editors;
 * in round mode it then saves the dialog's own row, while in match mode the row belongs to the
 * caller and is neither posted nor cancelled here. One of the two Open methods has to run before
 * the dialog is shown.
 */
#include "results/forms/CricketDatesForm.h"
#include "results/CricketMatch.h"

#include "core/MaindataModule.h"
#include "core/ErrorBox.h"
#include "core/SqlHelpers.h"
#include "shell/forms/DataSetSaving.h"
#include "core/Rights.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pennant::results {

TCricketDatesForm::TCricketDatesForm(db::Connection &connection, QWidget *parent)
    : Form(parent), conn_(connection), dates_(connection)
{
    setObjectName(QStringLiteral("CricketDatesForm"));
    setWindowTitle(QStringLiteral("Edit Match Dates"));
    registerDataSet(QStringLiteral("FIBCompDatesQuery"), dates_);
    dates_.setSelectSql(CricketDatesSelect());
    dates_.setUpdateTable(QStringLiteral("COMPDATES"),
                          {QStringLiteral("COMPID"), QStringLiteral("ROUNDNO"), QStringLiteral("ROUNDDATE"),
                           QStringLiteral("GROUPNO")});
    auto *layout = new QVBoxLayout(this);
    description_ = new QLabel(this);
    description_->hide();
    layout->addWidget(description_);
    auto *roundRow = new QHBoxLayout;
    roundRow->addWidget(new QLabel(QStringLiteral("Round number"), this));
    round_ = new QSpinBox(this);
    roundRow->addWidget(round_);
    layout->addLayout(roundRow);
    // An empty host between the round number and the buttons: the editors depend on the mode, so
    // bind puts their panel in here later.
    fieldsHost_ = new QWidget(this);
    new QVBoxLayout(fieldsHost_);
    layout->addWidget(fieldsHost_);
    auto *buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    help_ = new QPushButton(QStringLiteral("Help"), this);
    ok_->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(help_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
}

TCricketDatesForm::~TCricketDatesForm()
{
    // Ended by hand because daysField_ and dateFields_ are declared after sub_ and would be
    // destroyed before it, while the callback still reads them. In match mode the watched data set
    // also outlives this dialog.
    sub_.reset();
}

// Joins the dialog to one row in either mode. dateFields holds the date columns in day order, so
// its index is the day less one.
void TCricketDatesForm::bind(db::DataSet &data, const QString &daysField, const QStringList &dateFields)
{
    bound_ = &data;
    daysField_ = daysField;
    dateFields_ = dateFields;
    QList<ui::FieldDef> defs{ui::FieldDef(daysField, QStringLiteral("Number of Days in Round"), ui::FieldKind::Lookup,
                                          ui::Lookup::fromPairs({{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}}))};
    for (int i = 0; i < dateFields.size(); ++i)
        defs << ui::FieldDef(dateFields[i], QStringLiteral("Day %1").arg(i + 1), ui::FieldKind::Date);
    fields_ = std::make_unique<ui::FieldBindings>(data, defs, fieldsHost_);
    fieldsHost_->layout()->addWidget(fields_->panel());
    // Only a change of the days field matters here; names are compared without regard to case.
    sub_ = data.subscribe([this](const db::DataSetChange &c) {
        if (c.kind == db::DataSetChange::FieldChanged && bound_ &&
            bound_->field(c.field).name.compare(daysField_, Qt::CaseInsensitive) == 0)
            ShowDays();
    });
    // The subscription reports later changes only, so the days already in the row are applied
    // here.
    ShowDays();
}

void TCricketDatesForm::OpenForRound(int compId, int roundNo, int groupNo, int days, const QDate &roundDate,
                                     int lowestRound, int highestRound)
{
    mode_ = 1;
    dates_.close();
    dates_.setParam(QStringLiteral("CompID"), compId);
    dates_.setParam(QStringLiteral("RoundNo"), roundNo);
    dates_.setParam(QStringLiteral("RoundDate"), roundDate);
    dates_.setParam(QStringLiteral("Groupno"), groupNo);
    dates_.open();
    // A stored row keeps its own number of days and dates; the days and roundDate arguments fill a
    // new row only.
    if (!dates_.isEmpty()) {
        dates_.edit();
    } else {
        dates_.append();
        dates_.setValue(QStringLiteral("COMPID"), compId);
        dates_.setValue(QStringLiteral("ROUNDNO"), roundNo);
        dates_.setValue(QStringLiteral("ROUNDDATE"), roundDate);
        dates_.setValue(QStringLiteral("DAYS"), days);
        dates_.setValue(QStringLiteral("GROUPNO"), groupNo);
    }
    // The range goes first because a spin box clamps its value to the range in force, 0 to 99 by
    // default: round 120 would turn into 99.
    round_->setRange(lowestRound, highestRound);
    round_->setValue(roundNo);
    bind(dates_, QStringLiteral("DAYS"),
         {QStringLiteral("ROUNDDATE"), QStringLiteral("ROUNDDATE2"), QStringLiteral("ROUNDDATE3"),
          QStringLiteral("ROUNDDATE4")});
}

void TCricketDatesForm::OpenForMatch(db::DataSet &matchRow)
{
    mode_ = 2;
    // A row that is already being edited or inserted is left in that state with its changes.
    if (matchRow.state() == db::DataSetState::Browse)
        matchRow.edit();
    bind(matchRow, QStringLiteral("NUMBER_OF_DAYS"),
         {QStringLiteral("MATCH_DATE"), QStringLiteral("DATE2"), QStringLiteral("DATE3"), QStringLiteral("DATE4")});
    description_->show();
    description_->setText(QStringLiteral("Match %1").arg(matchRow.value(QStringLiteral("MATCH_NUMBER")).toString()));
    // Wide enough that the stored number is shown unclamped; the box is disabled below, so it only
    // displays.
    round_->setRange(0, 9999);
    round_->setValue(matchRow.value(QStringLiteral("ROUNDNO")).toInt());
    round_->setEnabled(false);
}

QWidget *TCricketDatesForm::dayEditor(int day) const
{
    // Days count from 1, so day 2 is dateFields_[1]. Null before bind has run or for a day outside
    // the list.
    return fields_ && day >= 1 && day <= dateFields_.size() ? fields_->editor(dateFields_[day - 1]) : nullptr;
}

QLabel *TCricketDatesForm::dayLabel(int day) const
{
    return fields_ && day >= 1 && day <= dateFields_.size() ? fields_->label(dateFields_[day - 1]) : nullptr;
}

void TCricketDatesForm::ShowDays()
{
    if (!bound_ || !fields_)
        return;
    const int n = bound_->value(daysField_).toInt();  // none chosen: 0
    // With 2 days chosen, days 1 and 2 show and days 3 and 4 are hidden. Hiding does not clear a
    // date already in the row.
    for (int day = 1; day <= dateFields_.size(); ++day) {
        if (QWidget *w = dayEditor(day))
            w->setVisible(day <= n);
        if (QLabel *l = dayLabel(day))
            l->setVisible(day <= n);
    }
}

bool TCricketDatesForm::OKButtonClick()
{
    if (fields_) {
        // submit returns the text of the first problem, or an empty string when the editors'
        // values went in.
        if (const QString problem = fields_->submit(); !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Error);
            return false;
        }
    }
    if (mode_ == 1) {
        // The round's dates: a new row needs the add right, a stored one the edit right.
        if (dates_.state() != db::DataSetState::Browse
            && !AllowedWrite(NoArea, dates_.state() == db::DataSetState::Insert ? wkAdd : wkEdit))
            return false;
        // The spin box is not one of the bound fields, so its number is copied into the row just
        // before saving.
        if (dates_.state() != db::DataSetState::Browse)
            dates_.setValue(QStringLiteral("ROUNDNO"), round_->value());
        // A failing store is shown and the dialog stays open with what was typed.
        if (!SaveDataSet(dates_, QStringLiteral("updating round dates"), true)) {
            // Back into edit, because a row in Browse state would skip both the rights check and
            // the round number at the next OK.
            if (dates_.state() == db::DataSetState::Browse && !dates_.isEmpty())
                dates_.edit();
            return false;
        }
    }
    accept();
    return true;
}

void TCricketDatesForm::CancelButtonClick()
{
    // In match mode nothing is undone here: the row and its transaction are left to the caller.
    if (mode_ == 1) {
        if (dates_.state() != db::DataSetState::Browse)
            dates_.cancel();
        if (dates_.transaction().isActive())
            dates_.transaction().rollback();
    }
    reject();
}

namespace {

class RoundDatesDialog : public fixtures::TRoundDatesDialog
{
public:
    // Builds a new dialog for each request and runs it modally; true only when OK was accepted,
    // that is, after the row was saved.
    bool ExecuteForRound(const fixtures::TRoundDatesRequest &r) override
    {
        TCricketDatesForm form(MaindataModule().MainFIBDatabase);
        form.OpenForRound(r.CompID, r.RoundNo, r.GroupNo, r.Days, r.RoundDate, r.LowestRound, r.HighestRound);
        form.roundNumber()->setEnabled(!r.RoundFixed);
        if (!r.Caption.isEmpty())
            form.setWindowTitle(r.Caption);
        return form.exec() == QDialog::Accepted;
    }
};

} // namespace

std::unique_ptr<fixtures::TRoundDatesDialog> MakeRoundDatesDialog()
{
    return std::make_unique<RoundDatesDialog>();
}

} // namespace pennant::results
