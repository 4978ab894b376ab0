#pragma once
// What a long operation tells the person waiting, and how it learns that it
// should stop. The wait window (TWaitForm) implements it; an operation takes a
// WaitProgress& and works the same with the window, with a silent
// NullWaitProgress, or with a test's own recorder.
//
// The pattern of a cancellable operation:
//
//     progress.setLine(0, "Rebuilding ladders");
//     progress.setRange(items.size());
//     progress.setCancellable("Do you wish to stop the ladder rebuild?");
//     for (int i = 0; i < items.size(); ++i) {
//         progress.processEvents();           // a Cancel click is handled here
//         if (progress.cancelled()) break;    // finish the item in hand, then stop
//         progress.setPosition(i);
//         work(items[i]);
//     }
//
// Cancelling is cooperative: the window's Cancel button asks the question
// given to setCancellable (through the dialogs service) and, on Yes, sets the
// cancel flag; the operation decides when to stop.

#include <QString>

#include <functional>
#include <memory>

namespace pennant {

class WaitProgress {
public:
    virtual ~WaitProgress() = default;
    // Lines 0 to 2 of text (line 2 is shown only once it has been set).
    virtual void setLine(int line, const QString &text) = 0;
    // Shows the bar with positions 0..Maximum.
    virtual void setRange(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    // Shows the Cancel button; Question is asked before the flag is set.
    virtual void setCancellable(const QString &question) = 0;
    virtual bool cancelled() const = 0;
    // Lets the window paint and handle a Cancel click.
    virtual void processEvents() {}
};

// The questions the wait window's Cancel button asks for the operations that
// can be stopped (a Yes stops the operation after the item in hand).
namespace CancelQuestions {
inline const QString MemberDeletion = QStringLiteral("Are you sure you wish to cancel member deletion?");
inline const QString TaggingMembers = QStringLiteral("Are you sure you wish to cancel tagging members?");
inline const QString StatsRebuild = QStringLiteral("Are you sure you wish to cancel rebuild?");
inline const QString LadderRebuild = QStringLiteral("Do you wish to stop the ladder rebuild?");
inline const QString Archiving = QStringLiteral("Do you wish to stop the archiving process?");
} // namespace CancelQuestions

// Opens the wait window of an operation that shows one only on some of its
// ways (none: the operation works silently); a window hands its own down.
using WaitWindowFactory = std::function<std::unique_ptr<WaitProgress>()>;

// Shows nothing and is never cancelled.
class NullWaitProgress : public WaitProgress {
public:
    void setLine(int, const QString &) override {}
    void setRange(int) override {}
    void setPosition(int) override {}
    void setCancellable(const QString &) override {}
    bool cancelled() const override { return false; }
};

} // namespace pennant
