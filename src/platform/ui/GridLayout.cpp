/*
 * Saves a grid's column order, widths, hidden columns and sorting to the settings store and
 * applies them again. Both ways go through gridColumnNames(), so a column is found by its name
 * even when its place in the model has changed. Changing how names are made would cut columns off
 * from the layouts already stored. Saving and restoring must also agree on the value names and
 * type letters.
 */
#include "platform/ui/GridLayout.h"

#include "platform/settings/SettingsStore.h"
#include "platform/sys/Errors.h"
#include "platform/ui/FormPosition.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace pennant {

namespace ui {

QStringList gridColumnNames(const QAbstractItemModel *model)
{
    QStringList names;
    if (!model)
        return names;
    for (int c = 0; c < model->columnCount(); ++c) {
        QString name = model->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
        if (name.isEmpty())
            name = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // A backslash separates the levels of a stored key, so one inside a name would split it in
        // two.
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        name = name.trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Column%1").arg(c + 1);
        // Names are compared without regard to case and numbers are tried until one is free:
        // "Qty", "qty", "Qty" become "Qty", "qty#2", "Qty#3".
        QString unique = name;
        for (int n = 2; names.contains(unique, Qt::CaseInsensitive); ++n)
            unique = name + QStringLiteral("#%1").arg(n);
        names << unique;
    }
    return names;
}

} // namespace ui

namespace {
QString layoutKey(const QString &key, const QString &layoutName)
{
    QString k = key;
    while (k.endsWith(QLatin1Char('\\')))
        k.chop(1);
    return k + QLatin1Char('\\') + layoutName;
}
} // namespace

void SaveGridLayout(QTableView *view, const QString &key, const QString &layoutName)
{
    if (!view || !view->model() || !ui::rememberFormSizes())
        return;
    const QHeaderView *header = view->horizontalHeader();
    const QStringList names = ui::gridColumnNames(view->model());
    const QString base = layoutName + QLatin1Char('\\');
    const QString I = QStringLiteral("I");
    try {
        settings::SettingsEditor store(false);
        store.deleteKey(layoutKey(key, layoutName));
        store.write(base + QStringLiteral("Columns"), int(names.size()), I, key);
        // The sort column is stored by name; with no indicator shown, or its section out of range,
        // the name is empty and RestoreGridLayout() leaves the sorting alone.
        const int sortSection = header->isSortIndicatorShown() ? header->sortIndicatorSection() : -1;
        store.write(base + QStringLiteral("SortColumn"),
                    (sortSection >= 0 && sortSection < names.size()) ? names.at(sortSection) : QString(),
                    QStringLiteral("S"), key);
        store.write(base + QStringLiteral("SortOrder"), header->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 0,
                    I, key);
        for (int c = 0; c < names.size(); ++c) {
            const QString col = base + names.at(c) + QLatin1Char('\\');
            store.write(col + QStringLiteral("Position"), header->visualIndex(c), I, key);
            // Qt gives 0 as the size of a hidden section, so a hidden column is stored with width
            // 0, which RestoreGridLayout() does not apply.
            store.write(col + QStringLiteral("Width"), header->sectionSize(c), I, key);
            store.write(col + QStringLiteral("Hidden"), header->isSectionHidden(c), QStringLiteral("B"), key);
        }
        store.commit();
    } catch (const EInOutError &e) {
        settings::reportError(e.message());
    }
}

void RestoreGridLayout(QTableView *view, const QString &key, const QString &layoutName)
{
    if (!view || !view->model() || !ui::rememberFormSizes())
        return;
    QHeaderView *header = view->horizontalHeader();
    const QStringList names = ui::gridColumnNames(view->model());
    const QString base = layoutName + QLatin1Char('\\');
    const QString I = QStringLiteral("I");
    const settings::SettingsEditor store(false);
    // SaveGridLayout() writes a count of 0 or more here, so the default of -1 tells a missing
    // layout from one without columns.
    if (store.read(base + QStringLiteral("Columns"), -1, I, key).toInt() < 0)
        return; // nothing stored

    struct Placed {
        int logical;
        int position;
    };
    QList<Placed> placed;
    for (int c = 0; c < names.size(); ++c) {
        const QString col = base + names.at(c) + QLatin1Char('\\');
        const int position = store.read(col + QStringLiteral("Position"), -1, I, key).toInt();
        // The stored layout does not know this column; it keeps its width and ends up behind the
        // placed ones.
        if (position < 0)
            continue;
        const int width = store.read(col + QStringLiteral("Width"), 0, I, key).toInt();
        const bool hidden = store.read(col + QStringLiteral("Hidden"), false, QStringLiteral("B"), key).toBool();
        header->setSectionHidden(c, hidden);
        if (width > 0)
            header->resizeSection(c, width);
        placed.append({c, position});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.position < b.position; });
    // Each step puts one column in its final place and leaves those before it alone, since from is
    // never less than target. With A, B, C stored at 2, 0, 1 the order goes A B C, B A C, B C A.
    for (int target = 0; target < placed.size(); ++target) {
        const int from = header->visualIndex(placed.at(target).logical);
        if (from != target)
            header->moveSection(from, target);
    }

    const QString sortColumn = store.read(base + QStringLiteral("SortColumn"), QString(), QStringLiteral("S"), key).toString();
    const int sortSection = sortColumn.isEmpty() ? -1 : int(names.indexOf(sortColumn));
    if (sortSection >= 0) {
        const Qt::SortOrder order = store.read(base + QStringLiteral("SortOrder"), 0, I, key).toInt() == 1
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        // sortByColumn() sorts the rows and sets the indicator; a view without sorting gets the
        // indicator alone.
        if (view->isSortingEnabled())
            view->sortByColumn(sortSection, order);
        else
            header->setSortIndicator(sortSection, order);
    }
}

} // namespace pennant
