/*
 * Reads a client's configuration text, made of blocks between "<### NAME" and "###>" lines, and
 * carries its settings into the global state and the database. ClientConfigPathFor finds the file,
 * ClientTextFromContainer turns its bytes into text, and ApplyClientConfig cuts the blocks out one
 * by one and hands each to its Apply function. Database work goes through one Applier, which opens
 * its transaction at the first write and records failed lines as problems instead of stopping.
 * ApplyClientConfigAtMainWindow needs no database and takes titles, terminology and images;
 * ApplyClientConfigAtOpening applies the full text to an open connection and returns a message
 * about skipped lines.
 */
#include "core/ClientConfig.h"

#include "core/EPYCException.h"
#include "core/MaindataModule.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Savepoint.h>
#include <platform/db/Run.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/settings/SettingsStore.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringDecoder>

#include <memory>

namespace pennant {

namespace {

Q_LOGGING_CATEGORY(lcClientConfig, "pennant.clientconfig")

// The lines of a text, split as a string list splits them (CR LF, LF or CR).
QStringList SplitLines(const QString &text)
{
    // CR LF stands first in the pattern so that the pair counts as one break; otherwise each
    // Windows line end would add a blank line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // A final line break leaves one empty last entry, which is dropped: "a\r\n" gives one line and
    // an empty text gives none. Blank lines before that stay, so line numbers remain true.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The text after the first occurrence of Sep in Line; empty when there is none.
QString After(const QString &line, QChar sep)
{
    // A missing separator and a separator with nothing behind it both give an empty string;
    // callers can't tell them apart here.
    const int at = line.indexOf(sep);
    return at < 0 ? QString() : line.mid(at + 1);
}

// Blanks around the number are allowed. Empty text, other characters and values outside the int
// range give nullopt, so a caller can tell a real 0 from a bad value.
std::optional<int> WholeNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

int WholeNumberOr(const QString &text, int fallback) { return WholeNumber(text).value_or(fallback); }

// A header value of the statistics sections: the trimmed text after the first
// '=' of the first line that holds Key followed by '=' (any case).
QString HeaderValue(const QStringList &lines, const QString &key)
{
    // Only the comparison uses upper case; the value is cut from the original line and keeps its
    // case. An absent key and an empty value both come back empty.
    const QString wanted = key.toUpper() + QLatin1Char('=');
    for (const QString &line : lines)
        if (line.toUpper().contains(wanted))
            return After(line, QLatin1Char('=')).trimmed();
    return {};
}

// Control characters become blanks, then the value is trimmed.
QString CleanValue(QString value)
{
    // A tab inside a value stays as a blank, so "A\tB" becomes "A B", while one at either end
    // disappears in the trim.
    for (QChar &c : value)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return value.trimmed();
}

// Applies the sections of one client text; the database writes share one
// transaction, each under a savepoint.
class Applier
{
public:
    explicit Applier(db::Connection *connection) : conn_(connection) {}

    // Filled by step and by the Apply functions, in the order in which the lines are met;
    // ApplyClientConfig returns it after the commit.
    QList<TClientConfigProblem> problems;

    // The transaction exists only once a step has asked for it, so a text without database
    // sections commits nothing.
    void commit()
    {
        if (tr_ && tr_->isActive())
            tr_->commit();
    }
    void rollback()
    {
        if (tr_ && tr_->isActive())
            tr_->rollback();
    }

    // Must be set before a section's work starts, because each problem recorded afterwards carries
    // this name.
    void section(const QString &name) { section_ = name; }

    // Runs Work under a savepoint; a failure rolls back to it and is recorded
    // against Line of the current section.
    template<typename Work>
    bool step(int line, Work &&work)
    {
        // This stands outside the try: a missing connection or a transaction that can't start is
        // not a fault of one line, so it leaves step and ends the whole run. The savepoint is made
        // once and reused by later steps.
        if (!savepoint_)
            savepoint_ = std::make_unique<db::Savepoint>(transaction(), QStringLiteral("CLIENT_CONFIG"));
        try {
            // Statements that belong together should share one step, since a failure undoes the
            // whole of Work but keeps the steps before it.
            savepoint_->run(work);
            return true;
        } catch (const std::exception &e) {
            problem(line, QString::fromUtf8(e.what()));
            return false;
        }
    }
    // Line counts from 1 at the first line after the section's opening marker, not from the top of
    // the file. ApplyReports uses 0 for entries that come from the database.
    void problem(int line, const QString &reason) { problems << TClientConfigProblem{section_, line, reason}; }

    qint64 exec(const QString &sql, const QVariantList &params = {})
    {
        db::Run run{transaction(), queries_};
        return db::exec(run, sql, params);
    }
    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        db::Run run{transaction(), queries_};
        return db::scalar(run, sql, params);
    }

private:
    // Starts the shared transaction at first use. A null connection is therefore accepted by the
    // constructor and becomes an error only when a section wants to write.
    db::Transaction &transaction()
    {
        if (!conn_)
            throw EPYCException(QStringLiteral("No database is open for the client configuration."));
        if (!tr_) {
            tr_ = std::make_unique<db::Transaction>(*conn_);
            tr_->start();
        }
        return *tr_;
    }

    // Not owned; it must outlive the Applier, whose transaction refers to it.
    db::Connection *conn_;
    std::unique_ptr<db::Transaction> tr_;
    db::StatementCache queries_; // each statement prepared once; after tr_: released first
    // Declared after tr_ because it is built on that transaction, and members are destroyed in
    // reverse order: the savepoint goes first.
    std::unique_ptr<db::Savepoint> savepoint_;
    QString section_;
};

// ------------------------------------------------------------------ sections

void ApplyNewDbDefaults(const QStringList &lines)
{
    TGlobalState &g = Globals();
    for (const QString &line : lines) {
        // Values below are taken from the upper-case copy, so "DefaultCountry=Australia" stores
        // "AUSTRALIA".
        const QString up = line.toUpper();
        if (up.contains(QLatin1String("DEFAULTCOUNTRY=")))
            g.NewDBDefaultCountry = After(up, QLatin1Char('='));
        if (up.contains(QLatin1String("DEFAULTSTATE=")))
            g.NewDBDefaultState = After(up, QLatin1Char('='));
        // A flag whose key is not on the line keeps its value, so an absent setting is not the
        // same as a false one.
        const auto flag = [&](const char *key, bool &target) {
            if (up.contains(QLatin1String(key)))
                target = VarIsTrue(QVariant(After(up, QLatin1Char('='))));
        };
        flag("USETEAMSASUMPIRES=", g.NewDBUseTeamsAsUmpires);
        flag("USECLUBSASUMPIRES=", g.NewDBUseClubsAsUmpires);
        flag("USEUMPIREPAYMENTS=", g.NewDBUseUmpirePayments);
    }
}

// Applies one Codes block: the first line names the code type, the others delete or insert codes
// of that type, and the last step sets what users may do with the type. Without a usable CODETYPE
// line the block is ignored and no problem is recorded.
void ApplyCodes(Applier &a, const QStringList &lines, const QString &text)
{
    if (lines.isEmpty() || !lines.first().toUpper().contains(QLatin1String("CODETYPE")))
        return;
    const int codeType = ParseCodeTypeLine(lines.first());
    if (codeType == 0)
        return;
    // The three permissions are searched in the whole block, so they may stand on any line. They
    // are needed before the loop, because a DELETE line depends on add.
    const QString up = text.toUpper();
    const bool add = up.contains(QLatin1String("ADD=Y"));
    const bool edit = up.contains(QLatin1String("EDIT=Y"));
    const bool del = up.contains(QLatin1String("DEL=Y"));
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.toUpper().contains(QLatin1String("DELETE"))) {
            // When users may add codes, the delete is limited to UniqueIDs from 7000 up; otherwise
            // every code of the type goes. Lines run in order, so rows inserted above a DELETE
            // line can be removed by it.
            a.step(i + 1, [&] {
                a.exec(add ? QStringLiteral("Delete from Codes where CodeType=? and UniqueID>=7000")
                           : QStringLiteral("Delete from Codes where CodeType=?"),
                       {codeType});
            });
        }
        if (!line.contains(QLatin1Char(',')))
            continue;
        const QStringList values = line.split(QLatin1Char(','));
        // A column that is missing, empty or blank takes the fallback, so short rows are accepted.
        const auto field = [&](int n, const QString &fallback) {
            const QString v = n < values.size() ? CleanValue(values.at(n)) : QString();
            return v.isEmpty() ? fallback : v;
        };
        // Throws instead of falling back, since a mistyped number must not be stored as a default.
        // It is called inside the step below, before the insert is reached.
        const auto number = [&](int n, const char *name, const QString &fallback) {
            const QString v = field(n, fallback);
            const auto parsed = WholeNumber(v);
            if (!parsed)
                throw EPYCException(QStringLiteral("%1 \"%2\" is not a whole number").arg(QLatin1String(name), v));
            return *parsed;
        };
        // The file's columns are UniqueID, Abbrev, Name, CodeID, SportID and CoachingPosition.
        // With code type 5, "7001,AB,Alpha,3" inserts UniqueID 7001, CodeID 3, SportID -1 and
        // CoachingPosition 'F'; name and abbreviation each fill both their plain and their _EN
        // column.
        a.step(i + 1, [&] {
            const int uniqueId = number(0, "UniqueID", QStringLiteral("0"));
            const int codeId = number(3, "CodeID", QStringLiteral("0"));
            const int sportId = number(4, "SportID", QStringLiteral("-1"));
            const QString abbrev = field(1, {}), name = field(2, {});
            a.exec(QStringLiteral("Insert into Codes (UniqueID,CodeType,SportID,AllowEdit,AllowDelete,Name,Name_EN,"
                                  "Abbrev,Abbrev_EN,Is_Active,CoachingPosition,CodeID) "
                                  "Values(?,?,?,'F','F',?,?,?,?,'T',?,?)"),
                   {uniqueId, codeType, sportId, name, name, abbrev, abbrev, field(5, QStringLiteral("F")), codeId});
        });
    }
    // The code type is itself a row of Codes whose UniqueID is the type's number, so the
    // permissions go on that row. This runs even when the block lists no codes.
    a.step(1, [&] {
        a.exec(QStringLiteral("Update Codes set AllowAdd=?, AllowEdit=?, AllowDelete=? where UniqueID=?"),
               {BoolToTF(add), BoolToTF(edit), BoolToTF(del), codeType});
    });
}

