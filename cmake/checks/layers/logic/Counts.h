// A header-only logic header that no target lists, with a widget include.
#pragma once
#include <QString>
#include <QTableView>

inline int countRows(const QTableView &view);
