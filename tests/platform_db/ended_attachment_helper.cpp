// A program whose connection is ended from elsewhere and which then ends:
//   ended_attachment_helper <database> <pause in milliseconds>
// Opens the database, starts a transaction on it, and deletes its own
// attachment from MON$ATTACHMENTS through a second connection, as an
// administrator would. The engine ends the deleted attachment in a thread of
// its own. The program then finds its connection gone ("the connection was
// ended" when a query on it failed), closes it, waits the pause and returns
// from main: the engine shuts down at the end of the process while that
// thread of the engine's may still be running. Exit code 0 when the program
// got to its end.

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

#include <cstdio>

using namespace pennant;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: ended_attachment_helper <database> <pause in milliseconds>\n";
        return 2;
    }
    const db::ConnectionParams params{args[1], QStringLiteral("SYSDBA"), {}, {}, 15};
    db::Connection program;
    try {
        program.open(params);
        db::Transaction work(program);
        db::Query count(work, QStringLiteral("select count(*) from rdb$relations"));
        count.open();

        db::Connection admin;
        admin.open(params);
        db::Transaction tr(admin);
        db::Query(tr, QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection "
                                     "and mon$system_flag = 0"))
            .execute();
        tr.commit();
        admin.close();
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
    try {
        db::Transaction tr(program);
        db::Query q(tr, QStringLiteral("select count(*) from rdb$database"));
        q.open();
        std::printf("the connection still works\n");
    } catch (const std::exception &) {
        std::printf("the connection was ended\n");
    }
    try {
        program.close();
    } catch (const std::exception &) {
        // The engine has ended the attachment already.
    }
    std::fflush(stdout);
    QThread::msleep(args[2].toULong());
    return 0;
}
