#include "platform/sys/TerminationSignal.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace pennant::sys {

namespace {

volatile sig_atomic_t writeEnd = -1;

extern "C" void onTermination(int)
{
    const int saved = errno;
    const char byte = 1;
    if (writeEnd >= 0)
        (void)!::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject *parent) : QObject(parent)
{
    if (writeEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0)
        return;
    writeEnd = fds_[0];
    if (!install()) {
        writeEnd = -1;
        ::close(fds_[0]);
        ::close(fds_[1]);
        fds_[0] = fds_[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(fds_[1], bytes, sizeof bytes) > 0) {
        }
        emit received();
    });
    auto *keep = new QTimer(this);
    connect(keep, &QTimer::timeout, this, [this] {
        struct sigaction current {};
        if (::sigaction(SIGTERM, nullptr, &current) == 0 && current.sa_handler != onTermination)
            install();
    });
    keep->start(1000);
}

bool TerminationSignal::install()
{
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0;
}

TerminationSignal::~TerminationSignal()
{
    if (!notifier_)
        return;
    std::signal(SIGTERM, SIG_DFL);
    writeEnd = -1;
    delete notifier_;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

} // namespace pennant::sys
