#pragma once
// Selects matches in the match picker's grid as the user would: clicks on
// their rows, the selection before cleared.

#include "results/forms/PickMatchForm.h"

#include <platform/ui/DataSetModel.h>

#include <QItemSelectionModel>
#include <QList>
#include <QTableView>

#include <gtest/gtest.h>

namespace pennant::testing {

inline void selectMatches(results::TPickMatchForm &form, const QList<int> &matchIds)
{
    QTableView *grid = form.grid();
    grid->selectionModel()->clearSelection();
    for (int id : matchIds) {
        ASSERT_TRUE(form.matches().locate("MATCH_ID", id)) << id;
        grid->selectionModel()->select(form.model()->index(form.matches().recNo() - 1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

} // namespace pennant::testing
