#pragma once
// What a long maintenance run (backup, restore, validation, zipping) shows
// while it works, and how it is asked to stop.
//
// The wait window and the backup window implement it; a run without a window
// passes nothing (nullptr) or an object of its own (tests record the lines).
// The run calls cancelRequested() between steps and after every line of the
// engine's output: a window lets the window system handle pending events there
// (so that a click on Cancel is seen) and answers whether its Cancel was
// confirmed. A run stops at its next step once it is true and leaves no
// half-made file behind.

#include <QString>

namespace pennant::maintenance {

class BackupProgress
{
public:
    virtual ~BackupProgress() = default;

    // One of the wait window's text lines, 1 to 3.
    virtual void setText(int line, const QString &text)
    {
        (void)line;
        (void)text;
    }
    // One line of the running log: the engine's output and the run's own steps.
    virtual void addLogLine(const QString &line) { (void)line; }
    // The progress bar: percent done, or -1 when the run cannot tell (the bar is hidden).
    virtual void setPosition(int percent) { (void)percent; }
    // Whether the run should stop at its next step.
    virtual bool cancelRequested() { return false; }
};

// Null-safe helpers for runs that may have no progress object.
inline void progressText(BackupProgress *p, int line, const QString &text)
{
    if (p)
        p->setText(line, text);
}
inline void progressLog(BackupProgress *p, const QString &line)
{
    if (p)
        p->addLogLine(line);
}
inline void progressPosition(BackupProgress *p, int percent)
{
    if (p)
        p->setPosition(percent);
}
inline bool progressCancelled(BackupProgress *p)
{
    return p && p->cancelRequested();
}

} // namespace pennant::maintenance
