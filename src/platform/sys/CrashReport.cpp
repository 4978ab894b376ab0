/*
 * Turns unhandled exceptions and fatal signals into text files in the reporter's folder, along two
 * separate paths. Ordinary exceptions pass through wantsReport and report, which use Qt freely and
 * allocate. Fatal signals and std::terminate go through writeFatalReport, which works from
 * file-level buffers because a handler cannot build strings from a reporter's members.
 * installFatalHandlers fills the path buffers, and prepareFatalReport refreshes the header
 * whenever the subject or message changes. An atomic flag and an atomic index tell the handlers
 * when those buffers may be read. The reporters form a chain through previous_, with the newest
 * one current.
 */
#include "platform/sys/CrashReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <fcntl.h>
#include <memory>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
// Defined as 1 or 0 rather than left undefined, so the code below tests its value with #if.
#define PENNANT_HAVE_BACKTRACE 1
#else
#define PENNANT_HAVE_BACKTRACE 0
#endif

namespace pennant::sys {

namespace {

// Head of the chain of living reporters; each one remembers its predecessor in previous_. Not
// owned here.
CrashReporter *g_reporter = nullptr;

// __cxa_demangle returns memory from malloc, hence the std::free deleter. When it fails, the raw
// name is returned, so a report still has something to search for.
QString demangle(const char *name)
{
    if (!name)
        return QStringLiteral("unknown");
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : name);
}

// For ordinary reports: it allocates, which the fatal path must not do. Lists at most 64 frames,
// starting with this function's own callers' chain as backtrace sees it.
QString stackTrace()
{
#if PENNANT_HAVE_BACKTRACE
    void *frames[64];
    const int count = backtrace(frames, 64);
    // backtrace_symbols puts the array and its strings in one malloc block, so freeing the array
    // frees the strings too; they must not be freed one by one.
    std::unique_ptr<char *, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols)
        return QStringLiteral("(not available)\n");
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("  ") + QString::fromLocal8Bit(symbols.get()[i]) + QLatin1Char('\n');
    return text;
#else
    return QStringLiteral("(not available on this system)\n");
#endif
}

// ---- What the fatal handlers use: fixed before a signal can arrive. ----

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t PathSize = 4096;
constexpr size_t HeaderSize = 8192;

// Plain arrays, because a handler may not allocate or touch a QString. installFatalHandlers fills
// both paths, terminator included, before it arms g_fatalArmed.
char g_fatalTemp[PathSize];
char g_fatalFinal[PathSize];
// Two header buffers: a new header is written into the one not in use, then
// published, so a handler never reads a half-written header.
char g_headers[2][HeaderSize];
// Index of the published header buffer, or -1 before the first one, in which case the fatal report
// has no header.
std::atomic<int> g_header{-1};
// True while the path buffers hold a complete pair. It is lowered before they are rewritten and
// raised afterwards; writeFatalReport does nothing while it is false.
std::atomic<bool> g_fatalArmed{false};
// Set by whichever handler runs first and not cleared again. A different fatal signal arriving
// during the report still enters fatalSignalHandler, but finds this set, skips the writing and
// goes straight to the default action.
volatile sig_atomic_t g_handling = 0;
std::terminate_handler g_previousTerminate = nullptr;
// Saved actions, in the order of FatalSignals; the destructor restores them by the same index.
struct sigaction g_previousActions[std::size(FatalSignals)];
// Kept at file scope, not in a reporter, because the system still holds its address after a
// reporter is destroyed.
std::unique_ptr<char[]> g_altStack;

