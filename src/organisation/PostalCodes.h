#pragma once
// The postal-code list: the search by place name, the bulk changes and the
// delete of selected rows, and the rights check of the import.
//
// The search text always travels as a parameter (names such as "O'Connor"
// hold apostrophes); the comparison ignores case, and the characters that
// LIKE treats specially are matched as themselves.

#include "core/UserRights.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace pennant::db {
class Connection;
class Transaction;
}

namespace pennant::organisation {

// The list belongs to the configuration: opening it needs that area, and
// every write to it that area and the write's kind (add, edit or delete).
inline constexpr TRightArea PostcodeArea = raConfig;

enum class PostcodeSearchMode { StartsWith, Contains, EndsWith };

// The menu captions of the modes: "Starts with...", "Contains...", "Ends with...".
QString PostcodeSearchModeCaption(PostcodeSearchMode mode);

// The list's select (NO_, NAME, POSTCODE, STATE, REGION, ABBREV by name); with
// Filtered, limited by the parameter :Pattern (PostcodeSearchPattern).
QString PostcodeListSql(bool filtered);
// The LIKE pattern of a search: the text upper-cased, '\', '%' and '_'
// escaped, and '%' placed by the mode.
QString PostcodeSearchPattern(PostcodeSearchMode mode, const QString &text);

// Decides when the search runs: only when the text or the mode differs from
// the last search that ran.
class TPostcodeSearch {
public:
    PostcodeSearchMode mode() const { return mode_; }
    void setMode(PostcodeSearchMode mode) { mode_ = mode; }
    // True when a search for Text would change the list (and remembers it as run).
    bool take(const QString &text);
    // Forgets the last search (the list was loaded by other means).
    void reset() { ran_ = false; }
    // Whether the current search filters (an empty text shows every row).
    bool filtered() const { return ran_ && !last_.isEmpty(); }
    QString pattern() const { return PostcodeSearchPattern(lastMode_, last_); }
    QString lastText() const { return last_; }

private:
    PostcodeSearchMode mode_ = PostcodeSearchMode::StartsWith;
    PostcodeSearchMode lastMode_ = PostcodeSearchMode::StartsWith;
    QString last_;
    bool ran_ = false;
};

// The countries a row may name (NAME, by name).
QString PostcodeCountriesSql();
// The key of a new row, drawn from its generator.
int NewPostcodeKey(db::Transaction &tr);

// Sets one column (Column "STATE" or "REGION") of the rows with these keys, in
// the caller's transaction. Throws db::DbError on failure (the caller rolls back).
void SetPostcodeColumn(db::Transaction &tr, const QList<int> &keys, const QString &column, const QString &value);
// Deletes the rows with these keys, in the caller's transaction. Throws db::DbError on failure.
void DeletePostcodes(db::Transaction &tr, const QList<int> &keys);

} // namespace pennant::organisation
