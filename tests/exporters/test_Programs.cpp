// The programs courtdump and courthist as the administration program starts
// them: command line, automatic export, exit codes and standard error.

#include "Exporter.h"
#include "SampleGames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>

#include <sys/stat.h>
#include "BuildPaths.h"

using namespace pennant::exporters;
using namespace pennant::exporters::test;

namespace {

struct Outcome {
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    std::string err;
};

// Runs a program of the build without any display: a program that tried to
// open a window would fail.
Outcome RunProgram(const QString &program, const QStringList &arguments, const QString &folder, bool utc = false)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (utc)
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(PENNANT_BIN_DIR "/") + program, arguments);
    Outcome outcome;
    outcome.finished = process.waitForFinished(60000);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished();
    }
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = process.exitCode();
    outcome.err = process.readAllStandardError().toStdString();
    return outcome;
}

std::vector<std::string> FilesIn(const QString &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder.toStdString()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_games = m_dir.path() + "/Games";
        m_exports = m_dir.path() + "/Export Files";
        QDir().mkpath(m_games);
        QDir().mkpath(m_exports);
        WriteFileBytes((m_games + "/game.bbg").toStdString(), BuildGameFile(QuartersGame()));
        WriteFileBytes((m_games + "/old.bbg").toStdString(), BuildGameFile(OlderHalvesGame()));
    }
    QTemporaryDir m_dir;
    QString m_games;
    QString m_exports;
};

} // namespace

TEST(CommandLine, Arguments)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string game;
        bool hasPath;
        std::string path;
        bool automatic;
        bool overwrite;
    };
    const Case cases[] = {
        {{"game.bbg", "/FC:\\Exports\\Game.exp", "/AUTO"}, "game.bbg", true, "C:\\Exports\\Game.exp", true, false},
        {{"/auto", "-o", "game.bbg", "-F/tmp/Out Dir/X.EXP"}, "game.bbg", true, "/tmp/Out Dir/X.EXP", true, true},
        {{"game.bbg", "/f", "c:\\x.exp", "/auto"}, "game.bbg", true, "", true, false},
        {{"game.bbg", "/F/a.exp", "/F/b.exp"}, "game.bbg", true, "/a.exp", false, false},
        {{"game.bbg", "/fo/out.exp", "/Auto"}, "game.bbg", true, "o/out.exp", true, false},
        {{"-platform", "game.bbg", "other.bbg"}, "game.bbg", false, "", false, false},
        {{}, "", false, "", false, false},
    };
    for (const Case &c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.gameFile, c.game);
        EXPECT_EQ(line.hasExportPath, c.hasPath);
        EXPECT_EQ(line.exportPath, c.path);
        EXPECT_EQ(line.automatic, c.automatic);
        EXPECT_EQ(line.overwrite, c.overwrite);
    }
}

TEST_F(ProgramTest, CommandLineTakesAnExistingAbsoluteGamePathAsTheGameFile)
{
    QDir().mkpath(m_dir.path() + "/files");
    const std::string game = (m_dir.path() + "/files/game.bbg").toStdString();
    WriteFileBytes(game, BuildGameFile(QuartersGame()));
    const CommandLine line = ParseCommandLine({game, "/F/tmp/out.exp", "/AUTO"});
    EXPECT_EQ(line.gameFile, game);
    EXPECT_EQ(line.exportPath, "/tmp/out.exp");
}

TEST_F(ProgramTest, CourtdumpAutoWritesExactlyTheGivenPath)
{
    const QString target = m_exports + "/Box Score GAME7.Exp";
    // As the administration program starts it: the game file's name, run in its folder.
    const Outcome run = RunProgram("courtdump", {"game.bbg", "/F" + target, "/AUTO"}, m_games);
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.crashed) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(FilesIn(m_exports), std::vector<std::string>{"Box Score GAME7.Exp"});
    EXPECT_EQ(ReadFileBytes(target.toStdString()), ReadFileBytes(GoldenPath("courtdump_boxscore.exp")));
}

TEST_F(ProgramTest, CourtdumpAutoReplacesAnExistingFileWithoutAsking)
{
    const QString target = m_exports + "/game.exp";
    WriteFileBytes(target.toStdString(), {'o', 'l', 'd'});
    const QString game = m_games + "/game.bbg";
    const Outcome run = RunProgram("courtdump", {"/f" + target, game, "/auto"}, m_dir.path());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(target.toStdString()), ReadFileBytes(GoldenPath("courtdump_boxscore.exp")));
    EXPECT_EQ(FilesIn(m_exports), std::vector<std::string>{"game.exp"});
}