// Replaces the statistic codes of one sport and code type with the rows of the block. A missing
// header value ends it silently, while one that is present but not a number is recorded as a
// problem.
void ApplyStatCodes(Applier &a, const QStringList &lines)
{
    const QString sport = HeaderValue(lines, QStringLiteral("SPORT"));
    const QString codeTypeText = HeaderValue(lines, QStringLiteral("CODETYPE"));
    const QString type = HeaderValue(lines, QStringLiteral("TYPE"));
    if (sport.isEmpty() || codeTypeText.isEmpty() || type.isEmpty())
        return;
    const auto sportId = WholeNumber(sport), codeType = WholeNumber(codeTypeText);
    if (!sportId || !codeType) {
        a.problem(1, QStringLiteral("SPORT \"%1\" and CODETYPE \"%2\" must be whole numbers").arg(sport, codeTypeText));
        return;
    }
    // Clears the old set first, so codes that the block no longer lists disappear. As a step of
    // its own it stays in force when a later row fails.
    a.step(1, [&] {
        a.exec(QStringLiteral("Delete from StatCodes where SportID=? and CodeType=?"), {*sportId, *codeType});
    });
    // The first three lines are taken as the header by position, so rows must begin on the fourth.
    // They are split at semicolons, which leaves commas free for use inside a value.
    for (int i = 3; i < lines.size(); ++i) {
        const QStringList v = lines.at(i).split(QLatin1Char(';'));
        const auto text = [&](int n, const QString &fallback) {
            return n < v.size() && !v.at(n).trimmed().isEmpty() ? v.at(n).trimmed() : fallback;
        };
        // Missing and unreadable ids become 0, and the test below then drops the row without
        // recording a problem; blank lines pass out the same way.
        const int uniqueId = WholeNumberOr(text(0, {}), 0), codeId = WholeNumberOr(text(1, {}), 0),
                  statId = WholeNumberOr(text(2, {}), 0);
        if (uniqueId <= 0 || codeId <= 0 || statId <= 0)
            continue;
        a.step(i + 1, [&] {
            // The UniqueID may already belong to another sport or code type, which the first
            // delete doesn't touch. Sharing a step with the insert means the old row comes back if
            // the insert fails.
            a.exec(QStringLiteral("Delete from StatCodes where UniqueID=?"), {uniqueId});
            // Columns 3 to 9 of the row fill Name, Abbrev, DataType, FieldSize, Calculated,
            // SeasonStatSQL and CareerStatSQL in that order. The last three default to 'F' and
            // FieldSize to 0.
            a.exec(QStringLiteral("Insert into StatCodes (UniqueID,CodeType,CodeID,SportID,StatID,CnvCode,Is_Active,"
                                  "Name,Abbrev,DataType,FieldSize,Calculated,CareerStat,SeasonStatSQL,CareerStatSQL) "
                                  "Values(?,?,?,?,?,?,'T',?,?,?,?,?,'T',?,?)"),
                   {uniqueId, *codeType, codeId, *sportId, statId, type, text(3, {}), text(4, {}), text(5, {}),
                    WholeNumberOr(text(6, {}), 0), text(7, QStringLiteral("F")), text(8, QStringLiteral("F")),
                    text(9, QStringLiteral("F"))});
        });
    }
}

