#pragma once
// Venue clashes on the picker's league (comp 90, duration 90 minutes), all on
// 13/04/2024: at the "Oval" matches 9001 (10:00-11:30) and 9002 (11:00-12:30)
// overlap, and 9004 (14:00-15:00) lies inside 9003 (13:00-16:00); at the
// "Park" match 9005 plays alone at 10:00. A week later, 9006 and 9007 clash
// at the Oval at 10:00.
#include "PickerFixture.h"

#include <QTime>

namespace pennant::testing {

class ClashTest : public PickerTest
{
protected:
    static constexpr int Oval = 801, Park = 802;
    static inline const QDate Day{2024, 4, 13};

    ClashTest()
    {
        exec("update COMP set MATCHDURATION=90 where COMP_ID=?", {League});
        addGround(Oval, "Oval", "OV");
        addGround(Park, "Park", "PK");
        place(9001, Oval, {10, 0}, {11, 30});
        place(9002, Oval, {11, 0}, {12, 30});
        place(9003, Oval, {13, 0}, {16, 0});
        place(9004, Oval, {14, 0}, {15, 0});
        addMatch(9005, League, 1, -1, 901, 904);
        place(9005, Park, {10, 0}, {11, 30});
        addMatch(9006, League, 2, -1, 902, 903);
        addMatch(9007, League, 2, -1, 901, 904);
        place(9006, Oval, {10, 0}, {11, 30}, Day.addDays(7));
        place(9007, Oval, {10, 0}, {11, 30}, Day.addDays(7));
    }

    void addGround(int id, const QString &name, const QString &abbreviation)
    {
        exec("insert into GROUNDS (GROUND_ID, PARENTID, NAME, ABBREVIATION, RECSTATUS) values (?, ?, ?, ?, 1)",
             {id, id, name, abbreviation});
    }
    void place(int match, int ground, const QTime &start, const QTime &end, const QDate &date = Day)
    {
        exec("update MATCHES set GROUND_ID=?, MATCH_TIME=?, ENDTIME=?, MATCH_DATE=? where MATCH_ID=?",
             {ground, start, end, date, match});
    }
    QStringList storedPairs()
    {
        return rows("select MATCHID1 || '-' || MATCHID2 from CLASHES order by 1");
    }
};

} // namespace pennant::testing
