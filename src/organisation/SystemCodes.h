#pragma once
// The system codes: every pick list of the program lives in CODES, grouped by
// a negative code type. A code type's master row (CODETYPE -99, UNIQUEID = the
// type) says what may be done with its codes:
//   ALLSPORTS   'T': the codes are common to all sports, 'F': held per sport;
//   ALLOWADD    'T' or 'Y': codes may be added;
//   ALLOWEDIT   'T' or 'Y': codes may be edited and deleted (Delete shows with Edit);
//   ALLOWDELETE exactly 'T': a delete does anything at all.
// A code's own ALLOWEDIT ('T' or 'Y') must hold too before it is edited or deleted.
//
// A code is saved (TCodeEditor::save) as one action: the code, the pay-rate
// row seeded for a match-official type (-17) or accreditation level (-15),
// the clearances that follow a renamed reason (-26, -27) and a sponsor's logo
// (-4) are committed together or not at all. Codes are deleted softly
// (RECSTATUS -1); deleting a tag (-24) in use clears its TAGS rows, deleting a
// sponsor its logo, in the same transaction.

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace pennant::db {
class Connection;
}

namespace pennant::organisation {

// The master row's UNIQUEID of the list of code types.
inline constexpr int CodeTypeList = -99;

// 'T' or 'Y' (any case); anything else, NULL included, is false.
bool CodeFlagTrue(const QVariant &flag);

// What a code type allows, read from its master row.
struct TCodeTypeRules {
    int codeType = 0;
    int masterCodeId = 0;  // -99 for the list of code types
    QString name;          // in the interface language (base name as fallback)
    bool found = false;
    bool allSports = true; // ALLSPORTS not 'F'
    bool allowAdd = false;
    bool allowEdit = false;
    QString allowDelete;   // as stored
    bool isTypeList() const { return masterCodeId == CodeTypeList; }
    bool showAdd() const { return allowAdd; }
    bool showEdit() const { return allowEdit; }
    bool showDelete() const { return allowEdit; }
    bool deleteDoesSomething() const { return allowDelete == QLatin1String("T"); }
};
TCodeTypeRules LoadCodeTypeRules(db::Connection &conn, int codeType, const QString &language);

// The current code types (the master rows' UNIQUEID) with their names in the
// language (base name as fallback), ordered by name; read in the caller's
// transaction.
QList<std::pair<int, QString>> CodeTypeChoices(db::Transaction &tr, const QString &language);

// "NAME_EN", "NAME_FR" or "NAME_ES" (and the ABBREV_ columns) for a language.
QString CodeNameColumn(const QString &language);
QString CodeAbbrevColumn(const QString &language);

// The caption of the record dialog's name box for a code type.
QString CodeNameCaption(int codeType);
// Types whose CODEID is a level number (-36 players, -22, -21, -15).
bool CodeTypeHasLevel(int codeType);
// The level's caption: "Players" for -36, "Level No" otherwise.
QString CodeLevelCaption(int codeType);
// Types whose level must be given (-15, -21, -22).
bool CodeLevelRequired(int codeType);
// Types whose level may be used once among current and deleted codes (-15, -21).
bool CodeLevelUnique(int codeType);
// The penalty types of a tribunal offence (-13): "Match", "Week", "Point", "Fine".
const QStringList &PenaltyTypes();

// The level check of the record dialog: the message when refused, else nothing.
std::optional<QString> CheckCodeLevel(db::Transaction &tr, int codeType, int uniqueId, const QVariant &level);

// The code list's select: the current codes of :CodeType (the master row -99
// excluded), with SHOWNAME / SHOWABBREV in the language (base as fallback) and
// SPORTNAME; filtered by :SportID when BySport, to coaching positions when
// CoachingOnly; ordered by the shown name.
QString CodesListSql(const QString &language, bool bySport, bool coachingOnly);

// One code in the record dialog, in its own transaction until save or cancel.
class TCodeEditor {
public:
    TCodeEditor(db::Connection &conn, const QString &language);
    ~TCodeEditor();
    TCodeEditor(const TCodeEditor &) = delete;
    TCodeEditor &operator=(const TCodeEditor &) = delete;

    // Opens the code of that key for editing, or appends a new code of the
    // type (with Sport, or -1 for a type common to all sports) when Key is 0
    // or not found. A new match-official type (-17) takes CurrentSport.
    void open(int codeType, int key, int sport, bool coaching, int currentSport);

    db::DataSet &code() { return code_; }
    const TCodeTypeRules &rules() const { return rules_; }
    int codeType() const { return codeType_; }
    bool isNew() const { return isNew_; }
    QString nameColumn() const { return CodeNameColumn(language_); }
    QString abbrevColumn() const { return CodeAbbrevColumn(language_); }

    // The sponsor's logo (-4): what is stored or chosen; an empty picture clears it.
    QByteArray logo() const { return logo_; }
    int logoType() const { return logoType_; }
    void setLogo(const QByteArray &picture, int imageType);

    enum class SaveResult { Saved, StayOpen };
    // The record dialog's OK: the checks (refusals raised as EPYCException),
    // the clearance questions (-26, -27), then everything in one transaction.
    // StayOpen (a question declined) and a failure, which is thrown for the
    // window to show as the error "in updating code", keep the code pending.
    SaveResult save();
    // Throws the pending code away.
    void cancel();

    // A hook to fail the pay-rate seed (tests).
    std::function<void()> beforeSeed;

private:
    db::Connection &conn_;
    QString language_;
    db::Transaction tr_;
    db::DataSet code_;
    TCodeTypeRules rules_;
    int codeType_ = 0;
    bool isNew_ = false;
    QByteArray logo_;
    int logoType_ = 0;
    bool logoChanged_ = false;
};

// The list's Delete, asked through the dialogs service: nothing unless the
// type's ALLOWDELETE is exactly 'T'; "Are you sure you wish to delete %s?";
// for a tag in use the second question (No deletes nothing); then the code's
// RECSTATUS -1, the tag rows' RECSTATUS -1 and a sponsor's logo removed in one
// transaction. True when deleted; a failure is thrown (the window shows it as
// the error "in deleting code").
// In the caller's transaction the same questions, failures thrown; the caller
// commits when it gives true.
[[nodiscard]] bool DeleteCode(db::Transaction &tr, const TCodeTypeRules &rules, int uniqueId, const QString &name);
[[nodiscard]] bool DeleteCode(db::Connection &conn, const TCodeTypeRules &rules, int uniqueId, const QString &name);

} // namespace pennant::organisation
