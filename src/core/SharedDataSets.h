#pragma once
// The data sets the forms of every subsystem share through the main data
// module, and the container that gives lookup data sets their select text in
// the interface language.
//
//     TSharedDataSets shared(connection);       // all closed; each owns a transaction
//     shared.FIBLevelsQuery.open();
//     shared.FIBSportQuery.open();              // sports in the interface language
//
// Every data set has its own read-committed transaction (committing is the
// caller's), its select text, the table and key its changes go to, and an
// update mode that says what it accepts (read-only, edit, edit and insert,
// all). The lookup data sets are attached to DSContainer.
//
// The security levels (FIBLevelsQuery) carry 44 calculated one-letter columns,
// Add_ to AgeGroups, each showing the letter of LEVELSTR at the position of
// its right ('F' when LEVELSTR is empty or shorter); a new level starts with
// LEVELSTR = 50 times 'F'.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace pennant {

// The container of lookup data sets. A data set attached under its component
// name gets, each time before it opens, the lookup text for that name in the
// interface language (Globals().InterfaceLanguage), the sports lookup with
// Globals().ClientSportFilter; a name that is not a lookup keeps its own text.
// Attaching replaces the data set's before-open hook and sets its name. The
// sports lookup (FIBSportQuery) runs the client's condition: attaching makes
// its transaction read-only, and it refuses to open in a writing one.
class TDSContainer {
public:
    void Attach(db::DataSet &dataSet, const QString &componentName);
    // The select text a data set of this component name runs when its own
    // text is OwnText (the container's before-open event).
    static QString DataSetEvent(const QString &componentName, const QString &ownText);
};

class TSharedDataSets {
public:
    explicit TSharedDataSets(db::Connection &mainDatabase);
    ~TSharedDataSets();
    TSharedDataSets(const TSharedDataSets &) = delete;
    TSharedDataSets &operator=(const TSharedDataSets &) = delete;

    // Sets the text of FIBSportQuery from Globals().ClientSportFilter (names
    // only, without the interface language). While it is attached to the
    // container the lookup text replaces it at the next open, so the filter
    // always applies. A data set that was open is opened again.
    void ReopenSportsQuery();

    // Every data set with its component name, in the order declared below.
    const QList<QPair<QString, db::DataSet *>> &All() const { return all_; }
    // The data set of a component name (case ignored); null when none.
    db::DataSet *Find(const QString &componentName) const;

    // The calculated fields of the security levels, and the start of a new level.
    static const QStringList &LevelRightFields();
    static void LevelsQueryCalcFields(db::CalcRow &row);
    static void LevelsQueryAfterInsert(db::DataSet &dataSet);

private:
    // Declared before the data sets, which are made on it.
    db::Connection &db_;
    QList<QPair<QString, db::DataSet *>> all_;
    std::vector<std::unique_ptr<db::DataSet>> numbered_;  // the numbered custom lookups

public:
    TDSContainer DSContainer;

    // Settings, security, users.
    db::DataSet FIBIDCtrlQuery{db_};
    db::DataSet FIBLevelsQuery{db_};
    db::DataSet FIBUsersQuery{db_};
    // Clearances and members.
    db::DataSet FIBClearanceQuery{db_};
    db::DataSet FIBArchiveClearanceQuery{db_};
    db::DataSet FIBPlayrawQuery{db_};
    db::DataSet FIBArchivePlayerQuery{db_};
    db::DataSet FIBClearancePlayerQuery{db_};
    db::DataSet FIBMerge1Query{db_};
    db::DataSet FIBMerge2Query{db_};
    db::DataSet FIBMemberPackageUpdateQuery{db_};
    db::DataSet FIBPhoto1Query{db_};
    db::DataSet FIBRegPlayQuery{db_};
    db::DataSet FIBNewCompQuery{db_};
    // Clubs, teams, competitions, matches.
    db::DataSet FIBClubQuery{db_};
    db::DataSet FIBTeamQuery{db_};
    db::DataSet FIBAddTeamQuery{db_};
    db::DataSet FIBCompsQuery{db_};
    db::DataSet FIBAddCompQuery{db_};
    db::DataSet FIBUndoByeQuery{db_};
    db::DataSet FIBFixtureQuery{db_};
    db::DataSet FIBTemplateQuery{db_};
    db::DataSet FIBLadderSetupQuery{db_};
    db::DataSet FIBActiveStatsQuery{db_};
    db::DataSet FIBStatProfileQuery{db_};
    // Reports, modules, uploads.
    db::DataSet FIBReportQuery{db_};
    db::DataSet FIBReportSportsQuery{db_};
    db::DataSet FIBReportViewsQuery{db_};
    db::DataSet FIBReportTerminologyQuery{db_};
    db::DataSet FIBUpdateReportParamQuery{db_};
    db::DataSet FIBReportImportQuery{db_};
    db::DataSet FIBModulesQuery{db_};
    db::DataSet FIBKBYUploaderQuery{db_};
    // Seasons and tours.
    db::DataSet FIBSeasonLookupQuery{db_};
    db::DataSet FIBTourQuery{db_};

    // Lookups attached to DSContainer (read-only).
    db::DataSet FIBSportQuery{db_};
    db::DataSet FIBCountryQuery{db_};
    db::DataSet FIBReasonQuery{db_};
    db::DataSet FIBRefusalQuery{db_};
    db::DataSet FIBZoneQuery{db_};
    db::DataSet FIBEthnicityQuery{db_};
    db::DataSet FIBOccupationQuery{db_};
    db::DataSet FIBHairColourQuery{db_};
    db::DataSet FIBEyeColourQuery{db_};
    db::DataSet FIBDoctypeQuery{db_};
    db::DataSet FIBStateTeamQuery{db_};
    db::DataSet FIBNatTeamQuery{db_};
    db::DataSet FIBUmpireTypeQuery{db_};
    db::DataSet FIBPreferredLangQuery{db_};
    // The custom lookups FIBLookup<n>Query, FIBNatLookup<n>Query,
    // FIBTeamLookup<n>Query and FIBClubLookup<n>Query, n = 1 to 10
    // (std::out_of_range for another n).
    db::DataSet &FIBLookupQuery(int n) { return numbered(0, n); }
    db::DataSet &FIBNatLookupQuery(int n) { return numbered(1, n); }
    db::DataSet &FIBTeamLookupQuery(int n) { return numbered(2, n); }
    db::DataSet &FIBClubLookupQuery(int n) { return numbered(3, n); }

private:
    db::DataSet &numbered(int family, int n);
    void add(db::DataSet &ds, const QString &name, const QString &select, db::UpdateMode mode,
             const QString &table = {}, const QStringList &keys = {});
    void addLookup(db::DataSet &ds, const QString &name);
};

// The current and archived clearances of one member (parameter PlayerID),
// with the names of their kind, decision, clubs and associations as the
// clearance lists show them.
QString MemberClearanceSelect();
// The clearance list's select with those names, over the rows meeting
// Conditions (SQL after "where"; values as parameters), latest application first.
QString ClearanceListSelect(const QString &conditions);

} // namespace pennant
