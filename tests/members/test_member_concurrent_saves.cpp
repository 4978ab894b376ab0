// Two workstations on one server saving Member Details of the same member
// for the first time, with no photo and no player details row yet: a member
// without a photo gets no photo row, and the later save meets no key
// violation but is told that another user changed the member, writing
// nothing.
#include "FirebirdServer.h"
#include "TestSql.h"
#include "MemberFixture.h"

#include <core/MaindataModule.h>
#include <core/RecordChanged.h>
#include <members/MemberDetails.h>

#include <platform/db/DataSet.h>
#include <platform/db/RecordChangedError.h>

#include <functional>
#include <memory>

namespace pennant::testing {
namespace {

// The rows Member Details edits of one member, read as the window reads
// them (a read-only transaction; a new photo and player details row when
// there are none) and saved as its OK saves them.
struct MemberWindow
{
    MemberWindow(db::Connection &c, int playerId)
        : tr(c, db::TransactionOptions::readOnlyCommitted()), member(tr), details(tr), photo(tr)
    {
        member.setSelectSql(MemberRowSql());
        member.setUpdateTable("PLAYRAW", {"PLAYER_ID"});
        member.setParam("ID", playerId);
        member.open();
        member.edit();
        details.setSelectSql(PlayerDetailsRowSql());
        details.setUpdateTable("PLAYERDETAILS", {"PLAYER_ID"});
        details.setParam("PlayerID", playerId);
        details.open();
        if (details.isEmpty()) {
            details.append();
            details.setValue("PLAYER_ID", playerId);
        } else {
            details.edit();
        }
        photo.setSelectSql(PlayerPhotoRowSql());
        photo.setUpdateTable("PLAYERPHOTO", {"PLAYER_ID"});
        photo.setParam("Player_ID", playerId);
        photo.open();
        if (photo.isEmpty()) {
            photo.append();
            photo.setValue("PLAYER_ID", playerId);
        } else {
            photo.edit();
        }
    }
    void save()
    {
        // The window's first write starts its read-write transaction.
        tr.commit();
        tr.setOptions(db::TransactionOptions());
        tr.start();
        MemberSaveParts parts;
        parts.Transaction = &tr;
        parts.Member = &member;
        parts.PlayerDetails = &details;
        parts.Photo = &photo;
        parts.UserID = "TEST";
        db::TransactionGuard saving(tr);
        SaveMemberRows(parts);
        saving.commit();
    }
    db::Transaction tr;
    db::DataSet member, details, photo;
};

class MemberSavesOnAServer : public test::WithFirebirdServer<>
{
protected:
    void SetUp() override
    {
        WithFirebirdServer::SetUp();
        if (IsSkipped())
            return;
        database = std::make_unique<test::TestDatabase>(useSchemaTemplate());
        params = {server->location(database->path()), server->user(), server->password(), {}, 10};
        module.MainFIBDatabase.open(params);  // workstation A, and the program's counters
        b.open(params);
    }

    db::Connection &a() { return module.MainFIBDatabase; }
    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(a(), sql, params); }
    QString stored(const QString &sql, int playerId)
    {
        db::Transaction tr(a(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, sql);
        q.setParams({playerId});
        q.open();
        return q.eof() ? QStringLiteral("(none)") : q.asString(0);
    }

    std::unique_ptr<test::TestDatabase> database;
    db::ConnectionParams params;
    TMaindataModule module;
    db::Connection b;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs use{dialogs};
};

TEST_F(MemberSavesOnAServer, TheLaterFirstSaveIsToldNotRefusedByAKey)
{
    struct Case
    {
        const char *what;
        std::function<void(MemberWindow &)> atA, atB;
        const char *photos;   // PLAYERPHOTO rows of the member afterwards
    } cases[] = {
        {"both change the surname", [](MemberWindow &w) { w.member.setValue("SURNAME", "Typed at A"); },
         [](MemberWindow &w) { w.member.setValue("SURNAME", "Typed at B"); }, "0"},
        {"each changes another field", [](MemberWindow &w) { w.member.setValue("SURNAME", "Typed at A"); },
         [](MemberWindow &w) { w.member.setValue("FIRST_NAME", "Typed at B"); }, "0"},
        {"both add a photo",
         [](MemberWindow &w) {
             w.member.setValue("SURNAME", "Typed at A");
             w.photo.setValue("PHOTO", QByteArray("photo at A"));
             w.photo.setValue("IMAGETYPE", 4);
         },
         [](MemberWindow &w) {
             w.member.setValue("FIRST_NAME", "Typed at B");
             w.photo.setValue("PHOTO", QByteArray("photo at B"));
             w.photo.setValue("IMAGETYPE", 4);
         },
         "1"},
    };
    int playerId = 7000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++playerId;
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, 'Read', 'Mary', 1)",
             {playerId});
        MemberWindow atA(a(), playerId), atB(b, playerId);
        c.atA(atA);
        c.atB(atB);
        ASSERT_NO_THROW(atA.save());
        try {
            atB.save();
            ADD_FAILURE() << "B's save went through";
        } catch (const std::exception &e) {
            EXPECT_TRUE(IsRecordChanged(e)) << e.what();
            EXPECT_EQ(QString::fromUtf8(e.what()), db::RecordChangedError::text());
        }
        EXPECT_EQ(stored("select SURNAME from PLAYRAW where PLAYER_ID=?", playerId), "Typed at A");
        EXPECT_EQ(stored("select FIRST_NAME from PLAYRAW where PLAYER_ID=?", playerId), "Mary");
        EXPECT_EQ(stored("select count(*) from PLAYERDETAILS where PLAYER_ID=?", playerId), "1");
        EXPECT_EQ(stored("select count(*) from PLAYERPHOTO where PLAYER_ID=?", playerId), c.photos);
        EXPECT_EQ(stored("select cast(PHOTO as varchar(20)) from PLAYERPHOTO where PLAYER_ID=?", playerId),
                  QString(c.photos) == "1" ? "photo at A" : "(none)");
        EXPECT_EQ(stored("select count(*) from MEMACTIONS where PLAYER_ID=?", playerId), "1");

        // Read again, B's save writes.
        MemberWindow again(b, playerId);
        c.atB(again);
        EXPECT_NO_THROW(again.save());
        EXPECT_EQ(stored("select count(*) from PLAYERPHOTO where PLAYER_ID=?", playerId), c.photos);
    }
}

} // namespace
} // namespace pennant::testing
