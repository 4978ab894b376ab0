/*
 * Supplies the data side of editing one uploader profile: default values and item rows for a new
 * one, select texts for its pages, the checks before saving, and a trial login for membership. A
 * new profile needs its id from NextUploaderProfileId first, because SetNewProfileDefaults and
 * CopyProfileItems both take it. Functions that touch the database work in the transaction they
 * are given and neither commit nor roll back, so the caller decides when changes become final.
 */
#include "sync/UploaderSetup.h"

#include "core/Language.h"
#include "core/MailSettings.h"
#include "core/SharedLookups.h"
#include "core/WorkstationSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/settings/SettingsStore.h"
#include "sync/SyncMessage.h"
#include "sync/SyncText.h"
#include "sync/UploaderProfile.h"

#include <QCoreApplication>
#include <QDateTime>

namespace pennant::sync {

namespace {

// Reads one column of profile 1, the model for a new profile's mail columns. The name is put into
// the text with arg because SQL cannot bind a column name as a parameter.
QVariant profileOneValue(db::Transaction &tr, const QString &column)
{
    // Column is one of the fixed names below, never the caller's text.
    return db::scalar(tr, QStringLiteral("Select %1 from KBYUploaderProfiles where ProfileID=1").arg(column));
}

} // namespace

QString DefaultAttachFileName(int uploaderType)
{
    return uploaderType == CompetitionUploader ? CompetitionListFileName : QStringLiteral("membersync.txt");
}

int NextUploaderProfileId(db::Transaction &tr)
{
    // Max over an empty table gives one row holding null, which Coalesce turns into 0, so no eof
    // test is needed and the first id is 1. With ids 1, 2 and 5 the result is 6; gaps are not
    // filled. Nothing reserves the number until a row with it is stored.
    db::Query q(tr, QStringLiteral("Select Coalesce(Max(ProfileID),0)+1 from KBYUploaderProfiles"));
    q.open();
    return q.asInt(0);
}

void CopyProfileItems(db::Transaction &tr, int fromProfile, int toProfile)
{
    // Old items go first, so that the copy replaces them instead of adding to them. The two ids
    // must differ: with equal ids this would delete the very rows the insert is to read.
    db::Query remove(tr, QStringLiteral("Delete from KBYUploader where ProfileID=:PID"));
    remove.setParam(QStringLiteral("PID"), toProfile);
    remove.execute();
    db::exec(tr,
             QStringLiteral("INSERT INTO KBYUPLOADER (PROFILEID, CODEID, SPORTID, UPLOADERTYPE, IS_ACTIVE, "
                            "RPTNAME, COMPONENTTYPE, SQLTEXT) Select :NewID, CODEID, SPORTID, UPLOADERTYPE, "
                            "IS_ACTIVE, RPTNAME, COMPONENTTYPE, SQLTEXT from KBYuploader where ProfileID=:FromID"),
             {toProfile, fromProfile});
}

QString ProfileDescriptionColumn(const QString &language)
{
    return QStringLiteral("DESCRIPTION_") + LanguageCode(language);
}

void SetNewProfileDefaults(db::Transaction &tr, db::DataSet &profile, int profileId, int defaultSport,
                           const QString &language)
{
    profile.setValue(QStringLiteral("PROFILEID"), profileId);
    profile.setValue(QStringLiteral("UPLOADERTYPE"), int(CompetitionUploader));
    profile.setValue(QStringLiteral("DESCRIPTION"), NewProfileDescription);
    profile.setValue(ProfileDescriptionColumn(language), NewProfileDescription);
    profile.setValue(QStringLiteral("ATTACHFILENAME"), CompetitionListFileName);
    profile.setValue(QStringLiteral("ISACTIVE"), QStringLiteral("T"));
    profile.setValue(QStringLiteral("MESSAGESUBJECT"), NewProfileSubject);
    profile.setValue(QStringLiteral("DEFAULT_SPORT"), defaultSport);
    for (const char *column : {"MAILSERVER", "UPLOADERADDRESS", "SENDERADDRESS", "SERVERTYPE"}) {
        const QString name = QString::fromLatin1(column);
        profile.setValue(name, profileOneValue(tr, name));
    }
}

int UploaderProfileType(db::Transaction &tr, int profileId)
{
    db::Query q(tr, QStringLiteral("Select UploaderType from KBYUploaderProfiles where ProfileID=:PID"));
    q.setParam(QStringLiteral("PID"), profileId);
    q.open();
    return q.eof() ? -1 : q.asInt(0);
}

QString UploaderProfileSql()
{
    return QStringLiteral("Select s.* From KBYUploaderProfiles s Where ProfileID = :ProfileID");
}

// Only 'C' selects the per-sport statement; any other kind gets the 'L' one, which has no :SportID
// to set. The 'C' join drops items whose code is inactive or gone. The left join of 'L' does not
// test the code's state and keeps an item without a code, with a null ItemName.
QString UploaderItemsSql(QChar kind, const QString &language)
{
    const QString lang = LanguageCode(language);
    const QString name = QStringLiteral("Coalesce(C.Name_%1,C.Name)").arg(lang);
    QString sql = QStringLiteral("Select U.*,%1 as ItemName from KBYUploader U ").arg(name);
    if (kind == QLatin1Char('C'))
        return sql + QStringLiteral("Join Codes C on U.CodeID = C.CodeID and C.CodeType = -6 and C.Recstatus=1 and "
                                    "C.Is_Active='T' "
                                    "Where U.UploaderType = 'C' and U.ProfileID = :ProfileID and U.SportID = :SportID "
                                    "Order by ") + name;
    return sql + QStringLiteral("Left Join Codes C on U.CodeID = C.CodeID and C.CodeType = -6 "
                                "Where U.UploaderType = 'L' and U.ProfileID = :ProfileID Order by ") + name;
}

QString SetupSportsSql(const QString &language, const QString &clientSportFilter, bool withMultiSports)
{
    const QString lang = LanguageCode(language);
    const QString filter = CheckedClientSportFilter(clientSportFilter);
    // Nullif turns an empty name into null so that Coalesce moves on: an empty language name and
    // the alternate name 'Hoops' give 'Hoops'.
    QString sql = QStringLiteral("Select ID,Cast(Coalesce(Nullif(Name_%1,''),Nullif(Alternate_Name,''),Name) as "
                                 "Varchar(50)) DisplayName from Sports ")
                      .arg(lang);
    // The filter is appended straight after the table name, so it has to be a complete clause. It
    // takes precedence over withMultiSports: with a filter set, the -1 row is left out.
    if (!filter.isEmpty())
        sql += filter + QLatin1Char(' ');
    else if (withMultiSports)
        sql += QStringLiteral("Union Select -1,Cast(' MultiSports' as Varchar(50)) from rdb$database ");
    // A union is sorted by column position; 2 is DisplayName in both forms of the statement.
    return sql + QStringLiteral("Order by 2");
}

QString ServiceMailHost()
{
    return MailHosts().Preset.trimmed();
}

QString ServiceMailDomain()
{
    return ReadSetting(QStringLiteral("Kestrelby Mail Domain"), QString(), QStringLiteral("S"), true, LauncherKey)
        .toString()
        .trimmed();
}

bool NamesServiceMailHost(const QString &mailServer)
{
    const QString host = ServiceMailHost();
    const QString domain = ServiceMailDomain();
    // An empty text is contained in every string, so both values are tested for emptiness: without
    // a host the answer is false, without a domain the host alone decides. With host 'relay' and
    // domain 'club', 'relay.other' gives true and 'relay.club' gives false.
    return !host.isEmpty() && mailServer.contains(host, Qt::CaseInsensitive) &&
           (domain.isEmpty() || !mailServer.contains(domain, Qt::CaseInsensitive));
}

QStringList UploaderSetupProblems(const TUploaderSetupValues &v)
{
    QStringList problems;
    if (!v.Active)
        return problems;
    // Trimming is only for the test, so a value of blanks counts as missing. A failed check adds
    // its message and the next ones still run.
    auto need = [&problems](const QString &value, const QString &message) {
        if (value.trimmed().isEmpty())
            problems << message;
    };
    switch (v.UploaderType) {
    case CompetitionUploader:
        need(v.MailServer, QStringLiteral("You must specify a Mail Server in order to upload"));
        need(v.UserName, QStringLiteral("You must specify a Username in order to upload"));
        need(v.Password, QStringLiteral("You must specify a Password in order to upload"));
        need(v.SenderAddress, QStringLiteral("You must specify a sender E-mail Address in order to upload"));
        break;
    case MembershipUploader:
    case OnlineResultsUploader:
    case PlaytraceUploader:
    case TallyboardUploader:
        need(v.UserName, QStringLiteral("You must specify a Username in order to synchronise"));
        need(v.Password, QStringLiteral("You must specify a Password in order to synchronise"));
        if (v.UploaderType == TallyboardUploader)
            need(v.SetupKey, QStringLiteral("You must enter the Tallyboard setup key"));
        break;
    default:
        break;
    }
    return problems;
}

// Each test can end with false on its own; the log is counted only when a user name and a
// first-sync code are there.
bool MembershipUserNameLocked(db::Transaction &tr, const QVariant &userName)
{
    if (userName.isNull())
        return false;
    db::Query code(tr, QStringLiteral("Select FirstSyncCode from IDCtrl"));
    code.open();
    if (code.eof() || code.asString(0).trimmed().isEmpty())
        return false;
    db::Query done(tr, QStringLiteral("Select Count(*) from Synclog where Pre='T' and Sync='T' and Ack='T'"));
    done.open();
    return done.asInt(0) > 0;
}

TSettingsTestResult TestMembershipSettings(const QString &url, const QString &userName, const QString &password)
{
    SyncMessageFields f;
    f.appVersion = QCoreApplication::applicationVersion();
    f.userName = userName;
    f.password = password;
    f.lastSyncStamp = LastSyncStampText(NeverSynchronised());
    f.timeStamp = SyncStampText(QDateTime::currentDateTime());
    f.stage = SyncStage::Pre;
    net::HttpProxy proxy;
    const THttpProxySettings &settings = HttpProxySettings();
    if (settings.UseProxy)
        proxy = net::HttpProxy{settings.Server, settings.Port, settings.UserName, settings.Password};
    const SyncExchange e = PostSyncMessage(url, BuildSyncMessage(f), proxy, 1);
    TSettingsTestResult result;
    result.Replied = e.ok;
    // Without a reply the exchange's text becomes the message and Authenticated stays false.
    if (!e.ok) {
        result.Text = e.replyText;
        return result;
    }
    // Only an Auth value of exactly 1 counts as accepted. Another value still leaves Replied true,
    // which tells a refused login from a failed connection.
    result.Authenticated = ReadReplyInt(ReplyLines(e.replyText), QStringLiteral("Auth")) == 1;
    result.Text = result.Authenticated
                      ? QStringLiteral("Connection and authentication have been successful.")
                      : QStringLiteral("Connection has been successful but authentication has not, please check your "
                                       "username and password.");
    return result;
}

} // namespace pennant::sync
