#pragma once
// Errors of the data layer.
//
// Every failure the database engine reports is thrown as a DbError that keeps
// the engine's complete message text (all lines of its status vector, as the
// engine formats them), the SQLCODE, the first GDS error code and the SQLSTATE.
// Failures the layer itself detects (an unknown parameter name, a value that
// does not convert, a record changed by another user) are DbErrors too, with
// sqlCode() and gdsCode() 0. Nothing is swallowed: only destructors, which must
// not throw, log a failure with qWarning instead.

#include <QString>
#include <stdexcept>

namespace pennant::db {

class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, int sqlCode = 0, long long gdsCode = 0,
                     const QString &sqlState = {});

    // The full message; for engine failures the engine's own text, preceded by
    // a line naming what the layer was doing when that helps (e.g. the SQL).
    QString message() const { return m_message; }
    int sqlCode() const { return m_sqlCode; }        // e.g. -104 for a syntax error; 0 when not from the engine
    long long gdsCode() const { return m_gdsCode; }  // e.g. 335544569 (isc_dsql_error); 0 when not from the engine
    QString sqlState() const { return m_sqlState; }  // five characters, e.g. "42000"; empty when not from the engine

    bool isFromEngine() const { return m_gdsCode != 0; }

private:
    QString m_message;
    int m_sqlCode;
    long long m_gdsCode;
    QString m_sqlState;
};

// True when the engine refused the statement itself, its text or the values
// it computed: a syntax error, an unknown table, column or function, an
// arithmetic or conversion error, a singleton select of several rows
// (SQLSTATE classes 07, 21, 22, 39 and 42). Such a failure is the fault of a
// configured expression (a statistic snippet, a ladder formula) and may be
// answered with that expression's fallback. A lock, an update conflict, a
// refused write, a lost connection or a failure of the layer is never one:
// those must reach the caller.
bool isStatementFault(const DbError &error);

} // namespace pennant::db
