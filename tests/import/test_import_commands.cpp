// The match picker's game imports run as the program runs them: the file
// chosen in the dialog, the questions answered, and what the window shows,
// in the words the user has always seen, once the import is over.
#include "ImportFixture.h"
#include "OnModal.h"
#include <ScratchSettings.h>

#include <app/PlaytraceExport.h>
#include <app/TavrixCommands.h>
#include <core/GlobalState.h>
#include <import/GameExportImport.h>
#include <import/TavrixGameFile.h>
#include <reports/forms/ParamExpertForm.h>

#include <QDir>
#include <QPushButton>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::import;
using namespace pennant::testing;

namespace {

// A box as it opened, and whether the match was played in the database at
// that moment (read in a transaction of its own: what an import has
// committed, nothing it has not).
struct Shown
{
    ui::Question question;
    QString played;
};

class WatchingDialogs : public ui::ScriptedDialogs
{
public:
    explicit WatchingDialogs(db::Connection &conn) : conn_(conn) {}
    // The message boxes shown, in order.
    QList<Shown> boxes;

protected:
    ui::Answer present(const ui::Question &question) override
    {
        if (question.kind == ui::Question::Kind::Message) {
            db::TransactionOptions options = db::TransactionOptions::snapshot();
            options.readOnly = true;
            db::Transaction tr(conn_, options);
            boxes.append({question, db::scalar(tr, QStringLiteral("select PLAYED from MATCHES where MATCH_ID=5001"))
                                        .toString()});
        }
        return ScriptedDialogs::present(question);
    }

private:
    db::Connection &conn_;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ImportCommandsTest : public ImportTest
{
protected:
    ImportCommandsTest()
    {
        ui::setDialogs(&watching);
        previousImport = Globals().ImportFolder;
        previousExport = Globals().ExportFolder;
        Globals().ImportFolder = folder.path();
        Globals().ExportFolder = folder.path();
        previousChoices = gameimport::ProgramImportChoices();
    }
    ~ImportCommandsTest() override
    {
        gameimport::ProgramImportChoices() = previousChoices;
        Globals().ImportFolder = previousImport;
        Globals().ExportFolder = previousExport;
        ui::setDialogs(&script);
    }

    // The federation's codes of the teams and members, and the date of the
    // golden game file.
    void federationGame()
    {
        exec("update TEAMS set ALTERNATE_ID=? where TEAM_ID=?", {"H01", Hawks});
        exec("update TEAMS set ALTERNATE_ID=? where TEAM_ID=?", {"V02", Vipers});
        exec("update PLAYRAW set EXTRAID1=70000+PLAYER_ID");
        exec("update MATCHES set MATCH_DATE=? where MATCH_ID=?", {QDate(2010, 3, 7), Match});
    }

    // The one box shown is the error Text, and the database is as Before.
    void expectRefusedInWords(const QString &text, const QStringList &before)
    {
        ASSERT_EQ(watching.boxes.size(), 1);
        EXPECT_EQ(watching.boxes.at(0).question.text, text);
        EXPECT_EQ(watching.boxes.at(0).question.icon, ui::Icon::Error);
        EXPECT_EQ(snapshot(), before);
    }

    test::ScratchSettings settings;
    WatchingDialogs watching{conn()};
    QString previousImport, previousExport;
    gameimport::TImportChoices previousChoices;
};

// A player of the file the import goes on without is told once the import
// has committed, in one box; a file whose match is not chosen is refused in
// its own words and writes nothing.
TEST_F(ImportCommandsTest, PlaytraceImportTellsThePlayersLeftOutAfterItsCommit)
{
    QStringList values;
    for (int p = 0; p <= 24; ++p)
        values << QString::number(p % 5 + 1);
    const QString v = values.join(',');
    const QString file = writeFile("ptxg5001.exp", QString("0,1,99,Harbour Hawks,%1,40:00\r\n"
                                                           "0,1,4, John  Paul Smith ,%1,20:00\r\n"
                                                           "0,1,33,Zed Unknown,%1,10:00\r\n"
                                                           "0,1,34,Yan Nobody,%1,10:00\r\n"
                                                           "0,2,99,Valley Vipers,%1,40:00\r\n"
                                                           "1,1,99,Harbour Hawks,%1,10:00\r\n"
                                                           "1,2,99,Valley Vipers,%1,10:00\r\n")
                                                       .arg(v)
                                                       .toUtf8());
    int chosen = 0;
    gameimport::ProgramImportChoices() = {};
    gameimport::ProgramImportChoices().locateMatch = [&](const QString &, const QVariantList &, const QString &, int,
                                                         bool &reversed) {
        reversed = false;
        return chosen;
    };

    // No match chosen.
    const QStringList before = snapshot();
    watching.answerText(file);
    EXPECT_FALSE(ImportPlaytraceMatch());
    expectRefusedInWords("No game could be found for this import file. Import will be cancelled.", before);

    // The match chosen; the two unknown players ignored.
    watching.boxes.clear();
    chosen = Match;
    watching.answerText(file);
    EXPECT_TRUE(ImportPlaytraceMatch());
    EXPECT_EQ(watching.pending(), 0);
    ASSERT_EQ(watching.boxes.size(), 1);
    EXPECT_EQ(watching.boxes.at(0).question.text,
              "Zed Unknown has not had his/her data imported. You will need to do this at a later stage.\n"
              "Yan Nobody has not had his/her data imported. You will need to do this at a later stage.");
    EXPECT_EQ(watching.boxes.at(0).question.icon, ui::Icon::Error);
    EXPECT_EQ(watching.boxes.at(0).played, "T");  // told after the commit
    EXPECT_EQ(rows("select PLAYERID from GAMEPLAYERS where MATCHID=?", {Match}), QStringList{"1001"});
}

// The game file's import and export from the picker: a refusal shown in its
// own words with nothing written, what the points check found told after the
// commit, and a file made without an upload site configured.
TEST_F(ImportCommandsTest, TavrixCommandsShowWhatTheirWorkRaisedOrFound)
{
    federationGame();
    QList<QByteArray> lines = SplitGameFileLines(readAll(QStringLiteral(TAVRIX_GOLDEN_DIR "/tavrix_game.txt")));
    ASSERT_GT(lines.size(), 8);
    lines.removeLast();
    lines[6] = ";;1;1;;;;;;;3;;;;;;;0;;";  // scores that do not add up
    const QString file = writeFile("g.Tavrix", JoinGameFileLines(lines) + GameFileChecksum(lines).toLatin1());
    int picked = 0;
    test::OnModal<TParamExpertForm> confirmation([&](TParamExpertForm &pick) {
        ++picked;
        pick.SelectRows({0});
        pick.btnOK->click();
    });

    // An unplayed game refused by the export's checks.
    EXPECT_FALSE(MakeTavrixGameFile(Match));
    ASSERT_EQ(watching.boxes.size(), 1);
    EXPECT_TRUE(watching.boxes.at(0).question.text.startsWith(
        "The game may not be exported until the following errors and warnings are attended to:\n\n"
        "There must be 5-12 players in  the team Harbour Hawks and there are 0"))
        << watching.boxes.at(0).question.text.toStdString();
    EXPECT_EQ(watching.boxes.at(0).question.icon, ui::Icon::Error);
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.txt"}, QDir::Files).isEmpty());

    // A locked match.
    watching.boxes.clear();
    exec("update MATCHES set LOCKED='T' where MATCH_ID=?", {Match});
    const QStringList before = snapshot();
    watching.answerText(file);
    EXPECT_TRUE(ImportTavrixGameFileOfPicker());
    expectRefusedInWords("The game is locked and cannot be imported", before);
    exec("update MATCHES set LOCKED='F' where MATCH_ID=?", {Match});

    // Imported; what the points check found is told after the commit.
    watching.boxes.clear();
    watching.answerText(file);
    EXPECT_TRUE(ImportTavrixGameFileOfPicker());
    EXPECT_EQ(watching.pending(), 0);
    EXPECT_EQ(picked, 2);
    ASSERT_EQ(watching.boxes.size(), 1);
    EXPECT_TRUE(watching.boxes.at(0).question.text.startsWith(
        "The following problems have been found with this game :\n"
        "The sum of points for each period(1) does not equal the total(0) for Harbour Hawks"))
        << watching.boxes.at(0).question.text.toStdString();
    EXPECT_EQ(watching.boxes.at(0).question.icon, ui::Icon::Error);
    EXPECT_EQ(watching.boxes.at(0).played, "T");

    // The golden game again, after the question about the played game: the
    // export's file is made, and no upload site is configured.
    watching.boxes.clear();
    watching.answerText(writeFile("golden.Tavrix", readAll(QStringLiteral(TAVRIX_GOLDEN_DIR "/tavrix_game.txt"))));
    watching.answer(ui::Button::Yes, "already been flagged as played");
    EXPECT_TRUE(ImportTavrixGameFileOfPicker());
    EXPECT_TRUE(watching.boxes.isEmpty()) << watching.boxes.first().question.text.toStdString();
    EXPECT_FALSE(MakeTavrixGameFile(Match));
    EXPECT_EQ(watching.pending(), 0);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("5001 Harbour Hawks vs Valley Vipers.txt")));
    ASSERT_EQ(watching.boxes.size(), 1);
    EXPECT_EQ(watching.boxes.at(0).question.text,
              "No Tavrix website has been configured for uploading these files to, please do this from Workstation "
              "Configuration -->  Paths. The path and name of the created match file has been added to the clipboard "
              "for pasting in the Tavrix Upload site");
    EXPECT_EQ(watching.boxes.at(0).question.icon, ui::Icon::Error);
}
