/*
 * Holds the connection to the working database and the one to the report translations, and runs
 * the start and end steps of the run around them. The free functions reach the single instance
 * through MaindataModule(), while the settled language, file names and default sport go to
 * Globals(). MainDataModuleCreate closes the connections as one of its steps, so Connect belongs
 * after it, with SetDatabaseName before Connect. Connecting reads the stored credentials anew each
 * time. DataModuleDestroy undoes the creation and is called by the destructor while the module can
 * still be reached.
 */
#include "core/MaindataModule.h"
#include "core/Language.h"
#include "core/ChooseOption.h"

#include "core/CourtAllocation.h"
#include "core/Credentials.h"
#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/OdbcDataSource.h"
#include "core/SqlHelpers.h"
#include "core/UserRights.h"
#include "core/ErrorBox.h"
#include "core/FailureShownAs.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/settings/IniFile.h>
#include <platform/settings/SettingsStore.h>

#include <exception>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostInfo>
#include <QLocale>
#include <QScopeGuard>

#include <optional>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcShell, "pennant.shell")

namespace pennant {

namespace {

// Points at the live module without owning it: the constructor sets it and the destructor clears
// it.
TMaindataModule *g_module = nullptr;

} // namespace

// Members are built in the order the header declares them, whatever the order of this list, so the
// connections exist before the transactions take a reference to them.
TMaindataModule::TMaindataModule()
    : FIBMemberActionTransaction(MainFIBDatabase),
      FIBGeneralTransaction(MainFIBDatabase),
      FIBGeneralQuery(FIBGeneralTransaction),
      FIBGeneralDataSet(MainFIBDatabase),
      FIBMemberActionQuery(FIBMemberActionTransaction)
{
    // Throwing here means the destructor of this second object does not run, so g_module goes on
    // pointing at the first one.
    if (g_module)
        throw std::logic_error("The main data module exists already.");
    FIBMemberActionQuery.setSelectSql(QStringLiteral("Select * from Memactions\nwhere Action_ID=:ID"));
    FIBMemberActionQuery.setUpdateTable(QStringLiteral("MEMACTIONS"), {QStringLiteral("ACTION_ID")});
    // Set as the last step, so a constructor that throws earlier leaves no pointer to a half-built
    // object.
    g_module = this;
}

// Undoes the creation first, then closes the statements and data sets, and the connections last,
// since the statements depend on them.
TMaindataModule::~TMaindataModule()
{
    if (created_) {
        // An exception that left a destructor would end the program, so a failure is logged and
        // the closing below still takes place.
        try {
            DataModuleDestroy();
        } catch (const std::exception &e) {
            qCWarning(lcShell) << "Ending the main data module:" << e.what();
        }
    }
    if (g_module == this)
        g_module = nullptr;
    ImageList.Clear();
    for (const auto &entry : Shared.All())
        entry.second->close();
    FIBGeneralQuery.close();
    FIBMemberActionQuery.close();
    FIBGeneralDataSet.close();
    ReportLangFIBDatabase.close();
    MainFIBDatabase.close();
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

void TMaindataModule::SetDatabaseName(const QString &name)
{
    // An open connection belongs to the old name, so it is closed here; the new name is used at
    // the next Connect.
    if (MainFIBDatabase.isConnected())
        MainFIBDatabase.close();
    databaseName_ = name;
}

namespace {

// The engine drops a role the user was not granted without a word; the
// everyday user would then be refused at the first table it reads.
void checkEverydayRole(db::Connection &conn, const QString &user)
{
    // Firebird answers NONE when no role is in force, which fails the comparison below just as
    // another role would. The comparison ignores case.
    const QString role = db::scalar(conn, QStringLiteral("select current_role from rdb$database")).toString().trimmed();
    if (role.compare(EverydayRoleName(), Qt::CaseInsensitive) != 0)
        throw db::DbError(QStringLiteral("The user %1 may not work under the role %2 in the database %3.")
                              .arg(user.toUpper(), EverydayRoleName(), conn.database()));
}

} // namespace

// Everything after the first close runs inside the try block, so unreadable credentials, a failed
// login and a missing role all end as false. Error may be null, and it is left untouched on
// success.
bool TMaindataModule::Connect(bool asAdministrator, QString *error)
{
    // Closed before anything can fail, so a failed attempt does not leave the previous user's
    // connection in use.
    MainFIBDatabase.close();
    try {
        const ServerCredentials c = ReadDatabaseCredentials(asAdministrator);
        db::ConnectionParams p;
        p.database = databaseName_;
        // The everyday login name is derived from the stored user name and then lower-cased; the
        // password is the stored one.
        p.user = (asAdministrator ? c.user : EverydayLoginName(c.user)).toLower();
        p.password = c.password.toLower();
        p.connectTimeoutSeconds = ConnectTimeoutSeconds;
        if (!asAdministrator)
            p.role = EverydayRoleName();
        MainFIBDatabase.open(p);
        // Checked after the opening because the login itself succeeds without the role. The
        // exception goes to the handler below, which closes the connection again.
        if (!asAdministrator)
            checkEverydayRole(MainFIBDatabase, p.user);
        return true;
    } catch (const std::exception &e) {
        MainFIBDatabase.close();
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
}

void TMaindataModule::Connect(bool asAdministrator)
{
    QString error;
    // Only the message text survives from the original failure; callers see the type NamedFailure
    // whatever went wrong.
    if (!Connect(asAdministrator, &error))
        throw NamedFailure(QStringLiteral("connecting to database"), error);
}

void TMaindataModule::Disconnect()
{
    // The shared data sets work on MainFIBDatabase, so they are closed while it is still there.
    for (const auto &entry : Shared.All())
        entry.second->close();
    MainFIBDatabase.close();
    ReportLangFIBDatabase.close();
}

// Report-translation database -------------------------------------------------

QString TMaindataModule::ReportLangLocation::DatabaseName() const
{
    // With Protocol 1, Server "pc1" and Location "C:\data\r.fdb" the result is
    // "pc1:C:\data\r.fdb"; with Protocol 0 it is "C:\data\r.fdb".
    return Protocol != 0 ? Server + QLatin1Char(':') + Location : Location;
}

TMaindataModule::ReportLangLocation TMaindataModule::ReadReportLangLocation(const QString &folder)
{
    const QDir dir(folder.isEmpty() ? settings::programFolder() : folder);
    ReportLangLocation loc;
    // These defaults stand unless the file gives a usable value. Without the file Protocol stays
    // 0, so the database is opened by its path alone and Server is not used.
    loc.Location = dir.filePath(QStringLiteral("ReportTrans.fdb"));
    loc.Server = QHostInfo::localHostName();

    QFile file(dir.filePath(QStringLiteral("Langdata.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return loc;
    // Keys before any section header count as keys of [ReportTrans]; where
    // both give a key, the first one in the file holds.
    const QString section = QStringLiteral("ReportTrans");
    // The header line put in front is what makes keys without a section belong to [ReportTrans].
    const settings::IniDocument doc =
        settings::IniDocument::parse(QByteArray("[ReportTrans]\n") + file.readAll());
    if (const auto v = doc.value(section, QStringLiteral("Location")); v && !v->isEmpty())
        loc.Location = *v;
    if (const auto v = doc.value(section, QStringLiteral("Protocol"))) {
        bool ok = false;
        // Text that is not a whole number leaves the default: " 1 " gives 1, while "tcp" keeps 0.
        const int p = v->trimmed().toInt(&ok);
        if (ok)
            loc.Protocol = p;
    }
    if (const auto v = doc.value(section, QStringLiteral("Server")); v && !v->isEmpty())
        loc.Server = *v;
    return loc;
}

bool TMaindataModule::ConnectReportLangDatabase()
{
    try {
        // Stored before the connection is tried, so ReportLangRec tells which location was used
        // even when the attempt fails.
        ReportLangRec = ReadReportLangLocation();
        const ReportLangLocation &loc = ReportLangRec;
        ReportLangFIBDatabase.close();
        const ServerCredentials c = ReadDatabaseCredentials(true);
        db::ConnectionParams p;
        p.database = loc.DatabaseName();
        p.user = c.user.toLower();
        p.password = c.password.toLower();
        p.connectTimeoutSeconds = ConnectTimeoutSeconds;
        ReportLangFIBDatabase.open(p);
        return true;
    } catch (const std::exception &e) {
        ReportLangFIBDatabase.close();
        qCInfo(lcShell) << "The report-translation database could not be connected:" << e.what();
        return false;
    }
}

// Creation and destruction -------------------------------------------------------

QString InterfaceLanguageFromSetting(const QString &value)
{
    // "fr_CA", "FRA" and "fr" all say French.
    return LanguageCode(value.trimmed().left(2));
}

void ApplyInterfaceLanguage(const QString &chosen)
{
    TGlobalState &g = Globals();
    g.InterfaceLanguage = InterfaceLanguageFromSetting(chosen);
    // An empty value leaves the default locale alone, though the language code and the manual's
    // name are still settled.
    if (!chosen.isEmpty()) {
        // Regional formats follow the chosen language.
        QLocale locale(chosen);
        // Qt gives the C locale for a name it does not know; the first two letters are then tried,
        // as "fr" for "FRA". If that fails too, the default locale stays as it was. The formats
        // are not limited to the three interface languages: "de_DE" gives German formats with the
        // language EN.
        if (locale.language() == QLocale::C)
            locale = QLocale(chosen.left(2).toLower());
        if (locale.language() != QLocale::C)
            QLocale::setDefault(locale);
    }
    // Needs InterfaceLanguage settled above: FR gives "Pennantry Vantory Manual_FR.pdf", and EN
    // has no suffix.
    g.HelpFileName = g.InterfaceLanguage != QLatin1String("EN")
                         ? QStringLiteral("Pennantry Vantory Manual_") + g.InterfaceLanguage + QStringLiteral(".pdf")
                         : QStringLiteral("Pennantry Vantory Manual.pdf");
}

bool ChooseInterfaceLanguage()
{
    // The order must match the captions handed to ChooseOption, because the choice comes back as a
    // position.
    static const QStringList codes = {QStringLiteral("EN"), QStringLiteral("FR"), QStringLiteral("ES")};
    QString choice = QStringLiteral("Select the language of the program");
    // Positions count from 1, hence the + 1 here and the - 1 below: ES has index 2, is passed as
    // 3, and a pick of 3 reads codes.at(2). A language not in the list is passed as 0.
    const int picked = ChooseOption(QStringLiteral("Language"), choice,
                                    QStringList{QStringLiteral("English"), QStringLiteral("Fran\u00e7ais"),
                                                QStringLiteral("Espa\u00f1ol")},
                                    int(codes.indexOf(Globals().InterfaceLanguage)) + 1);
    if (picked <= 0)
        return false;
    const QString code = codes.at(picked - 1);
    // Written under the same name and key that MainDataModuleCreate reads, so the choice holds at
    // the next start.
    WriteSetting(QCoreApplication::applicationFilePath(), code, QStringLiteral("S"), false,
                 QStringLiteral("Software\\Borland\\Locales"));
    ApplyInterfaceLanguage(code);
    return true;
}

void TMaindataModule::MainDataModuleCreate()
{
    TGlobalState &g = Globals();
    // Set before the first step, so the destructor runs DataModuleDestroy even when the creation
    // ends by throwing.
    created_ = true;

    // 1. - 4. The interface language the user chose for this program, the
    //    file names that follow it, and the start flag.
    ApplyInterfaceLanguage(ReadSetting(QCoreApplication::applicationFilePath(), QString(), QStringLiteral("S"), false,
                                       QStringLiteral("Software\\Borland\\Locales"))
                               .toString()
                               .trimmed());
    g.ReleaseNotesFileName = QStringLiteral("PYC_Release_Notes.pdf");
    g.AtProgramStart = true;

    // 5. No database is open at start.
    Disconnect();

    // 6. The database credentials (the command line was read before the
    //    module was created). A missing credentials file is written here.
    //    A failure is thrown once the other steps are done.
    std::optional<ServerCredentials> credentials;
    // Keeps the failure with its own type, so the rethrow at the end gives the caller the same
    // exception.
    std::exception_ptr credentialsFailure;
    try {
        NamingFailures(EveryFailureIn(QStringLiteral("reading the database credentials")),
                       [&] { credentials = ReadDatabaseCredentials(g.UseAdminCredentials); });
    } catch (const std::exception &) {
        credentialsFailure = std::current_exception();
    }

    // 7. The report engine's data source.
    QString &odbcName = g.CommandLine.OdbcDataSourceName;
    if (odbcName.isEmpty())
        odbcName = DefaultOdbcDataSourceName;
    if (odbcName != DefaultOdbcDataSourceName && odbcName != ProgramOdbcDataSourceName) {
        // Registering needs the user name and password, so without credentials this step is passed
        // over with a warning and the creation goes on.
        if (!credentials) {
            qCWarning(lcShell).noquote() << "The data source" << odbcName
                                         << "was not registered: the database credentials could not be read.";
        } else {
            const sys::MachineActionResult r =
                RegisterOdbcDataSource(g.CommandLine.CommandLineDBName, credentials->user, credentials->password,
                                       QStringLiteral("6"), QStringLiteral("3"));
            if (r.done)
                qCInfo(lcShell).noquote() << r.message;
            else
                qCWarning(lcShell).noquote() << "The data source" << odbcName << "was not registered:" << r.message;
        }
    }

    // 8. Nothing is granted until a user signs in.
    UserRights().Clear();

    // 9. The working fields.
    CourtVenueIDs.clear();
    CourtStartTimes.clear();
    ClearanceTypeFilter = 0;
    ReportCategory = 0;

    if (credentialsFailure)
        std::rethrow_exception(credentialsFailure);
}

void TMaindataModule::DataModuleDestroy()
{
    CourtVenueIDs.clear();
    CourtStartTimes.clear();
    UserRights().Clear();
    const QString name = Globals().CommandLine.OdbcDataSourceName;
    if (!name.isEmpty() && name != DefaultOdbcDataSourceName) {
        const sys::MachineActionResult r = RemoveOdbcDataSource(name);
        if (!r.done)
            qCWarning(lcShell).noquote() << "The data source" << name << "was not removed:" << r.message;
    }
    // Keeps the destructor from running these steps a second time after an explicit call.
    created_ = false;
}

void TMaindataModule::LoadImageList()
{
    const QString path =
        QDir(settings::programFolder()).filePath(ImageListFileName(Globals().InterfaceLanguage));
    // A file that exists but cannot be loaded is treated like a missing one.
    if (QFileInfo::exists(path) && ImageList.LoadFromFile(path))
        return;
    // Emptied before the throw, so the glyphs of a previously loaded language do not stay in use.
    ImageList.Clear();
    const QString title = QGuiApplication::applicationDisplayName();
    throw NamedFailure(
        {}, QStringLiteral("The graphic file %1 for %2 is missing. Please upgrade %3 or contact Support for assistance.")
                .arg(QDir::toNativeSeparators(path), title, title));
}

// Court allocation ------------------------------------------------------------------

bool TMaindataModule::ChooseCourtAllocation(TCourtAllocationDialog &dialog, int &count, int compId,
                                            const QDateTime &startTime, int groupNo)
{
    TCourtAllocationRequest request;
    request.CompetitionName =
        db::scalar(MainFIBDatabase, QStringLiteral("Select Name from Comp where Comp_ID=:CID"), {compId}).toString();
    request.CountCaption = QStringLiteral("venues required");
    request.VenuesRequired = count;
    request.DefaultStartTime = startTime;
    request.CompID = compId;
    request.GroupNo = groupNo;
    if (!dialog.Execute(request))
        return false;
    const int chosen = dialog.VenuesRequired();
    // Read everything before anything changes: a bad line leaves the last
    // allocation as it was.
    TCourtAllocation allocation = ParseCourtAllocation(chosen, dialog.VenueLines(), dialog.TimeLines());
    // Assigned only after the lines were parsed, so a parse that throws leaves the caller's count
    // as it was, along with the arrays.
    count = chosen;
    CourtVenueIDs = std::move(allocation.VenueIDs);
    CourtStartTimes = std::move(allocation.StartTimes);
    return true;
}

// Other routines ------------------------------------------------------------------------

int TMaindataModule::AgeInYears(const QDate &birthDate, const QDate &asAt)
{
    // The difference of the years counts one too many until the birthday is reached: born 15
    // August 2000, the age is 20 - 1 = 19 on 14 August 2020 and 20 a day later. Someone born on 29
    // February turns a year older on 1 March in ordinary years.
    int years = asAt.year() - birthDate.year();
    if (asAt.month() < birthDate.month() || (asAt.month() == birthDate.month() && asAt.day() < birthDate.day()))
        --years;
    return years < 0 ? 0 : years;
}

namespace {
QString settingsText(const QString &column)
{
    const QVariant v = NextTableID(column, false);
    // NextTableID reports a failure as the text "Error", which must not be printed as a report
    // title, so it becomes empty text.
    if (v.typeId() == QMetaType::QString && v.toString() == QLatin1String("Error"))
        return {};
    return v.toString();
}
} // namespace

void TMaindataModule::GetTribunalReportTitle(QString &title)
{
    title = settingsText(QStringLiteral("Tribunal_Report_Title"));
}

void TMaindataModule::GetMemberCardReportTitle(QString &title)
{
    title = settingsText(QStringLiteral("MemberCard_Report_Title"));
}

QString TMaindataModule::BooleanGetText(const QVariant &value)
{
    // Null gives empty text. The comparisons are case-sensitive, so "t" comes back as "t".
    const QString text = value.isNull() ? QString() : value.toString();
    if (text == QLatin1String("T"))
        return QStringLiteral("Yes");
    if (text == QLatin1String("F"))
        return QStringLiteral("No");
    return text;
}

// Sports -----------------------------------------------------------------------------------

int SportKind(int sportId)
{
    // For example 22 stays 22, while 23 and -1 give 0.
    return sportId >= 0 && sportId <= 22 ? sportId : 0;
}

void SetDefaultSportReports()
{
    TMaindataModule &m = MaindataModule();
    TGlobalState &g = Globals();
    db::Query &q = m.FIBGeneralQuery;
    // Runs on every way out, exceptions included, and so must not throw itself: a failed commit is
    // logged and followed by a rollback whose own failure is swallowed. The query is closed before
    // its transaction ends.
    const auto endTransaction = qScopeGuard([&m] {
        m.FIBGeneralQuery.close();
        if (m.FIBGeneralTransaction.isActive()) {
            try {
                m.FIBGeneralTransaction.commit();
            } catch (const std::exception &e) {
                qCWarning(lcShell) << "Ending the general transaction:" << e.what();
                try {
                    m.FIBGeneralTransaction.rollback();
                } catch (...) {
                }
            }
        }
    });
    q.close();
    q.setSql(QStringLiteral("SELECT Default_Sport,Expansion\nFROM idctrl"));
    q.open();
    // An empty idctrl gives sport 0.
    g.DefaultSport = q.eof() ? 0 : q.asInt(QStringLiteral("Default_Sport"));
    g.DefaultSportKind = SportKind(g.DefaultSport);
    q.close();

    FailureShownAs(UpdateErrorText, [&] {
        // Both updates run on the one transaction. Their order matters: the first clears the flag
        // of all sports, so running it second would also clear the default sport's.
        db::inAction(m.MainFIBDatabase, [&](db::Transaction &tr) {
            db::exec(tr, QStringLiteral("Update Sports\nSet View_Reports='F'"));
            db::exec(tr, QStringLiteral("Update Sports\nSet View_Reports='T' where ID=?"), {g.DefaultSport});
        });
    });

    // Collected in a local list first, so a read that fails halfway leaves CompetitionSportIDs
    // unchanged.
    QStringList sports;
    q.setSql(QStringLiteral("Select Distinct(Sport_ID) from Comp order by Sport_ID"));
    for (q.open(); !q.eof(); q.next())
        sports << q.asString(0);
    g.CompetitionSportIDs = sports;
}

QString GetSportName(int sportId)
{
    return db::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select Name from Sports where ID=:ID"), {sportId})
        .toString();
}

void GetSportDisplayName(int sportId, QString &name)
{
    // Sport 1 is at index 0, so 7 reads fixed[6], "Cricket". The 22 entries must stay in step with
    // the range tested below.
    static const char *const fixed[] = {"Football",     "Baseball",     "Lawn Bowls",      "Softball",
                                        "Netball",      "Basketball",   "Cricket",         "Rugby League",
                                        "Rugby",        "Soccer",       "Volleyball",      "Touch Football",
                                        "Table Tennis", "Gaelic Football", "Tennis",       "Badminton",
                                        "Squash",       "Hockey",       "Water Polo",      "Lacrosse",
                                        "Beach Volleyball", "Handball"};
    if (sportId == 0) {
        // Coalesce passes over Alternate_Name only when it is null.
        name = db::scalar(MaindataModule().MainFIBDatabase,
                          QStringLiteral("Select Coalesce(Alternate_Name,Name) from Sports where ID=0"))
                   .toString();
    } else if (sportId >= 1 && sportId <= 22) {
        name = QString::fromLatin1(fixed[sportId - 1]);
    }
}

} // namespace pennant
