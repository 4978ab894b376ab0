// The restore worker: runs one restore of a backup file on the embedded
// engine for Services::restore (see RestoreWorkerProtocol.h for what it is
// given and what it answers). Whatever the engine does to this process, the
// program that started it goes on.

#include "platform/db/DbError.h"
#include "platform/db/RestoreWorkerProtocol.h"
#include "platform/db/Services.h"

#include <QStringList>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace pennant::db;

namespace {

int protocolOut = -1;

void say(const QByteArray &message)
{
    const char *p = message.constData();
    qsizetype left = message.size();
    while (left > 0) {
        const ssize_t n = ::write(protocolOut, p, size_t(left));
        if (n <= 0)
            return;
        p += n;
        left -= n;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    restoreworker::Request request;
    if (!restoreworker::readArguments(args, &request)) {
        std::fprintf(stderr, "pennant_restore: started by Services::restore only\n");
        return 2;
    }
    // The answers go on a descriptor of their own; what the engine prints
    // for a terminal (a question for the next volume, say) goes nowhere.
    protocolOut = ::dup(STDOUT_FILENO);
    if (const int nowhere = ::open("/dev/null", O_WRONLY); nowhere >= 0) {
        ::dup2(nowhere, STDOUT_FILENO);
        ::close(nowhere);
    }
    char password[1024] = {};
    if (!std::fgets(password, sizeof password, stdin))
        password[0] = '\0';
    password[std::strcspn(password, "\r\n")] = '\0';

    try {
        Services services({QString(), request.user, QString::fromUtf8(password)});
        std::memset(password, 0, sizeof password);
        services.restoreHere(request.backupFile, request.database, request.options, [](const QString &line) {
            say(restoreworker::lineMessage(line));
            return true;
        });
    } catch (const DbError &e) {
        say(restoreworker::failureMessage(e.gdsCode(), e.message()));
        return 1;
    } catch (const std::exception &e) {
        say(restoreworker::failureMessage(0, QString::fromLocal8Bit(e.what())));
        return 1;
    }
    say(restoreworker::endMessage());
    return 0;
}
