/*
 * Runs the officials list, the statistics buttons and the cricket result points inside the
 * competition form. The constructor prepares three datasets and places the widgets on the form's
 * tabs; Refresh then reads the competition's record to choose what is visible and loads the data.
 * Officials are read-only in the grid: changes go through officialForm or RemoveCompOfficial, and
 * the list is then queried again. Cricket points are edited in place, held as cached updates, and
 * written by SaveCricketTemplate in the competition's transaction. The handlers ask the form for
 * the competition's id, sport and name at each call, so they follow the record it holds.
 */
#include "competitions/forms/CompsFormOfficials.h"
#include "core/Rights.h"
#include "core/ErrorBox.h"

#include "competitions/CompOfficialsStats.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/GlobalState.h>
#include <core/SqlHelpers.h>
#include <shell/forms/DataSetSaving.h>
#include <core/UserRights.h>
#include <ladders/StatsModule.h>
#include <ladders/forms/ViewStatsForm.h>
#include <members/forms/MemberForm.h>
#include <organisation/forms/OfficialForm.h>
#include <platform/ui/DataSetModel.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::competitions {

namespace {

// Paired by index with StatCaptions: button 2 reads "Player Round Stats" and passes -6 to
// EditCompStats. Refresh also picks buttons by these positions, so a reordering must be made in
// both arrays and there.
const int StatKinds[] = {-4, -5, -6, -7, -8};
const char *const StatCaptions[] = {"Player Game Stats", "Team Statistics", "Player Round Stats",
                                    "Player Season Stats", "Team Season Statistics"};

} // namespace

