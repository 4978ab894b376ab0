#pragma once
// Clearance tests: a copy of the template database opened by the main data
// module (keys and mail lookups read it), scripted dialogs, and a small
// association: clubs 10 "Kew Hawks" and 11 "Ryde Rovers" with a team each,
// other association 50 "Coastal League" (club 60 "Seaside"), member 100
// Jane Citizen of club 10 with a registration in each club's team.

#include "MemberFixture.h"
#include "TestSql.h"

#include "core/GlobalState.h"
#include "core/MaindataModule.h"

#include <platform/db/DataSet.h>

#include <QLocale>

#include <memory>

namespace pennant::testing {

class ClearanceTest : public ::testing::Test {
protected:
    ClearanceTest() : saved_(Globals()), database(useSchemaTemplate()), useDialogs(dialogs)
    {
        QLocale::setDefault(QLocale::c());
        module.MainFIBDatabase.open(database.params());
        exec("update IDCTRL set REGISTRATION_NAME = 'Metro Netball', REAL_REGISTRATION_NAME = 'Metro Netball Inc', "
             "INTERNAL_TIME_LIMIT = 10, WORKING = 'T', JUNIORAGE = 18, JUNIORDATE = '2024-06-30', "
             "INTERNALCLEARANCEINSTRUCT = 'Answer within ten days.', INWARDCLEARANCEINSTRUCTIO = 'Send the form.', "
             "OUTWARDCLEARANCEINST = 'Reply by fax.', ASSOCIATIONEMAIL = 'office@metro.example', CCEMAIL = 'T'");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS, INTERNET, EMAIL2, FACSIMILE) "
             "values (10, 'Kew Hawks', 1, 'hawks@kew.example', 'sec@kew.example', '03 9000 1010')");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS, INTERNET, FACSIMILE) "
             "values (11, 'Ryde Rovers', 1, 'rovers@ryde.example', '02 9000 1111')");
        exec("insert into TEAMS (TEAM_ID, CLUB_ID, NAME) values (20, 10, 'Hawks A')");
        exec("insert into TEAMS (TEAM_ID, CLUB_ID, NAME) values (21, 11, 'Rovers A')");
        exec("insert into TRANSFERLEAGUES (ID, NAME, INTERNET, FACSIMILE, TRANSFERLIMIT, WORKINGDAYS) "
             "values (50, 'Coastal League', 'clear@coastal.example', '07 5000 5050', 5, 'T')");
        exec("insert into TRANSFERCLUBS (CLUB_ID, NAME, LEAGUE_ID) values (60, 'Seaside', 50)");
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, IS_ACTIVE, DATE_OF_BIRTH, "
             "NATIONALID) values (100, 'Citizen', 'Jane', 1, 'T', '1990-05-04', 'NAT-77')");
        exec("insert into PLAYERDETAILS (PLAYER_ID, SENIOR, JUNIOR) values (100, 'T', 'F')");
        exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (100, 10, 1)");
        exec("insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS, IS_ACTIVE) values (100, 20, 1, 1, 'T')");
        exec("insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS, IS_ACTIVE) values (100, 21, 1, 1, 'T')");
    }
    ~ClearanceTest() override
    {
        Globals() = saved_;
        QLocale::setDefault(QLocale::system());
    }

    db::Connection &conn() { return module.MainFIBDatabase; }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }
    QString text(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toString(); }
    // Every text the dialogs were asked to show, one per line.
    QString errorTexts() const
    {
        QStringList t;
        for (const auto &q : dialogs.asked())
            t << q.text;
        return t.join(QLatin1Char('\n'));
    }

    // A clearance row: ID, kind, decision, member, source, destination and
    // the other association; the rest as the test sets it afterwards.
    void addClearance(int id, int kind, int status, const QVariant &playerId, const QVariant &source,
                      const QVariant &destination, const QVariant &toFrom = {}, const QDate &application = {2024, 3, 1})
    {
        exec("insert into CLEARANC (ID, CTYPE, CSTATUS, PLAYER_ID, SOURCE, DESTINATION, TOFROM, TOFROMCLUB, "
             "APPLICATION_DATE, FIRST_NAME, SURNAME, REASON, STATUS, RECSTATUS, INARCHIVE) "
             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Jane', 'Citizen', 'Moved house', '1st Application', 1, 'F')",
             {id, kind, status, playerId, source, destination, toFrom, toFrom.isNull() ? QVariant() : QVariant(60),
              application});
    }

    // The clearance row open in Tr (edit state when Edit).
    std::unique_ptr<db::DataSet> openClearance(db::Transaction &tr, int id, bool edit = true)
    {
        auto ds = std::make_unique<db::DataSet>(tr);
        ds->setSelectSql(QStringLiteral("Select * from Clearanc where ID=:ID"));
        ds->setUpdateTable(QStringLiteral("CLEARANC"), {QStringLiteral("ID")});
        ds->setParam(QStringLiteral("ID"), id);
        ds->open();
        if (edit)
            ds->edit();
        return ds;
    }

    TGlobalState saved_;
    test::TestDatabase database;
    TMaindataModule module;  // after the database: goes before its file
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
};

} // namespace pennant::testing
