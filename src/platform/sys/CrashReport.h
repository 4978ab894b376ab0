#pragma once
// Crash reports: what the program does with an exception that nobody handled,
// and with a fatal signal.
//
//   sys::CrashReporter reporter;                  // the program's reporter while it lives
//   reporter.setFolder(dataFolder + "/Error Logs");
//   reporter.setSubject(...); reporter.setMessage(...);
//   reporter.setFilter(CrashReportFilter);        // false: not reported (shown as an ordinary error)
//   reporter.setAttachments([] { return QStringList{...}; });
//   reporter.setSender([](const QString &report, const QStringList &files) { ... });
//   reporter.installFatalHandlers();              // SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, std::terminate
//   ...
//   if (reporter.wantsReport(error)) path = reporter.report(error);
//   if (!path.isEmpty() && reporter.canSend()) reporter.send(path);
//
// A report is one text file in the folder ("Error Log <date time>.txt"): the
// time, the program's name and version, the subject and message, the
// exception's type and text, the stack at the time of the report, and the
// attached files. Each attached file is copied beside the report under the
// report's name followed by the file's own name, so that the report and its
// copies can be sent together; the report lists those copies (or says that a
// file could not be copied). The reporter sends nothing itself: the program
// gives it a sender (setSender), which offers a saved report and its copies
// to support; without one the person sends the files.
//
// The reporter can be switched off (setActive) while some work runs whose
// failures are expected; CrashReportSuspended does that for a scope. While it
// is off no report is written and the exception counts as filtered.
//
// A fatal signal or std::terminate writes a short report ("Fatal Error
// <start time> <pid>.txt" in the folder, named when the handlers are
// installed) with only calls that are safe in a signal handler, then lets the
// signal's default action end the program. Attachments are not collected then.

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace pennant::sys {

class CrashReporter {
public:
    // True: the exception is reported; false: the ordinary error handling shows it.
    using Filter = std::function<bool(const std::exception_ptr &)>;
    // The files to attach to a report (missing or empty names are skipped).
    using Attachments = std::function<QStringList()>;
    // Offers a saved report to support: Report is the report file, Files the
    // copies of the attached files beside it.
    using Sender = std::function<void(const QString &report, const QStringList &files)>;

    // The new reporter becomes the program's reporter (instance()) until it
    // is destroyed; the one before it comes back then.
    CrashReporter();
    ~CrashReporter();
    CrashReporter(const CrashReporter &) = delete;
    CrashReporter &operator=(const CrashReporter &) = delete;

    // The program's reporter, nullptr when there is none.
    static CrashReporter *instance();

    void setFilter(Filter filter) { filter_ = std::move(filter); }
    void setAttachments(Attachments attachments) { attachments_ = std::move(attachments); }
    void setSender(Sender sender) { sender_ = std::move(sender); }
    bool canSend() const { return bool(sender_); }
    void setSubject(const QString &subject);
    void setMessage(const QString &message);
    void setFolder(const QString &folder);
    QString subject() const { return subject_; }
    QString message() const { return message_; }
    QString folder() const { return folder_; }

    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }

    // Whether Error would be reported: the reporter is on and the filter
    // (when there is one) lets it through.
    bool wantsReport(const std::exception_ptr &error) const;

    // Writes a report of Error (whatever the filter says) and returns the
    // report file's path; empty when it could not be written (Why says why).
    QString report(const std::exception_ptr &error, QString *why = nullptr);
    // The copies of the attached files that the last report() made, when
    // Report is that report; empty otherwise.
    QStringList copiesOf(const QString &report) const;
    // Hands Report and its copies to the sender (nothing without one).
    void send(const QString &report) const;

    // Installs the handlers of fatal signals and of std::terminate for this
    // reporter. The folder is created now; the report's path is fixed now.
    void installFatalHandlers();
    // The path a fatal report is written to (empty before installFatalHandlers).
    QString fatalReportPath() const { return fatalPath_; }

private:
    void prepareFatalReport();

    Filter filter_;
    Attachments attachments_;
    Sender sender_;
    QString subject_;
    QString message_;
    QString folder_;
    QString fatalPath_;
    QString lastReport_;
    QStringList lastCopies_;
    bool active_ = true;
    bool fatalInstalled_ = false;
    CrashReporter *previous_ = nullptr;
};

// The exception's type (readable) and text, for reports and error boxes.
QString exceptionTypeName(const std::exception_ptr &error);
QString exceptionText(const std::exception_ptr &error);

// Switches the program's reporter off for the life of the scope (when there
// is one and it is on), and back on at the end, also when the scope is left
// by an exception.
class CrashReportSuspended {
public:
    CrashReportSuspended();
    ~CrashReportSuspended();
    CrashReportSuspended(const CrashReportSuspended &) = delete;
    CrashReportSuspended &operator=(const CrashReportSuspended &) = delete;

private:
    CrashReporter *reporter_ = nullptr;
};

} // namespace pennant::sys
