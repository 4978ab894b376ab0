#pragma once
// The sports and their points: the list of sports, and one sport's row with
// its statistic definitions as the sport form edits them.
//
//     TSportEditor editor(connection, 0, "EN");
//     editor.open();
//     editor.sport().setValue("WIN_PTS", 3);                 // the form's bound editors do this
//     TSportSave saved = editor.save();                      // one transaction for all of it
//     if (!saved.ok) ShowErrorMessage(saved.message, saved.phrase);
//
// The sport row and the statistic lists keep their changes in memory until
// save(), which writes the sport row and the lists of player match, team
// match, round and competition statistics in one transaction: all of it is
// kept, or (on any failure) none of it, and the changes stay in memory so
// that the user can correct them and save again, or cancel.
//
// Only sport 0 (the user-defined sport) lets its player match statistics be
// changed, in place: the abbreviation when the first listed statistic's
// ABBREVEDIT is true, the name when its NAMEEDIT is true, the size or
// decimals and the calculated flag. A player match statistic changed there is
// copied (abbreviation, name, size) to the round statistic of the same number.
// A name typed is stored in NAME and in the interface language's name column,
// which is what the list shows.

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>

#include <QString>
#include <array>
#include <memory>

namespace pennant {
namespace db { class Connection; }
}

namespace pennant::organisation {

// "EN", "FR" or "ES" (anything else is taken as "EN").
QString SportLanguage(const QString &language);

// The select of the sport list: every sport (limited by the customer
// edition's sport filter when one is given; see CheckedClientSportFilter) in
// sport order, with SPORTNAME in the interface language. The filter runs only
// in a read-only transaction.
QString SportListSql(const QString &language, const QString &clientSportFilter);

// The statistic code types of the sport form's five pages, in page order:
// player match, team match, round, competition and team season statistics.
inline constexpr std::array<int, 5> StatPageCodeTypes = {-4, -5, -6, -7, -8};
// The pages whose lists are saved (the first four).
inline constexpr int SavedStatPages = 4;

// The text shown for a DATATYPE: "Date", "Number", "Text" or "Yes/No"; empty for another.
QString StatTypeText(const QString &dataType);

// The outcome of TSportEditor::save.
struct TSportSave {
    bool ok = true;
    QString phrase;   // what was being saved when it failed ("Saving sport data", "updating round stats", ...)
    QString message;  // the database's message
};

class TSportEditor {
public:
    TSportEditor(db::Connection &connection, int sportId, const QString &language);
    ~TSportEditor();
    TSportEditor(const TSportEditor &) = delete;
    TSportEditor &operator=(const TSportEditor &) = delete;

    // Reads the sport row and its five statistic lists and puts the sport
    // row in edit state. Throws db::DbError when the sport cannot be read, and
    // EPYCException when there is no such sport.
    void open();

    int sportId() const { return sportId_; }
    db::DataSet &sport() { return sport_; }
    // The statistic list of a page (0..4, StatPageCodeTypes order). Each row
    // has the calculated field FORMULA: on the player and team match pages the
    // season formula with each statistic reference shown as its abbreviation
    // in braces (StatFormulaToAbbrevs); empty elsewhere.
    db::DataSet &stats(int page) { return *stats_[size_t(page)]; }

    // Whether a field of a page's list may be changed (see above).
    bool statFieldEditable(int page, const QString &field) const;
    // True for the pages whose rows may be changed at all.
    bool statPageEditable(int page) const { return page == 0 && sportId_ == 0; }
    // The alternate name is the user-defined sport's own name.
    bool hasAlternateName() const { return sportId_ == 0; }

    // Writes everything in one transaction (see above).
    TSportSave save();
    // Throws the changes away and ends the transaction.
    void cancel();

private:
    void copyToRoundStat();

    db::Connection &connection_;
    int sportId_;
    QString language_;
    db::Transaction tr_;          // the sport row and the lists share it
    db::Transaction formulaTr_;   // reads the abbreviations of the formulas
    db::DataSet sport_;
    std::array<std::unique_ptr<db::DataSet>, 5> stats_;
    bool abbrevEdit_ = false;
    bool nameEdit_ = false;
};

} // namespace pennant::organisation