// Rebuilds one statistics profile: the header values make the StatProfile row, and each later line
// adds StatDefinition rows for one code type.
void ApplyStatProfile(Applier &a, const QStringList &lines)
{
    const QString profile = HeaderValue(lines, QStringLiteral("PROFILE"));
    const QString sport = HeaderValue(lines, QStringLiteral("SPORT"));
    const QString name = HeaderValue(lines, QStringLiteral("NAME"));
    const QString type = HeaderValue(lines, QStringLiteral("TYPE"));
    const QString autoRebuild = HeaderValue(lines, QStringLiteral("AUTOREBUILD"));
    // Both sort settings are optional: with no DEFAULTSORT the code is 0, with no SORTDIR the
    // direction is 1.
    const int defaultSort = WholeNumberOr(HeaderValue(lines, QStringLiteral("DEFAULTSORT")), 0);
    const int sortDir = WholeNumberOr(HeaderValue(lines, QStringLiteral("SORTDIR")), 1);
    if (sport.isEmpty() || profile.isEmpty() || type.isEmpty() || name.isEmpty())
        return;
    const auto profileId = WholeNumber(profile), sportId = WholeNumber(sport);
    if (!profileId || !sportId) {
        a.problem(1, QStringLiteral("PROFILE \"%1\" and SPORT \"%2\" must be whole numbers").arg(profile, sport));
        return;
    }
    // Both deletes and the insert form one step, so the old profile is either fully replaced or
    // left as it was. When it fails, no definitions are added, as they would mix with the old
    // ones.
    const bool made = a.step(1, [&] {
        a.exec(QStringLiteral("Delete from StatProfile where ProfileID=?"), {*profileId});
        a.exec(QStringLiteral("Delete from StatDefinition where ProfileID=?"), {*profileId});
        a.exec(QStringLiteral("Insert into StatProfile (PROFILEID,NAME,SPORTID,ADVANCED,AUTOREBUILD) Values(?,?,?,?,?)"),
               {*profileId, name, *sportId, BoolToTF(type == QLatin1String("CWZ")), autoRebuild});
    });
    if (!made)
        return;
    // Seven header lines are skipped by position. From there each line is a code type followed by
    // statistic codes, separated by commas.
    for (int i = 7; i < lines.size(); ++i) {
        const QStringList values = lines.at(i).split(QLatin1Char(','));
        // A split returns at least one entry, so first() is valid even for a blank line; such a
        // line is then reported as having no whole number.
        const auto codeType = WholeNumber(values.first());
        if (!codeType) {
            a.problem(i + 1, QStringLiteral("the code type \"%1\" is not a whole number").arg(values.first().trimmed()));
            continue;
        }
        // The place on the line is the display order. In "-7,3,12F", code 3 gets order 1 and is
        // uploaded, while code 12 gets order 2 and is not. A code that fails leaves its order
        // number unused.
        for (int order = 1; order < values.size(); ++order) {
            QString code = values.at(order).trimmed();
            bool upload = true;
            // A capital F in the entry is a mark, not part of the number, and must be removed
            // before the code is parsed.
            if (const int f = code.indexOf(QLatin1Char('F')); f >= 0) {
                code.remove(f, 1);
                upload = false;
            }
            a.step(i + 1, [&] {
                const auto codeId = WholeNumber(code);
                if (!codeId)
                    throw EPYCException(QStringLiteral("the statistic code \"%1\" is not a whole number").arg(code));
                QString display = a.value(QStringLiteral("Select Name_EN from StatCodes where CodeType=? and "
                                                         "SportID=? and CodeID=?"),
                                          {*codeType, *sportId, *codeId})
                                      .toString();
                if (*codeType == -6)
                    display += QStringLiteral(" - Top 10");
                // Only code type -7 can carry the default sort. With DEFAULTSORT=3 and SORTDIR=2,
                // code 3 of that type is stored with 'T' and 2; other rows get 'F' and 1.
                const bool sortRow = *codeType == -7 && *codeId == defaultSort;
                a.exec(QStringLiteral("Insert into StatDefinition (PROFILEID,CODETYPE,CODEID,DISPLAYORDER,CNVCODE,"
                                      "DISPLAYNO,DISPLAYNAME,DEFAULTSORT,SORTDIR,UPLOADTOWEB) "
                                      "Values(?,?,?,?,?,10,?,?,?,?)"),
                       {*profileId, *codeType, *codeId, order, type, display, BoolToTF(sortRow),
                        sortRow ? sortDir : 1, BoolToTF(upload)});
            });
        }
    }
}

