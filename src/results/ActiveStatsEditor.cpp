/*
 * Keeps one competition's ACTIVESTATS rows of one kind, with two lists between which statistics
 * can be moved, reordered and adjusted. Open must come first: it sets the kind, competition, sport
 * and language on which the queries and the later commands rely. A command takes the current or
 * selected rows from the lists, asks the user where needed, and hands its SQL to write. That runs
 * the SQL in a transaction, reads both lists again and puts the cursor back on the same statistic,
 * so the lists follow the database and are not edited themselves.
 */
#include "results/ActiveStatsEditor.h"

#include "core/ChooseOption.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/RecordChanged.h"
#include "core/Rights.h"
#include "fixtures/FixtureQueries.h"
#include "ladders/StatValues.h"

#include <platform/db/Query.h>
#include <platform/db/RecordChangedError.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

namespace pennant::results {

namespace {

// The flag columns hold text, so surrounding blanks and a lower-case letter are accepted; null
// becomes an empty string and counts as off.
bool isTrue(const QVariant &v)
{
    return v.toString().trimmed().toUpper() == QLatin1String("T");
}

} // namespace

// Both lists read through read-only options of their own, while the commands write through conn_.
// That is a reference, so the connection must outlive this object.
TActiveStatsEditor::TActiveStatsEditor(db::Connection &conn)
    : Active(conn, db::TransactionOptions::readOnlyCommitted()),
      Inactive(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn)
{
    Active.setName(QStringLiteral("FIBCodesQuery"));
    Inactive.setName(QStringLiteral("FIBInactiveStatsQuery"));
    Active.setUpdateMode(db::UpdateMode::ReadOnly);
    Inactive.setUpdateMode(db::UpdateMode::ReadOnly);
}

// Can be called again for another competition or kind: the SQL, the calculated column and Changed
// are all set anew.
void TActiveStatsEditor::Open(int compId, int statKind)
{
    CompID = compId;
    StatKind = statKind;
    Changed = false;
    // Needed before the SQL is built, because the code becomes part of column names: a code of EN
    // gives Coalesce(d.Name_EN,d.Name), which falls back to the base name where the translation is
    // null.
    lang_ = LanguageCode(Globals().InterfaceLanguage);
    SportID = fixtures::GetCompFieldValue(conn_, compId, QStringLiteral("Sport_ID")).toInt();
    Active.setSelectSql(
        QStringLiteral("Select d1.CompID,d1.CodeType,d1.CodeID,Coalesce(d.Name_%1,d.Name) as Codename,"
                       "Coalesce(d.Abbrev_%1,d.abbrev) as CodeAbbrev,d.datatype,d.Fieldsize,d.CnvCode,d1.UniqueID,"
                       "d1.displayorder,d1.DisplayNo,d1.DisplayName,d1.Calc,d1.UploadtoWeb,d.SeasonStatSQL,"
                       "d1.DefaultSort,d1.SortDir from Statcodes d join activestats d1 on d.UniqueID=d1.Uniqueid "
                       "join Comp d2 on d.SportID=d2.Sport_ID and d1.CompID=d2.Comp_ID where d.codetype=:K and "
                       "d1.Compid=:C order by d1.Displayorder")
            .arg(lang_));
    // The subquery takes out the definitions the competition already uses for this kind. K occurs
    // twice in the text but is set once, by name, in Reload.
    Inactive.setSelectSql(
        QStringLiteral("Select UniqueID,CodeID,Coalesce(Name_%1,Name) as Codename,Coalesce(Abbrev_%1,abbrev) as "
                       "CodeAbbrev,CnvCode,Calculated,SeasonStatSQL from StatCodes where CodeType=:K and "
                       "SportID=:S and UniqueID not in (Select d1.UniqueID from Statcodes d join activestats d1 on "
                       "d.UniqueID=d1.UniqueID join Comp d2 on d2.Comp_ID=d1.CompID and d.SportID=d2.Sport_ID "
                       "where d.codetype=:K and d1.Compid=:C) order by CodeID")
            .arg(lang_));
    Active.close();
    // Kinds -4 and -5 get a FORMULA column worked out row by row. The function reaches SportID,
    // StatKind and lang_ through this, so it uses their values at the time of the calculation. For
    // other kinds the empty call replaces the column an earlier Open may have set.
    if (StatKind == -4 || StatKind == -5)
        Active.setCalculatedFields(
            {QStringLiteral("FORMULA")},
            [this](db::CalcRow &r) {
                const QString formula = r.value(QStringLiteral("SEASONSTATSQL")).toString();
                if (formula.isEmpty())
                    return;
                r.setValue(QStringLiteral("FORMULA"), db::readOnly(conn_, [&](db::Transaction &tr) {
                               return StatFormulaToAbbrevs(tr, formula, SportID, StatKind, QStringLiteral("{}"), lang_);
                           }));
            },
            db::FieldType::VarChar, 1000);
    else
        Active.setCalculatedFields({}, {});
    Reload();
}

// The parameters are set again from the fields each time, so a change of CompID or StatKind takes
// effect here, but the SQL and SportID stay as Open left them.
void TActiveStatsEditor::Reload()
{
    Active.close();
    Active.setParam(QStringLiteral("K"), StatKind);
    Active.setParam(QStringLiteral("C"), CompID);
    Active.open();
    Inactive.close();
    Inactive.setParam(QStringLiteral("K"), StatKind);
    Inactive.setParam(QStringLiteral("S"), SportID);
    Inactive.setParam(QStringLiteral("C"), CompID);
    Inactive.open();
}

// recNo counts from 1. Without a current row the result is an invalid QVariant, which toInt turns
// into 0 and toString into empty text.
QVariant TActiveStatsEditor::current(const QString &field) const
{
    return Active.recNo() > 0 ? Active.value(field) : QVariant();
}

// Goes by UniqueID and not by position, because adding, removing or moving can shift the rows.
void TActiveStatsEditor::returnTo(int uniqueId)
{
    Active.locate(QStringLiteral("UNIQUEID"), uniqueId);
}

// Runs work in one transaction and then brings the lists up to date. True means that work ended
// without an exception, not that a row was altered. A record changed by another user gives false;
// any other standard exception leaves as a NamedFailure that carries what.
template <class F> bool TActiveStatsEditor::write(const QString &what, F &&work)
{
    // Taken before the work, because Reload reopens Active and the cursor has to be found again.
    const int keep = current(QStringLiteral("UNIQUEID")).toInt();
    try {
        db::inAction(conn_, work);
    } catch (const std::exception &e) {
        // Another user changed the statistic since the list was read:
        // nothing was written. Reload shows what it holds now.
        if (IsRecordChanged(e)) {
            // If the user declines, the lists keep the old values, and another guarded edit of the
            // same column would still compare with the outdated one.
            if (AskReloadChangedRecord()) {
                Reload();
                returnTo(keep);
            }
            return false;
        }
        // The lists show what the database holds before the failure leaves.
        const NamedFailure failure(what, FailureMessage(e));
        Reload();
        returnTo(keep);
        throw failure;
    }
    Reload();
    returnTo(keep);
    return true;
}

// Gives the rows 0, 1, 2, ... in their present order, with CodeID and then UniqueID settling equal
// orders. Orders 0, 2, 2 with CodeIDs 5, 9, 7 become 0, 2, 1. MoveUp and MoveDown depend on this,
// since they look for a neighbour exactly one lower or higher. It works in the caller's
// transaction, so the rows and their numbers are committed together.
void TActiveStatsEditor::renumber(db::Transaction &tr)
{
    db::Query sel(tr, QStringLiteral("Select UniqueID from ActiveStats where CompID=:C and CodeType=:K "
                                     "order by DisplayOrder,CodeID,UniqueID"));
    sel.setParams({CompID, StatKind});
    // The IDs are collected before the first update, so the updates cannot disturb the order being
    // read.
    QList<int> ids;
    for (sel.open(); !sel.eof(); sel.next())
        ids << sel.asInt(0);
    db::Query upd(tr, QStringLiteral("Update ActiveStats set DisplayOrder=:O where CompID=:C and CodeType=:K and "
                                     "UniqueID=:U"));
    for (int i = 0; i < ids.size(); ++i) {
        upd.setParams({i, CompID, StatKind, ids[i]});
        upd.execute();
    }
}

// The right to add is checked before anything else. Rows outside the list are skipped, and if none
// is left nothing is written and the result is false.
bool TActiveStatsEditor::Add(const QList<int> &inactiveRows)
{
    CheckWrite(NoArea, wkAdd);
    if (inactiveRows.isEmpty())
        return false;
    struct NewRow { int uniqueId, codeId; QString name; QString calc; };
    QList<NewRow> rows;
    const auto f = [this](const char *n) { return Inactive.fieldIndex(QLatin1String(n)); };
    for (int r : inactiveRows) {
        if (r < 0 || r >= Inactive.recordCount())
            continue;
        const QString name = Inactive.value(r, f("CODENAME")).toString();
        const QVariant calc = Inactive.value(r, f("CALCULATED"));
        // A kind -6 list gets a name ending in Top 10, matching the 10 that the insert puts in
        // DisplayNo. A null or blank CALCULATED becomes F, so Calc gets a value either way.
        rows.push_back({Inactive.value(r, f("UNIQUEID")).toInt(), Inactive.value(r, f("CODEID")).toInt(),
                        StatKind == -6 ? name + QStringLiteral(" - Top 10") : name,
                        calc.isNull() || calc.toString().trimmed().isEmpty() ? QStringLiteral("F")
                                                                             : calc.toString().trimmed()});
    }
    if (rows.isEmpty())
        return false;
    const bool ok = write(QStringLiteral("updating stats"), [&](db::Transaction &tr) {
        db::Query ins(tr, QStringLiteral("Insert into ActiveStats (CompID,CodeType,UniqueID,CodeID,DisplayOrder,"
                                         "DisplayNo,DisplayName,Calc) values (:C,:K,:U,:CI,:O,10,:N,:CA)"));
        for (const NewRow &n : rows) {
            // codeId goes in twice, as CodeID and as a provisional DisplayOrder that renumber
            // replaces. With present orders 0 to 4, a new CodeID 40 lands at the end, while a new
            // CodeID 2 ties with the third row and the lower CodeID of the two comes first.
            ins.setParams({CompID, StatKind, n.uniqueId, n.codeId, n.codeId, n.name, n.calc});
            ins.execute();
        }
        renumber(tr);
    });
    if (ok)
        Changed = true;
    return ok;
}

// Deletes the competition's use of the statistics, not their definitions in StatCodes, so they
// turn up in Inactive again after the reload.
bool TActiveStatsEditor::Remove(const QList<int> &activeRows)
{
    CheckWrite(NoArea, wkDelete);
    if (Active.isEmpty() || activeRows.isEmpty())
        return false;
    if (!ui::dialogs().confirm(
            QStringLiteral("Are you sure you wish to remove the %1 selected stats?").arg(activeRows.size())))
        return false;
    // List rows become UniqueIDs here, since the delete goes by ID; rows outside the list drop
    // out.
    QList<int> ids;
    const int u = Active.fieldIndex(QStringLiteral("UNIQUEID"));
    for (int r : activeRows)
        if (r >= 0 && r < Active.recordCount())
            ids << Active.value(r, u).toInt();
    const bool ok = write(QStringLiteral("updating stats"), [&](db::Transaction &tr) {
        db::Query del(tr, QStringLiteral("Delete From ActiveStats where CompID=:CID and CodeType=:CT and "
                                         "UniqueID=:U"));
        for (int id : ids) {
            del.setParams({CompID, StatKind, id});
            del.execute();
        }
        renumber(tr);
    });
    if (ok)
        Changed = true;
    return ok;
}

// The first row has nothing above it, and kind -6 lists cannot be reordered.
bool TActiveStatsEditor::CanMoveUp() const
{
    return StatKind != -6 && Active.recNo() > 1;
}

// With 5 rows, rows 1 to 4 can move down; without a current row the answer is false.
bool TActiveStatsEditor::CanMoveDown() const
{
    return StatKind != -6 && Active.recNo() > 0 && Active.recNo() < Active.recordCount();
}

// Changes places with the row one order lower: from order 3, the row holding 2 is set to 3, then
// this one to 2. In between both hold 3, which is why this row is addressed by UniqueID and not by
// its order.
bool TActiveStatsEditor::MoveUp()
{
    if (!CanMoveUp())
        return false;
    const int o = current(QStringLiteral("DISPLAYORDER")).toInt();
    const int id = current(QStringLiteral("UNIQUEID")).toInt();
    return write(QStringLiteral("updating stat order"), [&](db::Transaction &tr) {
        db::Query other(tr, QStringLiteral("Update ActiveStats set DisplayOrder=:O where CompID=:C and CodeType=:K "
                                           "and DisplayOrder=:P"));
        other.setParams({o, CompID, StatKind, o - 1});
        // No row held the neighbouring order, so this one keeps its number; the work ends normally
        // and write returns true.
        if (other.execute() == 0)
            return;
        db::Query self(tr, QStringLiteral("Update ActiveStats set DisplayOrder=:O where CompID=:C and CodeType=:K "
                                          "and UniqueID=:U"));
        self.setParams({o - 1, CompID, StatKind, id});
        self.execute();
    });
}

// The mirror of MoveUp: from order 3, the row holding 4 is set to 3 and this one to 4.
bool TActiveStatsEditor::MoveDown()
{
    if (!CanMoveDown())
        return false;
    const int o = current(QStringLiteral("DISPLAYORDER")).toInt();
    const int id = current(QStringLiteral("UNIQUEID")).toInt();
    return write(QStringLiteral("updating stat order"), [&](db::Transaction &tr) {
        db::Query other(tr, QStringLiteral("Update ActiveStats set DisplayOrder=:O where CompID=:C and CodeType=:K "
                                           "and DisplayOrder=:P"));
        other.setParams({o, CompID, StatKind, o + 1});
        if (other.execute() == 0)
            return;
        db::Query self(tr, QStringLiteral("Update ActiveStats set DisplayOrder=:O where CompID=:C and CodeType=:K "
                                          "and UniqueID=:U"));
        self.setParams({o + 1, CompID, StatKind, id});
        self.execute();
    });
}

bool TActiveStatsEditor::setColumn(const QString &column, const QVariant &value)
{
    // Column is one of this editor's own names, never outside text.
    const int id = current(QStringLiteral("UNIQUEID")).toInt();
    const QVariant read = current(column);
    // Written only while the statistic still holds the value read.
    return write(QStringLiteral("updating active stats"), [&](db::Transaction &tr) {
        // "is not distinct from" treats two nulls as equal, where "=" would match no row, so a
        // column that was null when read can still be filled. A value changed in the meantime
        // matches no row.
        db::Query q(tr, QStringLiteral("Update ActiveStats set %1=:V where CompID=:C and CodeType=:K and UniqueID=:U "
                                       "and %1 is not distinct from :OLD")
                            .arg(column));
        q.setParams({value, CompID, StatKind, id, read});
        db::executeGuardedWrite(q, QStringLiteral("ACTIVESTATS"));
    });
}

// Text that is not a whole number, and 0, leave the statistic as it was and return false, just as
// cancelling does.
bool TActiveStatsEditor::EditTopNo()
{
    if (Active.recNo() < 1)
        return false;
    const auto text = ui::dialogs().inputText(QStringLiteral("Edit Top N"), QStringLiteral("Enter new value for Top N"),
                                              current(QStringLiteral("DISPLAYNO")).toString());
    if (!text)
        return false;
    bool ok = false;
    const int n = text->trimmed().toInt(&ok);
    if (!ok || n == 0)
        return false;
    return setColumn(QStringLiteral("DisplayNo"), n);
}

// Cancelling returns false, while an emptied box is an answer and is stored as an empty name.
// Longer text is cut to its first 50 characters.
bool TActiveStatsEditor::EditDisplayName()
{
    if (Active.recNo() < 1)
        return false;
    const auto text = ui::dialogs().inputText(QStringLiteral("Edit Display Name"),
                                              QStringLiteral("Enter new Display Name for this stat"),
                                              current(QStringLiteral("DISPLAYNAME")).toString());
    if (!text)
        return false;
    return setColumn(QStringLiteral("DisplayName"), text->left(50));
}

// Updates StatCodes without regard to CompID, so the change reaches each competition that uses the
// definition. setColumn writes to ActiveStats, hence the separate statement with the same
// comparison against the value read.
bool TActiveStatsEditor::EditDecimalPlaces()
{
    if (Active.recNo() < 1)
        return false;
    const auto text = ui::dialogs().inputText(QStringLiteral("Edit Decimal Places"),
                                              QStringLiteral("Enter new value for decimal places"),
                                              current(QStringLiteral("FIELDSIZE")).toString());
    if (!text)
        return false;
    bool ok = false;
    const int n = text->trimmed().toInt(&ok);
    if (!ok || n == 0)
        return false;
    // The number of decimals belongs to the statistic's definition.
    const int id = current(QStringLiteral("UNIQUEID")).toInt();
    const QVariant read = current(QStringLiteral("FIELDSIZE"));
    return write(QStringLiteral("updating active stats"), [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Update StatCodes set FieldSize=:F where UniqueID=:U and "
                                       "FieldSize is not distinct from :OLD"));
        q.setParams({n, id, read});
        db::executeGuardedWrite(q, QStringLiteral("STATCODES"));
    });
}

