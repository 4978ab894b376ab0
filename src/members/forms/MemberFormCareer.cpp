// The Member Details window's "Career Stats" page: the member's base,
// competition and aggregate career rows of the default sport; base rows are
// added, changed and deleted with the member's save; Rebuild rebuilds the
// member's statistics from the games.
#include "members/forms/MemberForm.h"
#include "members/forms/EditCareerStats.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/MaindataModule.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "ladders/StatsModule.h"
#include "members/MemberCareer.h"
#include "members/MemberServices.h"
#include "platform/ui/WaitCursor.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

namespace {

// The position of a letter here is the index of its list everywhere on the page: B is 0, C is 1
// and A is 2. careerQueries_, careerGrids_, careerFormats_, careerCaptions_ and the tab captions
// in buildCareerPage follow the same order, so a change of order has to be made in all of them.
constexpr const char *CareerStatus = "BCA";

// The captions of the fixed columns by field index; the statistics follow.
const char *const FixedCaptions[] = {nullptr,       nullptr,       nullptr,            nullptr,      nullptr,
                                     nullptr,       nullptr,       "Level",            "Level Name", "Club Name",
                                     "Team Name",   "Competition Name", "Grade",       "Season",     "Games",
                                     "Team Games",  "Finals Games", "Last Played",     "Last Updated", "League",
                                     "Club ID"};
// Thirteen entries, for the fields 0 to 12 that come before the statistics of the aggregate list.
// CareerStatsQueryRefresh indexes this table up to its own limit of 13, so the two must change
// together. A nullptr entry lets the field name stand as the caption.
const char *const AggregateCaptions[] = {nullptr,      nullptr,        nullptr,       nullptr,       "Level",
                                         "Level Name", "Club Name",    "Games",       "Team Games",  "Finals Games",
                                         "Last Played", "Last Updated", "Club ID"};

// The digits after the point of a number format such as "0.00"; -1 for any
// other format (text, dates and the like keep their own display).
int formatDecimals(const QString &format)
{
    // The second group holds the zeros after the point: "0.00" gives 2. A plain "0" also matches,
    // with that group empty, and gives 0 decimals, while "#,##0" does not match and gives -1.
    static const QRegularExpression number(QStringLiteral("^0(\\.(0+))?$"));
    const QRegularExpressionMatch m = number.match(format);
    return m.hasMatch() ? int(m.captured(2).size()) : -1;
}

} // namespace

// Any character that is not in CareerStatus gets index 0, the base list, so the result can be used
// as an array index without a check. Letter case counts: 'A' gives 2, but 'a' gives 0.
int TMemberForm::careerIndex(QChar status)
{
    const int i = int(QByteArray(CareerStatus).indexOf(char(status.toLatin1())));
    return i < 0 ? 0 : i;
}

// Builds the widgets only. The grids have no model until CareerStatsQueryRefresh gives them one,
// so the page can be built before a member is opened.
void TMemberForm::buildCareerPage(QTabWidget *tabs)
{
    auto *career = new QWidget;
    career->setObjectName(QStringLiteral("TabSheetCareerStats"));
    auto *cl = new QVBoxLayout(career);
    auto *inner = new QTabWidget(career);
    inner->setObjectName(QStringLiteral("PageControlCareer"));
    const char *const captions[3][2] = {
        {"Base Level", "Base Level Career Stats"},
        {"Competition", "Competition Career Stats"},
        {"Aggregate", "Aggregate Career Stats (combination of the competition and base)"}};
    for (int i = 0; i < 3; ++i) {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        l->addWidget(new QLabel(QString::fromLatin1(captions[i][1]), page));
        auto *grid = new QTableView(page);
        // The status letter ends the object name, for example "cxGridCareerB" for the base list.
        grid->setObjectName(QStringLiteral("cxGridCareer%1").arg(QLatin1Char(CareerStatus[i])));
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        careerGrids_[i] = grid;
        l->addWidget(grid, 1);
        // Only the base list gets editing buttons and the double click; the competition list is
        // for viewing, and the aggregate list has the recalculation in its context menu.
        if (i == 0) {
            auto *buttons = new QHBoxLayout;
            const std::pair<const char *, void (TMemberForm::*)()> defs[] = {
                {"Add", &TMemberForm::AddBaseCareerClick},
                {"Edit", &TMemberForm::EditBaseCareerClick},
                {"Delete", &TMemberForm::DeleteBaseCareerClick}};
            for (const auto &[text, handler] : defs) {
                auto *b = new QPushButton(QString::fromLatin1(text), page);
                // The object name is made from the button's text. CareerStatsQueryRefresh looks up
                // "btnBaseCareerEdit" and "btnBaseCareerDelete" by these names, so a changed text
                // would stop it from enabling and disabling them.
                b->setObjectName(QStringLiteral("btnBaseCareer%1").arg(QString::fromLatin1(text)));
                b->setAutoDefault(false);
                connect(b, &QPushButton::clicked, this, handler);
                buttons->addWidget(b);
            }
            buttons->addStretch();
            l->addLayout(buttons);
            // The double click takes the same way as the Edit button, so it passes the same check
            // of the edit right.
            connect(grid, &QTableView::doubleClicked, this, [this] { EditBaseCareerClick(); });
        } else if (i == 2) {
            auto *recalc = new QAction(QStringLiteral("Recalculate Aggregate Career Stats"), grid);
            connect(recalc, &QAction::triggered, this, [this] { RecalculateAggregateCareerStatsClick(); });
            grid->addAction(recalc);
            grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        }
        inner->addTab(page, QString::fromLatin1(captions[i][0]));
    }
    cl->addWidget(inner);
    tabs->addTab(career, QStringLiteral("Career Stats"));

    // The Player page's "Rebuild", shown beside its pages while the games or
    // the career statistics are shown.
    rebuild_ = new QPushButton(QStringLiteral("Rebuild"), tabs);
    rebuild_->setObjectName(QStringLiteral("SpeedButtonRebuild"));
    rebuild_->setAutoDefault(false);
    rebuild_->setToolTip(QStringLiteral("Rebuild this member's statistics from the games"));
    connect(rebuild_, &QPushButton::clicked, this, [this] { RebuildStatsClick(); });
    tabs->setCornerWidget(rebuild_, Qt::TopRightCorner);
}

