/*
 * Reads, edits and deletes the rows of CODES, the one table behind many kinds of lookup, where a
 * negative code type says which kind a row is. The rows of type -99 describe the types themselves,
 * and their rules steer what the editor fills in and whether a delete goes ahead. TCodeEditor
 * works on one code at a time: open() loads or prepares the row, the caller changes its fields,
 * and save() or cancel() ends the transaction. Saving also keeps dependent tables in step, namely
 * clearances, umpire pay and sponsor logos. Deleting marks a code with RECSTATUS -1 and leaves the
 * row in place.
 */
#include "organisation/SystemCodes.h"
#include "core/Language.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "platform/sys/MessageText.h"

#include <platform/db/Statements.h>
#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>

#include <QHash>

namespace pennant::organisation {

// A null or blank flag counts as false, as does anything but T or Y in either case.
bool CodeFlagTrue(const QVariant &flag)
{
    const QString f = flag.toString().trimmed().toUpper();
    return f == QLatin1String("T") || f == QLatin1String("Y");
}

// The result is put straight into SQL text, since column names cannot be bound as parameters.
QString CodeNameColumn(const QString &language) { return QStringLiteral("NAME_") + LanguageCode(language); }
QString CodeAbbrevColumn(const QString &language) { return QStringLiteral("ABBREV_") + LanguageCode(language); }

// The type's number is the UNIQUEID of its describing row, so type -4 is looked up as CODETYPE -99
// with UNIQUEID -4. When there is no such row, only codeType is filled in and found is not set.
TCodeTypeRules LoadCodeTypeRules(db::Connection &conn, int codeType, const QString &language)
{
    TCodeTypeRules r;
    r.codeType = codeType;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("SELECT CODEID, COALESCE(%1, NAME) AS SHOWNAME, ALLSPORTS, ALLOWADD, ALLOWEDIT, "
                                       "ALLOWDELETE FROM CODES WHERE CODETYPE = -99 AND UNIQUEID = :T")
                            .arg(CodeNameColumn(language)));
        q.setParam(QStringLiteral("T"), codeType);
        q.open();
        if (q.eof())
            return r;
        r.found = true;
        r.masterCodeId = q.asVariant(0).toInt();
        r.name = q.asVariant(1).toString();
        // Only an explicit F limits a type to single sports; null or blank means all sports. The
        // add and edit flags below work the other way round, where blank means no.
        r.allSports = q.asVariant(2).toString().trimmed().toUpper() != QLatin1String("F");
        r.allowAdd = CodeFlagTrue(q.asVariant(3));
        r.allowEdit = CodeFlagTrue(q.asVariant(4));
        // Kept as text, unlike the two flags above, so values other than yes and no survive.
        r.allowDelete = q.asVariant(5).toString();
        return r;
    });
}

QList<std::pair<int, QString>> CodeTypeChoices(db::Transaction &tr, const QString &language)
{
    // ORDER BY 2 sorts by the name shown, so the order changes with the language.
    db::Query q(tr, QStringLiteral("SELECT UNIQUEID, COALESCE(%1, NAME) FROM CODES WHERE CODETYPE = -99 "
                                   "AND RECSTATUS = 1 ORDER BY 2")
                        .arg(CodeNameColumn(language)));
    q.open();
    QList<std::pair<int, QString>> types;
    for (; !q.eof(); q.next())
        types.append({q.asVariant(0).toInt(), q.asVariant(1).toString()});
    return types;
}

