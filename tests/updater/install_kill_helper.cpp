// Runs one update the way Renewly does once the program has ended, for the
// test that kills it at random moments:
//   install_kill_helper <target folder> <archive>,<archive>...
// It writes "start" on a line of its own when the work begins and
// "took <milliseconds>" when it is done. Exit code 0 when the update went in;
// what it would have shown goes to standard error, and every question is
// answered No.

#include "updater/UpdaterRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

using namespace pennant::updater;

namespace {

class ToStandardError : public UpdaterPrompts
{
public:
    void status(const QString &) override {}
    void message(Kind, const QString &text) override { QTextStream(stderr) << text << '\n'; }
    bool ask(Kind, const QString &text) override
    {
        QTextStream(stderr) << text << " No\n";
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: install_kill_helper <target folder> <archives>\n";
        return 2;
    }
    ToStandardError prompts;
    // process id far above any real one: the program has already ended
    UpdaterRun run(readArguments({QStringLiteral("999999999"), args[2], args[1] + QLatin1Char('/'),
                                  QStringLiteral("Pennantry"), QStringLiteral("None"), QString(), QString()}),
                   prompts, args[1]);
    std::printf("start\n");
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    while (run.tick()) {
    }
    std::printf("took %lld\n", static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
    return run.outcome() == UpdaterRun::Outcome::Updated ? 0 : 1;
}
