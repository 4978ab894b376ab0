#pragma once

#include "ArchiveTestFiles.h"
#include "updater/UpdaterRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <deque>

namespace pennant::testing {

using updater::UpdaterPrompts;

// Answers the updater's questions from a script and records everything it shows.
class ScriptedPrompts : public UpdaterPrompts
{
public:
    struct Shown
    {
        Kind kind;
        QString text;
    };

    std::deque<bool> answers;  // for ask(), in order; an unexpected question is answered No
    bool answerTimeoutYes = false; // answers every "wait for longer?" question with Yes
    std::vector<Shown> messages;
    std::vector<Shown> questions;
    QStringList statuses;
    std::function<void(const QString &)> onStatus;

    void status(const QString &text) override
    {
        statuses << text;
        if (onStatus)
            onStatus(text);
    }
    void message(Kind kind, const QString &text) override { messages.push_back({kind, text}); }
    bool ask(Kind kind, const QString &text) override
    {
        questions.push_back({kind, text});
        if (answerTimeoutYes && text.startsWith(QLatin1String("Timeout waiting")))
            return true;
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const Shown &s : messages)
            out << s.text;
        return out;
    }
};

// A program to restart: a script that records its arguments in "restarted.txt" beside it.
inline QString makeRecorder(const QString &folder)
{
    const QString path = folder + "/restart-me.sh";
    writeFile(path, "#!/bin/sh\n"
                    "out=\"$(dirname \"$0\")/restarted.txt\"\n"
                    "{ echo \"count=$#\"; for a in \"$@\"; do echo \"arg=$a\"; done; } > \"$out.tmp\"\n"
                    "mv \"$out.tmp\" \"$out\"\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// What the recorder wrote, once it has run (waits up to 20 s for it).
inline QByteArray recorded(const QString &folder)
{
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(folder + "/restarted.txt") && !deadline.hasExpired())
        QThread::msleep(20);
    return readFile(folder + "/restarted.txt");
}

// Drives a run the way its window does, only without waiting a second between ticks.
inline void runToEnd(updater::UpdaterRun &run, QProcess *waitedFor = nullptr, int maxTicks = 400)
{
    for (int i = 0; i < maxTicks && run.tick(); ++i) {
        if (waitedFor)
            waitedFor->waitForFinished(100);
        else
            QThread::msleep(5);
        QCoreApplication::processEvents();
    }
}

} // namespace pennant::testing