// Sets the point values of one sport. The first line must give a sport number above 0; each later
// line sets one column of that sport's row.
void ApplySportDefaults(Applier &a, const QStringList &lines)
{
    if (lines.isEmpty() || !lines.first().toUpper().contains(QLatin1String("SPORT")))
        return;
    const int sport = WholeNumberOr(After(lines.first(), QLatin1Char('=')), 0);
    if (sport <= 0)
        return;
    for (int i = 1; i < lines.size(); ++i) {
        const QString up = lines.at(i).toUpper().trimmed();
        // The first matching test wins. The '=' is part of the key so that "FORFEITAGST=" is not
        // taken for "FORFEIT=". A line that matches none leaves the pointer null and is passed
        // over.
        const char *column = nullptr;
        if (up.startsWith(QLatin1String("WIN=")))
            column = "Win_pts";
        else if (up.startsWith(QLatin1String("LOSS=")))
            column = "Loss_pts";
        else if (up.startsWith(QLatin1String("DRAW=")))
            column = "Draw_pts";
        else if (up.contains(QLatin1String("BYE")))
            column = "Bye_pts";
        else if (up.contains(QLatin1String("FORFEIT=")))
            column = "Forfeit_pts";
        else if (up.contains(QLatin1String("FORFEITAGST=")))
            column = "Forfeit_pts_ag";
        else if (up.contains(QLatin1String("FORFEITWINSCORE=")))
            column = "Forfeit_Win_For";
        else if (up.contains(QLatin1String("FORFEITLOSSSCORE=")))
            column = "Forfeit_Win_Agst";
        if (!column)
            continue;
        // A value that isn't a whole number leaves the column unchanged and is not recorded as a
        // problem.
        const auto points = WholeNumber(After(up, QLatin1Char('=')));
        if (!points)
            continue;
        a.step(i + 1, [&] {
            // A column name can't be a bound parameter, so it is put into the statement text; it
            // comes from the fixed names above, while the points and the sport are bound.
            a.exec(QStringLiteral("Update Sports set %1=? where ID=?").arg(QLatin1String(column)), {*points, sport});
        });
    }
}

void ApplyCustomIds(const QStringList &lines)
{
    if (lines.isEmpty() || !lines.first().toUpper().contains(QLatin1String("NUMBER=")))
        return;
    // The number indexes CustomIDs, so it is held to 1 to 4. An unreadable number becomes 0 and is
    // turned away by the same test.
    const int n = WholeNumberOr(After(lines.first(), QLatin1Char('=')), 0);
    if (n < 1 || n > 4)
        return;
    TCustomIDSetting &id = Globals().CustomIDs[n];
    // Naming the id in a block is enough to show it, even when no further lines follow.
    id.Visible = true;
    for (int i = 1; i < lines.size(); ++i) {
        const QString up = lines.at(i).toUpper();
        // The name is stored in upper case and cut to 20 characters.
        if (up.contains(QLatin1String("NAME=")))
            id.Name = After(up, QLatin1Char('=')).left(20);
        // The whole trimmed line must equal "READONLY=Y" to set the flag; other text after the
        // key, such as "READONLY=YES", clears it.
        if (up.contains(QLatin1String("READONLY=")))
            id.ReadOnly = up.trimmed() == QLatin1String("READONLY=Y");
    }
}

void ApplyRights(const QStringList &lines, TClientRights &rights)
{
    // Rights are only withdrawn here, never granted, so a right the block doesn't mention keeps
    // its earlier value.
    for (const QString &line : lines) {
        const QString up = line.toUpper();
        if (up.contains(QLatin1String("ADD=N")))
            rights.CanAdd = false;
        if (up.contains(QLatin1String("EDIT=N")))
            rights.CanEdit = false;
        if (up.contains(QLatin1String("DELETE=N")))
            rights.CanDelete = false;
    }
}

// Each line is FieldID, name, lock: "3,Blood group,1" renames field 3 and locks it. Absent columns
// read as empty text, and a line whose id isn't a number is passed over.
void ApplyCustomFields(Applier &a, const QStringList &lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList v = lines.at(i).split(QLatin1Char(','));
        const int fieldId = WholeNumberOr(v.value(0), -1);
        if (fieldId == -1)
            continue;
        const QString name = v.value(1);
        const int lock = WholeNumberOr(v.value(2), -1);
        // Field 0 is locked whatever its third column says; the others need a 1 there.
        const QString locked = BoolToTF(lock == 1 || fieldId == 0);
        a.step(i + 1, [&] {
            // "_BLANK_" means that the present CustomName stays and only the lock changes. An
            // empty name, by contrast, is written to the field.
            if (name.trimmed().toUpper() == QLatin1String("_BLANK_"))
                a.exec(QStringLiteral("Update CustomFields set Locked=? where FieldID=?"), {locked, fieldId});
            else
                a.exec(QStringLiteral("Update CustomFields set CustomName=?, Locked=? where FieldID=?"),
                       {name, locked, fieldId});
        });
    }
}