// The numbered lookups get their number from the distance to a fixed base: -81 gives -80 + 81 = 1,
// and -90 gives 10. The ranges do not overlap, so the order of the tests does not matter.
QString CodeNameCaption(int t)
{
    if (t == -93 || t == -92 || t == -14)
        return QStringLiteral("Official Type");
    if (t == -91)
        return QStringLiteral("Language");
    if (t >= -90 && t <= -81)
        return QStringLiteral("Club Lookup %1").arg(-80 - t);
    if (t >= -80 && t <= -71)
        return QStringLiteral("Team Lookup %1").arg(-70 - t);
    // Member lookups come in two series, each split over two ranges. This range gives 4 to 10 and
    // continues -50 to -52, which give 1 to 3. The range -57 to -63 likewise continues -53 to -55,
    // and -56 between them is the volunteer type.
    if (t >= -70 && t <= -64)
        return QStringLiteral("Member Lookup %1").arg(-60 - t);
    if (t >= -63 && t <= -57)
        return QStringLiteral("Member Lookup %1").arg(-53 - t);
    if (t >= -55 && t <= -53)
        return QStringLiteral("Member Lookup %1").arg(-52 - t);
    if (t >= -52 && t <= -50)
        return QStringLiteral("Member Lookup %1").arg(-49 - t);
    switch (t) {
    case -56: return QStringLiteral("Volunteer Type");
    case -37: return QStringLiteral("Subvenue Level");
    case -36: return QStringLiteral("Competition Type");
    case -35: return QStringLiteral("Accreditation Course");
    case -34: return QStringLiteral("National Team");
    case -33: return QStringLiteral("State Team");
    case -32: return QStringLiteral("Accreditation Provider");
    case -31: return QStringLiteral("Document Type");
    case -27: return QStringLiteral("Refusal Reason");
    case -26: return QStringLiteral("Clearance Reason");
    case -24: return QStringLiteral("Tag Name");
    case -22: return QStringLiteral("Team Level");
    case -21: return QStringLiteral("Competition Level");
    case -20: return QStringLiteral("Match Type");
    case -18: return QStringLiteral("Coach Type");
    case -17: return QStringLiteral("Match Official Type");
    case -16: return QStringLiteral("Misc Official");
    case -15: return QStringLiteral("Accreditation Level");
    case -13: return QStringLiteral("Offence Name");
    case -11: return QStringLiteral("Eye Colour");
    case -10: return QStringLiteral("Hair Colour");
    case -9: return QStringLiteral("Occupation");
    case -8: return QStringLiteral("Ethnicity");
    case -7: return QStringLiteral("Zone Name");
    case -5: return QStringLiteral("Season Name");
    case -4: return QStringLiteral("Sponsor Name");
    case -3: return QStringLiteral("Venue Type");
    case -2: return QStringLiteral("Discipline Type");
    case -1: return QStringLiteral("Position");
    // Numbers not handled above, such as -12, end here and share the caption of -32.
    default: return QStringLiteral("Accreditation Provider");
    }
}

// The three level tests are nested: each type with a unique level also requires one, and each that
// requires one has one. CheckCodeLevel depends on this, as it leaves early for types that need no
// level. Type -36 has a level that may stay blank, and -22 needs one that may repeat.
bool CodeTypeHasLevel(int t) { return t == -36 || t == -22 || t == -21 || t == -15; }
QString CodeLevelCaption(int t) { return t == -36 ? QStringLiteral("Players") : QStringLiteral("Level No"); }
bool CodeLevelRequired(int t) { return t == -15 || t == -21 || t == -22; }
bool CodeLevelUnique(int t) { return t == -15 || t == -21; }

// The list is built on the first call and lives until the program ends, so the reference stays
// valid.
const QStringList &PenaltyTypes()
{
    static const QStringList types{QStringLiteral("Match"), QStringLiteral("Week"), QStringLiteral("Point"),
                                   QStringLiteral("Fine")};
    return types;
}

// Returns the text to show when the level is refused, and nullopt when it is acceptable. The level
// of a code is stored in its CODEID.
std::optional<QString> CheckCodeLevel(db::Transaction &tr, int codeType, int uniqueId, const QVariant &level)
{
    if (!CodeLevelRequired(codeType))
        return std::nullopt;
    if (level.isNull() || level.toString().trimmed().isEmpty())
        return QStringLiteral("You must enter a level.");
    if (!CodeLevelUnique(codeType))
        return std::nullopt;
    // The code's own row is left out, so saving it again with level 3 does not clash with itself.
    // Rows with RECSTATUS -1 are counted, so the level of a deleted code stays taken. The same
    // level under another code type does not matter.
    db::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM CODES WHERE CODETYPE = :T AND CODEID = :L "
                                   "AND UNIQUEID <> :U AND RECSTATUS IN (1, -1)"));
    q.setParam(QStringLiteral("T"), codeType);
    q.setParam(QStringLiteral("L"), level.toInt());
    q.setParam(QStringLiteral("U"), uniqueId);
    q.open();
    if (q.asVariant(0).toInt() > 0)
        return QStringLiteral("This level has already been used. Please select a different value.");
    return std::nullopt;
}

