#pragma once
// The main data module: the one object that owns the program's connection to
// the working database, the connection to the report-translation database and
// the shared statement objects behind the SQL helpers (SqlHelpers.h) and the
// key allocation (KeyAllocation.h).
//
// One instance exists at a time. The program creates it first and destroys it
// last; tests create one per test. While it exists MaindataModule() reaches it:
//
//     TMaindataModule module;                          // becomes the global one
//     module.MainFIBDatabase.open(params);
//     QVariant n = GetSQLValue("Select Count(*) from Clubs");
//
// What is here now is the core the helpers need:
//   - MainFIBDatabase, ReportLangFIBDatabase: the two connections (closed at
//     creation; opening them is the caller's business);
//   - FIBExSQL: the statement object of the SQL helpers. Its transaction is
//     FIBExTransaction while it works on the main database, and
//     FIBExReportLangTransaction while a helper asked for the report-language
//     database runs; every helper points it back at the main database when it
//     ends and leaves neither transaction active;
//   - FIBGeneralDataSet: the scratch data set of the statement builders (its
//     own transaction);
//   - FIBMemberActionQuery over MEMACTIONS with FIBMemberActionTransaction
//     (the member action log, LogMemberAction);
//   - UserID: the signed-in user's id, which callers hand to LogMemberAction.
//
// Extending: the rest of the module (connect and disconnect with the stored
// credentials, the lookup data sets and their transactions, the user's rights,
// the server services, the working fields that forms pass to one another) is
// added to this class as further members. Declare connections before the
// transactions, and transactions before the queries and data sets that use
// them: members are destroyed in reverse order, and a statement must go before
// its transaction, a transaction before its connection.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QString>

namespace pennant {

class TMaindataModule
{
public:
    // Becomes the global module. Throws std::logic_error when one exists already.
    TMaindataModule();
    // Closes both connections (rolling back what is still active).
    ~TMaindataModule();
    TMaindataModule(const TMaindataModule &) = delete;
    TMaindataModule &operator=(const TMaindataModule &) = delete;

    // The database selector of the parameterised SQL helpers.
    static constexpr int MainDB = 0;
    static constexpr int ReportLangDB = 1;

    // Points FIBExSQL at the database Db names: MainDB gives it
    // FIBExTransaction, ReportLangDB FIBExReportLangTransaction; any other
    // value leaves it where it is. An open cursor is closed.
    void PointFIBExSQLAt(int db);

    // Connections (declared first: destroyed last).
    db::Connection MainFIBDatabase;
    db::Connection ReportLangFIBDatabase;

    // Transactions.
    db::Transaction FIBExTransaction;            // on MainFIBDatabase
    db::Transaction FIBExReportLangTransaction;  // on ReportLangFIBDatabase
    db::Transaction FIBMemberActionTransaction;  // on MainFIBDatabase

    // Statements and data sets.
    db::Query FIBExSQL;                  // on FIBExTransaction except while a helper runs on DB 1
    db::DataSet FIBGeneralDataSet;       // scratch data set with a transaction of its own
    db::DataSet FIBMemberActionQuery;    // "Select * from Memactions where Action_ID=:ID"

    // The signed-in user's id (lower case), written to the member action log.
    QString UserID;

    // Connecting ------------------------------------------------------------
    // The database the main connection opens: a path (embedded engine), or
    // "host:path" / "host/port:path". Closes the main connection first.
    void SetDatabaseName(const QString &name);
    QString DatabaseName() const { return databaseName_; }
    // Opens the main connection with the stored credentials of the
    // administrator (AsAdministrator) or the everyday user (Credentials.h),
    // dialect 3, user name and password lower-cased. A failure is shown in the
    // error box ("connecting to database") and gives false; the connection
    // stays closed.
    bool Connect(bool asAdministrator);
    // The same without the error box; the failure's message in Error.
    bool Connect(bool asAdministrator, QString *error);
    // Closes the main and the report-translation connections.
    void Disconnect();
    // Seconds a server location may take to answer (the embedded engine ignores it).
    int ConnectTimeoutSeconds = 15;

private:
    QString databaseName_;
};

// The module in use. Throws std::logic_error when none has been created.
TMaindataModule &MaindataModule();
// True while a module exists.
bool MaindataModuleExists();

} // namespace pennant