void TMemberForm::LoadCareerStats()
{
    // Only lists that are not open are read, so a repeated call keeps the rows already shown and
    // tries again a list that was left closed by an error.
    for (int i = 0; i < 3; ++i)
        if (!careerQuery(QLatin1Char(CareerStatus[i])).isOpen())
            CareerStatsQueryRefresh(QLatin1Char(CareerStatus[i]));
}

// Reads one career list again and rebuilds its columns, because the statistics columns depend on
// the sport. Errors are shown here and not passed on; a caller that needs the rows must check that
// the data set is open afterwards. The grid gets a new model, so its current row is lost.
void TMemberForm::CareerStatsQueryRefresh(QChar status)
{
    const int i = careerIndex(status);
    db::DataSet &ds = *careerQueries_[i];
    QTableView *grid = careerGrids_[i];
    const bool aggregate = status == QLatin1Char('A');
    ui::WaitCursor hourglass;
    try {
        // Closed before anything can fail: when building the select goes wrong, the list stays
        // closed instead of showing old rows, and editBaseCareer recognises the failure by that.
        ds.close();
        QStringList &formats = careerFormats_[i], &captions = careerCaptions_[i];
        // The select is built in a read transaction of its own on the main database; formats and
        // captions go along and are used for the statistics columns below.
        const QString select = db::readOnly(MaindataModule().MainFIBDatabase, [&](db::Transaction &read) {
            return StatsModule().BuildCareerStatsQuery(read, Globals().DefaultSport,
                                                       FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt(), ds,
                                                       formats, captions, QString(status), QStringLiteral("0,1"),
                                                       InterfaceLanguageCode());
        });
        ds.setSelectSql(CareerStatsListSql(select, status));
        ds.open();
        // One column per field: fixed columns captioned, statistics by the
        // sport's names and formats.
        const int first = aggregate ? 13 : TEditCareerStats::GeneralColumns;
        const QStringList names = ds.fieldNames();
        QList<ui::FieldDef> columns;
        for (int f = 0; f < names.size(); ++f) {
            ui::FieldDef def(names.at(f));
            if (f < first) {
                const char *caption = aggregate ? AggregateCaptions[f] : FixedCaptions[f];
                def.caption = caption ? QString::fromLatin1(caption) : names.at(f);
                // Field 19 is "League" in FixedCaptions; its caption alone goes through
                // TitleCaseText.
                if (!aggregate && f == 19)
                    def.caption = TitleCaseText(def.caption);
            } else {
                // The two lists count differently: captions by the field's index in the whole row,
                // formats from the first statistic. In the aggregate list, field 14 takes
                // captions.at(14) but formats.at(1). A field beyond the end of captions shows its
                // own name, and one beyond the end of formats keeps the default decimals.
                def.caption = f < captions.size() ? captions.at(f) : names.at(f);
                if (f - first < formats.size())
                    def.decimals = formatDecimals(formats.at(f - first));
            }
            columns << def;
        }
        // The view does not delete a model it is given, and the old one is a child of the grid, so
        // without the delete one more would pile up at each refresh. It goes only after the new
        // one is set, so the grid never points to a deleted model.
        QAbstractItemModel *old = grid->model();
        grid->setModel(new ui::DataSetModel(ds, columns, grid));
        delete old;
        // The last of the leading columns to hide. The base list hides "Level" (field 7) too and
        // starts at "Level Name", the competition list starts at "Level" (7), and the aggregate
        // list at "Level" (4). The last fixed column is hidden as well, in the aggregate list
        // field 12, "Club ID".
        const int hiddenTo = status == QLatin1Char('B') ? 7 : status == QLatin1Char('C') ? 6 : 3;
        for (int c = 0; c < names.size(); ++c)
            grid->setColumnHidden(c, c <= hiddenTo || c == first - 1);
        for (int c : aggregate ? QList<int>{5} : status == QLatin1Char('B') ? QList<int>{9, 10, 11, 12, 13, 18}
                                                                             : QList<int>{9, 10, 11, 12, 13})
            if (c < names.size())
                grid->setColumnWidth(c, 100);
    } catch (const std::exception &e) {
        hourglass.restore();
        showRefusal(e);
        return;
    }
    hourglass.restore();
    if (status == QLatin1Char('B')) {
        // Edit and Delete need a row to work on, so they are disabled while the base list is
        // empty.
        const bool any = !ds.isEmpty();
        for (const char *name : {"btnBaseCareerEdit", "btnBaseCareerDelete"})
            if (auto *b = findChild<QPushButton *>(QString::fromLatin1(name)))
                b->setEnabled(any);
    }
}

