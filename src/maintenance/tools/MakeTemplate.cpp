// pennant_mktemplate <schema folder> <output database> [<work folder>]
//
// Builds the blank database that new data locations are copied from: creates
// an empty database (page size 8192, UTF8) beside the output under a
// temporary name, runs every line of <schema folder>/primerlistIB.cfg through
// the program's own upgrade runner (the same lines bring an older database up
// to date), checks that the schema level is the list's last line and that no
// line failed, and only then renames the file to the output. Any failing line
// ends the build with its number and the engine's message; nothing is asked.

#include "maintenance/Upgrade.h"
#include "core/MaindataModule.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

using namespace pennant;

namespace {

// Nobody can answer here: messages go to standard error, questions fail.
class NoDialogs : public ui::Dialogs
{
protected:
    ui::Answer present(const ui::Question &q) override
    {
        std::fprintf(stderr, "pennant_mktemplate: %s\n", qPrintable(q.text));
        if (q.kind == ui::Question::Kind::Message && q.buttons == ui::Buttons(ui::Button::Ok))
            return {ui::Button::Ok, {}, -1};
        throw ui::UnexpectedQuestion(QStringLiteral("no questions while building the template"), q);
    }
};

int fail(const QString &message)
{
    std::fprintf(stderr, "pennant_mktemplate: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 4)
        return fail(QStringLiteral("usage: pennant_mktemplate <schema folder> <output database> [<work folder>]"));
    const QString schema = QFileInfo(args.at(1)).absoluteFilePath();
    const QString output = QFileInfo(args.at(2)).absoluteFilePath();
    // The database being built and the run's log ("bootstrap.log") go to the work folder.
    const QString work = QFileInfo(args.size() == 4 ? args.at(3) : QFileInfo(output).absolutePath()).absoluteFilePath();
    QDir().mkpath(work);
    const QString building = QDir(work).filePath(QFileInfo(output).fileName() + QStringLiteral(".building"));
    if (!QFileInfo::exists(QDir(schema).filePath(maintenance::UpgradeRunner::listFileName())))
        return fail(QStringLiteral("%1 has no %2").arg(schema, maintenance::UpgradeRunner::listFileName()));
    QDir().mkpath(QFileInfo(output).absolutePath());
    QFile::remove(building);

    NoDialogs noDialogs;
    ui::ScopedDialogs useNoDialogs(noDialogs);
    QString error;
    int level = 0;
    {
        TMaindataModule module;
        try {
            db::ConnectionParams params;
            params.database = building;
            db::CreateOptions options;
            options.pageSize = 8192;
            module.MainFIBDatabase.create(params, options);

            maintenance::UpgradeOptions opt;
            opt.programFolder = schema;
            opt.logFolder = work;
            opt.bootstrapFolder = work;
            opt.applicationTitle = QStringLiteral("pennant_mktemplate");
            opt.interactive = false;
            opt.setSweep = true;
            opt.hooks.processEvents = [] {};
            maintenance::UpgradeRunner runner(opt);
            runner.UpgradeDatabase();
            level = runner.lastProcessed();

            const int builtTo = maintenance::ReadBuiltTo();
            const QString errors = QString::number(
                db::scalarInt(module.MainFIBDatabase, QStringLiteral("Select Count(*) from UpgradeErrors")));
            if (builtTo != level || level == 0)
                error = QStringLiteral("the schema level is %1 after the run, not %2").arg(builtTo).arg(level);
            else if (errors != QLatin1String("0"))
                error = QStringLiteral("UpgradeErrors holds %1 row(s) after the run").arg(errors);
        } catch (const maintenance::UpgradeLineError &e) {
            error = QStringLiteral("%1 line %2").arg(maintenance::UpgradeRunner::listFileName()).arg(e.lineNo()) +
                    QStringLiteral(" (") + e.text() + QStringLiteral(") failed:\n") + e.message();
        } catch (const db::DbError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        module.MainFIBDatabase.close();
    }
    if (!error.isEmpty()) {
        QFile::remove(building);
        return fail(QStringLiteral("building %1 failed: %2").arg(output, error));
    }
    QFile::remove(output);
    if (!QFile::rename(building, output)) {
        QFile::remove(building);
        return fail(QStringLiteral("cannot rename %1 to %2").arg(building, output));
    }
    std::printf("Database template built to schema level %d: %s\n", level, qPrintable(output));
    return 0;
}