// write() may accept part of the text, so the loop continues from where it stopped. A zero or
// negative result drops the rest silently.
void putText(int fd, const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

// Writes Value in decimal, at least Width digits.
void putNumber(int fd, long long value, int width = 1)
{
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the smallest long long from overflowing.
    unsigned long long v = negative ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    do {
        // Digits come out lowest first and are reversed below. With value 7 and width 2, the array
        // holds '7', '0' and the text becomes "07". The sign does not count towards the width.
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 22);
    while (n < width && n < 22)
        digits[n++] = '0';
    char text[24];
    int t = 0;
    if (negative)
        text[t++] = '-';
    while (n > 0)
        text[t++] = digits[--n];
    text[t] = '\0';
    putText(fd, text);
}

// The current time as "YYYY-MM-DD hh:mm:ss UTC", computed without the C
// library's time conversions (they may lock or allocate).
void putTime(int fd)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long long secs = now.tv_sec;
    long long days = secs / 86400;
    long long rest = secs % 86400;
    // Division truncates towards zero, so times before 1970 need a correction: -1 second gives
    // rest -1 and day 0, which become 86399 and day -1.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    days += 719468;
    // The shifted count starts at 1 March of year 0, which puts the leap day at the end of a
    // counted year. An era is 400 years, or 146097 days. Day 0 of 1970 becomes 719468, which gives
    // era 4 and day 135080 within it; the next lines make that year 369 and day 306 of the year.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Five months from March span 153 days, which this formula inverts. Day 306 gives mp 10, hence
    // day 1 and month 1. January and February belong to the next calendar year, so year is 369 +
    // 1600 + 1 = 1970.
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    putNumber(fd, year, 4);
    putText(fd, "-");
    putNumber(fd, month, 2);
    putText(fd, "-");
    putNumber(fd, day, 2);
    putText(fd, " ");
    putNumber(fd, rest / 3600, 2);
    putText(fd, ":");
    putNumber(fd, rest / 60 % 60, 2);
    putText(fd, ":");
    putNumber(fd, rest % 60, 2);
    putText(fd, " UTC");
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "signal";
    }
}

// Writes the fatal report: the header, the time, What (and Detail), the
// stack. Only calls that are safe in a signal handler. The file appears
// whole: it is written under a temporary name and renamed.
void writeFatalReport(const char *what, const char *detail)
{
    if (!g_fatalArmed.load())
        return;
    // Mode 0600 lets only the file's owner read the report, which may hold the subject, message
    // and exception text.
    const int fd = ::open(g_fatalTemp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const int header = g_header.load();
    if (header >= 0)
        putText(fd, g_headers[header]);
    putText(fd, "Time: ");
    putTime(fd);
    putText(fd, "\nFatal error: ");
    putText(fd, what);
    putText(fd, "\n");
    if (detail && *detail) {
        putText(fd, detail);
        putText(fd, "\n");
    }
    putText(fd, "\nStack:\n");
#if PENNANT_HAVE_BACKTRACE
    void *frames[64];
    const int count = backtrace(frames, 64);
    // Writes straight to the descriptor, whereas backtrace_symbols would allocate its result.
    backtrace_symbols_fd(frames, count, fd);
#else
    putText(fd, "(not available on this system)\n");
#endif
    ::fsync(fd);
    ::close(fd);
    ::rename(g_fatalTemp, g_fatalFinal);
}

void fatalSignalHandler(int sig)
{
    // The handler was installed with SA_RESETHAND: the signal's action is the
    // default again. A second fault while writing ends the program at once.
    if (!g_handling) {
        g_handling = 1;
        char detail[64] = "Signal number ";
        size_t len = std::strlen(detail);
        int n = sig, digits = 0;
        char rev[12];
        do {
            // The number is converted by hand, as the formatting functions are not signal-safe. 10
            // is collected as '0', '1' and copied backwards; the second loop's bound leaves room
            // for the terminator.
            rev[digits++] = char('0' + n % 10);
            n /= 10;
        } while (n > 0 && digits < 11);
        while (digits > 0 && len + 1 < sizeof detail)
            detail[len++] = rev[--digits];
        detail[len] = '\0';
        writeFatalReport(signalName(sig), detail);
    }
    // The default action: the program ends by this signal. A signal raised by
    // a fault comes again when the instruction is retried; one sent by raise()
    // or kill() is delivered when this handler returns.
    signal(sig, SIG_DFL);
    raise(sig);
}

[[noreturn]] void terminateHandler()
{
    if (!g_handling) {
        g_handling = 1;
        // Not a signal handler: the escaping exception's type and text can be
        // read, and are written with the same plain calls as the rest.
        std::string detail;
        // Null when std::terminate was called with no exception in flight; the detail then stays
        // empty and writeFatalReport leaves its line out.
        if (std::exception_ptr error = std::current_exception()) {
            detail = "Exception: " + exceptionTypeName(error).toStdString() + ": " +
                     exceptionText(error).toStdString();
        }
        writeFatalReport("std::terminate was called (an exception nobody handled)", detail.c_str());
    }
    // abort() must end the program without a second report.
    signal(SIGABRT, SIG_DFL);
    std::abort();
}

// Reports made within the same second get " (2)", " (3)" and so on. Just the .txt name is tested,
// not the attachment copies that share the base.
QString reportBaseName(const QDir &dir, const QString &prefix)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    QString base = prefix + QLatin1Char(' ') + stamp;
    for (int n = 2; QFileInfo::exists(dir.filePath(base + QStringLiteral(".txt"))); ++n)
        base = prefix + QLatin1Char(' ') + stamp + QStringLiteral(" (%1)").arg(n);
    return base;
}

