// The Courtwise import command's logic: which exporter runs with which
// arguments, the conversion by the built courtdump of a game written by the
// exporters' test writer, a stand-in for the product's statistics exporter,
// and what ends the command before any import.
#include <ScratchSettings.h>
#include <core/GlobalState.h>
#include "ExportTexts.h"
#include "ImportFixture.h"

#include "GameFileBuilder.h"
#include "SampleGames.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <import/CourtwiseImport.h>
#include <platform/settings/SettingsStore.h>
#include <platform/sys/KeyMacro.h>

#include <QDir>
#include <QFile>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::gameimport;
using namespace pennant::testing;

TEST(CourtwiseExporter, KindProgramAndArguments)
{
    const struct {
        const char *setting;
        ExporterKind kind;
        const char *program;
    } cases[] = {
        {"C:\\Program Files\\Courtwise\\courttally.exe", ExporterKind::Statistics, "/prog/courttally.exe"},
        {"/opt/cw/CourtTally", ExporterKind::Statistics, "/prog/CourtTally"},
        {"/usr/local/bin/tally2", ExporterKind::Statistics, "/prog/tally2"},
        {"C:\\Kestrelby\\courtdump.exe", ExporterKind::BoxScore, "/prog/courtdump"},
        {"/anywhere/courthist", ExporterKind::BoxScore, "/prog/courthist"},
        {"/tmp/evil.sh", ExporterKind::BoxScore, "/prog/courtdump"},
        {"", ExporterKind::BoxScore, "/prog/courtdump"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ExporterKindOf(c.setting), c.kind) << c.setting;
        EXPECT_EQ(ExporterProgram(c.setting, "/prog"), c.program) << c.setting;
    }
    EXPECT_EQ(ExporterArguments(ExporterKind::BoxScore, "/My Games/final.bbg"),
              (QStringList{"final.bbg", "/F/My Games/final.exp", "/AUTO"}));
    EXPECT_EQ(ExporterArguments(ExporterKind::Statistics, "/My Games/final.bbg"),
              (QStringList{"final.bbg", "/Ffinal.exp"}));
}