// Handles two kinds of line: "SPORT 1,4" limits the sports shown and "DEFAULT 4" stores the
// default sport in IDCtrl.
void ApplySport(Applier &a, const QStringList &lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString up = lines.at(i).toUpper();
        if (up.startsWith(QLatin1String("SPORT"))) {
            const int blank = up.indexOf(QLatin1Char(' '));
            const QStringList ids = blank < 0 ? QStringList{} : up.mid(blank + 1).split(QLatin1Char(','));
            QStringList terms;
            bool good = !ids.isEmpty();
            // "SPORT 1,4" yields "where (ID=1 or ID=4)". The terms are built from parsed numbers,
            // not from the file's text, because the filter is plain SQL. One bad id discards the
            // whole list, and the earlier filter stays.
            for (const QString &id : ids) {
                const auto n = WholeNumber(id);
                if (!n) {
                    good = false;
                    a.problem(i + 1, QStringLiteral("the sport \"%1\" is not a whole number").arg(id.trimmed()));
                    break;
                }
                terms << QStringLiteral("ID=%1").arg(*n);
            }
            if (good)
                Globals().ClientSportFilter = QStringLiteral("where (") + terms.join(QStringLiteral(" or ")) +
                                              QLatin1Char(')');
        } else if (up.startsWith(QLatin1String("DEFAULT"))) {
            const int blank = up.indexOf(QLatin1Char(' '));
            const int sport = blank < 0 ? 0 : WholeNumberOr(up.mid(blank + 1), 0);
            if (sport > 0)
                a.step(i + 1, [&] { a.exec(QStringLiteral("Update IDCtrl set Default_Sport=?"), {sport}); });
        }
    }
}

void SetApplicationTitle(const QString &title)
{
    QGuiApplication::setApplicationDisplayName(title);
    TGlobalState &g = Globals();
    // The subject takes RegistrationName as it is at this moment, so a later change of that name
    // doesn't reach it until the title is set again.
    g.CrashReportSubject = title + QStringLiteral(" Error Log from ") + g.RegistrationName;
}

void ApplyTerminologySection(const QStringList &lines)
{
    TGlobalState &g = Globals();
    for (const QString &line : lines) {
        const QString up = line.toUpper();
        if (!line.contains(QLatin1Char(':')))
            continue;
        // The cut is at the first colon, so a value may hold further colons. REPLACETEXT lines
        // match none of the keys below; ReadClientTerminology deals with them.
        const QString value = After(line, QLatin1Char(':')).trimmed();
        if (up.startsWith(QLatin1String("WINDOWTITLE")))
            SetApplicationTitle(value);
        else if (up.startsWith(QLatin1String("DEFAULTREPORTHEADERTEXT")))
            g.DefaultReportHeaderText = value;
        else if (up.startsWith(QLatin1String("DEFAULTREPORTFOOTERTEXT")))
            g.DefaultReportFooterText = value;
    }
}

void ApplyReports(Applier &a, const QStringList &lines)
{
    // Hides every report first, so that the menu ends up with just the reports named below. If
    // this fails the section stops, since adding to the old menu would give a mixture.
    if (!a.step(1, [&] { a.exec(QStringLiteral("Update Reports set ShowonMenu='F'")); }))
        return;
    const auto show = [&](int line, const QString &name) {
        // Compared in upper case on both sides, so the case of the file name doesn't matter; blank
        // lines are ignored.
        const QString fileName = name.trimmed().toUpper();
        if (fileName.isEmpty())
            return;
        a.step(line, [&] {
            // A name without a matching report changes nothing and isn't recorded as a problem.
            if (a.value(QStringLiteral("Select Count(Report_ID) from Reports where Upper(FileName)=?"), {fileName})
                    .toInt() > 0)
                a.exec(QStringLiteral("Update Reports Set ShowonMenu='T' where Upper(FileName)= :FName"), {fileName});
        });
    };
    for (int i = 0; i < lines.size(); ++i)
        show(i + 1, lines.at(i));
    // The reports the user put on the menu.
    QString own;
    // If this read fails, own stays empty and the loop below does nothing, while the reports from
    // the file remain shown.
    a.step(0, [&] { own = a.value(QStringLiteral("Select Pack_Tables from IDCtrl")).toString(); });
    for (const QString &name : SplitLines(own))
        show(0, name);
}

// Turns member types on by default. It only sets flags to 'T' and doesn't clear any, so types the
// block doesn't name keep their setting.
void ApplyMemberTypeActive(Applier &a, const QStringList &lines)
{
    static const struct {
        const char *word, *column, *main;
    } rules[] = {{"PLAYER", "PlayerByDefault", "P"},
                 {"COACH", "CoachByDefault", "C"},
                 {"UMPIRE", "UmpireByDefault", "U"},
                 {"OFFICIAL", "OfficialByDefault", "O"},
                 {"MISC", "MiscByDefault", "M"}};
    for (int i = 0; i < lines.size(); ++i) {
        const QString up = lines.at(i).toUpper();
        // The first word in table order that occurs on the line decides, and the break keeps to
        // one type per line. "Coach main" sets CoachByDefault to 'T' and MaiDefault to 'C'.
        for (const auto &rule : rules) {
            if (!up.contains(QLatin1String(rule.word)))
                continue;
            a.step(i + 1, [&] {
                a.exec(QStringLiteral("Update IDCtrl set %1='T'").arg(QLatin1String(rule.column)));
                if (up.contains(QLatin1String("MAIN")))
                    a.exec(QStringLiteral("Update IDCtrl set MaiDefault=?"), {QString::fromLatin1(rule.main)});
            });
            break;
        }
    }
}

