#pragma once
// Two dialogs that pick a set of competitions by moving them from a left list
// to a right list: "Competition Archiving" / "Competition Unarchiving" (Mode 0
// archive, 1 unarchive; OK only while the right list has items) and
// "Competition Selection" for group operations. They only collect the choice.

#include "competitions/CompetitionList.h"

#include <platform/db/Connection.h>
#include <platform/ui/Form.h>

#include <QList>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace pennant::competitions {

class TCompPickForm : public ui::Form
{
    Q_OBJECT
public:
    QListWidget *OfferedList = nullptr;   // offered
    QListWidget *ChosenList = nullptr;   // chosen
    QLabel *lblLeft = nullptr, *lblRight = nullptr;
    QPushButton *btnAdd = nullptr, *btnAddAll = nullptr, *btnRemove = nullptr, *btnRemoveAll = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // The chosen items' texts and competition ids.
    QStringList chosenLines() const;
    QList<int> chosenIds() const;

    void MoveSelected(QListWidget *from, QListWidget *to);
    void MoveAll(QListWidget *from, QListWidget *to);

protected:
    TCompPickForm(bool sortLeft, bool okAlways, QWidget *parent);
    void fill(const QList<TCompChoice> &choices);
    void SetButtons();

private:
    bool okAlways_;
};

class TCompArchiveForm : public TCompPickForm
{
    Q_OBJECT
public:
    TCompArchiveForm(db::Connection &conn, int mode, QWidget *parent = nullptr);
    int mode() const { return mode_; }

private:
    int mode_;
};

class TGroupSelectCompsForm : public TCompPickForm
{
    Q_OBJECT
public:
    explicit TGroupSelectCompsForm(db::Connection &conn, QWidget *parent = nullptr);
};

} // namespace pennant::competitions
