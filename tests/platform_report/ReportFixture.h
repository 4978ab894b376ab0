#pragma once
// A report test's scratch folder and database: a copy of the built template
// with a 10-team competition whose rounds fall in February, March and April
// 2008, and a handful of members.

#include "TestDatabase.h"

#include <platform/archive/Zip.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace pennant::test {

struct FixtureMatch {
    int id;
    int round;
    int home;
    int away;
    QDate date;
};

// Rounds 0 to 6, five matches each; round 0 on 23/02/2008, rounds 1 to 5 on
// the Saturdays of March 2008, round 6 on 05/04/2008.
inline QList<FixtureMatch> fixtureMatches()
{
    QList<FixtureMatch> out;
    int id = 1;
    for (int r = 0; r <= 6; ++r) {
        const QDate date = QDate(2008, 2, 23).addDays(7 * r);
        for (int k = 0; k < 5; ++k)
            out.append({id++, r, 1 + (r + k) % 10, 1 + (r + 9 - k) % 10, date});
    }
    return out;
}

struct FixtureMember {
    int id;
    QString surname;
    QString firstName;
    QString middleName; // empty: null
    QString umpire;     // 'T' or 'F'
    int birthDaysAgo;
};

inline QList<FixtureMember> fixtureMembers()
{
    return {{1, QStringLiteral("O'Brien"), QStringLiteral("Pat"), {}, QStringLiteral("T"), 3},
            {2, QStringLiteral("Smith"), QStringLiteral("Anne"), QStringLiteral("Jane"), QStringLiteral("F"), 30},
            {3, QStringLiteral("obrien"), QStringLiteral("Sean"), QStringLiteral("Paul"), QStringLiteral("T"), 10000},
            {4, QStringLiteral("Brown"), QStringLiteral("Kim"), {}, QStringLiteral("F"), 0}};
}

inline void seedFixture(db::Connection &conn)
{
    db::Transaction tr(conn);
    db::Query comp(tr, QStringLiteral("insert into COMP (COMP_ID, NAME) values (1, 'Open 2008')"));
    comp.execute();
    db::Query team(tr, QStringLiteral("insert into TEAMS (TEAM_ID, COMP_ID, NAME) values (:ID, 1, :NAME)"));
    for (int t = 1; t <= 10; ++t) {
        team.setParam(QStringLiteral("ID"), t);
        team.setParam(QStringLiteral("NAME"), QStringLiteral("Team %1").arg(t));
        team.execute();
    }
    db::Query match(tr, QStringLiteral("insert into MATCHES (MATCH_ID, COMP_ID, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE) "
                                       "values (:ID, 1, :R, :H, :A, :D)"));
    for (const FixtureMatch &m : fixtureMatches()) {
        match.setParams({m.id, m.round, m.home, m.away, m.date});
        match.execute();
    }
    db::Query member(tr, QStringLiteral("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, MIDDLENAME, UMPIRE, "
                                        "DATE_OF_BIRTH) values (:ID, :S, :F, :M, :U, :B)"));
    for (const FixtureMember &p : fixtureMembers()) {
        member.setParams({p.id, p.surname, p.firstName, p.middleName.isEmpty() ? QVariant() : QVariant(p.middleName),
                          p.umpire, QDate::currentDate().addDays(-p.birthDaysAgo)});
        member.execute();
    }
    tr.commit();
}

inline void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
}

inline QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The text of a PDF file exactly as pdftotext reads it: a ligature drawn as
// one glyph (an "fi") stays its one character (U+FB01), so a test sees it.
inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The document part of a Word file ("word/document.xml"); empty when the
// package cannot be read.
inline QByteArray docxDocument(const QString &path)
{
    archive::ZipReader zip;
    archive::ZipError error;
    QByteArray body;
    if (!zip.open(path, &error))
        return body;
    for (const archive::ZipEntry &e : zip.entries())
        if (e.name == QLatin1String("word/document.xml"))
            (void)zip.read(e.index, &body, &error);
    return body;
}

// The fixture list: match, date, home team; the home team is the joined team.
inline const char *kMatchListTemplate = R"(# matches with their home team
[report]
title = Match List
comments = Every match with its home team.
table = MATCHES m
table = TEAMS t
from = MATCHES m join TEAMS t on t.TEAM_ID = m.TEAM_1
order = {Matches.Match_ID}

[section PageHeader]
type = pageheader
height = 30

[object Title]
kind = 1
field = 4
source = ReportTitle
left = 0
top = 0
width = 400
height = 20
font = Sans, 14, bold

[section Details]
type = details
height = 14

[object MatchID]
kind = 1
field = 1
source = {Matches.Match_ID}
heading = Match
left = 0
top = 0
width = 50
height = 14

[object MatchDate]
kind = 1
field = 1
source = {Matches.Match_Date}
heading = Date
left = 60
top = 0
width = 80
height = 14

[object HomeTeam]
kind = 1
field = 1
source = {Teams.Name}
heading = Home Team
left = 150
top = 0
width = 120
height = 14

[section Footer]
type = reportfooter
height = 20

[object MatchCount]
kind = 1
field = 3
source = count
left = 0
top = 0
width = 100
height = 14
)";

// The member list.
inline const char *kMemberListTemplate = R"([report]
title = Member List
table = PLAYRAW p
from = PLAYRAW p
where = p.PLAYER_ID > 0
order = {Playraw.Player_ID}

[section Details]
type = details
height = 14

[object PlayerID]
kind = 1
field = 1
source = {Playraw.Player_ID}
left = 0
top = 0
width = 40
height = 14

[object Surname]
kind = 1
field = 1
source = {Playraw.Surname}
left = 50
top = 0
width = 120
height = 14
)";

} // namespace pennant::test
