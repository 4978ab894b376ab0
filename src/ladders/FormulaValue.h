#pragma once

#include "ladders/FormulaNumber.h"

#include <QString>

namespace pennant {

// One value of a formula. The language treats every value as text; a value
// that came from arithmetic keeps its number and writes its text only when
// asked, and a value that came as text reads its number once, when needed.
class FormulaValue
{
public:
    FormulaValue() = default;

    // A number as the language writes it (see FormulaNumber::normalise): the
    // value's text is FormulaNumber::toText(value) unless a text is given.
    static FormulaValue fromNumber(double normalised, QString text = {})
    {
        FormulaValue v;
        v.number_ = normalised;
        v.state_ = Number;
        v.text_ = std::move(text);
        v.hasText_ = !v.text_.isNull();
        return v;
    }

    // A computed number: its normalised value, with the text it was written as
    // when that is not the normalised value's own.
    static FormulaValue fromUnnormalised(double value)
    {
        FormulaValue v;
        v.number_ = FormulaNumber::normalise(value, &v.text_);
        v.state_ = Number;
        v.hasText_ = !v.text_.isNull();
        return v;
    }

    static FormulaValue fromText(QString text)
    {
        FormulaValue v;
        v.text_ = std::move(text);
        v.hasText_ = true;
        return v;
    }

    // The language's trimming: blanks and control characters off both ends.
    static QString trimmed(const QString &text)
    {
        qsizetype begin = 0;
        qsizetype end = text.size();
        while (begin < end && text[begin].unicode() <= ' ')
            ++begin;
        while (end > begin && text[end - 1].unicode() <= ' ')
            --end;
        return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
    }

    // A text whose reading as a number is already known.
    static FormulaValue fromReadText(QString text, std::optional<double> number)
    {
        FormulaValue v = fromText(std::move(text));
        v.state_ = number ? Number : NotNumber;
        v.number_ = number.value_or(0.0);
        return v;
    }

    // True when reading the value as a number costs nothing any more.
    bool numberRead() const { return state_ != Unread; }
    qsizetype textSize() const { return hasText_ ? text_.size() : 0; }

    // The value as text.
    QString text() const { return hasText_ ? text_ : FormulaNumber::toText(number_); }

    // The value read as a number; nothing when its text is not a number.
    std::optional<double> number() const
    {
        if (state_ == Unread) {
            const auto parsed = FormulaNumber::parse(text_);
            state_ = parsed ? Number : NotNumber;
            number_ = parsed.value_or(0.0);
        }
        if (state_ == Number)
            return number_;
        return std::nullopt;
    }

private:
    enum State : quint8 { Unread, Number, NotNumber };
    mutable double number_ = 0;
    QString text_;
    mutable State state_ = Unread;
    bool hasText_ = true;
};

} // namespace pennant
