// Merging two records of one person: the kept record filled, the rows of the
// merged member moved or dropped where the kept member holds the same row,
// the merge recorded, and all of it one action.

#include "MemberFixture.h"

#include <core/ErrorBox.h>
#include <members/MemberMerge.h>

#include <QBuffer>
#include <QImage>

namespace pennant::testing {
namespace {

QByteArray pngPicture(Qt::GlobalColor colour)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class MemberMerge : public MemberTest {
protected:
    static constexpr int Kept = 1, Merged = 2;

    // Two "John Smith" records sharing a team, a game, a group, a match to
    // officiate and a club, each with rows of its own besides.
    void twoJohnSmiths()
    {
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, NOTES, ONLINEID, TELEPHONE)"
             " values (1, 'Smith', 'John', 1, 'A', 500, null)");
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, NOTES, ONLINEID, DATE_OF_BIRTH, TELEPHONE)"
             " values (2, 'Smithe', 'Johnny', 1, 'B', 0, '1990-05-01', '555 1234')");
        // Registrations: the same team of competition 100, and one in team 11 only the merged member has.
        addRegistration(Kept, 10, 100, "7");
        addRegistration(Merged, 10, 100, "9");
        addRegistration(Merged, 11, 100, "4");
        // Game lines: both in match 1000 for team 10 (each with its statistic), the merged member in 1001 too.
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1) values (1000, 1, 10, 3)");
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1) values (1000, 2, 10, 8)");
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1) values (1001, 2, 10, 5)");
        // Groups: both in group 5, the merged member in 6; club 2 (an entity of type 1) in group 5.
        for (const auto &[entity, type, category] : {std::tuple{1, 4, 5}, {2, 4, 5}, {2, 4, 6}, {2, 1, 5}})
            exec("insert into GROUPMEMBERS (ENTITYID, ENTITYTYPE, CATEGORYID) values (?, ?, ?)",
                 {entity, type, category});
        // Officiating: both in match 1000 (two places), the merged member in 1001.
        for (const auto &[match, no, umpire] : {std::tuple{1000, 1, 1}, {1000, 2, 2}, {1001, 1, 2}})
            exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID) values (?, 1, ?, ?)",
                 {match, no, umpire});
        // Clubs: X (30) past for the kept member and current for the merged one; Y (31) current for both.
        for (const auto &[id, player, club, status] :
             {std::tuple{1, 1, 30, 0}, {2, 2, 30, 1}, {3, 1, 31, 1}, {4, 2, 31, 1}})
            exec("insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID, RECSTATUS) values (?, ?, ?, ?)",
                 {id, player, club, status});
        // Rows no other member holds: a permit, a tribunal record, season statistics.
        exec("insert into PERMITS (PERMITID, PLAYERID, CLUBID) values (1, 2, 30)");
        exec("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID) values (2, 10, 100)");
    }

    void addPhoto(int playerId, Qt::GlobalColor colour)
    {
        exec("insert into PLAYERPHOTO (PLAYER_ID, PHOTO, IMAGETYPE) values (?, ?, 5)", {playerId, pngPicture(colour)});
    }

    // What a merge may touch, as one text per table (to see that nothing changed).
    QStringList everything()
    {
        QStringList all;
        for (const char *sql :
             {"select PLAYER_ID || '|' || SURNAME || '|' || coalesce(DATE_OF_BIRTH, '') || '|' || RECSTATUS || '|' ||"
              " coalesce(NOTES, '') from PLAYRAW where PLAYER_ID > 0 order by 1",
              "select PLAYER_ID || '|' || TEAM_ID || '|' || RECSTATUS from REGPLAY order by 1",
              "select PLAYERID || '|' || MATCHID || '|' || STAT1 from GAMEPLAYERS order by 1",
              "select ENTITYID || '|' || ENTITYTYPE || '|' || CATEGORYID from GROUPMEMBERS order by 1",
              "select MATCHID || '|' || UMPIRENO || '|' || UMPIREID from MATCHUMPIRES order by 1",
              "select MEMBERCLUB_ID || '|' || PLAYER_ID || '|' || RECSTATUS from MEMBERCLUBS order by 1",
              "select PERMITID || '|' || PLAYERID from PERMITS order by 1",
              "select PLAYERID || '|' || TEAMID from SEASONSTATS order by 1",
              "select count(*) from MERGEDMEMBERS"})
            all << column(QString::fromLatin1(sql)).join(QLatin1Char(','));
        return all;
    }
};

