#pragma once
// A connection (attachment) to one Firebird database.
//
// Locations use Firebird's own syntax:
//   "/path/to/file.fdb"                   embedded engine, in this process, no server
//   "host:/path/to/file.fdb"              a server on its default port
//   "host/3051:/path/to/file.fdb"         a server on another port
//
// Character set strategy: every connection uses the connection character set
// UTF8 and new databases get UTF8 as their default character set. Text travels
// as QString in both directions; the engine converts between UTF8 and each
// column's own character set. Columns declared with character set OCTETS are
// read and written as QByteArray. Columns with character set NONE are passed
// through unconverted and decoded as UTF-8.
//
// A connection is not copyable. Transactions, queries and data sets refer to it
// and must not outlive it in use; when it closes (or is destroyed) it rolls back
// its active transactions and releases the statements prepared on it, so the
// objects that refer to it become inactive rather than dangling.

#include <QString>
#include <memory>

namespace Firebird { class IAttachment; }

namespace pennant::db {

struct ConnectionParams
{
    QString database;             // location, see above
    QString user;                 // empty: the engine's default (ISC_USER, else the OS user for embedded)
    QString password;             // not checked by the embedded engine
    QString role;                 // optional SQL role
    int connectTimeoutSeconds = 15;  // server locations only: how long to wait for a server to answer
    // The attachment neither collects garbage nor starts the engine's
    // automatic sweep when one of its transactions starts: for looking at a
    // database before anything may change it.
    bool noGarbageCollection = false;
};

struct CreateOptions
{
    int pageSize = 8192;          // raised to 4096 when smaller; rounded up to 4096, 8192 or 16384
};

class Transaction;
class Query;

// The first line of the error thrown when the database file is held by
// another program (another process's embedded engine): "The database is open
// in another program: <location>", followed by the engine's own text.
QString DatabaseOpenElsewhereText(const QString &database);

// The database engine in this process takes SIGTERM and SIGINT over at its
// first attachment and, when one arrives, shuts every connection of the
// process down under it (the process goes on). A program that ends on those
// signals itself, with its own closing steps, calls this once: the engine's
// shutdown on a signal is then refused, and its connections stay open.
void KeepConnectionsOnEndSignals();

class Connection
{
public:
    Connection();
    ~Connection();  // closes; never throws
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Attaches to an existing database. Throws DbError (the connection stays
    // closed); a file held by another program gives DatabaseOpenElsewhereText.
    void open(const ConnectionParams &params);
    // Creates a new database (SQL dialect 3, default character set UTF8) and stays attached to it.
    // Throws DbError when the file exists or cannot be created.
    void create(const ConnectionParams &params, const CreateOptions &options = {});
    // Rolls back active transactions, releases prepared statements and detaches. Does nothing when closed.
    void close();

    bool isConnected() const;
    QString database() const;   // the location last opened or created
    QString user() const;
    // The parameters last opened or created with.
    const ConnectionParams &params() const;
    // Attaches again with those parameters (closing first when connected).
    // Throws DbError as open() does.
    void reopen();

    // The engine's version text, e.g. "LI-V3.0.11.33637 Firebird 3.0". Needs an open connection.
    QString serverVersion() const;
    // The client library's version, e.g. "3.0".
    static QString clientVersion();

    // The underlying attachment, for code that must use the OO API directly
    // (e.g. benchmarks). Null when closed. Ownership stays with the connection.
    Firebird::IAttachment *handle() const;

    struct Private;
    Private *d_func() const { return d.get(); }

private:
    std::unique_ptr<Private> d;
};

} // namespace pennant::db
