#pragma once
// The main data module: the one object that owns the program's connection to
// the working database, the connection to the report-translation database and
// the shared statement objects of the general reads and the member action log.
//
// One instance exists at a time. The program creates it first and destroys it
// last; tests create one per test. While it exists MaindataModule() reaches it:
//
//     TMaindataModule module;                          // becomes the global one
//     module.MainFIBDatabase.open(params);
//     int n = db::scalarInt(module.MainFIBDatabase, "Select Count(*) from Clubs");
//
// The program then runs MainDataModuleCreate(), which settles what the run
// needs before the main window: the interface language, the names of the
// release notes and the manual, the report engine's data source, the user's
// rights and the shared image list. Its counterpart DataModuleDestroy() runs
// when the module goes (only after MainDataModuleCreate). The command line is
// read before the module is created (ApplyCommandLine, startup/Startup.h);
// MainDataModuleCreate relies on it.
//
// Members:
//   - MainFIBDatabase, ReportLangFIBDatabase: the two connections (closed at
//     creation; Connect and ConnectReportLangDatabase open them);
//   - FIBGeneralQuery with FIBGeneralTransaction: the general statement
//     (default sport, sports lists);
//   - FIBGeneralDataSet: the scratch data set of the statement builders (its
//     own transaction);
//   - FIBMemberActionQuery over MEMACTIONS with FIBMemberActionTransaction
//     (the member action log, LogMemberAction);
//   - UserID: the signed-in user's id, which callers hand to LogMemberAction;
//   - ImageList: the button glyphs;
//   - CourtVenueIDs / CourtStartTimes: the last confirmed court allocation;
//   - the working fields through which windows pass small values.
//
// Extending: the shared data sets are kept apart (SharedDataSets.h). Declare
// connections before the transactions, and transactions before the queries
// and data sets that use them: members are destroyed in reverse order, and a
// statement must go before its transaction, a transaction before its
// connection.

#include "core/SharedDataSets.h"

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include "core/ImageList.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QTime>
#include <QVariant>

Q_DECLARE_LOGGING_CATEGORY(lcShell)

namespace pennant {

class TCourtAllocationDialog;

class TMaindataModule
{
public:
    // Becomes the global module. Throws std::logic_error when one exists already.
    TMaindataModule();
    // Runs DataModuleDestroy when MainDataModuleCreate ran, then closes both
    // connections (rolling back what is still active).
    ~TMaindataModule();
    TMaindataModule(const TMaindataModule &) = delete;
    TMaindataModule &operator=(const TMaindataModule &) = delete;

    // Connections (declared first: destroyed last).
    db::Connection MainFIBDatabase;
    db::Connection ReportLangFIBDatabase;

    // Transactions.
    db::Transaction FIBMemberActionTransaction;  // on MainFIBDatabase
    db::Transaction FIBGeneralTransaction;       // on MainFIBDatabase

    // Statements and data sets.
    db::Query FIBGeneralQuery;           // on FIBGeneralTransaction
    db::DataSet FIBGeneralDataSet;       // scratch data set with a transaction of its own
    db::DataSet FIBMemberActionQuery;    // "Select * from Memactions where Action_ID=:ID"

    // The data sets the forms share (the settings row, security levels,
    // member and clearance lists, lookups in the interface language ...) and
    // the container that gives lookups their text: Shared.FIBLevelsQuery,
    // Shared.DSContainer.Attach(...). All closed until a form opens them.
    TSharedDataSets Shared{MainFIBDatabase};
    // Rebuilds the select text of the sports lookup (Shared.FIBSportQuery).
    void ReopenSportsQuery() { Shared.ReopenSportsQuery(); }

    // The signed-in user's id (lower case), written to the member action log.
    QString UserID;

    // Connecting ------------------------------------------------------------
    // The database the main connection opens: a path (embedded engine), or
    // "host:path" / "host/port:path". Closes the main connection first.
    void SetDatabaseName(const QString &name);
    QString DatabaseName() const { return databaseName_; }
    // Opens the main connection with the stored credentials of the
    // administrator (AsAdministrator) or the everyday user (Credentials.h),
    // dialect 3, user name and password lower-cased. The everyday user logs in
    // as EverydayLoginName under the role EVERYDAYUSER; a connection that does
    // not get the role counts as failed. A failure is thrown as a NamedFailure
    // naming "connecting to database"; the connection stays closed.
    void Connect(bool asAdministrator);
    // The same giving false instead, the failure's message in Error.
    [[nodiscard]] bool Connect(bool asAdministrator, QString *error);
    // Closes the shared data sets, then the main and the report-translation
    // connections.
    void Disconnect();
    // Seconds a server location may take to answer (the embedded engine ignores it).
    int ConnectTimeoutSeconds = 15;

    // Connects the report-translation database. Its location comes from
    // "Langdata.ini" in the program folder (ReadReportLangLocation); the
    // administrator's credentials, dialect 3, user name and password
    // lower-cased. Any failure gives false without a message.
    [[nodiscard]] bool ConnectReportLangDatabase();