// The text has the parameter :SportID only when bySport is set, so the caller must bind it in that
// case alone; :CodeType is needed each time. The left join keeps codes that belong to no single
// sport, whose SPORTID is 0, -1 or null.
QString CodesListSql(const QString &language, bool bySport, bool coachingOnly)
{
    QString sql = QStringLiteral(
                      "SELECT c.UNIQUEID, c.CODETYPE, c.CODEID, c.SPORTID, COALESCE(c.%1, c.NAME) AS SHOWNAME, "
                      "COALESCE(c.%2, c.ABBREV) AS SHOWABBREV, c.FIELDSIZE, c.CNVCODE, c.ALLOWEDIT, "
                      "c.COACHINGPOSITION, CASE WHEN c.SPORTID = 0 OR c.SPORTID = -1 OR c.SPORTID IS NULL "
                      "THEN ' All Sports' ELSE s.NAME END AS SPORTNAME "
                      "FROM CODES c LEFT JOIN SPORTS s ON s.ID = c.SPORTID "
                      "WHERE c.CODETYPE = :CodeType AND c.RECSTATUS = 1 AND c.UNIQUEID <> -99")
                      .arg(CodeNameColumn(language), CodeAbbrevColumn(language));
    if (bySport)
        sql += QStringLiteral(" AND c.SPORTID = :SportID");
    if (coachingOnly)
        sql += QStringLiteral(" AND c.COACHINGPOSITION = 'T'");
    // Column 5 is SHOWNAME. Adding a column before it in the select would change the sort order.
    sql += QStringLiteral(" ORDER BY 5");
    return sql;
}

// ------------------------------------------------------------------ TCodeEditor

TCodeEditor::TCodeEditor(db::Connection &conn, const QString &language)
    : conn_(conn), language_(language), tr_(conn), code_(tr_)
{
    code_.setSelectSql(QStringLiteral("SELECT * FROM CODES WHERE UNIQUEID = :UID"));
    code_.setUpdateTable(QStringLiteral("CODES"), {QStringLiteral("UNIQUEID")});
    code_.setUpdateMode(db::UpdateMode::EditInsert);
}

// An edit that was neither saved nor cancelled is undone here. Exceptions are caught because one
// leaving a destructor would end the program.
TCodeEditor::~TCodeEditor()
{
    try {
        if (tr_.isActive())
            tr_.rollback();
    } catch (const std::exception &) {
    }
}