TEST_F(ProgramTest, CourthistAutoWritesTheEventHistory)
{
    const QString target = m_exports + "/History.EXP";
    const Outcome run = RunProgram("courthist", {"old.bbg", "/F" + target, "/AUTO"}, m_games, true);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(target.toStdString()), ReadFileBytes(GoldenPath("courthist_history.exp")));
}

TEST_F(ProgramTest, AutoFailuresGoToStandardErrorWithoutAFile)
{
    std::vector<std::uint8_t> damaged = BuildGameFile(QuartersGame());
    damaged.resize(damaged.size() / 2);
    WriteFileBytes((m_games + "/damaged.bbg").toStdString(), damaged);
    const QString target = m_exports + "/Out.exp";
    struct Case {
        const char *name;
        QString program;
        QStringList arguments;
        std::string message;
    };
    const Case cases[] = {
        {"missing game file", "courtdump", {"missing.bbg", "/F" + target, "/AUTO"}, "does not exist"},
        {"damaged game file", "courtdump", {"damaged.bbg", "/F" + target, "/AUTO"}, "Damaged game file at byte offset"},
        {"older program, newer file", "courthist", {"game.bbg", "/F" + target, "/AUTO"},
         "is a current-revision game file, and courthist reads only older-revision game files: export it with courtdump."},
        {"newer program, older file", "courtdump", {"old.bbg", "/F" + target, "/AUTO"},
         "is an older-revision game file, and courtdump reads only current-revision game files: export it with courthist."},
        {"no export path", "courtdump", {"game.bbg", "/AUTO"}, "Export not performed. Unable to open the file."},
        {"blank after /f", "courtdump", {"game.bbg", "/f", target, "/auto"}, "Export not performed. Unable to open the file."},
        {"missing export folder", "courtdump", {"game.bbg", "/F" + m_dir.path() + "/none/x.exp", "/AUTO"},
         "Export not performed. Unable to open the file."},
        {"export path is a folder", "courtdump", {"game.bbg", "/F" + m_exports, "/AUTO"}, "is a folder"},
        {"no game file", "courtdump", {"/F" + target, "/AUTO"}, "no game file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = RunProgram(c.program, c.arguments, m_games);
        ASSERT_TRUE(run.finished);
        EXPECT_FALSE(run.crashed) << run.err;
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.rfind(c.program.toStdString() + ": ", 0), 0u) << run.err;
        EXPECT_TRUE(FilesIn(m_exports).empty());
        EXPECT_EQ(FilesIn(m_dir.path() + "/Games").size(), 3u);
    }
}

// The runs above prove that nothing opens a window only if opening one fails here.
TEST_F(ProgramTest, WithoutAutoTheProgramWantsItsWindow)
{
    const Outcome run = RunProgram("courtdump", {"game.bbg"}, m_games);
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.crashed || run.exitCode != 0);
}

namespace {

unsigned ModeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0xffffu;
}

} // namespace

// An export that fails half way through writing (here: the file-size limit of
// the process is reached) leaves no temporary file, and the file it would
// have replaced keeps its content and its permissions; one that succeeds
// keeps the permissions too.
TEST_F(ProgramTest, AFailedWriteLeavesNoTemporaryFileAndPermissionsStay)
{
    const QString target = m_exports + "/game.exp";
    WriteFileBytes(target.toStdString(), {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);

    // 1 block of 512 bytes may be written; the box score is longer. The signal
    // that the limit raises is ignored, so the write itself fails.
    QProcess shell;
    shell.setWorkingDirectory(m_games);
    shell.setStandardInputFile(QProcess::nullDevice());
    shell.start("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"",
                            QStringLiteral(PENNANT_BIN_DIR "/courtdump"), "game.bbg", "/F" + target, "/AUTO"});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const std::string err = shell.readAllStandardError().toStdString();
    EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_NE(shell.exitCode(), 0) << err;
    EXPECT_NE(err.find("Export not performed. Unable to open the file."), std::string::npos) << err;
    EXPECT_EQ(FilesIn(m_exports), std::vector<std::string>{"game.exp"});
    EXPECT_EQ(ReadFileBytes(target.toStdString()), "old");
    EXPECT_EQ(ModeOf(target), 0640u);

    const Outcome run = RunProgram("courtdump", {"game.bbg", "/F" + target, "/AUTO"}, m_games);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(target.toStdString()), ReadFileBytes(GoldenPath("courtdump_boxscore.exp")));
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(FilesIn(m_exports), std::vector<std::string>{"game.exp"});
}
