#pragma once
// The "Officials" page of the league, club and team windows: the entity's
// current officials with Add, Edit and Delete (a team's "Remove"), each
// opening the official's window, and the member of the chosen official.
// Every change is stored at once by the official's window; the page reads the
// list again afterwards, keeping the chosen row.

#include "organisation/Officials.h"

#include <platform/ui/FieldBindings.h>

#include <QList>
#include <QString>

#include <functional>

class QBoxLayout;
class QPushButton;
class QTabWidget;

namespace pennant::db {
class Connection;
class DataSet;
}

namespace pennant::ui {
class DataGrid;
}

namespace pennant::organisation {

class TTabbedRecordForm;

class TOfficialsPage {
public:
    struct Setup {
        OfficialEntityKind entity = EntityClub;
        // The window's record: the entity of a new official.
        std::function<int()> entityId;
        // The club whose members the official's window offers first (0: every
        // member, -1: none).
        std::function<int()> clubFilter;
        // The member's window of the chosen official.
        std::function<void(int memberId)> showMember;
        // A team removes its officials ("Remove"); the others delete them.
        bool removes = false;
    };

    TOfficialsPage(TTabbedRecordForm &owner, db::Connection &connection, db::DataSet &officials, Setup setup);

    // The list's columns, the same in every window.
    static QList<ui::FieldDef> Columns();

    // The list on a page "Officials" of its own (named "tabOfficials"), with
    // the buttons under it on the right (the team window).
    void buildPage(QTabWidget *pages);
    // The buttons under Grid, on the left, with "Edit Member Details" (the
    // league and club windows, whose page holds the list already).
    void addButtons(ui::DataGrid *grid, QBoxLayout *pageLayout);

    // Reads the list again keeping the chosen row; Edit and Delete only with a row.
    void load();

    void addClick();
    void editClick();
    void deleteClick();
    // The chosen official's member; AskEdit asks the edit right first.
    void memberClick(bool askEdit);

    ui::DataGrid *grid = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr;

private:
    void connectList();
    void openOfficial(int entityId, int officialId);
    bool hasRow() const;

    TTabbedRecordForm &owner_;
    db::Connection &connection_;
    db::DataSet &officials_;
    Setup setup_;
};

} // namespace pennant::organisation
