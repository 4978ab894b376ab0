#pragma once
// The program's application object. An exception that escapes an event
// handler (a slot, a timer, a key or mouse handler) ends up in notify(),
// which hands it to handleEscapedException; the program goes on.
//
// handleEscapedException: when the crash reporter (platform/sys/CrashReport.h)
// is there, is on and its filter lets the exception through, a report is
// written and the person is told where it is; when the reporter has a sender
// the person is asked whether to send it to support now (Yes hands it to the
// sender), else told to send it by hand. Otherwise
// (the program's own refusals, conversion errors, no reporter, reporter
// switched off) the exception's text is shown in the ordinary error box.
// Both go through the dialogs service.

#include <QApplication>
#include <exception>

namespace pennant::ui {

class TApplication : public QApplication {
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows Error as described above; returns the report's path when one was
// written, else empty.
QString handleEscapedException(const std::exception_ptr &error);

} // namespace pennant::ui
