#pragma once
// Collects what one logging category logs while the capture lives (one
// capture at a time); the lines start empty with each capture.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace pennant::test {

class LogCapture {
public:
    explicit LogCapture(const char *category)
    {
        this->category() = QString::fromLatin1(category);
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }

private:
    static QString &category()
    {
        static QString c;
        return c;
    }
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && QLatin1String(context.category) == category())
            lines() << message;
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace pennant::test
