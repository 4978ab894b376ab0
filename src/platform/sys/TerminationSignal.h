#pragma once
// SIGTERM (a desktop logout, a service stop) as a signal of the main thread:
// the handler only writes a byte to a socket pair, and a notifier in the
// event loop emits received(). One watcher at a time; destroying it puts the
// signal's default action back. A library that takes the signal over later
// (the database engine does at its first attachment, and would shut its
// connections down under the program) is replaced again within a second.
//
//     sys::TerminationSignal term;
//     QObject::connect(&term, &sys::TerminationSignal::received, [] { ... end as Exit does ... });

#include <QObject>

class QSocketNotifier;

namespace pennant::sys {

class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;
    TerminationSignal(const TerminationSignal &) = delete;
    TerminationSignal &operator=(const TerminationSignal &) = delete;

    // False when the signal could not be watched (the default action stays).
    bool isWatching() const { return notifier_ != nullptr; }

signals:
    void received();

private:
    bool install();
    QSocketNotifier *notifier_ = nullptr;
    int fds_[2] = {-1, -1};
};

} // namespace pennant::sys