QString programLine()
{
    QString line = QCoreApplication::applicationName();
    if (!QCoreApplication::applicationVersion().isEmpty())
        line += QStringLiteral(" version ") + QCoreApplication::applicationVersion();
    return line;
}

} // namespace

// The exception is rethrown because an exception_ptr cannot be inspected directly. For a
// std::exception, typeid gives the dynamic type, not the base class. Other types, such as a thrown
// int, are asked of the C++ runtime, which knows the type while the catch block is active.
QString exceptionTypeName(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("none");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return demangle(typeid(e).name());
    } catch (...) {
        const std::type_info *type = abi::__cxa_current_exception_type();
        return demangle(type ? type->name() : nullptr);
    }
}

QString exceptionText(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An exception of type %1").arg(exceptionTypeName(std::current_exception()));
    }
}

CrashReporter::CrashReporter() : previous_(g_reporter)
{
    g_reporter = this;
}

// Disarms first, so that a signal arriving while the old actions are being put back writes no
// report.
CrashReporter::~CrashReporter()
{
    if (fatalInstalled_) {
        g_fatalArmed = false;
        for (size_t i = 0; i < std::size(FatalSignals); ++i)
            sigaction(FatalSignals[i], &g_previousActions[i], nullptr);
        std::set_terminate(g_previousTerminate);
    }
    // Skipped when a newer reporter is current, so that destroying this one does not displace it.
    if (g_reporter == this)
        g_reporter = previous_;
}

CrashReporter *CrashReporter::instance()
{
    return g_reporter;
}

// Rebuilds the fatal header at once, since a handler could not read subject_ itself. setMessage
// does the same.
void CrashReporter::setSubject(const QString &subject)
{
    subject_ = subject;
    prepareFatalReport();
}

void CrashReporter::setMessage(const QString &message)
{
    message_ = message;
    prepareFatalReport();
}

// Affects later calls of report(). The fatal path stays as it was until installFatalHandlers is
// called again.
void CrashReporter::setFolder(const QString &folder)
{
    folder_ = folder;
}

// The filter is called last, so it does not see a null error or run while reporting is off.
// Without a filter everything else passes.
bool CrashReporter::wantsReport(const std::exception_ptr &error) const
{
    if (!active_ || !error)
        return false;
    return !filter_ || filter_(error);
}

QString CrashReporter::report(const std::exception_ptr &error, QString *why)
{
    // Gives each failure its reason through the optional pointer and returns the empty path that
    // callers test for.
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return QString();
    };
    if (folder_.isEmpty())
        return fail(QStringLiteral("No folder for error reports is set"));
    if (!QDir().mkpath(folder_))
        return fail(QStringLiteral("The folder %1 cannot be created").arg(QDir::toNativeSeparators(folder_)));
    const QDir dir(folder_);
    const QString base = reportBaseName(dir, QStringLiteral("Error Log"));
    const QString path = dir.filePath(base + QStringLiteral(".txt"));

    // The attachments first, so that the report can say where they are.
    QStringList attached, copies;
    if (attachments_) {
        QStringList files;
        try {
            files = attachments_();
        } catch (...) {
            // A throwing attachments function must not cost the report itself, so its failure
            // becomes a line in the list.
            attached << QStringLiteral("(the attachments could not be collected: %1)")
                            .arg(exceptionText(std::current_exception()));
        }
        for (const QString &file : std::as_const(files)) {
            if (file.isEmpty())
                continue;
            const QString copy = dir.filePath(base + QLatin1Char(' ') + QFileInfo(file).fileName());
            // QFile::copy refuses to overwrite, and a copy may be left from a report whose text
            // file could not be written, as the base name is checked against .txt files alone.
            QFile::remove(copy);
            if (QFile::copy(file, copy)) {
                attached << QDir::toNativeSeparators(copy);
                copies << copy;
            }
            else
                attached << QStringLiteral("%1 (could not be copied)").arg(QDir::toNativeSeparators(file));
        }
    }

    QString text;
    QTextStream out(&text);
    out << "Time: " << QDateTime::currentDateTime().toString(Qt::ISODate) << '\n'
        << "Program: " << programLine() << '\n'
        << "Subject: " << subject_ << '\n'
        << "Message: " << message_ << '\n'
        << '\n'
        << "Exception: " << exceptionTypeName(error) << '\n'
        << "Text: " << exceptionText(error) << '\n'
        << '\n'
        << "Attachments:\n";
    if (attached.isEmpty())
        out << "  (none)\n";
    for (const QString &a : std::as_const(attached))
        out << "  " << a << '\n';
    out << '\n' << "Stack at the time of the report:\n" << stackTrace();
    out.flush();

    // QSaveFile puts the file in place at commit(), so a failed write leaves no partial report
    // under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    file.write(text.toUtf8());
    if (!file.commit())
        return fail(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // Set together and after success alone, so a failed report leaves the previous report and its
    // copies paired for copiesOf().
    lastReport_ = path;
    lastCopies_ = copies;
    return path;
}

