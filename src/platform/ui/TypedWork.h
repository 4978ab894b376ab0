#pragma once
// What a person typed into a window and has not saved: a window where a
// result or statistics are typed names the data it types into, and Escape,
// its close box and its Cancel never drop what was typed without a question
// naming it.
//
//     TScorecardForm(...) {
//         registerTypedData("InningsQuery", innings_, [] { return QStringLiteral("the innings"); });
//         setTypedWorkSave([this] { return save(); });   // the question's Yes
//     }
//     ... after the window has read its rows (and each time it reads them again):
//         settleTypedWork();
//
// The question (ui::dialogs(), warning): "The following has been entered in
// this window and not saved:" with one line for each piece of typed work,
// then "Do you wish to save it before the window closes?" - Yes saves it
// through the window's save (a failed save keeps the window open; a save
// that closed the window ends there), No closes the window and loses it,
// Cancel goes back to it. Nothing typed: no question.
//
// What counts as typed:
//   - a value still open in an editor of the window (a field not yet left, a
//     grid cell still being typed): it is handed into its data set first,
//     and a value its field cannot take is named as it stands; so is a grid
//     cell whose data set would write it to the database at once (it goes in
//     only with the save, and closes unwritten when the work is lost);
//   - a registered data set that holds something not stored (changes kept
//     for the save, a new row, a row being edited whose values differ from
//     its own) and whose rows differ from what they were when the window
//     last settled (what the window's own reading put there is no typing);
//   - what a registered source reports (a window whose figures live outside
//     data sets).
//
// Escape, the close box and Cancel of one closing ask once: the answer holds
// for the whole of that closing (TypedWorkConsent), a window whose own
// reject() asks first and then calls its base's asks nothing more.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace pennant::db {
class DataSet;
}

namespace pennant::ui {

class TypedWork;

// The answer of one closing: true when the window may go on closing (nothing
// typed, or the user chose to lose it, or to save it and the window is still
// open). Held for the whole closing: while one is alive the window asks
// nothing more.
class [[nodiscard]] TypedWorkConsent
{
public:
    TypedWorkConsent(TypedWork *work, bool go) : work_(work), go_(go) {}
    ~TypedWorkConsent();
    TypedWorkConsent(TypedWorkConsent &&other) noexcept : work_(other.work_), go_(other.go_) { other.work_ = nullptr; }
    TypedWorkConsent(const TypedWorkConsent &) = delete;
    TypedWorkConsent &operator=(const TypedWorkConsent &) = delete;
    TypedWorkConsent &operator=(TypedWorkConsent &&) = delete;
    explicit operator bool() const { return go_; }

private:
    TypedWork *work_;
    bool go_;
};

class TypedWork
{
public:
    explicit TypedWork(QWidget *window) : window_(window) {}

    void add(db::DataSet &dataSet, std::function<QString()> what);
    void add(std::function<QStringList()> typed);
    void setSave(std::function<bool()> save) { save_ = std::move(save); }
    // True once anything was registered: the window is one that asks.
    bool guarded() const { return !sets_.empty() || !sources_.empty(); }
    // The registered data sets' rows as they stand now are no typing.
    void settle();
    // What was typed and not saved, one line each; open editors first hand
    // what they hold into their data sets.
    QStringList typed();
    QList<const db::DataSet *> dataSets() const;
    // Asks (once per closing) whether what was typed may go.
    TypedWorkConsent consent();

    // The question's text for the typed lines.
    static QString question(const QStringList &typed);

private:
    friend class TypedWorkConsent;
    QStringList commitOpenEditors();
    bool ask();

    struct Set
    {
        db::DataSet *dataSet = nullptr;
        std::function<QString()> what;
        QStringList settled;
    };
    QWidget *window_;
    std::vector<Set> sets_;
    std::vector<std::function<QStringList()>> sources_;
    std::function<bool()> save_;
    int depth_ = 0;        // closings under way (nested: Escape, then reject())
    bool agreed_ = false;  // the closing under way may drop what was typed
};

} // namespace pennant::ui
