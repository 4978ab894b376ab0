// A header-only logic header without widgets.
#pragma once
#include <QString>

inline QString plainName() { return QStringLiteral("plain"); }