QStringList CrashReporter::copiesOf(const QString &report) const
{
    return !report.isEmpty() && report == lastReport_ ? lastCopies_ : QStringList();
}

void CrashReporter::send(const QString &report) const
{
    if (sender_ && !report.isEmpty())
        sender_(report, copiesOf(report));
}

void CrashReporter::prepareFatalReport()
{
    // Cut to 8191 bytes so that the terminator added below still fits the buffer.
    const QByteArray header = (QStringLiteral("Program: ") + programLine() + QStringLiteral("\nSubject: ") + subject_ +
                               QStringLiteral("\nMessage: ") + message_ + QLatin1Char('\n'))
                                  .toUtf8()
                                  .left(int(HeaderSize) - 1);
    // Picks the buffer not in use: -1 and 1 give 0, and 0 gives 1. The index is stored after the
    // text and its terminator are complete.
    const int next = g_header.load() == 0 ? 1 : 0;
    std::memcpy(g_headers[next], header.constData(), size_t(header.size()));
    g_headers[next][header.size()] = '\0';
    g_header.store(next);
}

void CrashReporter::installFatalHandlers()
{
    if (folder_.isEmpty())
        return;
    QDir().mkpath(folder_);
    const QDir dir(folder_);
    // The process id keeps apart two programs started in the same second.
    const QString base = QStringLiteral("Fatal Error %1 %2")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")))
                             .arg(QCoreApplication::applicationPid());
    fatalPath_ = dir.filePath(base + QStringLiteral(".txt"));
    const QByteArray finalPath = QFile::encodeName(fatalPath_);
    const QByteArray tempPath = QFile::encodeName(dir.filePath(QStringLiteral(".") + base + QStringLiteral(".tmp")));
    // Equality is refused too, because the terminator needs a byte: the longest usable path is
    // 4095 bytes. Giving up clears fatalPath_.
    if (size_t(finalPath.size()) >= PathSize || size_t(tempPath.size()) >= PathSize) {
        fatalPath_.clear();
        return;
    }
    g_fatalArmed = false;
    std::memcpy(g_fatalFinal, finalPath.constData(), size_t(finalPath.size()) + 1);
    std::memcpy(g_fatalTemp, tempPath.constData(), size_t(tempPath.size()) + 1);
    prepareFatalReport();
#if PENNANT_HAVE_BACKTRACE
    // The first call loads the unwinder, which allocates: done now, not in a handler.
    void *frames[4];
    backtrace(frames, 4);
#endif
    g_fatalArmed = true;
    // A repeated call has renewed the paths and header by now. Installing again would save our own
    // handlers as the previous ones, and the destructor would then restore those.
    if (fatalInstalled_)
        return;

    // Its own stack, so that a stack overflow can still be reported.
    constexpr size_t altSize = 64 * 1024;
    if (!g_altStack) {
        g_altStack = std::make_unique<char[]>(altSize);
        stack_t ss{};
        ss.ss_sp = g_altStack.get();
        ss.ss_size = altSize;
        // Holds for the calling thread, as sigaltstack is set per thread; SA_ONSTACK below makes
        // the handlers use it.
        sigaltstack(&ss, nullptr);
    }
    struct sigaction action {};
    action.sa_handler = fatalSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (size_t i = 0; i < std::size(FatalSignals); ++i)
        sigaction(FatalSignals[i], &action, &g_previousActions[i]);
    g_previousTerminate = std::set_terminate(terminateHandler);
    fatalInstalled_ = true;
}

// reporter_ stays null when reporting is already off, so a nested scope does not switch it back on
// at its end; the outer scope does that.
CrashReportSuspended::CrashReportSuspended()
{
    CrashReporter *r = CrashReporter::instance();
    if (r && r->isActive()) {
        reporter_ = r;
        r->setActive(false);
    }
}

CrashReportSuspended::~CrashReportSuspended()
{
    // The saved pointer is compared before use, so it is not followed once another reporter, or
    // none, is current.
    if (reporter_ && CrashReporter::instance() == reporter_)
        reporter_->setActive(true);
}

} // namespace pennant::sys