// Lines take effect in file order, so "ALLOFF" followed by "ON=3,7" leaves just fields 3 and 7
// active; the reverse order would leave none.
void ApplyLadderFields(Applier &a, const QStringList &lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString up = lines.at(i).toUpper().trimmed();
        if (up.contains(QLatin1String("ALLON"))) {
            a.step(i + 1, [&] { a.exec(QStringLiteral("Update LadderFields set IsActive='T'")); });
        } else if (up.contains(QLatin1String("ALLOFF"))) {
            a.step(i + 1, [&] { a.exec(QStringLiteral("Update LadderFields set IsActive='F'")); });
        } else if (up.startsWith(QLatin1String("ON=")) || up.startsWith(QLatin1String("OFF="))) {
            const QString flag = up.startsWith(QLatin1String("ON=")) ? QStringLiteral("T") : QStringLiteral("F");
            for (const QString &id : After(up, QLatin1Char('=')).split(QLatin1Char(','))) {
                // Entries that aren't numbers above 0 are skipped, and the rest of the list still
                // applies.
                const int field = WholeNumberOr(id, 0);
                if (field > 0)
                    a.step(i + 1, [&] {
                        a.exec(QStringLiteral("Update LadderFields set IsActive=? where Field_ID=?"), {flag, field});
                    });
            }
        }
    }
}

void ApplySystemDefaults(const QStringList &lines)
{
    TGlobalState &g = Globals();
    for (const QString &line : lines) {
        const QString up = line.toUpper();
        if (up.contains(QLatin1String("USEPLAYERS=N")))
            g.ClientUsePlayers = false;
        // Cut from the original line, not the upper-case copy, so the caption keeps the case
        // written in the file.
        if (up.contains(QLatin1String("CLUBABBREV=")))
            g.ClubAbbrevCaption = After(line, QLatin1Char('='));
        if (up.contains(QLatin1String("HELPFILE=")))
            g.HelpFileName = After(up, QLatin1Char('='));
        if (up.contains(QLatin1String("RELEASENOTES=")))
            g.ReleaseNotesFileName = After(up, QLatin1Char('='));
    }
}

} // namespace

// -------------------------------------------------------------------- text

QString ExtractConfigBlock(QStringList &lines, const QString &section)
{
    // The name is matched as a prefix: asking for "SPORT" also finds "<### SPORTDEFAULTS". Callers
    // must therefore take the longer name first.
    const QString start = QStringLiteral("<### ") + section.toUpper();
    int first = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).toUpper().contains(start)) {
            first = i;
            break;
        }
    if (first < 0)
        return {};
    int end = -1;
    for (int i = first + 1; i < lines.size(); ++i)
        if (lines.at(i).contains(QLatin1String("###>"))) {
            end = i;
            break;
        }
    // A block without an end marker or without lines gives an empty string and leaves the list
    // unchanged.
    if (end < 0 || end == first + 1)
        return {};
    QString block;
    // Lines are joined again with CR LF, which SplitLines undoes; callers that store the block as
    // it is keep these line ends.
    for (int i = first + 1; i < end; ++i)
        block += lines.at(i) + QStringLiteral("\r\n");
    // Both marker lines go with the block, so the next call for the same name finds the next
    // block. Indexes into the list are no longer valid after this.
    lines.erase(lines.begin() + first, lines.begin() + end + 1);
    return block;
}

// Searches the whole text regardless of sections. The key must match in case, and the first line
// that holds it followed by a colon decides: "WINDOWTITLE: Club: Admin" gives "Club: Admin".
QString ReadConfigValue(const QString &key, const QString &text)
{
    const QString wanted = key + QLatin1Char(':');
    for (const QString &line : SplitLines(text)) {
        const int at = line.indexOf(wanted);
        if (at >= 0)
            return After(line, QLatin1Char(':')).trimmed();
    }
    return {};
}

QString ReadClientTerminology(const QString &text, const QString &language)
{
    // A local copy of the lines, so taking the block out here doesn't affect a later pass over the
    // same text.
    QStringList lines = SplitLines(text);
    const QStringList section = SplitLines(ExtractConfigBlock(lines, QStringLiteral("TERMINOLOGY")));
    const QString own = QStringLiteral("REPLACETEXT,") + language.toUpper() + QLatin1Char(':');
    QStringList pairs;
    for (const QString &line : section) {
        const QString up = line.toUpper();
        // "REPLACETEXT:" lines serve every language and "REPLACETEXT,EN:" lines serve just EN;
        // lines for another language are left out. File order is kept.
        if (up.startsWith(QLatin1String("REPLACETEXT:")) || up.startsWith(own))
            pairs << After(line, QLatin1Char(':'));
    }
    return pairs.join(QLatin1Char('\n'));
}

// The first line that begins with "SPORT " decides. "SPORT 4" gives 4; a list such as "SPORT 1,4"
// is not one whole number and gives 0, as does a text without such a line.
int ReadClientSport(const QString &text)
{
    for (const QString &line : SplitLines(text))
        if (line.startsWith(QLatin1String("SPORT ")))
            return WholeNumberOr(line.mid(6), 0);
    return 0;
}

// 0 stands for "no code type", whether the word or the number is missing; negative types such as
// "CODETYPE=-8" are valid.
int ParseCodeTypeLine(const QString &line)
{
    if (!line.toUpper().contains(QLatin1String("CODETYPE")))
        return 0;
    return WholeNumberOr(After(line, QLatin1Char('=')), 0);
}

