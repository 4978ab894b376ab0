/*
 * Fills a copy of the template database with the small rows a team test needs, one insert per
 * writing helper. SetUp signs in first, sets two program-wide defaults and adds club 5, which
 * team() and member() take when no club is named. The caller picks the ids, and competitor(),
 * registration() and match() tie the rows together by those ids.
 */
#pragma once
// The team tests: clubs, competitions, teams, members and registrations
// written straight into a copy of the template database.

#include "OrganisationFixture.h"

namespace pennant::organisation::test {

class TeamTest : public OrganisationTest {
protected:
    void SetUp() override
    {
        signInAsAdmin();
        // The base fixture puts the saved globals back when it goes, so these two settings last
        // for one test.
        Globals().Idctrl.NoClubAllowed = false;
        Globals().DefaultSportKind = 0;
        exec("insert into Clubs (Club_ID, Name, Abbreviation, RecStatus) values (5, 'Eastside', 'EAS', 1)");
    }

    struct Comp {
        int id;
        int style = 1;
        int numTeams = 0, registered = 0, numGroups = 0, perGroup = 0;
        bool started = false;
        int competitorType = 1;
    };
    void comp(const Comp &c, const char *abbrev = "AFL")
    {
        exec("insert into Comp (Comp_ID, Name, Abbreviation, Sport_ID, Sex, CompStyle, CompetitorType, Num_Teams, "
             "Teams_Registered, NumGroups, TeamsPerGroup, Started, NeedsRedraw, RecStatus) "
             "values (?, ?, ?, 1, 'Men', ?, ?, ?, ?, ?, ?, ?, 'F', 1)",
             {c.id, QStringLiteral("Competition %1").arg(c.id), QString::fromLatin1(abbrev), c.style, c.competitorType,
              c.numTeams, c.registered, c.numGroups, c.perGroup,
              c.started ? QStringLiteral("T") : QStringLiteral("F")});
    }
    void team(int id, const QString &name, int club = 5)
    {
        exec("insert into Teams (Team_ID, Name, Ladder_Name, Club_ID, RecStatus, TeamIsPlayer) values (?, ?, ?, ?, 1, 'F')",
             {id, name, name, club});
    }
    // The arguments follow how often tests set them, not the column order: number goes to
    // CompetitorNo. Group -1 is also what match() writes.
    void competitor(int compId, int teamId, int number, int status = 1, int group = -1)
    {
        exec("insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo, RecStatus) values (?, ?, ?, ?, ?)",
             {compId, teamId, group, number, status});
    }
    void member(int id, const char *surname, const char *first, int club = 5)
    {
        // A null first name is written as SQL NULL, because an empty QVariant binds as null.
        exec("insert into Playraw (Player_ID, Surname, First_Name, Club_ID, RecStatus) values (?, ?, ?, ?, 1)",
             {id, QString::fromLatin1(surname), first ? QVariant(QString::fromLatin1(first)) : QVariant(), club});
    }
    void registration(int id, int member, int teamId, int compId, const char *playNo = "1")
    {
        exec("insert into RegPlay (RegPlay_ID, Player_ID, Team_ID, Comp_ID, PlayNo, Is_Active, RecStatus) "
             "values (?, ?, ?, ?, ?, 'T', 1)",
             {id, member, teamId, compId, QString::fromLatin1(playNo)});
    }
    void match(int id, int compId, int team1, int team2)
    {
        exec("insert into Matches (Match_ID, Comp_ID, Team_1, Team_2, RoundNo, GroupNo) values (?, ?, ?, ?, 1, -1)",
             {id, compId, team1, team2});
    }
    bool asked(const QString &words) const
    {
        for (const ui::Question &q : dialogs.asked())
            if (q.text.contains(words))
                return true;
        return false;
    }
    QVariant compValue(int compId, const char *column)
    {
        // The column name is pasted in, as a parameter can carry a value but not a name.
        return scalar(QStringLiteral("select %1 from Comp where Comp_ID=?").arg(QString::fromLatin1(column)), {compId});
    }
};

} // namespace pennant::organisation::test
