/*
 * Follows an exception that escaped its handler through handleEscapedException to its two
 * outcomes: a saved report with a message saying where, or the plain error box. ScriptedDialogs
 * stands in for the person, holding answers queued beforehand and recording each question asked.
 * The reporter is not passed in; one that exists at the time of the call is used, so each test
 * sets it up first. The last test runs a separate program to see the same handling inside a real
 * event loop.
 */
#include "platform/sys/CrashReport.h"
#include "platform/sys/Errors.h"
#include "platform/ui/Application.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::ui;

namespace {

bool notAConversionError(const std::exception_ptr &e)
{
    // An exception_ptr does not show its type, so it is thrown again and caught here. False keeps
    // the exception out of the reports.
    try {
        std::rethrow_exception(e);
    } catch (const EConvertError &) {
        return false;
    } catch (...) {
        return true;
    }
}

QStringList reports(const QString &folder)
{
    // Counts only the reports, not the copies of attached files saved beside them. A folder that
    // does not exist gives an empty list.
    return QDir(folder).entryList({"Error Log*.txt"}, QDir::Files);
}

TEST(EscapedException, AReportedOneIsSavedAndThePersonToldWhere)
{
    QTemporaryDir dir;
    // This folder does not exist yet, so saving the report has to create it.
    const QString folder = dir.filePath("Error Logs");
    ScriptedDialogs d;
    ScopedDialogs use(d);
    sys::CrashReporter reporter;
    reporter.setFolder(folder);
    reporter.setFilter(notAConversionError);
    reporter.setSubject("Club Error Log from Riverside");

    const QString path = handleEscapedException(std::make_exception_ptr(std::runtime_error("the ladder has no rows")));
    ASSERT_FALSE(path.isEmpty());
    // Comparing the whole list shows that exactly one report was written and that the returned
    // path names it.
    EXPECT_EQ(reports(folder), QStringList{QFileInfo(path).fileName()});
    ASSERT_EQ(d.asked().size(), 1);
    const Question &q = d.asked().at(0);
    EXPECT_EQ(q.icon, Icon::Error);
    EXPECT_TRUE(q.text.startsWith("An unexpected error has occurred:\nthe ladder has no rows")) << q.text.toStdString();
    EXPECT_TRUE(q.text.contains("The error report has been saved to " + QDir::toNativeSeparators(path) + "."));
    EXPECT_TRUE(q.text.contains("Please send it to support."));
}

// With a sender the person is asked whether to send the saved report: Yes
// hands the report and the copies of its attached files to the sender, No
// leaves it saved.
TEST(EscapedException, ASavedReportIsOfferedToTheSenderWithItsCopies)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Error Logs");
    const QString log = dir.filePath("bootstrap.zip");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("zipped log");
    f.close();
    ScriptedDialogs d;
    ScopedDialogs use(d);
    sys::CrashReporter reporter;
    reporter.setFolder(folder);
    // One attachment exists and one does not; the missing one must neither stop the report nor
    // turn up among the files sent.
    reporter.setAttachments([&] { return QStringList{log, dir.filePath("missing.log")}; });
    QList<QPair<QString, QStringList>> sent;
    reporter.setSender([&](const QString &report, const QStringList &files) { sent.append({report, files}); });

    // The answer is queued before the call, because the question is asked and answered inside
    // handleEscapedException.
    d.answer(Button::Yes);
    const QString first = handleEscapedException(std::make_exception_ptr(std::runtime_error("the ladder has no rows")));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_EQ(d.asked().size(), 1);
    EXPECT_EQ(d.asked().at(0).icon, Icon::Error);
    EXPECT_EQ(d.asked().at(0).buttons, Button::Yes | Button::No);
    EXPECT_EQ(d.asked().at(0).text, "An unexpected error has occurred:\nthe ladder has no rows\n\nThe error report has been "
                                    "saved to " + QDir::toNativeSeparators(first) +
                                        ".\nWould you like to send it to support now?");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).first, first);
    // The copy beside the report; the missing file has none.
    const QString copy = QDir(folder).filePath(QFileInfo(first).completeBaseName() + " bootstrap.zip");
    EXPECT_EQ(sent.at(0).second, QStringList{copy});
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "zipped log");

    // A second report in the same second: its own copies, not the first's.
    d.answer(Button::Yes);
    const QString second = handleEscapedException(std::make_exception_ptr(std::runtime_error("again")));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_NE(second, first);
    EXPECT_EQ(sent.at(1).first, second);
    ASSERT_EQ(sent.at(1).second.size(), 1);
    // The blank after the base name matters: without it, the name of a report that merely begins
    // with the same text would pass too.
    EXPECT_TRUE(QFileInfo(sent.at(1).second.at(0)).fileName().startsWith(QFileInfo(second).completeBaseName() + " "));
    EXPECT_TRUE(reporter.copiesOf(first).isEmpty());

    d.answer(Button::No);
    const QString third = handleEscapedException(std::make_exception_ptr(std::runtime_error("once more")));
    EXPECT_TRUE(QFileInfo::exists(third));
    // Still two, so No sent nothing, although the third report is on disk.
    EXPECT_EQ(sent.size(), 2);
    // No answer is left over, so each of the three reports did ask its question.
    EXPECT_EQ(d.pending(), 0);
}