void LoadClientLogos(const QString &sectionText, TClientLogo &logo, int &displayLogoMode)
{
    // Pairs each key with the member it fills, so a new image needs one more entry here and no
    // change to the loop.
    const std::pair<const char *, QString TClientLogo::*> fields[] = {
        {"LOGO1", &TClientLogo::Logo1},     {"LOGO2", &TClientLogo::Logo2},   {"MANAGER", &TClientLogo::Manager},
        {"WAIT", &TClientLogo::Wait},       {"ICON", &TClientLogo::Icon},     {"SPLASH", &TClientLogo::Splash},
        {"NAVLOGO", &TClientLogo::NavLogo}, {"ABOUTLOGO", &TClientLogo::AboutLogo}};
    for (const QString &line : SplitLines(sectionText)) {
        const QString up = line.toUpper();
        // This setting uses '=' where the images use ':'. A value that can't be read becomes mode
        // 1; without the line the mode stays as it was.
        if (up.startsWith(QLatin1String("DISPLAYLOGO")) && up.contains(QLatin1Char('='))) {
            displayLogoMode = WholeNumberOr(After(up, QLatin1Char('=')), 1);
            continue;
        }
        for (const auto &[key, member] : fields) {
            if (up.startsWith(QLatin1String(key)) && line.contains(QLatin1Char(':'))) {
                const QString name = After(line, QLatin1Char(':')).trimmed();
                // An empty name keeps the image set earlier instead of erasing it.
                if (!name.isEmpty())
                    logo.*member = name;
                break;
            }
        }
    }
}

// -------------------------------------------------------------------- applying

QList<TClientConfigProblem> ApplyClientConfig(db::Connection *connection, const QString &text, bool imagesOnly)
{
    TGlobalState &g = Globals();
    QStringList lines = SplitLines(text);
    // Each call removes the block it returns from lines, so the order of the calls below matters.
    const auto take = [&lines](const char *name) { return ExtractConfigBlock(lines, QString::fromLatin1(name)); };

    LoadClientLogos(take("IMAGES"), g.ClientLogo, g.DisplayLogoMode);
    ApplyNewDbDefaults(SplitLines(take("NEWDBDEFAULTS")));
    // Leaves before an Applier exists, which is why callers that want just the images may pass a
    // null connection.
    if (imagesOnly)
        return {};

    Applier a(connection);
    try {
        // Takes block after block of one name until none comes back. It ends because each
        // non-empty block is removed from lines as it is taken.
        const auto repeated = [&](const char *name, const auto &apply) {
            a.section(QString::fromLatin1(name));
            for (QString block = take(name); !block.isEmpty(); block = take(name))
                apply(block);
        };
        repeated("Codes", [&](const QString &b) { ApplyCodes(a, SplitLines(b), b); });
        repeated("StatCodes", [&](const QString &b) { ApplyStatCodes(a, SplitLines(b)); });
        repeated("StatProfile", [&](const QString &b) { ApplyStatProfile(a, SplitLines(b)); });
        // Must come before SPORT is taken: the prefix match in ExtractConfigBlock would otherwise
        // return a SPORTDEFAULTS block for "SPORT".
        repeated("SPORTDEFAULTS", [&](const QString &b) { ApplySportDefaults(a, SplitLines(b)); });
        repeated("CUSTOMIDS", [&](const QString &b) { ApplyCustomIds(SplitLines(b)); });

        // Uses the first block of the name; further blocks with that name stay unread.
        const auto once = [&](const char *name, const auto &apply) {
            a.section(QString::fromLatin1(name));
            const QString block = take(name);
            if (!block.isEmpty())
                apply(block);
        };
        const auto fieldList = [&](const char *column) {
            // The inner lambda outlives this call, so it must hold column by value; a reference
            // would point to a parameter that is gone.
            return [&a, column](const QString &b) {
                a.step(1, [&] { a.exec(QStringLiteral("Update IDCtrl set %1=?").arg(QLatin1String(column)), {b}); });
            };
        };
        once("COMPULSORY", fieldList("MemberFields"));
        once("HIDDEN", fieldList("HiddenFields"));
        once("READONLY", fieldList("ReadOnlyFields"));
        once("MEMBERRIGHTS", [&](const QString &b) { ApplyRights(SplitLines(b), g.ClientMemberRights); });
        once("CLUBRIGHTS", [&](const QString &b) { ApplyRights(SplitLines(b), g.ClientClubRights); });
        once("SEASONRIGHTS", [&](const QString &b) { ApplyRights(SplitLines(b), g.ClientSeasonRights); });
        once("AGEGROUPRIGHTS", [&](const QString &b) { ApplyRights(SplitLines(b), g.ClientAgeGroupRights); });
        once("CUSTOMFIELDS", [&](const QString &b) { ApplyCustomFields(a, SplitLines(b)); });
        a.section(QStringLiteral("SPORT"));
        ApplySport(a, SplitLines(take("SPORT")));
        once("TERMINOLOGY", [&](const QString &b) { ApplyTerminologySection(SplitLines(b)); });
        once("REPORTS", [&](const QString &b) { ApplyReports(a, SplitLines(b)); });
        once("MEMBERTYPEACTIVE", [&](const QString &b) { ApplyMemberTypeActive(a, SplitLines(b)); });
        once("LADDERFIELDS", [&](const QString &b) { ApplyLadderFields(a, SplitLines(b)); });
        once("SYSTEMDEFAULTS", [&](const QString &b) { ApplySystemDefaults(SplitLines(b)); });
        // Commits even when problems were recorded: the failed steps are already undone and the
        // others are kept.
        a.commit();
    } catch (...) {
        // A failing rollback is swallowed so that the first error is the one rethrown. Changes
        // already made to the global state are not taken back.
        try {
            a.rollback();
        } catch (...) {
        }
        throw;
    }
    return a.problems;
}

