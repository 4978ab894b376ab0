// The ".exp" files: golden box scores and event history of the sample games,
// text of names, and files written whole or not at all.

#include "AtomicFile.h"
#include "ExportFiles.h"
#include "GameFileIO.h"
#include "SampleGames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <filesystem>

using namespace pennant::exporters;
using namespace pennant::exporters::test;

namespace {

CCourthistDoc DocFor(const TestGame &game)
{
    CCourthistDoc doc(game.revision);
    ReadGame(BuildGameFile(game), doc, {});
    return doc;
}

// Wall times are shown as local time; the golden history is in UTC.
class UtcTime {
public:
    UtcTime()
    {
        const char *tz = std::getenv("TZ");
        m_had = tz != nullptr;
        if (tz)
            m_old = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcTime()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

std::vector<std::string> FilesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(GoldenFiles, CourtdumpBoxScore)
{
    CCourthistDoc doc = DocFor(QuartersGame());
    std::vector<std::string> warnings;
    const std::string text = BoxScoreText(doc, [&](const std::string &m) { warnings.push_back(m); });
    const std::string golden = ReadFileBytes(GoldenPath("courtdump_boxscore.exp"));
    EXPECT_EQ(text, golden) << FirstDifference(golden, text);
    EXPECT_TRUE(warnings.empty());
    // A second export of the same document gives the same file.
    EXPECT_EQ(BoxScoreText(doc, {}), golden);
}

TEST(GoldenFiles, CourthistReducedBoxScore)
{
    CCourthistDoc doc = DocFor(OlderHalvesGame());
    const std::string text = ReducedBoxScoreText(doc, {});
    const std::string golden = ReadFileBytes(GoldenPath("courthist_boxscore.exp"));
    EXPECT_EQ(text, golden) << FirstDifference(golden, text);
}

TEST(GoldenFiles, CourthistEventHistory)
{
    UtcTime utc;
    const CCourthistDoc doc = DocFor(OlderHalvesGame());
    const std::string text = HistoryText(doc);
    const std::string golden = ReadFileBytes(GoldenPath("courthist_history.exp"));
    EXPECT_EQ(text, golden) << FirstDifference(golden, text);
}

TEST(EventHistory, TimeLeftInThePeriod)
{
    UtcTime utc;
    struct Case {
        int regular, minutes, overtime;
        int period, seconds;
        const char *expected; // period and clock fields
    };
    const Case cases[] = {
        {4, 10, 5, 2, 95, ",2,08:25,"},   // regular period
        {4, 10, 5, 5, 95, ",5,03:25,"},   // overtime counts down from its own length
        {4, 10, 5, 4, 600, ",4,00:00,"},
        {4, 10, 5, 1, 700, ",1,-01:40,"}, // elapsed beyond the period: shown as an overrun
        {1, 90, 5, 1, 0, ",1,90:00,"},    // an hour or more shows all its minutes
        {2, 20, 5, 0, 0, ",0,20:00,"},
    };
    for (const Case &c : cases) {
        CCourthistDoc doc(GameRevision::Older);
        doc.m_regularPeriods = c.regular;
        doc.m_periodMinutes = c.minutes;
        doc.m_overtimeMinutes = c.overtime;
        GameEvent e;
        e.kind = Kind::Steal;
        e.clock = static_cast<std::uint16_t>((c.period << 12) | c.seconds);
        e.wallTime = 3600;
        doc.m_events.push_back(e);
        EXPECT_EQ(HistoryText(doc), std::string("1,01:00:00") + c.expected + "0,,,10,0,0,0\r\n");
    }
}

TEST(ExportText, NamesKeepTheLineIntact)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Plain Name", "Plain Name"},
        {"Smith, John", "Smith  John"},
        {"Two\r\nLines", "Two  Lines"},
        {std::string("Cut\0Here", 8), "Cut"},
        {"Caf\xE9 M\xFCller \x80", "Caf\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC"}, // Windows-1252
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},                                          // already UTF-8
    };
    for (const auto &[stored, written] : cases)
        EXPECT_EQ(ExportText(stored), written) << stored;

    TestGame game = QuartersGame();
    game.team1.name = "Hawks, The";
    game.team1.players[0].name = "Smith, John";
    CCourthistDoc doc = DocFor(game);
    const std::string text = BoxScoreText(doc, {});
    EXPECT_NE(text.find("0,1,501,99,Hawks  The,4,3,"), std::string::npos);
    EXPECT_NE(text.find("0,1,1001,4,Smith  John,1,1,"), std::string::npos);
}

TEST(ExportFile, WritesWholeFilesAndLeavesNothingBehindOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    CCourthistDoc doc = DocFor(QuartersGame());
    const std::string golden = ReadFileBytes(GoldenPath("courtdump_boxscore.exp"));

    std::vector<std::string> errors;
    int questions = 0;
    bool answer = false;
    ExportHooks hooks;
    hooks.confirmOverwrite = [&](const std::string &) {
        ++questions;
        return answer;
    };
    hooks.error = [&](const std::string &message, const std::string &detail) {
        errors.push_back(message + " | " + detail);
    };

    // A new file.
    const std::string path = folder + "/Game Seven.EXP";
    ASSERT_TRUE(ExportToFile(doc, ExportKind::BoxScore, path, hooks));
    EXPECT_EQ(ReadFileBytes(path), golden);
    EXPECT_EQ(questions, 0);

    // An existing file: asked; declined leaves it as it is, without a message.
    WriteFileBytes(path, {'o', 'l', 'd'});
    EXPECT_FALSE(ExportToFile(doc, ExportKind::BoxScore, path, hooks));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_TRUE(errors.empty());
    answer = true;
    EXPECT_TRUE(ExportToFile(doc, ExportKind::BoxScore, path, hooks));
    EXPECT_EQ(ReadFileBytes(path), golden);

    // Places that cannot take the file: the message, and nothing written.
    for (const std::string &bad : {folder + "/no such folder/game.exp", folder, std::string()}) {
        errors.clear();
        EXPECT_FALSE(ExportToFile(doc, ExportKind::BoxScore, bad, hooks)) << bad;
        ASSERT_EQ(errors.size(), 1u) << bad;
        EXPECT_EQ(errors[0].rfind(ExportOpenFailure, 0), 0u) << errors[0];
    }
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Game Seven.EXP"});
}

TEST(ExportFile, ACommitThatFailsKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    // The target becomes a non-empty folder after the temporary file was made: the rename fails.
    const std::string path = folder + "/out.exp";
    AtomicFile file;
    ASSERT_TRUE(file.Open(path));
    std::filesystem::create_directory(path);
    WriteFileBytes(path + "/keep.txt", {'k'});
    EXPECT_FALSE(file.Commit("new content"));
    EXPECT_FALSE(file.error().empty());
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"out.exp"});
    EXPECT_EQ(ReadFileBytes(path + "/keep.txt"), "k");
}

TEST(ExportFile, AGameWithManyPlayersOnCourtStillExports)
{
    TestGame game = QuartersGame();
    // Ed Roe comes back on after the end without anybody leaving: six of team 1 on court.
    game.events.push_back(Event(4, 600, Kind::EnterGame, 1006));
    CCourthistDoc doc = DocFor(game);
    std::vector<std::string> warnings;
    const std::string text = BoxScoreText(doc, [&](const std::string &m) { warnings.push_back(m); });
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0].rfind("Warning: Extra players are in the game for the Harbour Hawks.\n", 0), 0u);
    EXPECT_NE(text.find("\r\n1,501,1,10\r\n2,502,0,8\r\n"), std::string::npos);
}
