/*
 * Keeps an exception thrown in an event handler from unwinding into Qt's event loop, and tells the
 * person about it. notify() catches it around the delivery of a single event, and
 * handleEscapedException chooses between a report and a plain message, shows the result and
 * returns the report's path.
 */
#include "platform/ui/Application.h"

#include "platform/sys/CrashReport.h"
#include "platform/dialogs/Dialogs.h"

#include <QDir>
#include <QtDebug>

namespace pennant::ui {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Delivery ends here with false, and the loop goes on to the next event.
        handleEscapedException(std::current_exception());
        return false;
    }
}

QString handleEscapedException(const std::exception_ptr &error)
{
    const QString text = sys::exceptionText(error);
    sys::CrashReporter *reporter = sys::CrashReporter::instance();
    QString path;
    QString shown = text;
    bool offer = false;
    if (reporter && reporter->wantsReport(error)) {
        QString why;
        path = reporter->report(error, &why);
        shown = QStringLiteral("An unexpected error has occurred:\n%1\n\n").arg(text);
        // True only with a reporter, a written report and a sender, so the send below can use
        // reporter without a test.
        offer = !path.isEmpty() && reporter->canSend();
        if (offer)
            shown += QStringLiteral("The error report has been saved to %1.\nWould you like to send it to support now?")
                         .arg(QDir::toNativeSeparators(path));
        else if (!path.isEmpty())
            shown += QStringLiteral("The error report has been saved to %1.\nPlease send it to support.")
                         .arg(QDir::toNativeSeparators(path));
        else
            shown += QStringLiteral("The error report could not be saved: %1.").arg(why);
    }
    // The error box, and the sending of the report, must not throw out of the
    // handler of a failure: what cannot be shown or sent goes to the log.
    try {
        if (!offer) {
            dialogs().message(shown, Icon::Error);
        } else if (dialogs().ask(shown, Button::Yes | Button::No, Icon::Error) == Button::Yes) {
            reporter->send(path);
        }
    } catch (...) {
        // shown still holds the first failure; the exception in brackets is the one met while
        // showing or sending it.
        qCritical().noquote() << shown << "(" << sys::exceptionText(std::current_exception()) << ")";
    }
    return path;
}

} // namespace pennant::ui
