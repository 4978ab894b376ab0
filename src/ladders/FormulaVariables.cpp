/*
 * Keeps a formula's variables as an ordered list of lines and finds them by name or by index. Text
 * comes in through assign(), which settles the value and its kind; its number is read only when
 * operand() first asks and is then kept in the entry. Numbers go the other way: setOtherNumber()
 * stores the number and usually leaves its text pending until materialise() has to write it.
 * Adding or removing lines takes a new layout number, so indexes remembered under an older one can
 * be recognised as stale, while changing a value in place keeps the number.
 */
#include "ladders/FormulaVariables.h"

#include "ladders/FormulaDateTime.h"

#include <atomic>
#include <cmath>

namespace pennant {

namespace {

quint64 nextLayout()
{
    // Shared by all lists, so separate changes never draw the same number, even on different
    // threads. The first number given is 1, which leaves 0 free to mean "not looked up yet".
    static std::atomic<quint64> counter{0};
    return ++counter;
}

} // namespace

void FormulaVariables::touchLayout()
{
    layout_ = nextLayout();
}

void FormulaVariables::assign(Entry &entry, const QString &written)
{
    entry.written = written;
    entry.pending = false;
    // State 0 means the number is unread; a reading left from the previous value would otherwise
    // be returned by operand().
    entry.state = 0;
    entry.plain = false;
    entry.whole = false;
    // Leading blanks go; a leading double quote makes the value text and loses
    // itself and its closing quote.
    qsizetype start = 0;
    while (start < written.size() && written[start].unicode() <= ' ')
        ++start;
    if (start < written.size() && written[start] == u'"') {
        qsizetype end = written.size();
        // The size check keeps a lone quote from counting as its own closing quote, which would
        // make the length below -1; it gives an empty text of kind 2.
        if (end - start >= 2 && written[end - 1] == u'"')
            --end;
        entry.value = written.mid(start + 1, end - start - 1);
        entry.kind = 2;
    } else {
        entry.value = start == 0 ? written : written.mid(start);
        entry.kind = entry.value.isEmpty() ? 2 : 1;
    }
}

void FormulaVariables::materialise(const Entry &entry)
{
    // While pending is set, value and written still hold the old text, so code that reads either
    // must come through here first.
    if (!entry.pending)
        return;
    entry.value = FormulaNumber::toText(entry.number);
    entry.written = entry.value;
    entry.pending = false;
}

void FormulaVariables::setLines(const QString &text)
{
    entries_.clear();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString line = text.mid(start, end - start);
        Entry entry;
        // Only the first "=" splits: "a=b=c" is the name "a" with the value "b=c". A line without
        // one keeps an empty name and is written back without "=".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            entry.hasEquals = false;
            assign(entry, line);
        } else {
            entry.name = line.left(eq);
            assign(entry, line.mid(eq + 1));
        }
        entries_.push_back(std::move(entry));
        // "\r\n" counts as one break; without this step it would add an empty line between the two
        // characters.
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    touchLayout();
}

QStringList FormulaVariables::lineList() const
{
    QStringList result;
    result.reserve(qsizetype(entries_.size()));
    for (const Entry &entry : entries_) {
        materialise(entry);
        result.append(entry.hasEquals ? entry.name + u'=' + entry.written : entry.written);
    }
    return result;
}

QString FormulaVariables::lines() const
{
    QString result;
    for (const QString &line : lineList()) {
        result += line;
        result += u'\n';
    }
    return result;
}

int FormulaVariables::indexOf(QStringView name) const
{
    // Case is ignored, and of several lines with the same name the first one wins.
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry &entry = entries_[i];
        if (entry.name.size() == name.size() && QStringView(entry.name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString FormulaVariables::value(int index) const
{
    const Entry &entry = entries_[size_t(index)];
    materialise(entry);
    return entry.value;
}

void FormulaVariables::read(const Entry &entry)
{
    const auto parsed = FormulaNumber::parse(entry.value);
    entry.state = parsed ? 1 : 2;
    entry.number = parsed.value_or(0.0);
    // Plain means the number alone reproduces the stored text exactly, so operand() may leave the
    // text out.
    entry.plain = parsed && FormulaNumber::toText(entry.number) == entry.value;
    // The bound is tested first because casting a double beyond the range of long long is
    // undefined. 2.5 casts to 2 and so is not whole.
    entry.whole = parsed && std::fabs(entry.number) < 1e15 &&
                  double(static_cast<long long>(entry.number)) == entry.number;
}

FormulaValue FormulaVariables::operand(int index) const
{
    const Entry &entry = entries_[size_t(index)];
    if (entry.state == 0)
        read(entry);
    // A pending entry always passes here, as pending is set together with state 1 and plain; its
    // outdated text is never handed out.
    if (entry.state == 1 && entry.plain)
        return FormulaValue::fromNumber(entry.number);
    return FormulaValue::fromReadText(entry.value, entry.state == 1 ? std::optional<double>(entry.number) : std::nullopt);
}

void FormulaVariables::set(const QString &name, const QString &value)
{
    const int index = indexOf(name);
    if (index < 0) {
        append(name, value);
        return;
    }
    Entry &entry = entries_[size_t(index)];
    // The line takes the caller's spelling of the name but keeps its place, so no new layout
    // number is needed.
    entry.name = name;
    entry.hasEquals = true;
    assign(entry, value);
}

void FormulaVariables::append(const QString &name, const QString &value)
{
    Entry entry;
    entry.name = name;
    assign(entry, value);
    entries_.push_back(std::move(entry));
    touchLayout();
}

void FormulaVariables::setOtherNumber(Entry &entry, double value)
{
    // Infinities and NaN are stored as text and read back like any other written value.
    if (!std::isfinite(value)) {
        assign(entry, FormulaNumber::toText(value));
        return;
    }
    entry.kind = 1;
    entry.state = 1;
    if (std::fabs(value) < 1e15 && double(static_cast<long long>(value)) == value) {
        // a whole number reads back as it is (a negative zero as zero)
        entry.number = value == 0 ? 0.0 : value;
        entry.whole = true;
        entry.plain = true;
        entry.pending = true;
        return;
    }
    entry.whole = false;
    QString text;
    const double number = FormulaNumber::normalise(value, &text);
    entry.number = number;
    // A null text means the normalised number writes itself, so writing can wait; otherwise the
    // differing text must be stored now, as it could not be rebuilt from the number.
    if (text.isNull()) {
        entry.plain = true;
        entry.pending = true;
    } else {
        entry.plain = false;
        entry.pending = false;
        entry.value = text;
        entry.written = text;
    }
}

void FormulaVariables::setValue(int index, const QString &value)
{
    assign(entries_[size_t(index)], value);
}

void FormulaVariables::removeAt(int index)
{
    // Later lines move down by one, which makes indexes held for them wrong. The index itself is
    // not checked.
    entries_.erase(entries_.begin() + index);
    touchLayout();
}

bool FormulaVariables::remove(QStringView name)
{
    const int index = indexOf(name);
    if (index < 0)
        return false;
    removeAt(index);
    return true;
}

void FormulaVariables::refreshClock(const QDateTime &now)
{
    // The quotes added below make assign() store each value as text, kind 2, without the quotes.
    const QString date = FormulaDateTime::dateText(now.date());
    const QString time = FormulaDateTime::timeText(now.time());
    set(QStringLiteral("date"), u'"' + date + u'"');
    set(QStringLiteral("now"), u'"' + date + u' ' + time + u'"');
    set(QStringLiteral("time"), u'"' + time + u'"');
}

} // namespace pennant
