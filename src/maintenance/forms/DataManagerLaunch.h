#pragma once
// The opening of the working database shows the Data Manager through this
// one call (see DataManager.h for what the result carries).
//
//     DataManagerEnvironment env;           // what the Data Manager takes from the shell
//     env.applicationTitle = ...;
//     env.databaseCredentials = [](bool admin) { ... };
//     if (auto chosen = RunDataManager(env, mainWindow)) {
//         open chosen->connectString, sign in (chosen->autoLoginUser / Password), ...
//     } else {
//         the user left the Data Manager: end the program
//     }
//
// The globals of the chosen location stay set afterwards: DataLocations()
// (table, current, connectString, databaseFile).

#include "maintenance/DataManager.h"

#include <optional>

class QWidget;

namespace pennant {

std::optional<DataManagerResult> RunDataManager(const DataManagerEnvironment &environment, QWidget *parent = nullptr);

} // namespace pennant