// The value in the list decides both the question and what is written: T becomes F, and anything
// else, null included, becomes T.
bool TActiveStatsEditor::ChangeCalculatedStatus()
{
    if (Active.recNo() < 1)
        return false;
    const bool on = isTrue(current(QStringLiteral("CALC")));
    if (!ui::dialogs().confirm(on ? QStringLiteral("Would you like to turn off auto-calculation for this stat?")
                                  : QStringLiteral("Would you like to turn on auto-calculation for this stat?")))
        return false;
    return setColumn(QStringLiteral("Calc"), on ? QStringLiteral("F") : QStringLiteral("T"));
}

// Switches as ChangeCalculatedStatus does. If the flag changes elsewhere while the question is
// open, setColumn's comparison finds no row, so the answer is not applied to a state the user did
// not see.
bool TActiveStatsEditor::ChangeUploadToWebStatus()
{
    if (Active.recNo() < 1)
        return false;
    const bool on = isTrue(current(QStringLiteral("UPLOADTOWEB")));
    if (!ui::dialogs().confirm(on ? QStringLiteral("Would you like to turn off \"Upload to Web\" for this stat?")
                                  : QStringLiteral("Would you like to turn on \"Upload to Web\" for this stat?")))
        return false;
    return setColumn(QStringLiteral("UploadtoWeb"), on ? QStringLiteral("F") : QStringLiteral("T"));
}

