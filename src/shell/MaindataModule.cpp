/*
 * Registers the single module in g_module, and opens and closes its connections. Connect reads the
 * stored login afresh each time and turns a failure into a message, which the one-argument
 * overload shows.
 */
#include "shell/MaindataModule.h"

#include "shell/Credentials.h"
#include "shell/services/ErrorBox.h"

#include <stdexcept>

namespace pennant {

namespace {

TMaindataModule *g_module = nullptr;

} // namespace

TMaindataModule::TMaindataModule()
    : FIBExTransaction(MainFIBDatabase),
      FIBExReportLangTransaction(ReportLangFIBDatabase),
      FIBMemberActionTransaction(MainFIBDatabase),
      FIBExSQL(FIBExTransaction),
      FIBGeneralDataSet(MainFIBDatabase),
      FIBMemberActionQuery(FIBMemberActionTransaction)
{
    // Throwing here leaves g_module alone, so the module already registered stays in use.
    if (g_module)
        throw std::logic_error("The main data module exists already.");
    FIBMemberActionQuery.setSelectSql(QStringLiteral("Select * from Memactions\nwhere Action_ID=:ID"));
    FIBMemberActionQuery.setUpdateTable(QStringLiteral("MEMACTIONS"), {QStringLiteral("ACTION_ID")});
    // Registered last, once the statements are set up.
    g_module = this;
}

TMaindataModule::~TMaindataModule()
{
    // Unregistered first, so MaindataModule() throws during the teardown instead of handing out a
    // module that is closing. Statements are then closed before the connections they run on.
    if (g_module == this)
        g_module = nullptr;
    FIBMemberActionQuery.close();
    FIBGeneralDataSet.close();
    FIBExSQL.close();
    ReportLangFIBDatabase.close();
    MainFIBDatabase.close();
}

void TMaindataModule::PointFIBExSQLAt(int db)
{
    if (db == MainDB)
        FIBExSQL.setTransaction(FIBExTransaction);
    else if (db == ReportLangDB)
        FIBExSQL.setTransaction(FIBExReportLangTransaction);
}

TMaindataModule &MaindataModule()
{
    if (!g_module)
        throw std::logic_error("The main data module has not been created.");
    return *g_module;
}

bool MaindataModuleExists()
{
    return g_module != nullptr;
}

// The new name takes effect at the next Connect; nothing is reopened here.
void TMaindataModule::SetDatabaseName(const QString &name)
{
    if (MainFIBDatabase.isConnected())
        MainFIBDatabase.close();
    databaseName_ = name;
}

bool TMaindataModule::Connect(bool asAdministrator, QString *error)
{
    MainFIBDatabase.close();
    try {
        // Inside the try, so a standard exception from reading the login is reported like a
        // refused connection.
        const ServerCredentials c = ReadDatabaseCredentials(asAdministrator);
        db::ConnectionParams p;
        p.database = databaseName_;
        p.user = c.user.toLower();
        p.password = c.password.toLower();
        p.connectTimeoutSeconds = ConnectTimeoutSeconds;
        MainFIBDatabase.open(p);
        return true;
    } catch (const std::exception &e) {
        // Ensures that false goes with a closed connection, wherever the attempt stopped.
        MainFIBDatabase.close();
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
}

bool TMaindataModule::Connect(bool asAdministrator)
{
    QString error;
    if (Connect(asAdministrator, &error))
        return true;
    ShowErrorMessage(error, QStringLiteral("connecting to database"));
    return false;
}

void TMaindataModule::Disconnect()
{
    MainFIBDatabase.close();
    ReportLangFIBDatabase.close();
}

} // namespace pennant
