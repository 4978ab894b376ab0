#pragma once
// The six named layouts of the member list's grid (LAYOUTS and LAYOUTDATA):
// slots 1 to 3 are the built-in layouts, 4 to 6 the user's. A layout holds
// the list window's place and one row per grid column: the column's position,
// the member-list field it shows and its width (0 hidden). Also what the
// list's printing reads: the selection of chosen members and the settings.

#include "platform/db/Query.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace pennant::db {
class Connection;
class Transaction;
} // namespace pennant::db

namespace pennant::members {

constexpr int MemberLayoutSlots = 6;

struct TLayoutColumn {
    int FieldNo = 0;  // 1-based position of the column in the grid
    int FieldPos = 0; // 0-based index of the member-list field it shows
    int Width = 0;    // pixels; 0 hidden
    bool operator==(const TLayoutColumn &) const = default;
};

struct TLayoutWindow {
    bool Maximised = false;
    int Top = 0, Left = 0, Width = 0, Height = 0;
};

// Stores the layout whole in the caller's transaction: its LAYOUTS row
// (inserted, or its name and window place updated; Isactive is set only on
// insert) and its columns in place of those it had.
void SaveMemberLayout(db::Transaction &tr, int layoutId, const QString &name, const TLayoutWindow &window,
                      const QList<TLayoutColumn> &columns);
// The columns of a layout in column order; none when it was never saved.
QList<TLayoutColumn> ReadMemberLayout(db::Connection &conn, int layoutId);
// The names of the saved layouts of slots 1 to 6, by slot.
QMap<int, QString> MemberLayoutNames(db::Connection &conn);

// The width a hidden column gets back when the hidden columns are shown: a
// text field three times its data size (declared length plus one) when that
// is 20 or more, else 60; a date 64; a date and time 120; anything else 64.
int ShownColumnWidth(db::FieldType type, int length);

// "{Playraw.Player_ID} in [3,9]": the report selection of the members
// (Field the report field); empty without members.
QString MemberIdSelection(const QString &field, const QStringList &ids);

// The settings the list's columns and prints use (IDCTRL).
struct TMemberListPrintSettings {
    bool UseRegisteredGrade = false;
    QString MemberCardReportTitle; // the ID-card report's file name
};
TMemberListPrintSettings ReadMemberListPrintSettings(db::Connection &conn);

// The settings row's preferred member list layout (0 when none), in the
// caller's transaction.
int PreferredMemberLayout(db::Transaction &tr);

} // namespace pennant::members
