// The embedded engine after a pause in which nothing used it.
//
// The engine's plugin manager lets the engine's library go about a minute
// after the last connection or services manager call of the process ended,
// and loads it afresh at the next one. A program that sits with no database
// open for a while (the Data Manager) must then open, create and back up
// databases as before. Each case is a program of its own
// (idle_engine_helper), whose first step after the pause loads the engine
// again; the three run side by side, so that one pause serves them all. A
// case whose engine never lets its library go fails: what it is there to
// prove did not happen.

#include "BuildPaths.h"

#include <TestDatabase.h>

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pennant::db::testing {
namespace {

TEST(AfterTheEngineWentIdle, DatabasesOpenCreateAndBackUpWhicheverComesFirst)
{
    struct Case
    {
        const char *name;
        std::unique_ptr<test::TempDir> folder = std::make_unique<test::TempDir>();
        std::unique_ptr<QProcess> program = std::make_unique<QProcess>();
    };
    std::vector<Case> cases;
    for (const char *name : {"OpenFirst", "CreateFirst", "BackupFirst"})
        cases.push_back(Case{name});
    for (Case &c : cases) {
        c.program->setStandardInputFile(QProcess::nullDevice());
        c.program->start(QStringLiteral(IDLE_ENGINE_HELPER), {QString::fromLatin1(c.name), c.folder->path()});
    }
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The helper gives up its wait after two and a half minutes.
        const bool ended = c.program->waitForFinished(240000);
        if (!ended) {
            c.program->kill();
            c.program->waitForFinished(10000);
        }
        const QString out = QString::fromLocal8Bit(c.program->readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(c.program->readAllStandardError());
        ASSERT_TRUE(ended) << "the case did not end\n" << out.toStdString() << errors.toStdString();
        EXPECT_EQ(c.program->exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_NE(c.program->exitCode(), 3) << "the engine never let its library go\n" << out.toStdString();
        EXPECT_EQ(c.program->exitCode(), 0) << out.toStdString() << errors.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String("let go after "))) << out.toStdString();
        for (const char *step : {"open: ok", "create: ok", "backup: ok"})
            EXPECT_TRUE(out.contains(QLatin1String(step))) << step << "\n" << out.toStdString();
    }
}

} // namespace
} // namespace pennant::db::testing