void TMemberForm::AddBaseCareerClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    editBaseCareer(true);
}

void TMemberForm::EditBaseCareerClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    if (!FIBBaseCareerQuery.isOpen() || FIBBaseCareerQuery.isEmpty())
        return;
    editBaseCareer(false);
}

// Add and Edit share this path. The selected row is noted first, as a record number counted from
// 1, because the refresh below replaces the grid's model and loses the selection: the third row
// has index 2 and becomes 3. With nothing selected it is 1.
void TMemberForm::editBaseCareer(bool adding)
{
    // The row is written in the window's transaction: kept by OK, dropped by Cancel.
    const int row = careerGrids_[0] && careerGrids_[0]->currentIndex().isValid()
                        ? careerGrids_[0]->currentIndex().row() + 1
                        : 1;
    // A return inside the command leaves only the lambda. This flag carries the failed reading out
    // of it, so that the list is not read, and its error not shown, a second time.
    bool unread = false;
    RunCommand(QStringLiteral("updating base career stats"), [&] {
        // The transaction is made read-write before the list is read again, so the row is read and
        // changed under the same transaction.
        db::Transaction &tr = writeTransaction();
        CareerStatsQueryRefresh(QLatin1Char('B'));
        if (!FIBBaseCareerQuery.isOpen()) {
            unread = true;
            return;
        }
        if (adding) {
            // A generator does not go back with a rollback, so an adding that is cancelled leaves
            // a gap in the ids.
            const qint64 id = db::nextGeneratorValue(tr, QStringLiteral("GEN_CAREERSTATS_ID"));
            FIBBaseCareerQuery.append();
            // Set before the dialog opens, so the new row already belongs to this member, the
            // default sport and the base list. Level, competition and team start at 0, not null.
            const std::pair<const char *, QVariant> defaults[] = {
                {"CAREERID", id},
                {"PLAYERID", FIBMemberQuery.value(QStringLiteral("PLAYER_ID"))},
                {"SPORTID", Globals().DefaultSport},
                {"STATUS", QStringLiteral("B")},
                {"LEVELNO", 0},
                {"COMPID", 0},
                {"TEAMID", 0}};
            for (const auto &[field, value] : defaults)
                FIBBaseCareerQuery.setValue(QString::fromLatin1(field), value);
        } else {
            // The list may have become shorter since the row was noted; then the data set stays on
            // the record where the refresh left it.
            if (row <= FIBBaseCareerQuery.recordCount())
                FIBBaseCareerQuery.setRecNo(row);
            FIBBaseCareerQuery.edit();
        }
        TEditCareerStats dialog(this);
        // careerCaptions_ counts from the first field of the row, so the fixed columns are cut off
        // and the dialog gets the names of the statistics only.
        dialog.OpenCareerStats(FIBBaseCareerQuery, memberNameText(), careerCaptions_[0].mid(TEditCareerStats::GeneralColumns));
        dialog.exec();
        // The state of the row decides, not the dialog's result: a row still being added or edited
        // after the dialog is thrown away, so no half-finished row stays in the data set.
        if (FIBBaseCareerQuery.state() != db::DataSetState::Browse)
            FIBBaseCareerQuery.cancel();
    });
    if (unread)
        return;
    CareerStatsQueryRefresh(QLatin1Char('B'));
}

