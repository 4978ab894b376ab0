/*
 * Carries a termination signal from the handler, which may do very little, to Qt code in the event
 * loop. The handler shares the four file-level variables with the watcher and the two scopes. A
 * descriptor in writeEnd marks that a watcher is installed, and the scopes do nothing without one.
 * With no EndAtOnce alive the signal travels as one byte through the socket pair; with one alive
 * the handler ends the process itself, or stores the signal for the last HoldOff to act on.
 */
#include "platform/sys/TerminationSignal.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pennant::sys {

namespace {

volatile sig_atomic_t writeEnd = -1;
volatile sig_atomic_t endAtOnce = 0;  // EndAtOnce scopes alive
volatile sig_atomic_t heldOff = 0;    // HoldOff scopes alive
volatile sig_atomic_t heldSignal = 0; // the first signal that came while held off

// Uses just write and _exit, which a signal handler may call; no destructors or atexit functions
// run. SIGTERM, number 15, gives exit status 143.
void endNow(int signalNumber)
{
    static const char text[] = "Ending at once on a termination signal\n";
    (void)!::write(STDERR_FILENO, text, sizeof text - 1);
    ::_exit(128 + signalNumber);
}

extern "C" void onTermination(int signalNumber)
{
    if (endAtOnce > 0) {
        if (heldOff == 0)
            endNow(signalNumber);
        // Later signals do not replace the first one, so the exit status is that of the first.
        if (heldSignal == 0)
            heldSignal = signalNumber;
        return;
    }
    // write may change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    const char byte = char(signalNumber);
    if (writeEnd >= 0)
        (void)!::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

QList<int> TerminationSignal::signalNumbers()
{
    return {SIGTERM, SIGINT, SIGHUP};
}

QString TerminationSignal::signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(signalNumber);
    }
}

TerminationSignal::TerminationSignal(QObject *parent) : QObject(parent)
{
    // When a watcher exists already, notifier_ stays null and the destructor of this one leaves
    // the signals alone. The non-blocking ends keep the handler from waiting on a full socket and
    // let the read loop below stop once it is empty.
    if (writeEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0)
        return;
    // Set before the handlers go in, so that the first signal already finds the socket.
    writeEnd = fds_[0];
    for (const int signalNumber : signalNumbers()) {
        if (install(signalNumber))
            continue;
        for (const int done : signalNumbers())
            std::signal(done, SIG_DFL);
        writeEnd = -1;
        ::close(fds_[0]);
        ::close(fds_[1]);
        fds_[0] = fds_[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        QList<int> arrived;
        // Reads until the socket is empty, and before any slot runs.
        for (ssize_t n; (n = ::read(fds_[1], bytes, sizeof bytes)) > 0;)
            for (ssize_t i = 0; i < n; ++i)
                arrived << int(bytes[i]);
        for (const int signalNumber : std::as_const(arrived))
            emit received(signalNumber);
    });
    auto *keep = new QTimer(this);
    connect(keep, &QTimer::timeout, this, [this] {
        for (const int signalNumber : signalNumbers()) {
            struct sigaction current {};
            if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler != onTermination)
                install(signalNumber);
        }
    });
    keep->start(1000);
}

bool TerminationSignal::install(int signalNumber)
{
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, nullptr) == 0;
}

TerminationSignal::EndAtOnce::EndAtOnce()
{
    if (writeEnd < 0)
        return;
    // Counted before the handlers are put back, so a signal caught by them already sees the scope.
    endAtOnce = endAtOnce + 1;
    counted_ = true;
    for (const int signalNumber : signalNumbers())
        install(signalNumber);
}

TerminationSignal::EndAtOnce::~EndAtOnce()
{
    if (counted_)
        endAtOnce = endAtOnce - 1;
}

TerminationSignal::HoldOff::HoldOff()
{
    if (writeEnd < 0)
        return;
    heldOff = heldOff + 1;
    counted_ = true;
    for (const int signalNumber : signalNumbers())
        install(signalNumber);
}

TerminationSignal::HoldOff::~HoldOff()
{
    if (!counted_)
        return;
    // The signals stay blocked while the count and the held signal are
    // looked at, so that none falls between the two.
    sigset_t watched, before;
    sigemptyset(&watched);
    for (const int signalNumber : signalNumbers())
        sigaddset(&watched, signalNumber);
    pthread_sigmask(SIG_BLOCK, &watched, &before);
    heldOff = heldOff - 1;
    const int held = heldSignal;
    // Only the last scope takes the held signal. With two nested scopes and a SIGINT (2), the
    // inner one lowers the count to 1 and leaves the 2; the outer one ends with status 130.
    if (heldOff == 0)
        heldSignal = 0;
    if (heldOff == 0 && held != 0) {
        if (endAtOnce > 0)
            endNow(held);
        const char byte = char(held);
        if (writeEnd >= 0)
            (void)!::write(writeEnd, &byte, 1);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    if (!notifier_)
        return;
    // The handlers go first, then the notifier, then the descriptors they use.
    for (const int signalNumber : signalNumbers())
        std::signal(signalNumber, SIG_DFL);
    writeEnd = -1;
    delete notifier_;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

} // namespace pennant::sys
