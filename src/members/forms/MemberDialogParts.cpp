/*
 * Shared pieces of the member dialogs: a button row, a guard around a data set's edit state, and a
 * modal pick from the first column of a select. CancelEditing asks IsEditing first, so a data set
 * that is merely browsed or closed is left alone.
 */
#include "members/forms/MemberDialogParts.h"

#include "core/GlobalState.h"

#include <platform/db/DataSet.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>

#include <QBoxLayout>
#include <QPushButton>

namespace pennant {

DialogButtons AddDialogButtons(QWidget *dialog, QBoxLayout *layout, const std::function<void()> &onOk,
                               const std::function<void()> &onCancel)
{
    DialogButtons b;
    auto *row = new QHBoxLayout;
    row->addStretch();
    b.ok = new QPushButton(QStringLiteral("OK"), dialog);
    b.ok->setObjectName(QStringLiteral("btnOK"));
    b.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    b.cancel->setObjectName(QStringLiteral("btnCancel"));
    b.help = new QPushButton(QStringLiteral("Help"), dialog);
    b.help->setObjectName(QStringLiteral("btnHelp"));
    // Without auto-default, moving the focus to Cancel or Help does not make Enter press that
    // button; OK becomes the default below.
    for (QPushButton *p : {b.ok, b.cancel, b.help}) {
        p->setAutoDefault(false);
        row->addWidget(p);
    }
    layout->addLayout(row);
    b.ok->setDefault(true);
    // The dialog is the context object, so both connections end with it. Help is returned
    // unconnected.
    QObject::connect(b.ok, &QPushButton::clicked, dialog, onOk);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, onCancel);
    return b;
}

bool IsEditing(const db::DataSet &ds)
{
    return ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert;
}

void CancelEditing(db::DataSet &ds) noexcept
{
    // The state test is inside the try as well: an exception leaving a noexcept function would end
    // the program.
    try {
        if (IsEditing(ds))
            ds.cancel();
    } catch (...) {
    }
}

std::optional<QString> PickName(db::Transaction &tr, const QString &sql, const QString &caption, const QString &prompt)
{
    QStringList names;
    db::Query q(tr, sql);
    for (q.open(); !q.eof(); q.next())
        names << q.asString(0);
    // The names are copied out first, so no cursor stays open while the modal box waits.
    q.close();
    const int chosen = ui::dialogs().chooseFromList(caption, prompt, names, 0);
    if (chosen < 0 || chosen >= names.size())
        return std::nullopt;
    return names.at(chosen);
}

} // namespace pennant