    // Creation and destruction ---------------------------------------------
    // The creation steps of the run, in order:
    //  1. the interface language from the user's setting named by the
    //     program's full path under the key "Software\Borland\Locales"
    //     (InterfaceLanguageFromSetting);
    //     a language given there also becomes the default locale of the run;
    //  2.-4. ReleaseNotesFileName, AtProgramStart, HelpFileName (Globals());
    //  5. Disconnect;
    //  6. the database credentials (the administrator's while
    //     UseAdminCredentials) are read, which writes a missing credentials file;
    //  7. the report data source: OdbcDataSourceName "Pennantry Sport" when
    //     the command line gave none; any name other than "Pennantry Sport"
    //     and "Pennantry Vantory" is registered for the command line's
    //     database (RegisterOdbcDataSource, version "6", dialect "3");
    //  8. the user's rights are cleared (nothing granted until a sign-in);
    //  9. the working fields are cleared.
    // The glyphs of the language (LoadImageList) are loaded by the start-up
    // after the creation, which shows their failure.
    // Every step is taken whatever failed before it. Credentials that could
    // not be read are thrown at the end: a refusal as it is, any other failure
    // as a NamedFailure naming "reading the database credentials"; the other
    // steps' failures are logged.
    void MainDataModuleCreate();
    // The court arrays are cleared, the user's rights cleared, and the data
    // source OdbcDataSourceName removed unless it is empty or "Pennantry Sport".
    void DataModuleDestroy();

    // Loads ImageList from ImageListFileName(InterfaceLanguage) in the
    // program folder. A missing (or unreadable) file leaves the list empty
    // and raises NamedFailure "The graphic file %s for %s is missing. Please
    // upgrade %s or contact Support for assistance." (the window that asked
    // shows it; the program goes on).
    void LoadImageList();
    TImageList ImageList;

    // Court allocation -----------------------------------------------------------
    // Asks the user, in Dialog, for the venues and start times of one round of
    // a draw (CourtAllocation.h). On OK, Count becomes the dialog's count and
    // CourtVenueIDs / CourtStartTimes get Count entries read from its lines;
    // true. Cancel: false, the arrays unchanged. An unreadable line throws
    // EPYCException naming it (the arrays unchanged).
    bool ChooseCourtAllocation(TCourtAllocationDialog &dialog, int &count, int compId, const QDateTime &startTime,
                               int groupNo);
    QList<int> CourtVenueIDs;
    QList<QTime> CourtStartTimes;

    // Other routines -----------------------------------------------------------
    // Whole years from BirthDate to AsAt; never below 0.
    static int AgeInYears(const QDate &birthDate, const QDate &asAt);
    // Removes for good the rows marked deleted whose last change is more than
    // Days days old (PurgeDeletedRecords.h): members with all their rows,
    // competitions through the registered competition deletion, then the
    // deleted rows of the other tables. A member and its rows go in one
    // transaction (a failure leaves that member whole); every other statement
    // commits by itself. A failure is logged and the purge goes on.
    void PurgeDeletedRecords(int days);
    // The report titles kept in IDCTRL (Tribunal_Report_Title,
    // MemberCard_Report_Title). A failed read leaves Title empty.
    void GetTribunalReportTitle(QString &title);
    void GetMemberCardReportTitle(QString &title);
    // The display text of a 'T'/'F' field: "Yes" for "T", "No" for "F", any
    // other value as its text.
    static QString BooleanGetText(const QVariant &value);

    // Working fields -------------------------------------------------------------
    quint8 ClearanceTypeFilter = 0;  // set by the clearance commands of the main window
    qint16 ReportCategory = 0;       // set by the report commands of the main window

    // The report-translation database's location ("Langdata.ini").
    struct ReportLangLocation {
        QString Location;
        int Protocol = 0;
        QString Server;
        // Server + ":" + Location when Protocol is not 0, else Location.
        QString DatabaseName() const;
    };
    // Reads "Langdata.ini" in Folder (empty: the program folder). The keys
    // "Location" (default: the folder + "ReportTrans.fdb"), "Protocol"
    // (integer, default 0) and "Server" (default: this computer's name) are
    // read from the section [ReportTrans]; keys written before any section
    // header are read too and come first.
    static ReportLangLocation ReadReportLangLocation(const QString &folder = {});
    // The location ConnectReportLangDatabase read last.
    ReportLangLocation ReportLangRec;

private:
    QString databaseName_;
    bool created_ = false;
};

// The module in use. Throws std::logic_error when none has been created.
TMaindataModule &MaindataModule();
// True while a module exists.
bool MaindataModuleExists();

// The interface language for the value of the user's locale setting: empty
// gives "EN"; otherwise its first two letters upper-cased, and anything but
// "EN", "FR" and "ES" gives "EN".
QString InterfaceLanguageFromSetting(const QString &value);

// Settles the interface language from the user's chosen value (the setting
// under "Software\Borland\Locales" named by the program's path): the
// language code (InterfaceLanguageFromSetting), the regional formats and the
// manual's file name.
void ApplyInterfaceLanguage(const QString &chosen);

// The language choice of the File menus: English, French or Spanish; the
// choice is stored for this program and applied at once (the window that asks
// loads the image list again). False when the user cancelled.
bool ChooseInterfaceLanguage();

// The kind of a sport number: every sport 0 to 22 is its own kind; any other
// number (a sport of the user's own) is of kind 0.
int SportKind(int sportId);

// The default sport and the sports whose reports are shown, when a database
// is opened: DefaultSport and DefaultSportKind from IDCTRL, View_Reports 'T'
// for the default sport only, CompetitionSportIDs the distinct sports of the
// competitions in ascending order (Globals()). A failed read passes to the
// caller; FIBGeneralQuery's transaction is ended in every case.
void SetDefaultSportReports();

// The name of sport SportID ("Select Name from Sports where ID=:ID"); empty
// when there is no such sport. A failed read raises.
QString GetSportName(int sportId);

// The name shown for sport SportID: for 0 the user's own name of it
// (Alternate_Name, else Name); for 1 to 22 the fixed name of the sport; any
// other number leaves Name unchanged. A failed read raises.
void GetSportDisplayName(int sportId, QString &name);

} // namespace pennant
