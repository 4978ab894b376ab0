/*
 * Asks for a report's parameter values and turns them into selection text. AskReportParameters
 * makes the form and lets SetupForReport deal the report's parameters out to a fixed set of rows
 * that the constructor built hidden. What the user picks or types lives only in the row widgets
 * until OK gathers it, and a row counts only if it is shown and carries a parameter id. Setup must
 * therefore come before the form is run, and params_ must still hold the definitions the rows were
 * made from when OK builds the selection.
 */
#include "reports/forms/ReportParametersForm.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ErrorBox.h"
#include "core/SqlHelpers.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/ReportSupport.h"
#include "reports/forms/ParamExpertForm.h"
#include "reports/forms/ReportOuterWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant {

namespace {

// The dynamic property in which each pick button carries its prompt from setupListSlot to
// PickClick.
const char *const PromptProperty = "pickPrompt";

// Drops empty lines at the end only, because PickClick tells a date prompt from a list prompt by
// the number of lines: "Start" followed by two line breaks splits into three parts and comes back
// as one. Empty lines in the middle stay, so later lines keep their positions. An empty prompt
// gives an empty list.
QStringList promptLines(const QString &prompt)
{
    QStringList lines = prompt.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

// Builds every row up front and hides it; setup later reveals the ones a report needs. Object
// names count from 1, so index 0 gives TextParam1First.
TReportParametersForm::TReportParametersForm(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("ReportParametersForm"));
    setWindowTitle(QStringLiteral("Select Report Parameters"));
    auto *layout = new QVBoxLayout(this);

    for (int i = 0; i < ListSlotCount; ++i) {
        ListSlot s;
        const QString n = QStringLiteral("TextParam%1").arg(i + 1);
        s.Group = new QGroupBox(this);
        s.Group->setObjectName(QStringLiteral("GroupBoxTextParam%1").arg(i + 1));
        auto *g = new QGridLayout(s.Group);
        s.Label = new QLabel(s.Group);
        s.Label->setObjectName(QStringLiteral("LabelTextParam%1").arg(i + 1));
        s.First = new QComboBox(s.Group);
        s.First->setObjectName(n + QStringLiteral("First"));
        s.Second = new QComboBox(s.Group);
        s.Second->setObjectName(n + QStringLiteral("Second"));
        s.Descriptions = new QComboBox(s.Group);
        s.Descriptions->setObjectName(n + QStringLiteral("Descriptions"));
        s.Count = new QLabel(QStringLiteral("0 selected"), s.Group);
        s.Count->setObjectName(n + QStringLiteral("Count"));
        s.PickFirst = new QPushButton(QStringLiteral("..."), s.Group);
        s.PickFirst->setObjectName(n + QStringLiteral("PickFirst"));
        s.PickFirst->setToolTip(QStringLiteral("Choose from the list"));
        s.PickSecond = new QPushButton(QStringLiteral("..."), s.Group);
        s.PickSecond->setObjectName(n + QStringLiteral("PickSecond"));
        s.PickSecond->setToolTip(QStringLiteral("Choose from the list"));
        s.ClearFirst = new QPushButton(QStringLiteral("X"), s.Group);
        s.ClearFirst->setObjectName(n + QStringLiteral("ClearFirst"));
        s.ClearSecond = new QPushButton(QStringLiteral("X"), s.Group);
        s.ClearSecond->setObjectName(n + QStringLiteral("ClearSecond"));
        g->addWidget(s.Label, 0, 0, 1, 4);
        g->addWidget(s.Descriptions, 1, 0);
        g->addWidget(s.First, 1, 1);
        g->addWidget(s.PickFirst, 1, 2);
        g->addWidget(s.ClearFirst, 1, 3);
        g->addWidget(s.Second, 2, 1);
        g->addWidget(s.PickSecond, 2, 2);
        g->addWidget(s.ClearSecond, 2, 3);
        g->addWidget(s.Count, 1, 4);
        s.Group->setVisible(false);
        layout->addWidget(s.Group);
        // The slot is copied into the list, but it holds only pointers; the widgets themselves
        // belong to their group box and so to the form.
        ListSlots << s;
    }
    for (int i = 0; i < ChoiceSlotCount; ++i) {
        ChoiceSlot s;
        s.Group = new QGroupBox(this);
        s.Group->setObjectName(QStringLiteral("GroupBoxComboParam%1").arg(i + 1));
        auto *h = new QHBoxLayout(s.Group);
        s.Label = new QLabel(s.Group);
        s.Label->setObjectName(QStringLiteral("LabelComboParam%1").arg(i + 1));
        s.Box = new QComboBox(s.Group);
        s.Box->setObjectName(QStringLiteral("ComboParam%1").arg(i + 1));
        // Editable so that a value outside the list can be typed, and so that the box can stand
        // empty.
        s.Box->setEditable(true);
        s.Clear = new QPushButton(QStringLiteral("X"), s.Group);
        s.Clear->setObjectName(QStringLiteral("ComboParam%1Clear").arg(i + 1));
        h->addWidget(s.Label);
        h->addWidget(s.Box, 1);
        h->addWidget(s.Clear);
        s.Group->setVisible(false);
        layout->addWidget(s.Group);
        ChoiceSlots << s;
    }
    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // As large as the slots shown: no room left over under the buttons, whatever size it had before.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (int index = 0; index < ListSlots.size(); ++index) {
        const ListSlot &s = ListSlots.at(index);
        QComboBox *first = s.First, *second = s.Second, *descriptions = s.Descriptions;
        QLabel *count = s.Count;
        for (QPushButton *b : {s.PickFirst, s.PickSecond})
            connect(b, &QPushButton::clicked, this, [this, b] { PickClick(b); });
        // The index is captured, not the row's kind, because IsDate is decided in setupListSlot,
        // after this connection is made; it has to be read at the click.
        connect(s.ClearFirst, &QPushButton::clicked, this, [this, index, first, descriptions, count] {
            if (ListSlots[index].IsDate) {
                first->setEditText(QString());
                return;
            }
            // Keys, descriptions and count describe one pick, so they are emptied together.
            // ListValues reads the keys from this box, which makes clearing it what really undoes
            // the pick.
            first->clear();
            descriptions->clear();
            count->setText(QStringLiteral("0 selected"));
        });
        connect(s.ClearSecond, &QPushButton::clicked, this, [second] {
            second->clear();
            second->setEditText(QString());
        });
    }
    for (const ChoiceSlot &s : ChoiceSlots) {
        QComboBox *box = s.Box;
        connect(s.Clear, &QPushButton::clicked, this, [box] { box->setEditText(QString()); });
    }
    connect(btnOK, &QPushButton::clicked, this, &TReportParametersForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TReportParametersForm::~TReportParametersForm() = default;

// With no parameters defined, the rows stay hidden and the report's flags are cleared so that it
// stops asking. Otherwise the definitions are read in the interface language and kept in params_,
// which btnOKClick needs again.
void TReportParametersForm::SetupForReport(int reportId)
{
    db::Connection &connection = MaindataModule().MainFIBDatabase;
    const QStringList list = ReportParamList(connection, reportId);
    if (list.isEmpty()) {
        ui::dialogs().message(QStringLiteral("There are no parameters defined for this report, please go to Report "
                                             "Administration and Edit the report and select the parameters to be "
                                             "used before running it."),
                              ui::Icon::Error);
        // The report and its views stop asking for parameters, together.
        (void)RunAction(QStringLiteral("updating report data"), connection,
                        [&](db::Transaction &tr) { ClearParametersRequired(tr, reportId); });
        return;
    }
    params_ = ReadReportParams(connection, Globals().InterfaceLanguage);
    buildSlots(AssignParamSlots(list, params_));
}

// Row i takes the i-th assigned parameter; rows beyond that stay hidden. The rows are indexed
// without a check, so an assignment must not be longer than the slots the constructor made.
void TReportParametersForm::buildSlots(const TParamSlots &assigned)
{
    for (int i = 0; i < assigned.ListSlots.size(); ++i)
        setupListSlot(ListSlots[i], params_.value(assigned.ListSlots.at(i)));
    for (int i = 0; i < assigned.ChoiceSlots.size(); ++i)
        setupChoiceSlot(ChoiceSlots[i], params_.value(assigned.ChoiceSlots.at(i)));
    // The rows shown have just changed the height needed, so the window is fitted again.
    adjustSize();
}

void TReportParametersForm::setupListSlot(ListSlot &slot, const TReportParam &param)
{
    slot.Group->setVisible(true);
    slot.Label->setText(param.ParamName);
    slot.Tag = param.ParamID;
    // A "D" parameter is a date range only when its SelType is blank, spaces included. With a
    // SelType it is picked from a list like other parameters and uses one box.
    slot.IsDate = param.DisplayType == QStringLiteral("D") && param.SelType.trimmed().isEmpty();
    if (slot.IsDate) {
        // dates are typed as dd/mm/yyyy (or picked)
        slot.First->setEditable(true);
        slot.Second->setEditable(true);
        slot.Descriptions->setVisible(false);
        slot.Count->setVisible(false);
        slot.Second->setVisible(true);
        slot.PickSecond->setVisible(true);
        slot.ClearSecond->setVisible(true);
    } else {
        // A list row shows descriptions beside the keys and needs no second box, since one pick
        // can return many keys.
        slot.Descriptions->setVisible(true);
        slot.First->setMinimumWidth(slot.First->minimumWidth() + 70);
        slot.Second->setVisible(false);
        slot.PickSecond->setVisible(false);
        slot.ClearSecond->setVisible(false);
    }
    // Both buttons get the same prompt; which box is filled depends on the button clicked, not on
    // the prompt.
    const QString prompt = PickPrompt(param.SelType);
    slot.PickFirst->setProperty(PromptProperty, prompt);
    slot.PickSecond->setProperty(PromptProperty, prompt);
}

void TReportParametersForm::setupChoiceSlot(ChoiceSlot &slot, const TReportParam &param)
{
    slot.Group->setVisible(true);
    slot.Label->setText(param.ParamName);
    slot.Tag = param.ParamID;
    slot.Box->clear();
    // SelType holds the choices separated by semicolons: "Yes;No" gives two entries.
    slot.Box->addItems(param.SelType.split(u';'));
    // Adding entries to an empty combo box makes the first one current. Without this reset and the
    // empty text, an untouched row would report that entry as the user's choice.
    slot.Box->setCurrentIndex(-1);
    slot.Box->setEditText(QString());
}

// Finds the row by the button's identity, then lets the prompt decide: fewer than two lines opens
// the date dialog, more opens the SQL list. Cancelling the list, or a failure in it, leaves the
// row as it was.
void TReportParametersForm::PickClick(QPushButton *button)
{
    ListSlot *slot = nullptr;
    bool second = false;
    for (ListSlot &s : ListSlots)
        if (s.PickFirst == button || s.PickSecond == button) {
            slot = &s;
            second = s.PickSecond == button;
        }
    if (!slot)
        return;
    const QStringList lines = promptLines(button->property(PromptProperty).toString());
    if (lines.size() < 2) {
        // A date row: the date dialog on the box's date, captioned by the
        // prompt; no date chosen empties the box. A failure here changes nothing.
        QComboBox *box = second ? slot->Second : slot->First;
        // The handler also takes in the std::logic_error that ReportOuter raises when no outer
        // windows are installed.
        try {
            const QDate date = ReportOuter().pickDate(box->currentText(), lines.value(0));
            // In Qt's date format MM is the month and mm the minutes, so the capitals matter.
            box->setEditText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        } catch (const std::exception &) {
        }
        return;
    }
    // Goes in as the prompt's first line and comes back as the descriptions picked, one per line,
    // so it must not be reused as a caption after the call.
    QString description = lines.value(0);
    // The fourth line lists captions with commas, but the pick list is given one per line:
    // "Code,Name" becomes two lines. A prompt without that line gives an empty text.
    QString captions = lines.value(3);
    captions.replace(u',', u'\n');
    bool ok = false;
    QVariant result;
    if (!RunCommand({.shows = CommandShows::Everything}, [&] {
            result = PickFromSQLList(lines.value(1), lines.value(2), captions, description, {}, true, true, false,
                                     PickNoDefault, 0, QString(), false, &ok);
        }))
        return;
    if (!ok)
        return;
    // Splitting an empty text yields one empty entry, which would count as "1 selected" and pass
    // an empty key on; hence the separate case. A result of 12, 15 and 20 on three lines gives
    // three keys and "3 selected".
    const QStringList keys = result.toString().isEmpty() ? QStringList() : result.toString().split(u'\n');
    const QStringList descriptions = description.isEmpty() ? QStringList() : description.split(u'\n');
    slot->First->clear();
    slot->First->addItems(keys);
    slot->First->setCurrentIndex(keys.isEmpty() ? -1 : 0);
    slot->Descriptions->clear();
    slot->Descriptions->addItems(descriptions);
    slot->Descriptions->setCurrentIndex(descriptions.isEmpty() ? -1 : 0);
    slot->Count->setText(QStringLiteral("%1 selected").arg(keys.size()));
}

// Date rows give the text of both boxes as it stands; list rows give every key in the box, not
// just the one displayed.
QList<TParamSlotValue> TReportParametersForm::ListValues() const
{
    QList<TParamSlotValue> values;
    for (const ListSlot &s : ListSlots) {
        // isVisibleTo asks whether the row would show if the form did, so the values can be read
        // even while the form itself is hidden. A zero tag means that no parameter was assigned.
        if (!s.Group->isVisibleTo(this) || s.Tag == 0)
            continue;
        TParamSlotValue v;
        v.ParamID = s.Tag;
        if (s.IsDate) {
            v.First = s.First->currentText();
            v.Second = s.Second->currentText();
        } else {
            v.Keys = items(s.First);
        }
        values << v;
    }
    return values;
}

// Takes the box's text, so typed entries count as well as listed ones. A row left empty is still
// returned, with an empty First.
QList<TParamSlotValue> TReportParametersForm::ChoiceValues() const
{
    QList<TParamSlotValue> values;
    for (const ChoiceSlot &s : ChoiceSlots) {
        if (!s.Group->isVisibleTo(this) || s.Tag == 0)
            continue;
        TParamSlotValue v;
        v.ParamID = s.Tag;
        v.First = s.Box->currentText();
        values << v;
    }
    return values;
}

// selection_ is assigned only once BuildSelection has returned. If it refuses the entries, the
// form stays open with them in place for correction.
void TReportParametersForm::btnOKClick()
{
    if (!RunCommand({.shows = CommandShows::Refusals},
                    [&] { selection_ = BuildSelection(ListValues(), ChoiceValues(), params_); }))
        return;
    accept();
}

// True means the report may run: either nothing had to be asked, and selection is untouched, or OK
// was pressed. Cancelling returns false and leaves selection as the caller passed it.
bool AskReportParameters(QString &selection, const TReportParamRow &row)
{
    if (!ReportNeedsParameters(row, selection))
        return true;
    TReportParametersForm form;
    form.SetupForReport(row.ReportID);
    form.raise();
    form.activateWindow();
    if (form.exec() != QDialog::Accepted)
        return false;
    QString text;
    form.GetSelection(text);
    // The new text is joined to what selection already held, so a restriction set by the caller is
    // passed on with the answers.
    selection = JoinParameterText(selection, text);
    return true;
}

} // namespace pennant