void TMemberForm::DeleteBaseCareerClick()
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    if (!FIBBaseCareerQuery.isOpen() || FIBBaseCareerQuery.isEmpty())
        return;
    // The id is taken before the question is asked, after moving the data set to the row selected
    // in the grid. With nothing selected, the data set's current record is the one deleted.
    const QVariant id = [this] {
        if (careerGrids_[0] && careerGrids_[0]->currentIndex().isValid())
            FIBBaseCareerQuery.setRecNo(careerGrids_[0]->currentIndex().row() + 1);
        return FIBBaseCareerQuery.value(QStringLiteral("CAREERID"));
    }();
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to delete this career stat record?")))
        return;
    RunCommand(QStringLiteral("deleting Base Career Stats"), [&] {
        // Deleted with the member's save (and kept by its cancel).
        DeleteBaseCareerStats(writeTransaction(), id);
    });
    CareerStatsQueryRefresh(QLatin1Char('B'));
}

void TMemberForm::RebuildStatsClick()
{
    // A member never saved has no games to rebuild from.
    if (isNew_)
        return;
    // Read before the save, so the rebuild after it does not depend on what the member query holds
    // once the window is closing.
    const int id = FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt();
    if (hasUnsavedChanges()) {
        // The rebuild writes the member's rows in its own transactions: what
        // the window holds is saved first, through OK, or nothing happens.
        if (!ui::dialogs().confirm(QStringLiteral(
                "This member has changes that are not saved. The statistics can only be rebuilt after they are "
                "saved. Save the member and rebuild the statistics?")))
            return;
        SaveBtnClick(false);
        // Closing is taken as the sign that OK went through; without it nothing is rebuilt.
        // Nothing is read again on this path, since the window is on its way out.
        if (Closing)
            rebuildMemberStats(id);
        return;
    }
    // Remembered because the data is loaded again below; the user is put back on the same inner
    // page afterwards.
    const int inner = playerInfo_ ? playerInfo_->currentIndex() : 0;
    if (!rebuildMemberStats(id))
        return;
    // Everything the rebuild may have changed is read again.
    RunCommand(QStringLiteral("reading member data"), [&] {
        // The window's transaction is ended first, so that the new reading sees what the rebuild
        // wrote in its own transactions. Nothing is lost by it, as unsaved changes have been ruled
        // out above. Then the member row goes back into editing, and snapshotMember comes last so
        // that it works on the values just read.
        readOnlyAgain();
        RefreshDataSet(FIBMemberQuery, false);
        FIBMemberQuery.edit();
        AttachFieldHandlers();
        LoadPlayerDetails();
        snapshotMember();
    });
    // Lists not yet opened are skipped; LoadCareerStats reads them when it is next called.
    for (int i = 0; i < 3; ++i)
        if (careerQueries_[i]->isOpen())
            CareerStatsQueryRefresh(QLatin1Char(CareerStatus[i]));
    if (playerInfo_)
        playerInfo_->setCurrentIndex(inner);
    if (teamsLoaded_)
        LoadTeamHistory();
}

// Returns false only when the caller should stop. A NamedFailure is shown but still gives true, so
// that RebuildStatsClick reads the member again after a rebuild that succeeded in part.
bool TMemberForm::rebuildMemberStats(int playerId)
{
    // Every sport, competition and match of the member, every row rebuilt;
    // the rows that failed are shown, and what the others wrote is read again.
    try {
        (void)StatsModule().RebuildPlayerStats({.playerId = playerId,
                                                .showProgress = true,
                                                .career = true,
                                                .rebuildAll = true,
                                                .updateMemberDetails = true});
    } catch (const NamedFailure &e) {
        ShowErrorMessage(e.message(), e.where());
    } catch (const std::exception &e) {
        showRefusal(e);
        return false;
    }
    return true;
}

// Covers the default sport only. The list is read again after an error too, since the first pass
// may already have changed rows when the second fails.
void TMemberForm::RecalculateAggregateCareerStatsClick()
{
    const int id = FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt();
    try {
        // The level rows, then the overall rows: the rows that failed in the
        // first are shown and the second runs all the same.
        for (const bool overall : {false, true})
            RunCommand(
                [&] { StatsModule().RecalculateAggregateCareerStats(Globals().DefaultSport, id, overall, false, true); });
    } catch (const std::exception &e) {
        showRefusal(e);
    }
    CareerStatsQueryRefresh(QLatin1Char('A'));
}

} // namespace pennant
