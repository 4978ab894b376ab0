/*
 * Builds the data sets that the rest of the program shares, each with its select, update mode,
 * target table and key columns. The constructor registers every set through add, which also enters
 * it in a list that Find searches by name. Lookup sets are attached to a container as well, whose
 * hook chooses the select text at each open from the global language and sport filter. The selects
 * for clearances, members and sports are put together by helper functions, since several sets or
 * callers need variants of them. Rights of user levels are stored as one string and shown as
 * separate calculated fields.
 */
#include "core/SharedDataSets.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/SharedLookups.h"

#include <stdexcept>

namespace pennant {

using db::UpdateMode;

namespace {

// The names of a clearance's kind and decision, as the lists show them.
const char *const ClearanceTexts =
    "Case c.CType when 0 then 'Internal' when 1 then 'Inward' when 2 then 'Outward' when 3 then 'Online' "
    "end ClearanceType,\n"
    "c.Player_ID,c.Surname,c.First_Name,\n"
    "Case c.CStatus when -1 then 'Cancelled' when 0 then 'Pending' when 1 then 'Approved' when 2 then 'Refused' "
    "when 3 then 'Automatic' end CResult,\n";

// The clubs and associations a clearance leaves and joins. Clubs of the
// association are CLUBS rows, those outside it TRANSFERCLUBS and
// TRANSFERLEAGUES rows; where a row is missing the name kept in the clearance
// is shown, and where the association is our own, its registered name.
const char *const ClearanceNames =
    "Case when c.CType in (0,2) then Coalesce(c2.Name,c.SourceClubName) "
    "when c.CType=1 then Coalesce(c4.Name,c.SourceClubName) else c.SourceClubName end SourceClub,\n"
    "Case when c.CType in (0,1) then Coalesce(c3.Name,c.DestinationClubName) "
    "when c.CType=2 then Coalesce(c4.Name,c.DestinationClubName) else c.DestinationClubName end DestinationClub,\n"
    "Case when c.CType in (0,2) then Coalesce(c.SourceLeagueName,(Select Max(Real_Registration_Name) from IDCtrl)) "
    "when c.CType=1 then Coalesce(l.Name,c.SourceLeagueName) else c.SourceLeagueName end SourceLeague,\n"
    "Case when c.CType in (0,1) then Coalesce(c.DestinationLeagueName,(Select Max(Real_Registration_Name) from IDCtrl)) "
    "when c.CType=2 then Coalesce(l.Name,c.DestinationLeagueName) else c.DestinationLeagueName end DestinationLeague,\n";

// RecStatus 1 gives the current clearances and 0 the archived ones; the constructor builds one
// data set from each.
QString clearanceSelect(int recStatus)
{
    return ClearanceListSelect(QStringLiteral("c.RecStatus=%1").arg(recStatus));
}

// Members with their current club and last recorded game. Members without a
// current club or without details are listed too, with those columns empty.
QString memberSelect(int recStatus, bool withIsActive)
{
    // The tests on MemberClubs and Clubs stand in the join conditions, because in the where clause
    // they would drop members without a current club. A member with two MemberClubs rows of
    // RecStatus 1 is listed twice. The first arg fills %1 and the second %2: memberSelect(0, true)
    // ends its column list with p.RecStatus,p.Is_Active and selects where p.RecStatus=0.
    return QStringLiteral(
               "Select p.Surname,p.First_Name,p.Date_of_Birth,d.Last_Recd_Game,\n"
               "p.Player_ID,p.Title,p.Address_1,p.Address_2,p.Suburb,\n"
               "p.State,p.PostCode,p.Country,p.Telephone,p.Mobile,p.Facsimile,\n"
               "p.Pager,p.Work_Phone,p.Internet,p.Sex,p.MiddleName,m.Club_ID,p.Surname||', '||p.First_Name as FullName,\n"
               "c.Name as ClubName,p.UpperSurname,p.UpperFirst_Name,"
               "Case p.RecStatus when 0 then 'Record Inactive' when 1 then 'Record Active' end Status,p.RecStatus%1\n"
               "from Playraw p\n"
               "left outer join MemberClubs m on p.Player_ID=m.Player_ID and m.RecStatus=1\n"
               "left outer join Clubs c on m.Club_ID=c.Club_ID and c.RecStatus in (0,1)\n"
               "left outer join Playerdetails d on d.Player_ID=p.Player_ID\n"
               "where p.RecStatus=%2\n"
               "order by Upper(p.Surname),Upper(p.First_Name)")
        .arg(withIsActive ? QStringLiteral(",p.Is_Active") : QString())
        .arg(recStatus);
}

// The select of FIBSportQuery outside the container.
QString sportsSelect(const QString &clientSportFilter)
{
    // The filter is inserted as a line of its own between the from and order by clauses, so it
    // must bring its own keyword, such as where. An empty filter adds nothing and lists every
    // sport. The order by 1 sorts on SportName, which is the alternate name when there is one and
    // otherwise the name.
    const QString filter = CheckedClientSportFilter(clientSportFilter);
    return QStringLiteral("Select Coalesce(Alternate_Name,Name) as SportName,\n"
                          "ID, NAME, WIN_PTS,LOSS_PTS ,DRAW_PTS ,BYE_PTS , FORFEIT_PTS ,SPORT_GUID ,FORFEIT_PTS_AG "
                          ",VIEW_REPORTS,FORFEIT_WIN_FOR,FORFEIT_WIN_AGST\n"
                          ",HIGHLIGHTS1,HIGHLIGHTS1_CAPTION,HIGHLIGHTS2,HIGHLIGHTS2_CAPTION,HIGHLIGHTS3,"
                          "HIGHLIGHTS3_CAPTION,HIGHLIGHTS4,HIGHLIGHTS4_CAPTION,ALTERNATE_NAME\n"
                          "from Sports\n")
           + (filter.isEmpty() ? QString() : filter + QLatin1Char('\n')) + QStringLiteral("order by 1");
}

// The position in this array is the family number that numbered() takes, and the constructor
// creates the sets in the same order. Reordering the entries would make numbered() return sets of
// another family.
const char *const NumberedFamilies[4] = {"FIBLookup%1Query", "FIBNatLookup%1Query", "FIBTeamLookup%1Query",
                                         "FIBClubLookup%1Query"};

} // namespace

// The conditions go into the where clause as they are. They must not be empty, and columns should
// carry their alias, since names like Club_ID occur in more than one joined table. The aliases c,
// c2, c3, c4 and l are fixed by the shared column texts. For CType 1, for example, the source
// club's name comes from TransferClubs (c4) and the destination's from Clubs (c3), each falling
// back to the name kept in the clearance.
QString ClearanceListSelect(const QString &conditions)
{
    return QLatin1String("Select ") + QLatin1String(ClearanceTexts) + QLatin1String(ClearanceNames)
           + QStringLiteral("c.Application_Date,c.Time_Limit_Date,c.Finalisation_Date,c.Reason,c.CType,c.CStatus,"
                            "c.ID,c.Status,c.ClearanceYear,c.RecStatus\n"
                            "from Clearanc c\n"
                            "left outer join Clubs c2 on c.Source=c2.Club_ID\n"
                            "left outer join Clubs c3 on c.Destination=c3.Club_ID\n"
                            "left outer join TransferClubs c4 on c4.Club_ID=c.ToFromClub\n"
                            "left outer join TransferLeagues l on l.ID=c.ToFrom\n"
                            "where %1\n"
                            "order by c.Application_Date DESC")
                 .arg(conditions);
}

// Uses the same name columns, so its joins and aliases must match those of ClearanceListSelect. It
// takes the member as a bound parameter, returns current and archived clearances together, and
// sets no order.
QString MemberClearanceSelect()
{
    return QLatin1String("Select ") + QLatin1String(ClearanceTexts) + QLatin1String(ClearanceNames)
           + QStringLiteral("c.Application_Date,c.Finalisation_Date,c.ID,c.RecStatus\n"
                            "from Clearanc c\n"
                            "left outer join Clubs c2 on c.Source=c2.Club_ID\n"
                            "left outer join Clubs c3 on c.Destination=c3.Club_ID\n"
                            "left outer join TransferClubs c4 on c4.Club_ID=c.ToFromClub\n"
                            "left outer join TransferLeagues l on l.ID=c.ToFrom\n"
                            "where c.Player_ID=:PlayerID and c.RecStatus in (0,1)");
}

// ---------------------------------------------------------------- TDSContainer

void TDSContainer::Attach(db::DataSet &dataSet, const QString &componentName)
{
    dataSet.setName(componentName);
    // The sports lookup carries the client configuration's own condition: it
    // runs only in a read-only transaction.
    const bool clientCondition = componentName.compare(QLatin1String("FIBSportQuery"), Qt::CaseInsensitive) == 0;
    // Switches the transaction to read-only when the set is attached, so that the check made at
    // each open passes unless the options are changed later.
    if (clientCondition && !dataSet.transaction().options().readOnly)
        dataSet.transaction().setOptions(db::TransactionOptions::readOnlyCommitted());
    // The hook copies the name but refers to the data set, so the set must stay at the same
    // address for as long as the hook can run.
    dataSet.setBeforeOpen([componentName, clientCondition, &dataSet](const QString &own) {
        // Asked again at every open, because the transaction's options can be changed after
        // attaching. Throwing here keeps the filter from running in a transaction that can write.
        if (clientCondition && !dataSet.transaction().options().readOnly)
            throw EPYCException(QStringLiteral("The sports list runs the sport filter of the client configuration "
                                               "file only in a read-only transaction."));
        return DataSetEvent(componentName, own);
    });
}

// The globals are read on each call, so a change of interface language or sport filter takes
// effect at the next open without attaching again. When the lookup has no text for this component,
// the set's own select is used.
QString TDSContainer::DataSetEvent(const QString &componentName, const QString &ownText)
{
    const TGlobalState &g = Globals();
    const QString text = LookupSelectText(componentName, g.InterfaceLanguage, g.ClientSportFilter);
    return text.isEmpty() ? ownText : text;
}

// ---------------------------------------------------------------- TSharedDataSets

TSharedDataSets::TSharedDataSets(db::Connection &mainDatabase) : db_(mainDatabase)
{
    const UpdateMode RO = UpdateMode::ReadOnly, E = UpdateMode::Edit, EI = UpdateMode::EditInsert,
                     All = UpdateMode::All;
    const QString P = QStringLiteral("PLAYRAW");
    const QStringList PK{QStringLiteral("PLAYER_ID")};

    // The settings row has no key of its own: it is written back by
    // REGISTRATION_NAME, and only the columns changed are written, so that the
    // key counters it holds are never overwritten with the values as read.
    add(FIBIDCtrlQuery, "FIBIDCtrlQuery", "Select * from IDCtrl", E, "IDCTRL", {"REGISTRATION_NAME"});
    add(FIBLevelsQuery, "FIBLevelsQuery", "Select * from Levels\norder by Level_", All, "LEVELS", {"LEVEL_"});
    // One calculated field of one character for each right, filled by LevelsQueryCalcFields from
    // the LEVELSTR column of the row.
    FIBLevelsQuery.setCalculatedFields(LevelRightFields(), &TSharedDataSets::LevelsQueryCalcFields, db::FieldType::Char, 1);
    FIBLevelsQuery.onNewRecord = &TSharedDataSets::LevelsQueryAfterInsert;
    add(FIBUsersQuery, "FIBUsersQuery", "Select * from Users", E, "USERS", {"USER_ID"});

    // The two clearance lists, and the two member lists below, differ in the RecStatus they
    // select: 1 for current rows, 0 for the archive.
    add(FIBClearanceQuery, "FIBClearanceQuery", clearanceSelect(1), RO, "CLEARANC", {"ID"});
    add(FIBArchiveClearanceQuery, "FIBArchiveClearanceQuery", clearanceSelect(0), RO, "CLEARANC", {"ID"});
    add(FIBPlayrawQuery, "FIBPlayrawQuery", memberSelect(1, false), RO, P, PK);
    add(FIBArchivePlayerQuery, "FIBArchivePlayerQuery", memberSelect(0, true), RO, P, PK);
    // A clearance writes back the member's status, personal and contact
    // columns and no other; its changes are applied when they are committed.
    add(FIBClearancePlayerQuery, "FIBClearancePlayerQuery",
        "Select Player_ID,Is_Active,Title,First_Name,Surname,Date_of_Birth,Sex,Address_1,Address_2,Suburb,\n"
        "State,Country,Telephone,Mobile,PostCode,Facsimile,Pager,Internet,MiddleName,Work_Phone\n"
        "from Playraw\nwhere Player_ID=:PlayerID",
        EI, P, PK);
    FIBClearancePlayerQuery.setCachedUpdates(true);
    // The two merge sets have the same select, but only the first can be written; the second is
    // read-only.
    add(FIBMerge1Query, "FIBMerge1Query", "Select *\nfrom Playraw\nwhere Player_ID=:PlayerID", EI, P, PK);
    add(FIBMerge2Query, "FIBMerge2Query", "Select *\nfrom Playraw\nwhere Player_ID=:PlayerID", RO, P, PK);
    add(FIBMemberPackageUpdateQuery, "FIBMemberPackageUpdateQuery",
        "Select Player_ID,MemberTypeID,First_Registered,Re_Registered,Last_Registered,Financial_Balance,\n"
        "Total_Financial_Balance,Joining_Fee,Fee,Tax,Paid,Due_Date,Reg_Until_Date,Duration,DurationType,LastUpdated\n"
        "from Playraw\nwhere Player_ID=:PlayerID",
        E, P, PK);
    add(FIBPhoto1Query, "FIBPhoto1Query", "Select * from PlayerPhoto", EI, "PLAYERPHOTO", PK);
    add(FIBRegPlayQuery, "FIBRegPlayQuery", "Select * from Regplay", All, "REGPLAY", {"REGPLAY_ID"});
    add(FIBNewCompQuery, "FIBNewCompQuery", "Select * from Regplay", EI, "REGPLAY", {"REGPLAY_ID"});

    add(FIBClubQuery, "FIBClubQuery", "Select Club_ID,Name \nfrom Clubs\nwhere RecStatus in (0,1)", RO, "CLUBS",
        {"CLUB_ID"});
    add(FIBTeamQuery, "FIBTeamQuery", "Select * from Teams", All, "TEAMS", {"TEAM_ID"});
    // Reads only rows with a negative Comp_ID, whereas FIBTeamQuery reads the whole table.
    // FIBAddCompQuery below does the same for competitions.
    add(FIBAddTeamQuery, "FIBAddTeamQuery", "Select *\nfrom Teams\nwhere Comp_ID<0", EI, "TEAMS", {"TEAM_ID"});
    add(FIBCompsQuery, "FIBCompsQuery", "Select * from Comp", All, "COMP", {"COMP_ID"});
    add(FIBAddCompQuery, "FIBAddCompQuery", "Select *\nfrom Comp\nwhere Comp_ID<0", EI, "COMP", {"COMP_ID"});
    add(FIBUndoByeQuery, "FIBUndoByeQuery",
        "Select Match_ID,Played,ResultDesc1,ResultDesc2,WinnerTo,WinnerPos,LoserTo,LoserPos\n"
        "from Matches  where Match_ID=:MatchID",
        EI, "MATCHES", {"MATCH_ID"});
    add(FIBFixtureQuery, "FIBFixtureQuery", "Select * from Fixtures", All, "FIXTURES", {"FIXTUREID"});
    add(FIBTemplateQuery, "FIBTemplateQuery", "Select * from LadderTypes", All, "LADDERTYPES", {"LADDER_ID"});
    add(FIBLadderSetupQuery, "FIBLadderSetupQuery", "Select * from Laddersetup\nwhere Ladder_ID=:LadderID", EI,
        "LADDERSETUP", {"LADDER_ID"});
    // Three columns together identify a row here, so all of them must be in the select for a
    // change to reach the right row. The same holds for the other sets with several key columns.
    add(FIBActiveStatsQuery, "FIBActiveStatsQuery", "Select * from ActiveStats", EI, "ACTIVESTATS",
        {"COMPID", "CODETYPE", "UNIQUEID"});
    add(FIBStatProfileQuery, "FIBStatProfileQuery", "Select * from StatProfile", All, "STATPROFILE", {"PROFILEID"});

    add(FIBReportQuery, "FIBReportQuery", "Select * from Reports", All, "REPORTS", {"REPORT_ID"});
    add(FIBReportSportsQuery, "FIBReportSportsQuery", "Select * from ReportSports", All, "REPORTSPORTS",
        {"REPORTID", "SPORTID"});
    add(FIBReportViewsQuery, "FIBReportViewsQuery", "Select * from ReportViews", All, "REPORTVIEWS",
        {"REPORTID", "VIEWNO"});
    add(FIBReportTerminologyQuery, "FIBReportTerminologyQuery", "Select * from reports", E, "REPORTS", {"REPORT_ID"});
    add(FIBUpdateReportParamQuery, "FIBUpdateReportParamQuery", "Select Report_ID,Param_Details from reports", E,
        "REPORTS", {"REPORT_ID"});
    // Import records have no key: a row is its file and time.
    add(FIBReportImportQuery, "FIBReportImportQuery",
        "Select * from ReportImports\nwhere Upper(ReportFile)=:ReportFile\norder by ImportDate DESC", All,
        "REPORTIMPORTS", {"REPORTFILE", "IMPORTDATE"});
    add(FIBModulesQuery, "FIBModulesQuery", "Select * from Modules", All, "MODULES", {"MODULEID"});
    add(FIBKBYUploaderQuery, "FIBKBYUploaderQuery", "Select * from KBYUploader", E, "KBYUPLOADER",
        {"PROFILEID", "CODEID", "SPORTID"});

    add(FIBSeasonLookupQuery, "FIBSeasonLookupQuery",
        "Select Season_ID,SeasonName from Seasons\nwhere Recstatus in (0,1)\norder by SeasonOrder", All, "SEASONS",
        {"SEASON_ID"});
    // The second half of the union adds a choice with id 0 for no tour, taking IDCtrl only as a
    // source of a row. As union removes duplicates, that choice appears once even if IDCtrl held
    // several rows. The order by 2 sorts on Name.
    add(FIBTourQuery, "FIBTourQuery",
        "Select TourID,Name From Tour\nwhere Recstatus=1\nunion\nSelect 0 as TourID,' No Tour' as Name from IDCtrl\n"
        "order by 2",
        All, "TOUR", {"TOURID"});

    // Built without a filter here; ReopenSportsQuery later puts in the text with the client's
    // filter.
    add(FIBSportQuery, "FIBSportQuery", sportsSelect({}), RO, "SPORTS", {"ID"});
    // Called after add, and it makes this set's transaction read-only because of the component
    // name.
    DSContainer.Attach(FIBSportQuery, QStringLiteral("FIBSportQuery"));
    addLookup(FIBCountryQuery, "FIBCountryQuery");
    addLookup(FIBReasonQuery, "FIBReasonQuery");
    addLookup(FIBRefusalQuery, "FIBRefusalQuery");
    addLookup(FIBZoneQuery, "FIBZoneQuery");
    addLookup(FIBEthnicityQuery, "FIBEthnicityQuery");
    addLookup(FIBOccupationQuery, "FIBOccupationQuery");
    addLookup(FIBHairColourQuery, "FIBHairColourQuery");
    addLookup(FIBEyeColourQuery, "FIBEyeColourQuery");
    addLookup(FIBDoctypeQuery, "FIBDoctypeQuery");
    addLookup(FIBStateTeamQuery, "FIBStateTeamQuery");
    addLookup(FIBNatTeamQuery, "FIBNatTeamQuery");
    addLookup(FIBUmpireTypeQuery, "FIBUmpireTypeQuery");
    addLookup(FIBPreferredLangQuery, "FIBPreferredLangQuery");
    // Makes ten sets for each of the four families, 40 in all, family by family, which is the
    // layout numbered() computes its index from. Each set is allocated on its own, so its address
    // stays fixed while the container grows; the registry and the hook both keep that address.
    for (const char *family : NumberedFamilies)
        for (int n = 1; n <= 10; ++n) {
            numbered_.push_back(std::make_unique<db::DataSet>(db_));
            addLookup(*numbered_.back(), QString::fromLatin1(family).arg(n));
        }
}

TSharedDataSets::~TSharedDataSets() = default;

// An empty table name leaves the set without an update target, as the read-only lookups need. The
// registry keeps a plain pointer and owns nothing, so a registered set must live as long as this
// object.
void TSharedDataSets::add(db::DataSet &ds, const QString &name, const QString &select, UpdateMode mode,
                          const QString &table, const QStringList &keys)
{
    ds.setName(name);
    ds.setSelectSql(select);
    ds.setUpdateMode(mode);
    if (!table.isEmpty())
        ds.setUpdateTable(table, keys);
    all_.append({name, &ds});
}

// The English text set here is what the hook falls back on when there is none for the current
// language.
void TSharedDataSets::addLookup(db::DataSet &ds, const QString &name)
{
    // Its own text is the lookup in English; attached, the interface language's.
    add(ds, name, LookupSelectText(name, QStringLiteral("EN")), UpdateMode::ReadOnly);
    DSContainer.Attach(ds, name);
}

// Family must be 0 to 3, a position in NumberedFamilies. Family 2 with n 3 gives index 2 * 10 + 3
// - 1 = 22, which is FIBTeamLookup3Query.
db::DataSet &TSharedDataSets::numbered(int family, int n)
{
    // Without this check a wrong number would quietly reach a neighbouring family: family 1 with n
    // 0 gives index 9, the tenth set of family 0.
    if (n < 1 || n > 10)
        throw std::out_of_range("custom lookups are numbered 1 to 10");
    return *numbered_[size_t(family * 10 + n - 1)];
}

// Compares names without regard to case, in the order of registration. An unknown name gives a
// null pointer, which the caller has to test for.
db::DataSet *TSharedDataSets::Find(const QString &componentName) const
{
    for (const auto &entry : all_)
        if (entry.first.compare(componentName, Qt::CaseInsensitive) == 0)
            return entry.second;
    return nullptr;
}

void TSharedDataSets::ReopenSportsQuery()
{
    // The text is built before the query is closed, so an exception while building it leaves the
    // query open with its old select.
    const QString text = sportsSelect(Globals().ClientSportFilter);
    // Read before the close, which would otherwise lose the answer. A query that was closed only
    // receives the new text and uses it when it is next opened.
    const bool wasOpen = FIBSportQuery.isOpen();
    FIBSportQuery.close();
    FIBSportQuery.setSelectSql(text);
    if (wasOpen)
        FIBSportQuery.open();
}

// The names are tied to the stored strings by position alone: Clubs is the eighth name and shows
// character 8. Inserting or moving a name would shift the meaning of every level already stored,
// so a new right belongs at the end.
const QStringList &TSharedDataSets::LevelRightFields()
{
    // In LEVELSTR order: the n-th name shows position n.
    static const QStringList names = {
        "Add_",          "Edit_",           "Delete_",         "Players",        "Clearances",
        "Leagues",       "Competitions",    "Clubs",           "Teams",          "Voting",
        "Fixtures",      "Results",         "Finals",          "Ladders",        "Grounds",
        "Voting_Systems", "Finals_Systems", "Grades",          "Competition_Types", "Associations",
        "Sponsors",      "CUSTOM_FIXTURES", "REGRADING",       "PLAYER_STATS",   "CONFIG",
        "REPORTS",       "ARCHIVES",        "EX_DATES",        "BATCH_PROCESSING", "ZONES",
        "TRIBUNALS",     "SEASONS",         "SPORTS",          "SECURITY",       "FILE_TYPES",
        "ACCREDS",       "DISCIPLINES",     "PERSTYPES",       "MEMBERTYPES",    "VENUETYPES",
        "UPLOAD",        "Export",          "Email",           "AgeGroups",
    };
    return names;
}

void TSharedDataSets::LevelsQueryCalcFields(db::CalcRow &row)
{
    const QVariant stored = row.value(QStringLiteral("LEVELSTR"));
    // A null LEVELSTR is treated as an empty string, so every field still gets a value from
    // LevelRightColumn.
    const QString levelStr = stored.isNull() ? QString() : stored.toString();
    const QStringList &names = LevelRightFields();
    // The list counts from 0 and the positions from 1, hence i + 1.
    for (int i = 0; i < names.size(); ++i)
        row.setValue(names[i], QString(LevelRightColumn(levelStr, i + 1)));
}

void TSharedDataSets::LevelsQueryAfterInsert(db::DataSet &dataSet)
{
    // A new level starts with F in all 50 positions. The 44 names in LevelRightFields use the
    // first 44, which leaves six for rights added later; more than that needs a longer string
    // here.
    dataSet.setValue(QStringLiteral("LEVELSTR"), QString(50, QLatin1Char('F')));
}

} // namespace pennant