// The editor can be used again for another code: the previous row is closed and its transaction
// rolled back before the new key is read, so unsaved changes are lost.
void TCodeEditor::open(int codeType, int key, int sport, bool coaching, int currentSport)
{
    codeType_ = codeType;
    rules_ = LoadCodeTypeRules(conn_, codeType, language_);
    code_.close();
    if (tr_.isActive())
        tr_.rollback();
    code_.setParam(QStringLiteral("UID"), key);
    code_.open();
    // A key that finds no row is treated like key 0, and the code is then added under a freshly
    // drawn key, not under the one passed in.
    isNew_ = key == 0 || code_.isEmpty();
    logo_.clear();
    logoType_ = 0;
    logoChanged_ = false;
    if (isNew_) {
        // The key is drawn now so that save() can use it for the pay and logo rows. Firebird does
        // not take a sequence value back on rollback, so a cancelled new code leaves a gap in the
        // numbers.
        db::Query gen(tr_, QStringLiteral("SELECT NEXT VALUE FOR GEN_UNIQUEID FROM RDB$DATABASE"));
        gen.open();
        const int newKey = gen.asVariant(0).toInt();
        code_.append();
        code_.setValue(QStringLiteral("UNIQUEID"), newKey);
        code_.setValue(QStringLiteral("CODETYPE"), codeType);
        // -1 marks a code for all sports, which CodesListSql shows as such. For type -17 this
        // value is replaced below.
        code_.setValue(QStringLiteral("SPORTID"), rules_.allSports ? -1 : sport);
        code_.setValue(QStringLiteral("IS_ACTIVE"), QStringLiteral("T"));
        code_.setValue(QStringLiteral("DATATYPE"), QStringLiteral("N"));
        code_.setValue(QStringLiteral("FIELDSIZE"), 0);
        for (const char *f : {"ALLOWADD", "ALLOWEDIT", "ALLOWDELETE"})
            code_.setValue(QString::fromLatin1(f), QStringLiteral("T"));
        code_.setValue(QStringLiteral("RECSTATUS"), 1);
        code_.setValue(QStringLiteral("COACHINGPOSITION"), coaching ? QStringLiteral("T") : QStringLiteral("F"));
        // A new match-official type belongs to the sport being worked on; an
        // existing one keeps its own.
        if (codeType == -17)
            code_.setValue(QStringLiteral("SPORTID"), currentSport);
    } else {
        code_.edit();
        // Rows without a value get F, so an existing code that was blank is stored with a definite
        // flag on its next save.
        if (code_.value(QStringLiteral("COACHINGPOSITION")).toString().trimmed().isEmpty())
            code_.setValue(QStringLiteral("COACHINGPOSITION"), QStringLiteral("F"));
        // Only sponsors have a logo. A sponsor without a logo row keeps the empty picture and type
        // 0 set above.
        if (codeType == -4) {
            db::Query q(tr_, QStringLiteral("SELECT PHOTO, IMAGETYPE FROM SPONSORLOGO WHERE SPONSOR_ID = :S"));
            q.setParam(QStringLiteral("S"), key);
            q.open();
            if (!q.eof()) {
                logo_ = q.asVariant(0).toByteArray();
                logoType_ = q.asVariant(1).toInt();
            }
        }
    }
}

// Only keeps the picture in memory; save() writes it, and only for type -4. An empty picture
// clears the logo and forces the type to 0, whatever was passed.
void TCodeEditor::setLogo(const QByteArray &picture, int imageType)
{
    logo_ = picture;
    logoType_ = picture.isEmpty() ? 0 : imageType;
    logoChanged_ = true;
}

