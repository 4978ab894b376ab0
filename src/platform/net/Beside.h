#pragma once
// A blocking transfer run beside the calling thread: the transfer goes on a
// thread of its own while the caller's events keep running, so a window
// repaints, shows progress and answers its buttons; the caller's Cancelled
// is asked every tick and stops the transfer at its next progress call.
//
//   const net::TransferResult r = net::runBeside<net::TransferResult>(
//       [&](const std::atomic_bool &stop) {
//           return net::post(url, request, &reply, {}, [&stop](const net::PostProgress &) { return !stop; });
//       },
//       [&] { return window.cancelRequested(); }, [&] { window.showProgress(); });
//
// Work runs on the other thread: it touches no widget and no database
// connection the caller uses; it reports through atomics or values only it
// writes until it returns. Without an application object, or when called
// from a thread other than the application's, Work runs on this thread.
//
// When the program ends while a transfer runs (an end signal: the handler
// calls EndTransfers() and leaves the event loops), the transfer under way
// is stopped as a Cancel stops it, and every transfer the caller starts
// after that is stopped at once: the caller records what was delivered and
// returns, and the program ends without waiting for a slow peer.

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <thread>

namespace pennant::net {

// How often the caller's side looks at the work (milliseconds).
inline constexpr int BesideTickMs = 50;

namespace detail {
inline std::atomic_bool &transfersEnding()
{
    static std::atomic_bool ending{false};
    return ending;
}
} // namespace detail

// The program is ending: stops the transfers running beside and those started
// from now on (their Stop is set). Safe from any thread; never undone.
inline void EndTransfers()
{
    detail::transfersEnding() = true;
}
inline bool TransfersEnding()
{
    return detail::transfersEnding();
}

template <typename Result>
Result runBeside(const std::function<Result(const std::atomic_bool &stop)> &work,
                 const std::function<bool()> &cancelled = {}, const std::function<void()> &tick = {})
{
    std::atomic_bool stop{TransfersEnding()};
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return work(stop);

    std::optional<Result> result;
    std::exception_ptr failure;
    std::atomic_bool done{false};
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result.emplace(work(stop));
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    QTimer timer;
    timer.setInterval(BesideTickMs);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (!stop && (TransfersEnding() || (cancelled && cancelled())))
            stop = true;
        if (tick && !done)
            tick();
    });
    timer.start();
    if (!done)
        loop.exec(QEventLoop::AllEvents);
    timer.stop();
    // The loop ended before the work did: the application is leaving its
    // event loops (the program is ending), and a loop started now would
    // return at once. The work is stopped, not waited for to its end.
    if (!done)
        stop = true;
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

} // namespace pennant::net