// The form is the QObject parent and so deletes this object. Its tab layouts, pages and Statistics
// box must exist already, because the widgets are inserted into them here.
TCompOfficialsTabs::TCompOfficialsTabs(TCompsForm &form, db::Connection &conn)
    : QObject(&form), Officials(conn), CricketTypes(conn), ResultTypeNames(conn), form_(form), conn_(conn)
{
    // Takes the official's id first, while OpenFormWith wants the member first. True means the
    // dialog was accepted, which the callers take as the sign to query the list again.
    officialForm = [this](int officialId, int memberId, int position) {
        organisation::TEditOfficialForm dialog(conn_, &form_);
        dialog.OpenFormWith(memberId, form_.CompID, 4, position, officialId, 0, -14);
        return dialog.exec() == QDialog::Accepted;
    };
    Officials.setSelectSql(CompOfficialsSql(Globals().InterfaceLanguage));
    Officials.setUpdateMode(db::UpdateMode::ReadOnly);
    CricketTypes.setSelectSql(CricketResultTypesSql());
    // Edits are written to RESULTCTRL alone, the row being identified by both ids together; the
    // description in the grid is for display.
    CricketTypes.setUpdateTable(QStringLiteral("RESULTCTRL"), {QStringLiteral("RESULT_ID"), QStringLiteral("RESULT_TYPE_ID")});
    CricketTypes.setCachedUpdates(true);
    // Saved with the competition (Save & Close) as one action.
    CricketTypes.setTransaction(form.compData().transaction());
    ResultTypeNames.setSelectSql(ResultTypeNamesSql());
    ResultTypeNames.setUpdateMode(db::UpdateMode::ReadOnly);

    // Officials.
    QVBoxLayout *officials = form_.tabLayout(TCompsForm::OfficialsTab);
    OfficialsGrid = new QTableView;
    OfficialsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    OfficialsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    OfficialsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OfficialsGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    OfficialsGrid->setModel(new ui::DataSetModel(Officials,
                                                 {{"OFFICIAL_NAME", "Officials Name"},
                                                  {"OFFICIAL_POSITION", "Official Position"},
                                                  {"STARTDATE", "Start Date", ui::FieldKind::Date},
                                                  {"ENDDATE", "End Date", ui::FieldKind::Date},
                                                  {"ISACTIVE", "Active", ui::FieldKind::Check},
                                                  {"REGNO", "Registration No"}},
                                                 OfficialsGrid));
    // Index 0 with stretch 1 puts the grid above anything already on the tab and gives it the
    // spare height; the button row follows at index 1.
    officials->insertWidget(0, OfficialsGrid, 1);
    auto *row = new QHBoxLayout;
    btnAddOfficial = new QPushButton(QStringLiteral("Add"));
    btnEditOfficial = new QPushButton(QStringLiteral("Edit"));
    btnDeleteOfficial = new QPushButton(QStringLiteral("Delete"));
    row->addWidget(btnAddOfficial);
    row->addWidget(btnEditOfficial);
    row->addWidget(btnDeleteOfficial);
    row->addStretch();
    officials->insertLayout(1, row);
    connect(btnAddOfficial, &QPushButton::clicked, this, &TCompOfficialsTabs::AddOfficialClick);
    connect(btnEditOfficial, &QPushButton::clicked, this, &TCompOfficialsTabs::EditOfficialClick);
    connect(btnDeleteOfficial, &QPushButton::clicked, this, &TCompOfficialsTabs::DeleteOfficialClick);
    connect(OfficialsGrid, &QTableView::doubleClicked, this, &TCompOfficialsTabs::EditOfficialClick);
    connect(OfficialsGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        menu.addAction(QStringLiteral("&Edit Member Details"), this, &TCompOfficialsTabs::EditMemberDetailsClick)
            ->setEnabled(!Officials.isEmpty());
        // The requested point is in viewport coordinates, so it is mapped from the viewport and
        // not from the grid, whose header would shift the menu.
        menu.exec(OfficialsGrid->viewport()->mapToGlobal(at));
    });
    // Queries again each time the tab is selected, so the list doesn't depend on the last Refresh.
    connect(form_.pages(), &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == TCompsForm::OfficialsTab)
            OpenOfficials();
    });

    // Statistics.
    if (QGroupBox *box = form_.box(QStringLiteral("Statistics")); box && box->layout()) {
        for (int i = 0; i < 5; ++i) {
            auto *b = new QPushButton(QString::fromUtf8(StatCaptions[i]));
            box->layout()->addWidget(b);
            StatButtons << b;
            // Copied so that the lambda keeps its own kind; the loop variable is gone by the time
            // of a click.
            const int kind = StatKinds[i];
            connect(b, &QPushButton::clicked, this, [this, kind] { EditCompStats(kind); });
        }
        btnActivateProfile = new QPushButton(QStringLiteral("Activate this stats Profile"));
        box->layout()->addWidget(btnActivateProfile);
        connect(btnActivateProfile, &QPushButton::clicked, this, &TCompOfficialsTabs::ActivateStatsProfileClick);
    }

    // Cricket result types.
    CricketGrid = new QTableView;
    // Only the points and the opponent's result can be edited. The latter stores a RESULT_TYPE_ID
    // and shows the matching NAME from ResultTypeNames.
    CricketGrid->setModel(new ui::DataSetModel(
        CricketTypes,
        {{"RESULT_ID", "Result ID", ui::FieldKind::Auto, {}, -1, ui::ReadOnlyRule::ReadOnly},
         {"NAME", "Result description", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
         {"POINTS", "Points", ui::FieldKind::Number},
         {"OTHERTEAM", "Matching Result for Opponent", ui::FieldKind::Lookup,
          ui::Lookup::fromDataSet(ResultTypeNames, "RESULT_TYPE_ID", "NAME")}},
        CricketGrid));
    QVBoxLayout *cricket = form_.tabLayout(TCompsForm::CricketTab);
    // Goes in before the layout's last item: with three items the index is 2, and with none the -1
    // is raised to 0.
    cricket->insertWidget(std::max(0, cricket->count() - 1), CricketGrid, 1);
}

TCompOfficialsTabs::~TCompOfficialsTabs() = default;

// Needs the competition's record to be loaded, as the sport and the result template are read from
// it.
void TCompOfficialsTabs::Refresh()
{
    const bool cricket = form_.compData().value(QStringLiteral("SPORT_ID")).toInt() == 7;
    // The list stays empty when the form has no Statistics box, and at() must not be reached then.
    if (StatButtons.size() == 5) {
        StatButtons.at(0)->setVisible(!cricket);
        StatButtons.at(1)->setVisible(!cricket);
        StatButtons.at(2)->setVisible(cricket);
    }
    if (QWidget *bonus = form_.editor(QStringLiteral("BONUS_PTS_INNINGS_SEP")))
        bonus->setVisible(!cricket);
    if (cricket)
        OpenCricketResultTypes(form_.compData().value(QStringLiteral("RESULT_TYPE_NUMBER")).toInt());
    OpenOfficials();
}