// Returns StayOpen when the user backs out of a question, with nothing written and the typed
// values still pending. Failures are thrown, and before a database error leaves, the typed values
// are put back so that the user can try again.
TCodeEditor::SaveResult TCodeEditor::save()
{
    using namespace ui;
    // The name checked is the one in the interface language. A name of blanks alone counts as
    // missing.
    const QString nameCol = nameColumn();
    const QString name = code_.value(nameCol).toString().trimmed();
    if (name.isEmpty())
        throw EPYCException(QStringLiteral("You must enter a name for this code."));
    const int key = code_.value(QStringLiteral("UNIQUEID")).toInt();
    try {
        // Refused before anything is written: the code stays pending as it is.
        if (const auto refusal = CheckCodeLevel(tr_, codeType_, key, code_.value(QStringLiteral("CODEID"))))
            throw EPYCException(*refusal);
        // A renamed clearance or refusal reason.
        bool renameClearances = false;
        QString clearanceColumn;
        // Taken before the post, because the update of the clearances further down still needs the
        // old text to find its rows.
        const QString oldName = code_.oldValue(nameCol).toString();
        if (!isNew_ && (codeType_ == -26 || codeType_ == -27) && oldName != code_.value(nameCol).toString()) {
            clearanceColumn = codeType_ == -26 ? QStringLiteral("REASON") : QStringLiteral("REFUSALREASON");
            // Clearances hold the reason as text, not as a key, so renaming a code would leave
            // them with the old wording. The column name comes from the two fixed names above; the
            // text itself is bound.
            db::Query q(tr_, QStringLiteral("SELECT COUNT(*) FROM CLEARANC WHERE %1 = :OldName").arg(clearanceColumn));
            q.setParam(QStringLiteral("OldName"), oldName);
            q.open();
            const int used = q.asVariant(0).toInt();
            if (used > 0) {
                const QString first = codeType_ == -26
                                          ? QStringLiteral("There is/are %1 clearance(s) with this reason").arg(used)
                                          : QStringLiteral("There is/are %1 clearance(s) with this refusal reason").arg(used);
                if (!dialogs().confirm(first + QStringLiteral("\nThe preferred option is to add another reason rather "
                                                              "than edit this one.\nAre you sure you wish to proceed?"),
                                       Icon::Warning))
                    return SaveResult::StayOpen;
                // Yes renames the clearances too, No saves the code alone, and Cancel returns to
                // the window.
                const Button b = dialogs().askYesNoCancel(
                    QStringLiteral("Do you wish to update the existing clearance records with this new description?"));
                if (b == Button::Cancel)
                    return SaveResult::StayOpen;
                renameClearances = b == Button::Yes;
            }
        }
        // The base name follows the name typed, as the other windows read it.
        code_.setValue(QStringLiteral("NAME"), code_.value(nameCol));
        code_.setValue(QStringLiteral("ABBREV"), code_.value(abbrevColumn()));
        code_.post();
        // Runs in the same transaction as the code, so both names change or neither does. The
        // column is put in twice, as arg() replaces each %1.
        if (renameClearances) {
            db::Query u(tr_, QStringLiteral("UPDATE CLEARANC SET %1 = :NewName WHERE %1 = :OldName").arg(clearanceColumn));
            u.setParam(QStringLiteral("NewName"), code_.value(nameCol).toString());
            u.setParam(QStringLiteral("OldName"), oldName);
            u.execute();
        }
        // Match official types and accreditation levels each need a pay row. One with rate 0 is
        // added when none refers to this key, so a rate already entered is not touched by a later
        // save.
        if (codeType_ == -17 || codeType_ == -15) {
            db::Query q(tr_, QStringLiteral("SELECT COUNT(*) FROM UMPIREPAY WHERE UMPIRETYPE = :K OR ACCREDITATIONLEVEL = :K"));
            q.setParam(QStringLiteral("K"), key);
            q.open();
            if (q.asVariant(0).toInt() == 0) {
                // An optional hook, called only when a pay row is about to be inserted.
                if (beforeSeed)
                    beforeSeed();
                db::Query ins(tr_, QStringLiteral("INSERT INTO UMPIREPAY (UMPIRETYPE, ACCREDITATIONLEVEL, PAYRATE) "
                                                  "VALUES (:U, :A, 0)"));
                // The key goes in the column for its kind and 0 in the other: key 500 of type -17
                // gives (500, 0, 0), and of type -15 it gives (0, 500, 0).
                ins.setParam(QStringLiteral("U"), codeType_ == -17 ? key : 0);
                ins.setParam(QStringLiteral("A"), codeType_ == -15 ? key : 0);
                ins.execute();
            }
        }
        if (codeType_ == -4 && logoChanged_) {
            // Deleting first lets one insert serve both a first logo and a replaced one. A cleared
            // logo leaves a row with a null picture.
            db::Query del(tr_, QStringLiteral("DELETE FROM SPONSORLOGO WHERE SPONSOR_ID = :S"));
            del.setParam(QStringLiteral("S"), key);
            del.execute();
            db::Query ins(tr_, QStringLiteral("INSERT INTO SPONSORLOGO (SPONSOR_ID, PHOTO, IMAGETYPE) VALUES (:S, :P, :T)"));
            ins.setParam(QStringLiteral("S"), key);
            ins.setParam(QStringLiteral("P"), logo_.isEmpty() ? QVariant() : QVariant(logo_));
            ins.setParam(QStringLiteral("T"), logoType_);
            ins.execute();
        }
        tr_.commit();
    } catch (const EPYCException &) {
        // A refused level needs no restoring: it is thrown before the post, so the fields still
        // hold what was typed.
        throw;
    } catch (const std::exception &) {
        // Back to the state before OK: the code pending as it was typed.
        QHash<QString, QVariant> typed;
        // Copied before the data set is closed, since closing it loses the values.
        for (const QString &f : code_.fieldNames())
            typed.insert(f, code_.value(f));
        try {
            if (tr_.isActive())
                tr_.rollback();
            code_.close();
            code_.open();
            // The values put back include UNIQUEID, so a new code keeps the key drawn in open().
            // An existing row is read afresh first, which lets the next save compare the typed
            // name with the stored one again.
            if (isNew_)
                code_.append();
            else
                code_.edit();
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                code_.setValue(it.key(), it.value());
        } catch (const std::exception &) {
        }
        // Passes on the original error, even when the restoring above failed.
        throw;
    }
    return SaveResult::Saved;
}