class CourtwiseImportTest : public ImportTest
{
protected:
    CourtwiseImportTest()
    {
        previousPlayer = sys::setKeyMacroPlayer(&player);
        previousFolder = settings::programFolder();
        programs = folder.filePath("program");
        games = folder.filePath("Game Files");
        QDir().mkpath(programs);
        QDir().mkpath(games);
        settings::setProgramFolder(programs);
        QFile::link(QStringLiteral(PENNANT_BIN_DIR "/courtdump"), programs + "/courtdump");
        exporters::test::WriteFileBytes((games + "/final.bbg").toStdString(),
                                        exporters::test::BuildGameFile(exporters::test::QuartersGame()));
        // The product's statistics exporter stands in as a script that writes
        // the name-keyed export of the same game and notes its arguments.
        QFile tally(folder.filePath("tally.exp"));
        tally.open(QIODevice::WriteOnly);
        tally.write(NameKeyedSample());
        tally.close();
        writeScript("courttally", QString("#!/bin/sh\necho \"$@\" > '%1'\npwd >> '%1'\ncp '%2' \"${2#/F}\"\n")
                                      .arg(folder.filePath("args.txt"), folder.filePath("tally.exp")));
        writeScript("courttallyfails", QString("#!/bin/sh\nexit 3\n"));
    }
    ~CourtwiseImportTest() override
    {
        sys::setKeyMacroPlayer(previousPlayer);
        settings::setProgramFolder(previousFolder);
    }
    void writeScript(const QString &name, const QString &text)
    {
        QFile f(programs + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    int run(const QString &exporter, const QString &file, ImportCaller caller = ImportCaller::MatchPicker)
    {
        TImportChoices choices;
        choices.pickImportMatch = [](const QStringList &) { return 0; };
        return ImportCourtwiseGame(conn(), stats, file, {exporter, games}, caller, caller == ImportCaller::MatchPicker ? Match : 0,
                                   Comp, choices)
            .matchId;
    }
    QString args()
    {
        QFile f(folder.filePath("args.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

    sys::RecordingKeyMacroPlayer player;
    sys::KeyMacroPlayer *previousPlayer = nullptr;
    QString previousFolder, programs, games;
};

TEST_F(CourtwiseImportTest, GameConvertedByCourtdumpIsImported)
{
    // The database names some other program: our own courtdump runs.
    ASSERT_EQ(run("C:\\Courtwise\\courtdump.exe", games + "/final.bbg"), Match);
    EXPECT_TRUE(QFile::exists(games + "/final.exp"));
    EXPECT_EQ(count("select count(*) from TEAMSTAT where MATCHID=?", {Match}), 10);
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=? and STAT20=0", {Match}), 1);
    EXPECT_EQ(rows("select TEAM_1_SCORE, TEAM_2_SCORE, WINNER from MATCHES where MATCH_ID=?", {Match}),
              QStringList{"10|8|501"});
    EXPECT_EQ(scalar("select STAT21 from TEAMSTAT where MATCHID=? and TEAMID=? and PERIODNO=0", {Match, Vipers}).toInt(),
              6);
    EXPECT_TRUE(player.played().isEmpty());  // no keys for courtdump
    const QStringList before = snapshot();
    ASSERT_EQ(run("courtdump", games + "/final.bbg"), Match);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CourtwiseImportTest, StatisticsExporterFromTheMainWindowGetsTheNoticeAndTheKeys)
{
    TImportChoices choices;
    int located = 0;
    choices.locateMatch = [&](const QString &, const QVariantList &, const QString &, int, bool &) {
        ++located;
        return Match;
    };
    ASSERT_EQ(ImportCourtwiseGame(conn(), stats, games + "/final.bbg", {"/x/courttally", games},
                                  ImportCaller::MainWindow, 0, 0, choices)
                  .matchId,
              Match);
    EXPECT_EQ(located, 1);  // the main window gives no match
    EXPECT_EQ(script.asked().first().text, ClickExportNotice);
    ASSERT_EQ(player.played().size(), 1);
    EXPECT_EQ(player.played().first().macro, "^I^I^M");
    EXPECT_EQ(args(), "final.bbg /Ffinal.exp\n" + games);
    // Name-keyed: the team lines' points are the scores; Lu Fry has no row.
    EXPECT_EQ(rows("select TEAM_1_SCORE, TEAM_2_SCORE from MATCHES where MATCH_ID=?", {Match}), QStringList{"10|6"});
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=?", {Match}), 11);

    // From the picker: no notice, no keys, the picker's match.
    script.clear();
    ASSERT_EQ(run("/x/courttally", games + "/final.bbg"), Match);
    EXPECT_EQ(player.played().size(), 1);
    EXPECT_EQ(located, 1);
    EXPECT_TRUE(script.asked().isEmpty());

    // Without a key player (no X display) the command says so and goes on.
    sys::setKeyMacroPlayer(nullptr);
    ASSERT_EQ(ImportCourtwiseGame(conn(), stats, games + "/final.bbg", {"/x/courttally", games},
                                  ImportCaller::MainWindow, 0, 0, choices)
                  .matchId,
              Match);
    ASSERT_EQ(script.asked().size(), 2);
    EXPECT_EQ(script.asked().at(0).text, ClickExportNotice);
    EXPECT_TRUE(script.asked().at(1).text.startsWith("The keys that press Export cannot be sent on this computer."));
}

TEST_F(CourtwiseImportTest, WhatEndsTheCommandBeforeAnyImport)
{
    const QStringList before = snapshot();
    // A blank in the game file's name, before anything runs (a folder with blanks is fine).
    QFile::copy(games + "/final.bbg", games + "/the final.bbg");
    try {
        run("courttally", games + "/the final.bbg", ImportCaller::MainWindow);
        FAIL();
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), RenameRefusal);
    }
    EXPECT_TRUE(script.asked().isEmpty());
    EXPECT_TRUE(player.played().isEmpty());
    EXPECT_TRUE(args().isEmpty());

    // An exporter that fails leaves an older export file unread.
    QFile::copy(folder.filePath("tally.exp"), games + "/final.exp");
    const auto refusal = [&](const QString &exporter, ImportCaller caller) {
        try {
            run(exporter, games + "/final.bbg", caller);
        } catch (const EPYCException &e) {
            return e.message();
        }
        return QString("<not refused>");
    };
    const QString failed = refusal("courttallyfails", ImportCaller::MainWindow);
    EXPECT_TRUE(failed.startsWith("Error converting game file. The error was ")) << failed.toStdString();
    EXPECT_TRUE(failed.contains("ended with the code 3")) << failed.toStdString();
    // A missing exporter, from the picker.
    const QString missing = refusal("/x/courttally-missing", ImportCaller::MatchPicker);
    EXPECT_TRUE(missing.startsWith("An error has occurred in converting game file")) << missing.toStdString();
    EXPECT_TRUE(missing.contains("is not installed")) << missing.toStdString();
    EXPECT_EQ(snapshot(), before);

    // An ".exp" chosen is imported without any exporter, with the configured kind's reader.
    script.clear();
    EXPECT_EQ(run("courttallyfails", games + "/final.exp"), Match);
    EXPECT_TRUE(script.asked().isEmpty());
}

// A damaged game file: the picker says what the exporter said about it, and
// never where the exporter is installed.
TEST_F(CourtwiseImportTest, ADamagedGameFileShowsTheExportersReasonWithoutItsPath)
{
    QFile damaged(games + "/damaged.bbg");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a game at all");
    damaged.close();
    const QStringList before = snapshot();
    // Raised, and shown by the picker's command.
    EXPECT_FALSE(RunCommand([&] { run("courtdump", games + "/damaged.bbg"); }));
    ASSERT_FALSE(script.asked().isEmpty());
    const QString shown = script.asked().last().text;
    EXPECT_TRUE(shown.contains("The exporter could not convert damaged.bbg: courtdump: ")) << shown.toStdString();
    EXPECT_FALSE(shown.contains(programs)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(PENNANT_BIN_DIR)) << shown.toStdString();
    EXPECT_FALSE(shown.contains("ended with the code")) << shown.toStdString();
    EXPECT_EQ(snapshot(), before);
}

// The game file dialog opens where game files were last taken from, else in
// the configured folder, else in the import folder; never in one that is gone.
TEST_F(CourtwiseImportTest, TheGameFileDialogOpensWhereGameFilesWereLastTaken)
{
    test::ScratchSettings scratch;
    const TGlobalState saved = Globals();
    Globals().ImportFolder = folder.filePath("imports");
    QDir().mkpath(Globals().ImportFolder);
    EXPECT_EQ(GameFileFolder({"courtdump", games}), games);
    EXPECT_EQ(GameFileFolder({"courtdump", programs + "/Games"}), Globals().ImportFolder);
    const QString elsewhere = folder.filePath("Season 2026");
    QDir().mkpath(elsewhere);
    RememberGameFileFolder(elsewhere + "/round1.bbg");
    EXPECT_EQ(GameFileFolder({"courtdump", games}), elsewhere);
    QDir(elsewhere).removeRecursively();
    EXPECT_EQ(GameFileFolder({"courtdump", games}), games);
    Globals() = saved;
}
