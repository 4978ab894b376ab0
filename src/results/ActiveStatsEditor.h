#pragma once
// Which of its sport's statistic definitions a competition uses for one kind
// of statistic (-4 player game, -5 team game, -6 player round top-N lists,
// -7 player season, -8 team season), in which order and with which options:
// the competition's ACTIVESTATS rows of that kind.
//
// Active holds the rows in their display order (fields COMPID, CODETYPE,
// CODEID, CODENAME, CODEABBREV, DATATYPE, FIELDSIZE, CNVCODE, UNIQUEID,
// DISPLAYORDER, DISPLAYNO, DISPLAYNAME, CALC, UPLOADTOWEB, SEASONSTATSQL,
// DEFAULTSORT, SORTDIR, and for kinds -4 and -5 FORMULA: the formula with
// each statistic as {abbreviation}); Inactive the sport's other definitions of the kind
// (UNIQUEID, CODEID, CODENAME, CODEABBREV, CNVCODE, CALCULATED,
// SEASONSTATSQL). Both are read-only lists, read again after every command.
//
// Every command is one transaction of its own, committed at once; a failure
// keeps nothing, the lists show what the database holds and the failure is
// thrown, named for the work ("updating stats", "updating stat order",
// "updating active stats"). Adding and removing renumber the display order 0, 1, 2, ... in the
// same transaction and set Changed. Questions go through the dialogs service.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>

#include <QList>
#include <QString>

namespace pennant::results {

class TActiveStatsEditor
{
public:
    explicit TActiveStatsEditor(db::Connection &conn);

    // Reads the competition's sport and opens both lists.
    void Open(int compId, int statKind);
    void Reload();

    // Rows are 0-based rows of the lists, in the order they were selected.
    bool Add(const QList<int> &inactiveRows);
    bool Remove(const QList<int> &activeRows);
    // On the current row of Active.
    bool MoveUp();
    bool MoveDown();
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    bool EditTopNo();
    bool EditDisplayName();
    bool EditDecimalPlaces();
    bool ChangeCalculatedStatus();
    bool ChangeUploadToWebStatus();
    bool SetDefaultSortField();
    bool RemoveDefaultSortField();

    // The formula of an active row with each statistic as {abbreviation}
    // (kinds -4 and -5; empty elsewhere).
    QString FormulaText(int row) const;
    // The name shown for an active row (DisplayName for kind -6).
    QString StatName(int row) const;

    int StatKind = -4;
    int CompID = 0;
    int SportID = 0;
    bool Changed = false;

    db::DataSet Active;
    db::DataSet Inactive;

private:
    template <class F> bool write(const QString &what, F &&work);
    void renumber(db::Transaction &tr);
    bool setColumn(const QString &column, const QVariant &value);
    QVariant current(const QString &field) const;
    void returnTo(int uniqueId);

    db::Connection &conn_;
    QString lang_;
};

} // namespace pennant::results