TEST(EscapedException, WhatIsNotReportedShowsTheOrdinaryErrorBox)
{
    struct Case {
        const char *name;
        bool reporter;
        bool suspended;
        std::exception_ptr error;
        const char *text;
    };
    // Three ways to the ordinary box: the filter refuses the exception, reporting is suspended, or
    // there is no reporter. In each the person sees the exception's own text, without the opening
    // words of a report.
    const Case cases[] = {
        {"filtered", true, false, std::make_exception_ptr(EConvertError("'x' is not a valid date")),
         "'x' is not a valid date"},
        {"suspended", true, true, std::make_exception_ptr(std::runtime_error("no such table")), "no such table"},
        {"no reporter", false, false, std::make_exception_ptr(std::runtime_error("no such table")), "no such table"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ScriptedDialogs d;
        ScopedDialogs use(d);
        // Optional, so that the last case runs with no reporter in existence, which differs from
        // one that refuses.
        std::optional<sys::CrashReporter> reporter;
        if (c.reporter) {
            reporter.emplace();
            reporter->setFolder(dir.path());
            reporter->setFilter(notAConversionError);
        }
        // Suspension lasts as long as this object. Declared after the reporter, it is destroyed
        // before it at the end of each case.
        std::optional<sys::CrashReportSuspended> quiet;
        if (c.suspended)
            quiet.emplace();
        EXPECT_TRUE(handleEscapedException(c.error).isEmpty());
        EXPECT_TRUE(reports(dir.path()).isEmpty());
        ASSERT_EQ(d.asked().size(), 1);
        EXPECT_EQ(d.asked().at(0).icon, Icon::Error);
        EXPECT_EQ(d.asked().at(0).text, c.text);
    }
}

TEST(EscapedException, AReportThatCannotBeSavedIsStillShown)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("taken"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ScriptedDialogs d;
    ScopedDialogs use(d);
    sys::CrashReporter reporter;
    // taken is an ordinary file, so no folder can be made beneath it and the save must fail. The
    // empty path returned tells the caller so, and the box still shows the error itself.
    reporter.setFolder(dir.filePath("taken/Error Logs"));
    EXPECT_TRUE(handleEscapedException(std::make_exception_ptr(std::runtime_error("bad pointer"))).isEmpty());
    ASSERT_EQ(d.asked().size(), 1);
    EXPECT_TRUE(d.asked().at(0).text.contains("bad pointer"));
    EXPECT_TRUE(d.asked().at(0).text.contains("The error report could not be saved"));
}

// The real application object: exceptions thrown from timer handlers while
// the event loop runs are shown or reported, and the program goes on.
TEST(TApplication, ExceptionsFromEventHandlersAreHandledAndTheProgramGoesOn)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Error Logs");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(APPLICATION_CHILD, {folder});
    // The child ends only if its event loop outlives both exceptions and reaches the timer that
    // quits, so a program stuck after a failure shows up here as a timeout.
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    ASSERT_EQ(child.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Four lines: two questions, the went on line and one file name. Line breaks inside a question
    // are printed as |, so each question stays on one line and the count holds.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    // The child's filter refuses conversion errors, so this one shows just its own text and leaves
    // no report. The runtime error is the only one saved.
    EXPECT_EQ(lines.at(0), "error: '31/02/2026' is not a valid date");
    const QStringList saved = reports(folder);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(lines.at(1), "error: An unexpected error has occurred:|the ladder has no rows||The error report has been "
                           "saved to " + QDir(folder).filePath(saved.at(0)) + ".|Please send it to support.");
    EXPECT_EQ(lines.at(2), "went on");
    EXPECT_EQ(lines.at(3), "file: " + saved.at(0));
}

} // namespace