// Both questions come before the transaction, so cancelling either one leaves the old default in
// place.
bool TActiveStatsEditor::SetDefaultSortField()
{
    if (StatKind != -7 || Active.recNo() < 1)
        return false;
    const QString name = StatName(Active.recNo() - 1);
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure that you wish to set %1 as the default sort field?").arg(name)))
        return false;
    const QVariant dir = current(QStringLiteral("SORTDIR"));
    QString choice = QStringLiteral("Select the sort direction for ") + name;
    // Options count from 1 and SortDir from 0: a stored 0 presets 1 (Ascending), 1 presets 2
    // (Descending), and null presets 0. The update subtracts the 1 again.
    const int option = ChooseOption(QStringLiteral("Sort Direction"), choice,
                                    QStringList{QStringLiteral("Ascending"), QStringLiteral("Descending")},
                                    dir.isNull() ? 0 : dir.toInt() == 0 ? 1 : dir.toInt() == 1 ? 2 : 0);
    if (option < 1)
        return false;
    const int id = current(QStringLiteral("UNIQUEID")).toInt();
    return write(QStringLiteral("updating active stats"), [&](db::Transaction &tr) {
        db::Query set(tr, QStringLiteral("Update ActiveStats set DefaultSort='T',SortDir=:D where CompID=:C and "
                                         "CodeType=:K and UniqueID=:U"));
        set.setParams({option - 1, CompID, StatKind, id});
        set.execute();
        // Shares the transaction with the update above, so a failure cannot leave the old and the
        // new default both marked. The fixed -7 equals StatKind here, as checked at the start.
        db::Query others(tr, QStringLiteral("Update ActiveStats Set DefaultSort='F' where CompID=:CID and "
                                            "UniqueID<>:CC and CodeType=-7"));
        others.setParams({CompID, id});
        others.execute();
    });
}

