#pragma once

#include "ladders/FormulaValue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cmath>
#include <vector>

namespace pennant {

// The variables of a formula: a list of lines "name=value". Names compare
// without regard to case and the first matching line wins. A value in double
// quotes (the quotes are dropped) or an empty value is text, any other value is
// a number. Lines keep their order and their text, so that the list reads back
// as it was given, with the variables a formula assigned set or appended.
class FormulaVariables
{
public:
    FormulaVariables() = default;
    explicit FormulaVariables(const QString &lines) { setLines(lines); }

    // Replaces the list with the lines of text (CR, LF or CR LF separated).
    void setLines(const QString &text);
    // The list as text, each line ended by "\n".
    QString lines() const;
    QStringList lineList() const;

    int count() const { return int(entries_.size()); }
    // Index of the first line whose name matches, or -1.
    int indexOf(QStringView name) const;
    bool contains(QStringView name) const { return indexOf(name) >= 0; }

    QString name(int index) const { return entries_[size_t(index)].name; }
    // The value of a line as the formula sees it (quotes dropped).
    QString value(int index) const;
    // 1 number, 2 text.
    int kind(int index) const { return entries_[size_t(index)].kind; }
    // The value of a line as a formula operand.
    FormulaValue operand(int index) const;
    // The value of a line read as a number; nothing when it is not one.
    std::optional<double> number(int index) const
    {
        const Entry &entry = entries_[size_t(index)];
        if (entry.state == 0)
            read(entry);
        return entry.state == 1 ? std::optional<double>(entry.number) : std::nullopt;
    }
    double numberOr(int index, double fallback) const
    {
        const Entry &entry = entries_[size_t(index)];
        if (entry.state == 0)
            read(entry);
        return entry.state == 1 ? entry.number : fallback;
    }
    // The same, and whether the number is whole and below 1e15 in size (it
    // then reads back from its text unchanged).
    double numberOr(int index, double fallback, bool &whole) const
    {
        const Entry &entry = entries_[size_t(index)];
        if (entry.state == 0)
            read(entry);
        whole = entry.state == 1 && entry.whole;
        return entry.state == 1 ? entry.number : fallback;
    }

    // Sets the line of that name to name=value (keeping its place) or appends it.
    void set(const QString &name, const QString &value);
    // Appends a line even when the name exists (an earlier line still wins).
    void append(const QString &name, const QString &value);
    // Gives an existing line a number, written as the language writes numbers.
    // This is the fast way to load a row of values into a list whose lines
    // were set up once.
    void setNumber(int index, double value)
    {
        Entry &entry = entries_[size_t(index)];
        if (FormulaNumber::isWhole(value)) {
            // a whole number reads back as it is (a negative zero as zero)
            entry.number = value + 0.0;
            entry.kind = 1;
            entry.state = 1;
            entry.whole = true;
            entry.plain = true;
            entry.pending = true;
            return;
        }
        setOtherNumber(entry, value);
    }
    // Gives an existing line a new value text (as after "=").
    void setValue(int index, const QString &value);
    void removeAt(int index);
    // Removes the first line of that name; false when there is none.
    bool remove(QStringView name);

    // Sets or adds "date", "now" and "time" to the given moment, each in double
    // quotes: yyyy/mm/dd, yyyy/mm/dd hh:mm:ss.zzz and hh:mm:ss.zzz.
    void refreshClock(const QDateTime &now);

    // Changes whenever lines are added, removed or replaced wholesale (not when
    // a value changes in place); compiled formulas use it to know when the
    // places of their variables must be looked up again.
    quint64 layout() const { return layout_; }

private:
    struct Entry
    {
        QString name;           // before the first "="; empty for a line without one
        mutable QString written; // after the first "=" as given (the whole line without one)
        mutable QString value;   // what a formula reads
        bool hasEquals = true;
        mutable bool pending = false; // written and value are toText(number), not yet made
        quint8 kind = 1;
        mutable quint8 state = 0; // 0 unread, 1 number, 2 not a number
        mutable bool plain = false; // value is exactly toText(number)
        mutable bool whole = false; // number is a whole number below 1e15 in size
        mutable double number = 0;
    };

    static void assign(Entry &entry, const QString &written);
    static void setOtherNumber(Entry &entry, double value);
    static void read(const Entry &entry);
    static void materialise(const Entry &entry);
    void touchLayout();

    std::vector<Entry> entries_;
    quint64 layout_ = 0;
};

} // namespace pennant
