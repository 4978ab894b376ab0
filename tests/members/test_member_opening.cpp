// The opening of the working database expires officials and accreditations
// whose end date has come, for a user with the Players and Edit rights.

#include "MemberFixture.h"
#include "ScratchSettings.h"

#include "app/DatabaseOpening.h"
#include "app/MemberWindows.h"
#include "app/OpeningHooks.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "LevelLetters.h"

namespace pennant::testing {
namespace {

class MemberOpening : public MemberTest {
protected:
    ~MemberOpening() override
    {
        Globals() = TGlobalState{};
        UserRights().Clear();
    }

    // Opens the database as a user of a level holding Areas; returns whether
    // the opening succeeded. The data are read afterwards on the test's own
    // connection.
    bool openAs(const QString &levelStr)
    {
        exec("insert into LEVELS (LEVEL_, LEVELDESC, LEVELSTR) values (77, 'Test', ?)", {levelStr});
        const QDate yesterday = QDate::currentDate().addDays(-1);
        exec("insert into OFFICIALS (OFFICIALID, ISACTIVE, ENDDATE) values (1, 'T', ?)", {yesterday});
        exec("insert into ACCREDITATIONS (ACCREDITATIONID, ISACTIVE, ENDDATE) values (1, 'T', ?)", {yesterday});
        exec("insert into ACCREDITATIONS (ACCREDITATIONID, ISACTIVE, ENDDATE) values (2, 'T', ?)",
             {QDate::currentDate().addDays(3)});

        Globals() = TGlobalState{};
        UserRights().Clear();
        TMaindataModule module;
        module.SetDatabaseName(database.path());
        OpeningHooks hooks;
        hooks.loginDialog = [](const QString &, const QString &) -> std::optional<SignedInUser> {
            return SignedInUser{QStringLiteral("tester"), QString(), 77};
        };
        InstallMemberOpeningHooks(hooks);
        bool opened = false;
        {
            TDatabaseOpening opening(module, hooks);
            opened = opening.OpenWorkingDatabase();
        }
        module.Disconnect();
        return opened;
    }

    test::ScratchSettings settings;
};

TEST_F(MemberOpening, ExpiresWithPlayersAndEditRights)
{
    ASSERT_TRUE(openAs(test::LevelGranting({raPlayers}, wkEdit))) << errorTexts().toStdString();
    EXPECT_EQ(column("select ISACTIVE from OFFICIALS"), QStringList{"F"});
    EXPECT_EQ(column("select ISACTIVE from ACCREDITATIONS order by ACCREDITATIONID"), (QStringList{"F", "T"}));
}

TEST_F(MemberOpening, WithoutThePlayersRightNothingExpires)
{
    ASSERT_TRUE(openAs(test::LevelGranting({}, wkEdit))) << errorTexts().toStdString();
    EXPECT_EQ(column("select ISACTIVE from OFFICIALS"), QStringList{"T"});
    EXPECT_EQ(column("select ISACTIVE from ACCREDITATIONS order by ACCREDITATIONID"), (QStringList{"T", "T"}));
}

} // namespace
} // namespace pennant::testing
