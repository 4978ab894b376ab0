#pragma once
// The message of a window that later work brings.

#include <QString>

namespace pennant::competitions {

inline QString NotAvailableYet(const QString &window)
{
    return QStringLiteral("The %1 window is not available yet.").arg(window);
}

} // namespace pennant::competitions
