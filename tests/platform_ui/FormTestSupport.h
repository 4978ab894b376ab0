#pragma once
// Shared by the tests of the form foundation: a copy of the built template
// database with a small table holding a field of every kind; statements run
// through the test statements (TestSql.h).

#include "TestDatabase.h"
#include "TestSql.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QLocale>
#include <gtest/gtest.h>

namespace pennant::test {

// The template database plus table CASES:
//   ID 1: every field set; ID 2: every field NULL but the key;
//   ID 3: the empty date of old data (30/12/1899) and a time of day kept in STAMP.
class FormDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        db::Connection &c = database.connection();
        exec(c, "create table CASES (ID integer not null primary key, NAME varchar(10), FLAG TF_BOOLEAN, "
                "BORN date, AMOUNT numeric(9,2), COUNTS integer, SPORT integer, STAMP timestamp, "
                "RATE double precision, NOTE blob sub_type text, SEX varchar(1))");
        exec(c, "insert into CASES values (1, 'Eagles', 'T', '2024-03-01', 1234.5, 7, 1, "
                "'2024-03-01 14:30:00', 0.25, 'Long text', 'W')");
        exec(c, "insert into CASES (ID) values (2)");
        exec(c, "insert into CASES (ID, NAME, FLAG, BORN, STAMP) values (3, 'Hawks', 'F', '1899-12-30', "
                "'2020-05-06 07:08:00')");
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    db::Connection &conn() { return database.connection(); }

    TestDatabase database{TestDatabase::Kind::Template};
};

} // namespace pennant::test
