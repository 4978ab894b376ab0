/*
 * Attaches one Firebird database, holds the attachment and takes it down again in a fixed order.
 * Opening and creating both close what is there first, then build a parameter block, ask the
 * engine's provider for an attachment and record the location, user and parameters once that has
 * succeeded. Closing rolls back transactions, lets go of statements, detaches and then gives up
 * the provider. The engine calls share one status object, which is why a failed detach clears it
 * before going on.
 */
#include "Connection.h"

#include "FbApi.h"

#include <ibase.h>

#include <QtGlobal>
#include <optional>

using namespace Firebird;

namespace pennant::db {

namespace {

// Takes the first accepted size that is not below the request: 1000 gives 4096 and 5000 gives
// 8192. A request above 16384 falls out of the loop and gets 16384.
int normalisedPageSize(int requested)
{
    // The engine accepts 4096, 8192 and 16384 (Firebird 3); smaller sizes are raised to 4096.
    for (int size : {4096, 8192, 16384})
        if (requested <= size)
            return size;
    return 16384;
}

bool hasCode(fb::Status &status, ISC_STATUS code)
{
    // The status vector is a list of tagged arguments ended by isc_arg_end. Only values tagged as
    // error codes are compared, and the step must match the argument's length, or a value would be
    // read as a tag. A null vector counts as holding no code.
    const ISC_STATUS *v = (&status)->getErrors();
    for (int i = 0; v && v[i] != isc_arg_end;) {
        const ISC_STATUS kind = v[i];
        if (kind == isc_arg_gds && v[i + 1] == code)
            return true;
        // Every argument is a pair but for a counted string, which is three.
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// The engine's lock error on a file that another process's engine holds
// (an embedded engine keeps its databases to itself).
bool isOpenElsewhere(fb::Status &status)
{
    return hasCode(status, isc_already_opened);
}

} // namespace

void KeepConnectionsOnEndSignals()
{
    if (!fb::RefuseShutdownOnSignals())
        qWarning("The database engine's shutdown on a signal could not be refused");
}

QString DatabaseOpenElsewhereText(const QString &database)
{
    return QStringLiteral("The database is open in another program: %1").arg(database);
}

void Connection::Private::attach(const ConnectionParams &params, bool create, const CreateOptions &options)
{
    if (params.database.trimmed().isEmpty())
        throw DbError(QStringLiteral("No database location given."));

    fb::Xpb dpb(IXpbBuilder::DPB);
    dpb.string(isc_dpb_lc_ctype, QStringLiteral("UTF8"));
    // The location is passed as UTF-8 bytes further down; this tag tells the engine to read it
    // that way.
    dpb.tag(isc_dpb_utf8_filename);
    // Empty items are left out of the block instead of being sent empty, so that the engine's
    // defaults apply. A timeout of 0 or less is left out as well.
    if (!params.user.isEmpty())
        dpb.string(isc_dpb_user_name, params.user);
    if (!params.password.isEmpty())
        dpb.string(isc_dpb_password, params.password);
    if (!params.role.isEmpty())
        dpb.string(isc_dpb_sql_role_name, params.role);
    if (params.connectTimeoutSeconds > 0)
        dpb.integer(isc_dpb_connect_timeout, params.connectTimeoutSeconds);
    if (params.noGarbageCollection)
        dpb.tag(isc_dpb_no_garbage_collect);
    if (create) {
        dpb.integer(isc_dpb_page_size, normalisedPageSize(options.pageSize));
        dpb.integer(isc_dpb_sql_dialect, 3);
        dpb.string(isc_dpb_set_db_charset, QStringLiteral("UTF8"));
    }
    const QByteArray bytes = dpb.data();
    const QByteArray path = params.database.toUtf8();

    if (!provider)
        provider = fb::master()->getDispatcher();
    IAttachment *a = create
        ? provider->createDatabase(&status, path.constData(), unsigned(bytes.size()),
                                   reinterpret_cast<const unsigned char *>(bytes.constData()))
        : provider->attachDatabase(&status, path.constData(), unsigned(bytes.size()),
                                   reinterpret_cast<const unsigned char *>(bytes.constData()));
    // A failed attempt gives the provider back and leaves the fields below untouched, so
    // database() and params() still describe the last location that was really opened.
    if (status.failed()) {
        provider->release();
        provider = nullptr;
        QString context = (create ? QStringLiteral("Cannot create the database %1:")
                                  : QStringLiteral("Cannot open the database %1:")).arg(params.database);
        if (isOpenElsewhere(status))
            context = DatabaseOpenElsewhereText(params.database);
        status.raise(context);
    }
    att = a;
    database = params.database;
    user = params.user;
    this->params = params;
}

Connection::Connection() : d(std::make_unique<Private>()) {}

Connection::~Connection()
{
    try {
        // close() reports its first failure by throwing, which must not leave a destructor, so
        // here it is only logged.
        close();
    } catch (const DbError &e) {
        qWarning("Closing the database connection failed: %s", qPrintable(e.message()));
    }
    // Transactions that outlive the connection become inert.
    for (Transaction *t : d->transactions)
        t->d_func()->conn = nullptr;
}

void Connection::open(const ConnectionParams &params)
{
    // If closing throws, the new database is not attached, though the old one is already detached
    // by then.
    close();
    d->attach(params, false, {});
}

void Connection::create(const ConnectionParams &params, const CreateOptions &options)
{
    close();
    d->attach(params, true, options);
}

void Connection::close()
{
    if (!d->att)
        return;
    // Keeps the first failure while the remaining steps still run. It is thrown at the very end,
    // when the connection is already closed.
    std::optional<DbError> first;
    // Roll back every active transaction (this also closes their cursors).
    const auto transactions = d->transactions;
    // The loop walks a copy, so a change to the connection's own list during a rollback does not
    // disturb it.
    for (Transaction *t : transactions) {
        if (!t->isActive())
            continue;
        try {
            t->rollback();
        } catch (const DbError &e) {
            if (!first)
                first = e;
            t->d_func()->giveUp();
        }
    }
    const auto statements = d->statements;
    // Statements are told after the transactions have ended but before the detach, while the
    // attachment they belong to still exists.
    for (fb::StatementUser *s : statements)
        s->connectionClosing();
    d->att->detach(&d->status);
    if (d->status.failed()) {
        if (!first)
            first = d->status.error(QStringLiteral("Detaching from %1:").arg(d->database));
        d->status.clear();
        d->att->release();  // give up the handle anyway; the engine ends the attachment
    }
    d->att = nullptr;
    if (d->provider) {
        d->provider->release();
        d->provider = nullptr;
    }
    if (first)
        throw *first;
}

bool Connection::isConnected() const
{
    return d->att != nullptr;
}

QString Connection::database() const
{
    return d->database;
}

QString Connection::user() const
{
    return d->user;
}

const ConnectionParams &Connection::params() const
{
    return d->params;
}

void Connection::reopen()
{
    // A copy, because attaching assigns to the stored parameters while it still reads from its
    // argument.
    const ConnectionParams params = d->params;
    open(params);
}

QString Connection::serverVersion() const
{
    if (!d->att)
        throw DbError(QStringLiteral("Not connected to a database."));
    const unsigned char items[] = {isc_info_firebird_version, isc_info_end};
    unsigned char buf[512] = {};
    d->att->getInfo(&d->status, sizeof items, items, sizeof buf, buf);
    d->status.check(QStringLiteral("Reading the server version:"));
    // item, 2-byte length, count, then count x (length byte, text)
    if (buf[0] != isc_info_firebird_version)
        return {};
    // The count is byte 3, the first text's length is byte 4 and the text starts at byte 5. Only
    // the first text is returned.
    const unsigned char *p = buf + 3;
    const int count = *p++;
    if (count < 1)
        return {};
    const int len = *p++;
    return QString::fromUtf8(reinterpret_cast<const char *>(p), len);
}

QString Connection::clientVersion()
{
    const unsigned v = fb::util()->getClientVersion();
    // The major version is above the low byte and the minor version is in it: 0x0300 gives "3.0".
    return QStringLiteral("%1.%2").arg(v >> 8).arg(v & 0xFF);
}

IAttachment *Connection::handle() const
{
    return d->att;
}

} // namespace pennant::db