TEST_F(MemberMerge, SoftMergeFoldsTheSecondJohnSmithIntoTheFirst)
{
    twoJohnSmiths();
    ASSERT_NO_THROW(members::MergeMembers(conn(), Kept, Merged, false));
    EXPECT_TRUE(dialogs.asked().isEmpty()) << errorTexts().toStdString();

    // The kept record: empty fields filled, its own values kept, memo joined,
    // the online id and upper-case names never taken.
    EXPECT_EQ(column("select SURNAME || '|' || FIRST_NAME || '|' || UPPERSURNAME || '|' || DATE_OF_BIRTH || '|' ||"
                     " TELEPHONE || '|' || ONLINEID || '|' || RECSTATUS from PLAYRAW where PLAYER_ID=1"),
              QStringList{"Smith|John|SMITH|1990-05-01|555 1234|500|1"});
    EXPECT_EQ(scalar("select NOTES from PLAYRAW where PLAYER_ID=1").toString(), "A\nB");
    // Soft: the merged record stays, marked deleted.
    EXPECT_EQ(scalar("select RECSTATUS from PLAYRAW where PLAYER_ID=2").toInt(), -1);

    // The shared registration stays with the merged member marked -1; the other moved.
    EXPECT_EQ(column("select PLAYER_ID || ':' || TEAM_ID || ':' || PLAYNO || ':' || RECSTATUS from REGPLAY"
                     " order by TEAM_ID, PLAYER_ID"),
              (QStringList{"1:10:7:1", "2:10:9:-1", "1:11:4:1"}));
    // The shared game line dropped (the kept line keeps its statistic); the other moved.
    EXPECT_EQ(column("select PLAYERID || ':' || MATCHID || ':' || cast(STAT1 as integer) from GAMEPLAYERS order by MATCHID"),
              (QStringList{"1:1000:3", "1:1001:5"}));
    // One group row for the kept member in group 5, group 6 moved; the club's row untouched.
    EXPECT_EQ(column("select ENTITYID || ':' || ENTITYTYPE || ':' || CATEGORYID from GROUPMEMBERS"
                     " order by ENTITYTYPE, CATEGORYID"),
              (QStringList{"2:1:5", "1:4:5", "1:4:6"}));
    // Officiating: the merged member's second place in match 1000 dropped, match 1001 moved.
    EXPECT_EQ(column("select MATCHID || ':' || UMPIRENO || ':' || UMPIREID from MATCHUMPIRES order by MATCHID"),
              (QStringList{"1000:1:1", "1001:1:1"}));
    // Club X past and current both kept; club Y current twice: the merged row marked -1.
    EXPECT_EQ(column("select MEMBERCLUB_ID || ':' || PLAYER_ID || ':' || CLUB_ID || ':' || RECSTATUS"
                     " from MEMBERCLUBS where MEMBERCLUB_ID > 0 order by MEMBERCLUB_ID"),
              (QStringList{"1:1:30:0", "2:1:30:1", "3:1:31:1", "4:2:31:-1"}));
    EXPECT_EQ(column("select PLAYERID from PERMITS"), QStringList{"1"});
    EXPECT_EQ(scalar("select count(*) from SEASONSTATS where PLAYERID=2").toInt(), 0);
    // The merged member had no online id (0), the kept one 500.
    EXPECT_EQ(column("select coalesce(ONLINEIDFROM, -1) || ':' || ONLINEIDTO || ':' || PLAYERIDFROM || ':' ||"
                     " PLAYERIDTO from MERGEDMEMBERS"),
              QStringList{"-1:500:2:1"});
}

