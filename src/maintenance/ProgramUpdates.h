#pragma once
// What the Data Manager asks of a program update and what the update left
// behind for the updater.

#include <QString>
#include <QStringList>

namespace pennant {

// What a program update left behind.
struct UpdateOutcome {
    bool pending = false;
    QStringList zipList;
};
struct UpgradeRequest {
    QString programFolder;
    QString edition = QStringLiteral("SI");
    int method = 0;
    int version = 0;
    QString cdDrive;
};

} // namespace pennant
