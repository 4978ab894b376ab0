#pragma once
// The windows of the subsystems above the shell that the configuration
// windows open: handed in by the composition when such a window is made.

#include <QString>

class QWidget;

namespace pennant {

struct ShellOuterWindows
{
    virtual ~ShellOuterWindows() = default;
    // The custom field editor of Table ("PLAYRAW": the members'), modal over Parent.
    virtual void editCustomFields(const QString &table, QWidget *parent) = 0;
    // "SMTP Authentication", the workstation's mail sign-in, modal over Parent.
    virtual void editSmtpAuthentication(QWidget *parent) = 0;
};

} // namespace pennant