TEST_F(MemberMerge, HardMergeRemovesTheMergedRecordAndItsClashingRows)
{
    twoJohnSmiths();
    exec("update PLAYRAW set ONLINEID=null where PLAYER_ID=1");
    exec("update PLAYRAW set ONLINEID=777 where PLAYER_ID=2");
    ASSERT_NO_THROW(members::MergeMembers(conn(), Kept, Merged, true));
    EXPECT_EQ(scalar("select count(*) from PLAYRAW where PLAYER_ID=2").toInt(), 0);
    EXPECT_TRUE(scalar("select ONLINEID from PLAYRAW where PLAYER_ID=1").isNull());
    EXPECT_EQ(column("select PLAYER_ID || ':' || TEAM_ID from REGPLAY order by TEAM_ID"),
              (QStringList{"1:10", "1:11"}));
    EXPECT_EQ(column("select PLAYER_ID || ':' || CLUB_ID || ':' || RECSTATUS from MEMBERCLUBS where MEMBERCLUB_ID > 0"
                     " order by MEMBERCLUB_ID"),
              (QStringList{"1:30:0", "1:30:1", "1:31:1"}));
    EXPECT_EQ(column("select ONLINEIDFROM || ':' || coalesce(ONLINEIDTO, -1) from MERGEDMEMBERS"),
              QStringList{"777:-1"});
    // Nothing points to the merged member any more.
    for (const char *sql : {"select count(*) from GAMEPLAYERS where PLAYERID=2",
                            "select count(*) from GROUPMEMBERS where ENTITYID=2 and ENTITYTYPE=4",
                            "select count(*) from MATCHUMPIRES where UMPIREID=2",
                            "select count(*) from REGPLAY where PLAYER_ID=2"})
        EXPECT_EQ(scalar(QString::fromLatin1(sql)).toInt(), 0) << sql;
}

TEST_F(MemberMerge, MemoTextsAndPhotos)
{
    struct Case {
        const char *name;
        QVariant keptNotes, mergedNotes;
        bool keptPhoto, mergedPhoto;
        const char *notes;
        const char *photoOwners; // rows of PLAYERPHOTO after the merge: owner:colour
    };
    const Case cases[] = {
        {"both empty", QVariant(), QVariant(), false, false, "\n", ""},
        {"kept only", "A", QVariant(), false, false, "A\n", ""},
        {"kept has no photo", QVariant(), "B", false, true, "\nB", "1:blue"},
        {"both have one", QVariant(), QVariant(), true, true, "\n", "1:red"},
        {"kept only has one", QVariant(), QVariant(), true, false, "\n", "1:red"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from PLAYERPHOTO");
        exec("delete from PLAYRAW where PLAYER_ID in (1, 2)");
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, NOTES) values (1, 'Smith', 'John', ?)", {c.keptNotes});
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, NOTES) values (2, 'Smith', 'John', ?)",
             {c.mergedNotes});
        if (c.keptPhoto)
            addPhoto(Kept, Qt::red);
        if (c.mergedPhoto)
            addPhoto(Merged, Qt::blue);
        ASSERT_NO_THROW(members::MergeMembers(conn(), Kept, Merged, true));
        EXPECT_EQ(scalar("select NOTES from PLAYRAW where PLAYER_ID=1").toString(), QString::fromLatin1(c.notes));
        QStringList photos;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select PLAYER_ID, PHOTO from PLAYERPHOTO order by PLAYER_ID");
        for (q.open(); !q.eof(); q.next()) {
            const QImage image = QImage::fromData(q.asBytes(1));
            photos << QString::number(q.asInt(0)) + (image.pixelColor(0, 0) == QColor(Qt::red) ? ":red" : ":blue");
        }
        EXPECT_EQ(photos.join(QLatin1Char(',')), QString::fromLatin1(c.photoOwners));
    }
}

TEST_F(MemberMerge, AFailingStepChangesNothingAndRaisesTheError)
{
    twoJohnSmiths();
    const QStringList before = everything();
    failUpdatesOf("PERMITS"); // the move of the merged member's permits fails
    QString error;
    try {
        members::MergeMembers(conn(), Kept, Merged, false);
        ADD_FAILURE() << "the merge did not raise";
    } catch (const std::exception &e) {
        error = FailureMessage(e);
    }
    EXPECT_TRUE(error.contains("injected failure")) << error.toStdString();
    EXPECT_EQ(everything(), before);
    EXPECT_TRUE(dialogs.asked().isEmpty()) << errorTexts().toStdString();  // the window shows it
}

TEST_F(MemberMerge, AMemberIsNeverMergedIntoItselfOrIntoNobody)
{
    twoJohnSmiths();
    const QStringList before = everything();
    for (const auto &[keep, merge] : {std::pair{1, 1}, {1, 99}, {99, 2}}) {
        EXPECT_ANY_THROW(members::MergeMembers(conn(), keep, merge, true)) << keep << ">" << merge;
    }
    EXPECT_EQ(everything(), before);
}

} // namespace
} // namespace pennant::testing