// Works on the present default alone. SortDir is kept, so it is the preset direction if this
// statistic is chosen again.
bool TActiveStatsEditor::RemoveDefaultSortField()
{
    if (StatKind != -7 || Active.recNo() < 1 || !isTrue(current(QStringLiteral("DEFAULTSORT"))))
        return false;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure that you wish to remove %1 as the default sort field?")
                                   .arg(StatName(Active.recNo() - 1))))
        return false;
    return setColumn(QStringLiteral("DefaultSort"), QStringLiteral("F"));
}

// Rows count from 0, so callers holding the cursor pass recNo - 1; a row outside the list gives an
// empty name.
QString TActiveStatsEditor::StatName(int row) const
{
    if (row < 0 || row >= Active.recordCount())
        return {};
    return Active.value(row, Active.fieldIndex(StatKind == -6 ? QStringLiteral("DISPLAYNAME") : QStringLiteral("CODENAME")))
        .toString();
}

// Translates the stored formula afresh, in the same way as the FORMULA column, for a row that need
// not be the current one.
QString TActiveStatsEditor::FormulaText(int row) const
{
    if ((StatKind != -4 && StatKind != -5) || row < 0 || row >= Active.recordCount())
        return {};
    const QString formula = Active.value(row, Active.fieldIndex(QStringLiteral("SEASONSTATSQL"))).toString();
    if (formula.isEmpty())
        return {};
    return db::readOnly(conn_, [&](db::Transaction &tr) {
        return StatFormulaToAbbrevs(tr, formula, SportID, StatKind, QStringLiteral("{}"), lang_);
    });
}

} // namespace pennant::results