// Errors are swallowed, so closing the window does not fail because of a lost connection.
void TCodeEditor::cancel()
{
    try {
        if (code_.isOpen() && code_.state() != db::DataSetState::Browse)
            code_.cancel();
        if (tr_.isActive())
            tr_.rollback();
    } catch (const std::exception &) {
    }
}

// ------------------------------------------------------------------ delete

bool DeleteCode(db::Transaction &tr, const TCodeTypeRules &rules, int uniqueId, const QString &name)
{
    using namespace ui;
    // Checked before the question, so the user is not asked to confirm a delete that would do
    // nothing.
    if (!rules.deleteDoesSomething())
        return false;
    if (!dialogs().confirm(QStringLiteral("Are you sure you wish to delete %1?").arg(name)))
        return false;
    // Tags in use need a second confirmation, since they go with their code. The count and the
    // update share the same condition, so the number shown covers the rows that will be marked.
    if (rules.codeType == -24) {
        db::Query q(tr, QStringLiteral("SELECT COUNT(*) FROM TAGS WHERE TAGID = :T AND RECSTATUS = 1"));
        q.setParam(QStringLiteral("T"), uniqueId);
        q.open();
        const int used = q.asVariant(0).toInt();
        if (used > 0) {
            if (!dialogs().confirm(QStringLiteral("This tag is used %1. Deleting it will remove these tags. "
                                                  "Do you wish to proceed?")
                                       .arg(sys::countOf(used, QStringLiteral("times")))))
                return false;
            db::Query u(tr, QStringLiteral("UPDATE TAGS SET RECSTATUS = -1 WHERE TAGID = :T AND RECSTATUS = 1"));
            u.setParam(QStringLiteral("T"), uniqueId);
            u.execute();
        }
    }
    // The logo row is removed outright, unlike the code, which is only marked.
    if (rules.codeType == -4) {
        db::Query d(tr, QStringLiteral("DELETE FROM SPONSORLOGO WHERE SPONSOR_ID = :S"));
        d.setParam(QStringLiteral("S"), uniqueId);
        d.execute();
    }
    // The type is part of the condition, so a key belonging to another type changes nothing. The
    // result is true even then, as the number of rows is not checked.
    db::Query u(tr, QStringLiteral("UPDATE CODES SET RECSTATUS = -1 WHERE UNIQUEID = :U AND CODETYPE = :T"));
    u.setParam(QStringLiteral("U"), uniqueId);
    u.setParam(QStringLiteral("T"), rules.codeType);
    u.execute();
    return true;
}

// For callers without a transaction of their own. The overload above does not commit, so a caller
// using it directly must do that itself.
bool DeleteCode(db::Connection &conn, const TCodeTypeRules &rules, int uniqueId, const QString &name)
{
    // A refused or unconfirmed delete has written nothing when it returns false.
    return db::inAction(conn, [&](db::Transaction &tr) { return DeleteCode(tr, rules, uniqueId, name); });
}

} // namespace pennant::organisation
