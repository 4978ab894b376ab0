#pragma once
// The 3x3 event document the association sends to the federation's 3x3
// platform: its athletes, team officials, courts and tours, and the leagues
// (tournaments) of the competitions flagged for the 3x3 upload with their
// categories, divisions, teams, rounds, groups and games.
//
//   TTavrix3on3Upload upload(conn, "club", lastSync, password, false);
//   post(... upload.Document ...);
//
// Athletes, courts, team members and games go only when they changed since
// the last synchronisation (or have no federation id yet), unless full data
// is asked for. The password travels as its lower-case MD5 digest. The whole
// document is read in one read-only snapshot; a database error raises out of
// the constructor and no document is made.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace pennant::db {
class Connection;
class Transaction;
} // namespace pennant::db

namespace pennant::sync {

class TTavrix3on3Upload
{
public:
    // Now: the time stamped on the document (the current time when invalid).
    TTavrix3on3Upload(db::Connection &connection, const QString &userName, const QDateTime &lastSyncTime,
                      const QString &password, bool fullData, const QDateTime &now = {});
    // The same read in the caller's transaction, which sees what the caller
    // wrote and has not committed yet.
    TTavrix3on3Upload(db::Transaction &tr, const QString &userName, const QDateTime &lastSyncTime,
                      const QString &password, bool fullData, const QDateTime &now = {});

    QString Document;

    // "(" + ids + ")" of the flagged competitions and of their leagues; "(-1)" when none.
    static QString CompetitionIDList(db::Connection &connection);
    static QString TournamentIDList(db::Connection &connection);
    // "DELETE" for record status 0 and -1, else "UPDATE".
    static QString ImportTypeFor(int recstatus);
    // "YYYYMMDD"; empty for no date and for 30/12/1899.
    static QString FormatXmlDate(const QDate &date);
    // The "Season" of a tournament from its start and end dates ("YYYYMMDD" or empty).
    static QString SeasonText(const QString &startDate, const QString &endDate);

private:
    struct Statements;
    void build(db::Connection &connection, Statements &s, const QDateTime &now);
    QString userName_, password_;
    QDateTime lastSync_;
    bool fullData_ = false;
};

} // namespace pennant::sync
