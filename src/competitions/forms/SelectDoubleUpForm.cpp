/*
 * Asks for the limits of a double-up search and shows what it finds in a pick list.
 * OpenForCompetition fills the fields and remembers the competition; each OK then builds a new
 * request from the current field values, so it should be called before the user reaches OK. The
 * pick list is opened inside RunCommand, and nothing in OKClick closes the dialog.
 */
#include "competitions/forms/SelectDoubleUpForm.h"

#include "competitions/PickerAnalyses.h"
#include "core/ErrorBox.h"
#include "fixtures/forms/Pickers.h"

#include <platform/db/DbError.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pennant::competitions {

TSelectDoubleUpForm::TSelectDoubleUpForm(db::Connection &conn, QWidget *parent) : Form(parent), conn_(conn)
{
    setObjectName(QStringLiteral("SelectDoubleUpForm"));
    setWindowTitle(QStringLiteral("Double Up Options"));
    auto *layout = new QVBoxLayout(this);
    LabelComp = new QLabel(this);
    layout->addWidget(LabelComp);
    auto *form = new QFormLayout;
    SpinEditStartRound = new QSpinBox(this);
    SpinEditStartRound->setRange(1, 255);
    SpinEditDoubleUp = new QSpinBox(this);
    SpinEditDoubleUp->setRange(0, 24);
    SpinEditDoubleUp->setToolTip(QStringLiteral("The number of rounds for which double ups will be searched for"));
    form->addRow(QStringLiteral("Round to start from"), SpinEditStartRound);
    form->addRow(QStringLiteral("Double Up Rounds"), SpinEditDoubleUp);
    layout->addLayout(form);
    CheckIncludeByes = new QCheckBox(QStringLiteral("Include Byes"), this);
    CheckIncludeByes->setToolTip(QStringLiteral("Include double up byes also"));
    layout->addWidget(CheckIncludeByes);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { OKClick(); });
    // Cancel is the only button wired to close the dialog; OK is connected to the search alone.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSelectDoubleUpForm::OpenForCompetition(int compId, int startRound, int doubleUpRounds)
{
    // The id must be kept because no widget holds it: the label shows only text, and OKClick reads
    // CompID for each search.
    CompID = compId;
    // The spin boxes force values into their ranges: a start round of 0 is shown and searched as
    // 1, and 30 double-up rounds become 24.
    SpinEditStartRound->setValue(startRound);
    SpinEditDoubleUp->setValue(doubleUpRounds);
    LabelComp->setText(DoubleUpLabel(conn_, compId));
}

void TSelectDoubleUpForm::OKClick()
{
    RunCommand(QStringLiteral("searching for double ups"), [&] {
        PickFromList(DoubleUpsRequest(SpinEditDoubleUp->value(), SpinEditStartRound->value(), CompID,
                                      CheckIncludeByes->isChecked()));
    });
}

} // namespace pennant::competitions
