#pragma once
// While it lives, each modal dialog of type D that opens is handed to Act
// once (Act closes it). It looks for one every IntervalMs milliseconds.

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace pennant::test {

template <typename D>
class OnModal
{
public:
    explicit OnModal(std::function<void(D &)> act, int intervalMs = 5) : act_(std::move(act))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
            if (!d || d == last_)
                return;
            last_ = d;
            ++count;
            act_(*d);
        });
        timer_.start(intervalMs);
    }
    int count = 0;

private:
    std::function<void(D &)> act_;
    QPointer<D> last_;
    QTimer timer_;
};

} // namespace pennant::test
