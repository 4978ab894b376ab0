#pragma once
// The signals that ask a program to end (SIGTERM: a desktop logout, a service
// stop; SIGINT: Ctrl+C in the terminal that started it; SIGHUP: that terminal
// closed) as a signal of the main thread: the handler only writes the
// signal's number to a socket pair, and a notifier in the event loop emits
// received(). One watcher at a time; destroying it puts the signals' default
// actions back. A library that takes one of them over later (the database
// engine takes SIGTERM and SIGINT at its first attachment, and would shut
// its connections down under the program) is replaced again within a second;
// until then the engine passes the signal on to the handler it replaced.
//
//     sys::TerminationSignal term;
//     QObject::connect(&term, &sys::TerminationSignal::received, [](int) { ... end as Exit does ... });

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

    // False when the signals could not be watched (the default actions stay).
    bool isWatching() const { return notifier_ != nullptr; }

    // The signals watched, and a signal's name ("SIGINT").
    static QList<int> signalNumbers();
    static QString signalName(int signalNumber);

    // While one lives, a termination signal ends the program at once (exit
    // status 128 + the signal's number), as a kill would, instead of
    // waiting for the event loop: for a step of the main thread that does
    // not return to it for long and that is safe to cut off wherever no
    // HoldOff lives (the opening's tidy after an unclean end, which the next
    // opening finishes). Takes the signals back from a library that took
    // them over. Nothing when no watcher is installed.
    class EndAtOnce
    {
    public:
        EndAtOnce();
        ~EndAtOnce();
        EndAtOnce(const EndAtOnce &) = delete;
        EndAtOnce &operator=(const EndAtOnce &) = delete;

    private:
        bool counted_ = false;
    };

    // While one lives inside an EndAtOnce, a termination signal waits: the
    // part that cannot be cut off (a schema change whose commit a cut would
    // leave half-written) runs to its end, and the program ends at once as
    // the last HoldOff goes, with the status of the first signal that came
    // meanwhile. Outside an EndAtOnce the signal reaches the event loop as
    // always. Takes the signals back from a library that took them over
    // (make the attachments the part needs before it starts).
    class HoldOff
    {
    public:
        HoldOff();
        ~HoldOff();
        HoldOff(const HoldOff &) = delete;
        HoldOff &operator=(const HoldOff &) = delete;

    private:
        bool counted_ = false;
    };

signals:
    void received(int signalNumber);

private:
    static bool install(int signalNumber);
    QSocketNotifier *notifier_ = nullptr;
    int fds_[2] = {-1, -1};
};

} // namespace pennant::sys