// A config.sll beside the program wins over the one in the client's own folder. The second path is
// returned without checking that it exists, so callers test it; an unusable id gives an empty
// path.
QString ClientConfigPathFor(const QString &programFolder, const QString &clientId)
{
    const QDir program(programFolder);
    const QString beside = program.filePath(QStringLiteral("config.sll"));
    if (QFileInfo::exists(beside))
        return beside;
    // The id becomes a folder name, so it must be a single path part: "a/b", "." and ".." are
    // refused. The backslash is tested separately because Qt treats it as a separator only on
    // Windows.
    const bool plainName = !clientId.isEmpty() && QFileInfo(clientId).fileName() == clientId &&
                           clientId != QLatin1String(".") && clientId != QLatin1String("..") &&
                           !clientId.contains(QLatin1Char('\\'));
    return plainName ? program.filePath(QStringLiteral("Config Files/") + clientId + QStringLiteral("/config.sll"))
                     : QString();
}

namespace {

// Throws when the file can't be opened, so an empty result is not mistaken for a missing file.
QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EPYCException(QStringLiteral("The client configuration file %1 cannot be read: %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

} // namespace

// Applies what the main window needs before a database is open and returns the path of the
// client's icon, or an empty string when there is none. A missing, unreadable or unsuitable file
// is passed over quietly, since ApplyClientConfigAtOpening reports it as an error.
QString ApplyClientConfigAtMainWindow(const QString &programFolder)
{
    TGlobalState &g = Globals();
    if (g.ClientID.isEmpty())
        return {};
    const QString path = ClientConfigPathFor(programFolder.isEmpty() ? settings::programFolder() : programFolder,
                                             g.ClientID);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    std::optional<QString> text;
    try {
        text = ClientTextFromContainer(ReadWholeFile(path), g.ClientID);
    } catch (const EPYCException &e) {
        qCWarning(lcClientConfig).noquote() << e.message();
        return {};
    }
    if (!text)
        return {};
    // The title changes only if the file gives one, whereas the sport and the report texts below
    // are overwritten even when absent, with 0 or empty text.
    if (const QString title = ReadConfigValue(QStringLiteral("WINDOWTITLE"), *text); !title.isEmpty())
        SetApplicationTitle(title);
    g.DefaultSport = ReadClientSport(*text);
    const QString words = ReadClientTerminology(*text, g.InterfaceLanguage);
    // Splitting an empty string would give a list with one empty entry, so no words must become an
    // empty list explicitly.
    InstallTerminology(words.isEmpty() ? QStringList{} : words.split(QLatin1Char('\n')));
    g.DefaultReportHeaderText = ReadConfigValue(QStringLiteral("DEFAULTREPORTHEADERTEXT"), *text);
    g.DefaultReportFooterText = ReadConfigValue(QStringLiteral("DEFAULTREPORTFOOTERTEXT"), *text);
    // Has to run before the icon is read below, because it fills ClientLogo from the IMAGES block.
    ApplyClientConfig(nullptr, *text, true);
    const QString icon = g.ClientLogo.Icon;
    if (icon.isEmpty())
        return {};
    const QString iconPath =
        QDir(programFolder.isEmpty() ? settings::programFolder() : programFolder).filePath(icon);
    return QFileInfo::exists(iconPath) ? iconPath : QString();
}

// Applies the whole configuration to an opened database. A missing or unusable file is an error
// here; single lines that fail are not, and come back as a text that lists them, empty when
// everything was applied.
QString ApplyClientConfigAtOpening(db::Connection &connection, const QString &clientId, const QString &programFolder)
{
    TGlobalState &g = Globals();
    const QString title = QGuiApplication::applicationDisplayName();
    const QString folder = programFolder.isEmpty() ? settings::programFolder() : programFolder;
    const QString path = ClientConfigPathFor(folder, clientId);
    // Stored before the check, so the global state holds the expected path even when the file
    // turns out to be missing.
    g.ClientConfigPath = path;
    if (path.isEmpty() || !QFileInfo::exists(path))
        throw EPYCException(QStringLiteral("You appear to be missing the client configuration file. The suggested "
                                           "method to fix this is to upgrade %1.")
                                .arg(title));
    const std::optional<QString> text = ClientTextFromContainer(ReadWholeFile(path), clientId);
    if (!text)
        throw EPYCException(QStringLiteral("The client configuration file doesn't seem to contain the required "
                                           "information. The suggested method to fix this is to upgrade %1.")
                                .arg(title));
    QList<TClientConfigProblem> problems;
    try {
        problems = ApplyClientConfig(&connection, *text, false);
        // Runs after ApplyClientConfig has committed, so for this client it overrides whatever a
        // Codes section set on row -8. If it fails, the configuration itself is already stored.
        if (clientId == QLatin1String("0002"))
            db::inAction(connection, [](db::Transaction &tr) {
                db::exec(tr, QStringLiteral("Update Codes set AllowAdd='F', AllowEdit='F', AllowDelete='F' "
                                            "where UniqueID=-8"));
            });
    } catch (const std::exception &e) {
        throw EPYCException(
            QStringLiteral("The client configuration could not be applied: %1").arg(QString::fromUtf8(e.what())));
    }
    QString skipped;
    if (!problems.isEmpty()) {
        QStringList lines;
        for (const TClientConfigProblem &p : problems)
            lines << QStringLiteral("%1, line %2: %3").arg(p.Section).arg(p.Line).arg(p.Reason);
        skipped = QStringLiteral("These lines of the client configuration file could not be applied and "
                                 "were skipped:\n") +
                  lines.join(QLatin1Char('\n'));
    }
    // Follows the sections because they can change ClientSportFilter and the Sports rows. The
    // configuration is already committed, so a failure is logged and the opening goes on.
    try {
        MaindataModule().ReopenSportsQuery();
    } catch (const std::exception &e) {
        qCWarning(lcClientConfig).noquote() << "The sports list was not reopened:" << e.what();
    }
    return skipped;
}

} // namespace pennant