void TCompOfficialsTabs::OpenOfficials()
{
    Officials.setParam(QStringLiteral("CompID"), form_.CompID);
    OpenDataSet(Officials);
    const bool rows = !Officials.isEmpty();
    btnEditOfficial->setEnabled(rows);
    btnDeleteOfficial->setEnabled(rows);
}

// Call before reading a field of Officials: it moves the dataset to the grid's current row. Grid
// rows count from 0 and records from 1, so row 2 becomes record 3. With no current row the dataset
// stays where it is and the result is still true; false means there is no official to act on.
bool TCompOfficialsTabs::focusOfficial()
{
    if (!Officials.isOpen() || Officials.isEmpty())
        return false;
    if (OfficialsGrid->currentIndex().isValid())
        Officials.setRecNo(OfficialsGrid->currentIndex().row() + 1);
    return true;
}

void TCompOfficialsTabs::AddOfficialClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    // An official id of -1, with member and position 0, stands for a new entry.
    if (officialForm && officialForm(-1, 0, 0))
        OpenOfficials();
}

void TCompOfficialsTabs::EditOfficialClick()
{
    // The row is checked first, so an empty list ends here without the rights being asked for.
    if (!focusOfficial() || !AllowedWrite(NoArea, wkEdit))
        return;
    if (officialForm && officialForm(Officials.value(QStringLiteral("OFFICIALID")).toInt(),
                                     Officials.value(QStringLiteral("PLAYERID")).toInt(),
                                     Officials.value(QStringLiteral("TYPEID")).toInt()))
        OpenOfficials();
}

void TCompOfficialsTabs::DeleteOfficialClick()
{
    if (!focusOfficial() || !AllowedWrite(NoArea, wkDelete))
        return;
    RunCommand([&] {
        (void)RemoveCompOfficial(conn_, Officials.value(QStringLiteral("OFFICIALID")).toInt(),
                                 Officials.value(QStringLiteral("OFFICIAL_NAME")).toString(),
                                 Officials.value(QStringLiteral("OFFICIAL_POSITION")).toString());
    });  // the list is read again either way
    OpenOfficials();
}

void TCompOfficialsTabs::EditMemberDetailsClick()
{
    if (!focusOfficial())
        return;
    const int member = Officials.value(QStringLiteral("PLAYERID")).toInt();
    // An official without a linked member reads as 0 and is passed on as -9999.
    ShowMemberForm(member == 0 ? -9999 : member);
}

void TCompOfficialsTabs::EditCompStats(int kind)
{
    EditActiveStatsShown(StatsModule(), form_.CompID, form_.compData().value(QStringLiteral("SPORT_ID")).toInt(), kind,
                         form_.compData().value(QStringLiteral("NAME")).toString(), form_.window());
}

void TCompOfficialsTabs::ActivateStatsProfileClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    TStatProfileServices services;
    services.clientId = Globals().ClientID;
    // Activation gets the form's save and the statistics rebuild as callbacks, so
    // ActivateStatProfile needs no knowledge of the form.
    services.commitRecord = [this] { return form_.commitComp(QStringLiteral("updating competition data")); };
    services.rebuildPlayerStats = [](int sportId, int compId) {
        return StatsModule().RebuildPlayerStats(
            {.sportId = sportId, .compId = compId, .showProgress = true, .allowCancel = true, .rebuildAll = true});
    };
    // Stays false unless activation reports success, and only then is the competition read again.
    bool applied = false;
    RunCommand([&] {
        applied = ActivateStatProfile(conn_, form_.CompID, form_.compData().value(QStringLiteral("SPORT_ID")).toInt(),
                                      form_.compData().value(QStringLiteral("STATPROFILEID")).toInt(), services);
    });
    if (applied)
        form_.reopenComp();
}

void TCompOfficialsTabs::OpenCricketResultTypes(int templateId)
{
    // The names are opened first because the grid's opponent column looks them up. The types are
    // closed before the parameter changes, so that the rows are fetched for the new template.
    OpenDataSet(ResultTypeNames);
    CricketTypes.close();
    CricketTypes.setParam(QStringLiteral("ResultID"), templateId);
    OpenDataSet(CricketTypes);
}

bool TCompOfficialsTabs::SaveCricketTemplate()
{
    // A dataset that isn't open has nothing to save and counts as success, so a competition that
    // never loaded cricket types isn't held up.
    if (!CricketTypes.isOpen())
        return true;
    return SaveDataSet(CricketTypes, QStringLiteral("saving cricket template data"), true);
}

} // namespace pennant::competitions
