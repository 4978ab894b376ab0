// Holds a database open in a process of its own, as another program would:
//   db_holder_helper <database>
// Opens it, writes "open" on a line of its own and keeps it open until its
// standard input ends. Exit code 1 (with the reason on standard error) when
// the database cannot be opened.

#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: db_holder_helper <database>\n";
        return 2;
    }
    pennant::db::Connection conn;
    try {
        conn.open({args[1], QStringLiteral("SYSDBA"), {}, {}, 15});
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
