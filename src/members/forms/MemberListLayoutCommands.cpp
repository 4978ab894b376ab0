// "Members Administration": the grid's named layouts and hidden columns, the
// grid mode switch, the member report, ID cards, the printed grid, the grid
// and photo exports and the merge of the two selected members.

#include "members/forms/EditPlayerForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Pictures.h"
#include "core/Rights.h"
#include "members/MemberLayouts.h"
#include "members/MemberMerge.h"
#include "platform/db/Connection.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/FetchingQueryModel.h"
#include "platform/ui/FieldBindings.h"
#include "platform/ui/FrozenColumns.h"
#include "platform/ui/GridPageDesignDialog.h"
#include "platform/ui/GridPrint.h"
#include "reports/KBYCrpe.h"
#include "reports/PrepareReport.h"
#include "reports/ReportSupport.h"
#include "reports/forms/ParamExpertForm.h"
#include "members/forms/MemberListGrid.h"
#include "members/forms/MemberListSearch.h"
#include "members/forms/MemberReportChoice.h"
#include "shell/forms/ExportGrid.h"
#include "shell/forms/WaitForm.h"
#include "platform/sys/TypedDates.h"
#include "platform/ui/WaitCursor.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <limits>

namespace pennant::members {

namespace {

// These names are the object names and also the keys in actions_: slot 3 gives LoadLayout3 and
// SaveLayout3. markLayout and RefreshLayoutCaptions find the items by them, so a change here has
// to hold for both lookups and for buildLayoutCommands.
QString loadName(int slot) { return QStringLiteral("LoadLayout%1").arg(slot); }
QString saveName(int slot) { return QStringLiteral("SaveLayout%1").arg(slot); }

// Both items of the applied slot carry the mark.
void markLayout(const QHash<QString, QAction *> &actions, int layoutId)
{
    // An id outside the slots, such as 0, clears all the marks. setChecked does not emit
    // triggered, so marking an item does not run its command.
    for (int slot = 1; slot <= MemberLayoutSlots; ++slot)
        for (const QString &name : {loadName(slot), saveName(slot)})
            if (QAction *a = actions.value(name))
                a->setChecked(slot == layoutId);
}

QString folderWithSlash(const QString &folder)
{
    // An empty folder stays empty, so a file name added to it stays relative and does not turn
    // into a path at the root. A folder such as reports/en becomes reports/en/.
    const QString f = QDir::fromNativeSeparators(folder);
    return f.isEmpty() || f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

const int GradeField = 7;                       // GRADENAME
bool isExtraIdField(int no) { return no >= 115 && no <= 118; } // EXTRAID1..4
// Valid only for fields 115 to 118, which give CustomIDs[1] to CustomIDs[4]; callers ask
// isExtraIdField first.
bool extraIdDefined(int no) { return !Globals().CustomIDs[std::size_t(no - 114)].Name.isEmpty(); }

// The program's highlight colour (stored blue-green-red).
QColor highlightColour()
{
    // The lowest byte is red: 0xFF8000 gives red 0, green 128 and blue 255.
    const unsigned c = Globals().GridHighlightColour;
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// What a value typed into a member column stores: "Financial" takes Yes or
// No (empty is No, anything else changes nothing), the sex M or F.
std::optional<QVariant> typedMemberValue(const QString &field, const QVariant &typed)
{
    // Only a string yields text here; a value of another type counts as empty in the two checks
    // below.
    const QString text = typed.typeId() == QMetaType::QString ? typed.toString().trimmed() : QString();
    if (field == QLatin1String("IS_ACTIVE")) {
        if (text.isEmpty() || text.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
            return QVariant(QStringLiteral("F"));
        if (text.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
            return QVariant(QStringLiteral("T"));
        return std::nullopt;
    }
    if (field == QLatin1String("SEX")) {
        const QString sex = text.toUpper();
        // Small letters are accepted and stored as capitals. An empty value is refused with an
        // exception, unlike "Financial", where empty means No.
        if (sex != QLatin1String("M") && sex != QLatin1String("F"))
            throw EPYCException(QStringLiteral("Sex must be M or F"));
        return QVariant(sex);
    }
    // Other columns get the value just as typed, without trimming.
    return typed;
}

// Opening words shared by the date delegate and the model's editRefused; each adds its reason.
const QString MemberUpdateFailed = QStringLiteral("An error has occurred during update of member data. The message is ");

// The date cells of Grid Edit: a date that cannot be read is said, not dropped;
// a birth date is never in the future.
class GridEditDateDelegate : public ui::DateDelegate
{
public:
    GridEditDateDelegate(bool birthDate, QObject *parent)
        : ui::DateDelegate(ui::FieldKind::Date, parent), birthDate_(birthDate)
    {
    }

protected:
    bool parse(QWidget *editor, const QModelIndex &index, QVariant *value, QString *problem) const override
    {
        // The base class reads the date first and its refusal stands. For a birth date the
        // editor's text is then read again by the birth-date rule, and that result replaces the
        // first one; a value that is not valid is left as it is.
        if (!ui::DateDelegate::parse(editor, index, value, problem))
            return false;
        if (birthDate_ && value->isValid())
            *value = sys::ReadTypedBirthDate(shown(editor).toString());
        return true;
    }

public:
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The problem is asked for before anything is written, so a refused date leaves the
        // model's value unchanged.
        if (const QString why = problem(editor, index); !why.isEmpty())
            ui::dialogs().message(MemberUpdateFailed + why, ui::Icon::Error);
        else
            write(editor, model, index, nullptr);
    }

private:
    bool birthDate_;
};

} // namespace

// Adds the layout, print, export and merge commands to a list menu that must already hold the
// entries rewired here, and gives the replaceable callbacks their real work. It also creates
// Frozen, which FreezeColumnsClick and GridEditClick use, so it has to run before either of them.
void TEditPlayerForm::buildLayoutCommands()
{
    // Creates an entry, records it in actions_ under its name and inserts it before the given
    // action; with a null action Qt appends it at the end.
    auto add = [this](QMenu *menu, const QString &name, const QString &caption, std::function<void()> run,
                      QAction *before = nullptr) {
        auto *a = new QAction(caption, menu);
        a->setObjectName(name);
        actions_.insert(name, a);
        connect(a, &QAction::triggered, this, [run] { run(); });
        menu->insertAction(before, a);
        return a;
    };
    // The submenu's own action is what goes into actions_, so a submenu can be found by name like
    // an ordinary entry.
    auto submenu = [this](const QString &name, const QString &caption, QAction *before) {
        auto *m = new QMenu(caption, ListMenu);
        m->menuAction()->setObjectName(name);
        actions_.insert(name, m->menuAction());
        ListMenu->insertMenu(before, m);
        return m;
    };
    // Gives an existing entry a new command. The earlier connections are cut first, otherwise one
    // click would run both the old and the new handler. The name must be in actions_, because the
    // action is used without a check.
    auto rewire = [this](const char *name, std::function<void()> run) {
        QAction *a = actions_.value(QString::fromLatin1(name));
        disconnect(a, &QAction::triggered, nullptr, nullptr);
        connect(a, &QAction::triggered, this, [run] { run(); });
        return a;
    };
    // Finds the entry that follows the named one, or null when it is the last, which the insert
    // calls take as "append".
    auto after = [this](const char *name) {
        const QList<QAction *> all = ListMenu->actions();
        const qsizetype at = all.indexOf(actions_.value(QString::fromLatin1(name)));
        return at >= 0 && at + 1 < all.size() ? all.at(at + 1) : nullptr;
    };

    // Layouts, after the column commands.
    rewire("Hide this column", [this] { HideColumnClick(); });
    rewire("Show hidden columns", [this] { ShowHiddenColumnsClick(); });
    // Taken once, before new entries arrive. Inserting each of them before this same action keeps
    // them in the order in which they are written below.
    QAction *layoutsAt = after("Show hidden columns");
    Frozen = new ui::TFrozenColumns(Grid);
    // The frozen columns are a view of their own, so presses on their cells and headings need
    // their own connections to record the clicked column.
    connect(Frozen->view(), &QAbstractItemView::pressed, this, [this](const QModelIndex &i) { grid_->ColumnClicked(i.column()); });
    connect(Frozen->view()->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int c) { grid_->ColumnClicked(c); });
    add(ListMenu, QStringLiteral("Freeze columns to left"), QStringLiteral("Freeze columns to left"),
        [this] { FreezeColumnsClick(); }, layoutsAt);
    add(ListMenu, QStringLiteral("Unfreeze columns"), QStringLiteral("Unfreeze columns"),
        [this] { Frozen->freeze(0); }, layoutsAt);
    QMenu *load = submenu(QStringLiteral("Load Layout"), QStringLiteral("Load Layout"), layoutsAt);
    QMenu *save = submenu(QStringLiteral("Save Layout"), QStringLiteral("Save Layout"), layoutsAt);
    for (int slot = 1; slot <= MemberLayoutSlots; ++slot) {
        const QString caption = QStringLiteral("Layout %1").arg(slot);
        // Qt toggles a checkable item before it emits triggered, so a click alone changes the
        // mark; the load and save handlers call markLayout to set it from the layout in force.
        add(load, loadName(slot), caption, [this, slot] { ApplyLayout(slot); })->setCheckable(true);
        add(save, saveName(slot), caption, [this, slot] { SaveLayoutClick(slot); })->setCheckable(true);
    }
    add(ListMenu, QStringLiteral("Load Default Layout"), QStringLiteral("Load Default Layout"),
        [this] { grid_->ResetGridColumnsToDefault(); }, layoutsAt);
    QMenu *gridMode = submenu(QStringLiteral("Grid Mode Override"), QStringLiteral("Grid Mode Override"), layoutsAt);
    gridMode->menuAction()->setToolTip(
        QStringLiteral("Grid Mode makes the grid load faster, but takes away some of the functionality"));
    gridMode->setToolTipsVisible(true);
    auto *modes = new QActionGroup(gridMode);
    for (const bool on : {true, false}) {
        QAction *a = add(gridMode, on ? QStringLiteral("GridModeOverrideOn") : QStringLiteral("GridModeOverrideOff"),
                         on ? QStringLiteral("On") : QStringLiteral("Off"), [this, on] { GridModeOverrideClick(on); });
        a->setCheckable(true);
        // Off starts checked; the action group then keeps just one of the two checked.
        a->setChecked(!on);
        modes->addAction(a);
    }

    // Printing and exports, after the member report.
    rewire("Print", [this] { PrintMemberReportClick(); })->setText(QStringLiteral("&Print"));
    // Same method as for the layouts: the print and export entries all go before the entry that
    // followed "Print", and so keep their written order.
    QAction *printsAt = after("Print");
    QMenu *printGridMenu = submenu(QStringLiteral("Print Grid"), QStringLiteral("Print Grid"), printsAt);
    add(printGridMenu, QStringLiteral("Design Preview"), QStringLiteral("Design Preview"), [this] { PrintGridClick(0); });
    add(printGridMenu, QStringLiteral("Print Preview"), QStringLiteral("Print Preview"), [this] { PrintGridClick(1); });
    add(printGridMenu, QStringLiteral("PrintGridNow"), QStringLiteral("Print"), [this] { PrintGridClick(2); });
    QMenu *exportMenu = submenu(QStringLiteral("Export"), QStringLiteral("Export"), printsAt);
    // The numbers are the formats ExportGridClick takes. It treats 6, the clipboard, and 0, the
    // Word entry added after the loop, separately from the others.
    const std::pair<const char *, int> formats[] = {
        {"Excel Format", 1}, {"HTML web page", 2}, {"CSV File", 3}, {"Clipboard", 6}};
    for (const auto &[caption, format] : formats)
        add(exportMenu, QString::fromLatin1(caption), QString::fromLatin1(caption),
            [this, format] { ExportGridClick(format); });
    add(exportMenu, QStringLiteral("Microsoft Word"), QStringLiteral("Microsoft Word"), [this] { ExportGridClick(0); });
    add(ListMenu, QStringLiteral("Export Member Photos"), QStringLiteral("Export Member Photos"),
        [this] { ExportMemberPhotosClick(); }, printsAt);

    rewire("Merge the 2 selected members", [this] { MergeSelectedMembersClick(); })
        ->setToolTip(QStringLiteral("This option only applies if two members are selected"));
    ListMenu->setToolTipsVisible(true);
    // The button's earlier handler is cut for the same reason as in rewire: a click would run
    // both.
    disconnect(IdCardButton, &QPushButton::clicked, nullptr, nullptr);
    connect(IdCardButton, &QPushButton::clicked, this, &TEditPlayerForm::PrintIdCardsClick);
    IdCardButton->setToolTip(QStringLiteral("Print ID cards for the currently selected members"));
    // Worked out each time the menu opens, since columns can be hidden or shown in between.
    connect(ListMenu, &QMenu::aboutToShow, this,
            [this] { actions_.value(QStringLiteral("Show hidden columns"))->setEnabled(HasHiddenColumns()); });

    Model->editRefused = [](const QString &message) { ui::dialogs().message(MemberUpdateFailed + message, ui::Icon::Error); };

    showReport = [](const QString &file, const QString &title, const QString &selection) {
        ShowReportWithFilter(file, title, selection, false);
    };
    showIdCards = [](const QString &file, const QString &selection) {
        TKBYCrpe &crpe = ReportEngine();
        PrepareReport(crpe, file, QStringLiteral("Member ID Card Report"), toWindow, false);
        // Without a prepared report there is nothing to filter or show.
        if (!crpe.Report())
            return;
        report::Report &r = *crpe.Report();
        // A selection formula saved in the report stays in force: the members' selection is joined
        // to it with "and", in brackets so that it counts as one condition. This has to be done
        // before Show.
        const QString own = r.recordSelectionFormula().trimmed();
        r.setRecordSelectionFormula(own.isEmpty() ? selection : own + QStringLiteral(" and (") + selection +
                                                                    QLatin1Char(')'));
        crpe.Show();
    };
    printListGrid = [this](bool print) {
        // Letter paper, 12.7 mm margins.
        QPrinter printer;
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                          QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));
        // The title is worked out at each print, so it follows the filter title of that moment.
        const ui::GridPageDesign design = ui::titledDesign(GridDesign(), gridPrintTitle());
        if (print)
            ui::printWithDialog(this, Grid, design, printer);
        else
            ui::printPreview(this, Grid, design, &printer);
    };
    // Lets the user choose which of the two ids survives. A cancelled choice that gives an empty
    // value becomes 0 through toInt, which MergeSelectedMembersClick turns away because it matches
    // neither member.
    pickPrimaryMember = [](int first, int second) {
        QString description = QStringLiteral("Select the primary member for the merge");
        const QVariant id = PickFromSQLList(
            MergePrimaryMemberSql(), QStringLiteral("1"),
            QStringLiteral("Member ID\nSurname\nFirst Name\nDate of Birth\nSex\nPhone"), description, {first, second},
            true, false, false, PickNoDefault, 0,
            QStringLiteral("The member you select as the primary member will remain after the merge and all details "
                           "from the secondary member will be merged into the primary member where there is no "
                           "existing data. Details will need to be checked after the merge to  ensure that the "
                           "primary member's data is consistent."));
        return id.toInt();
    };
    // Comes last because it renames the layout items, which must be in actions_ by then.
    RefreshLayoutCaptions();
}

// ------------------------------------------------------------------ layouts

void TEditPlayerForm::SaveLayout(int layoutId, const QString &name, bool announce)
{
    QHeaderView *h = Grid->horizontalHeader();
    QList<TLayoutColumn> columns;
    // Walks the columns from left to right. Column 4 standing first and 80 wide is stored as
    // position 1, column 4, width 80; a hidden column gets width 0, which ApplyLayout reads as
    // hidden.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        columns.append({v + 1, logical, h->isSectionHidden(logical) ? 0 : h->sectionSize(logical)});
    }
    const QWidget *frame = window();
    // The order is maximised, top, left, width, height: y comes before x.
    const TLayoutWindow place{frame->isMaximized(), frame->y(), frame->x(), frame->width(), frame->height()};
    // When the save fails, the message that it was saved is left out.
    if (!RunAction(EveryFailureIn(QStringLiteral("saving the member layout")),
                   conn_, [&](db::Transaction &tr) { SaveMemberLayout(tr, layoutId, name, place, columns); }))
        return;
    if (announce)
        ui::dialogs().message(QStringLiteral("Member screen layout has been saved"), ui::Icon::Information);
}

void TEditPlayerForm::SaveLayoutClick(int layoutId)
{
    // Saving goes through the rights, up to two warnings and a name, and each of them can end it.
    // CurrentLayoutID is not changed by a save, so the marks stay with the layout last applied.
    const QString caption = actions_.value(saveName(layoutId)) ? actions_.value(saveName(layoutId))->text() : QString();
    markLayout(actions_, CurrentLayoutID); // a cancelled save leaves the marks as they were
    if (!AllowedWrite(raConfig, wkNone) || !AllowedWrite(NoArea, wkEdit))
        return;
    // Asked only when a layout has been applied: with 4 applied, saving to 5 asks, while with none
    // applied (0) it does not.
    if (CurrentLayoutID > 0 && layoutId != CurrentLayoutID &&
        !ui::dialogs().confirm(QStringLiteral("This is a different layout profile than the one loaded, are you sure "
                                              "you wish to save it under this profile?"),
                               ui::Icon::Warning))
        return;
    // Slots 1 to 3 are the built-in ones. Both questions can come up: with 4 applied, saving to 2
    // asks twice.
    if (layoutId <= 3 &&
        !ui::dialogs().confirm(
            QStringLiteral("This is a built-in layout profile, are you sure you wish to overwrite with the current layout?"),
            ui::Icon::Warning))
        return;
    // The item's present caption is proposed without its "&", which marks a shortcut key in a menu
    // and is not part of the name. An empty name counts as a cancel.
    const std::optional<QString> name = ui::dialogs().inputText(
        QStringLiteral("Layout Name"), QStringLiteral("Please select a name for the layout"),
        QString(caption).remove(QLatin1Char('&')));
    if (!name || name->trimmed().isEmpty())
        return;
    SaveLayout(layoutId, name->trimmed(), true);
    RefreshLayoutCaptions();
}

void TEditPlayerForm::ApplyLayout(int layoutId)
{
    // An id outside the slots brings back the default columns and leaves CurrentLayoutID and the
    // marks alone.
    if (layoutId < 1 || layoutId > MemberLayoutSlots) {
        grid_->ResetGridColumnsToDefault();
        return;
    }
    // Keeps the window from repainting at every column move. A path that leaves after this line
    // has to switch updates on again, or the window stays unpainted.
    setUpdatesEnabled(false);
    RunCommand(EveryFailureIn(QStringLiteral("loading the member layout")), [&] {
        const QList<TLayoutColumn> rows = ReadMemberLayout(conn_, layoutId);
        if (rows.isEmpty()) {
            // Never saved: the arrangement on screen becomes that layout.
            SaveLayout(layoutId, QStringLiteral("Layout %1").arg(layoutId), false);
            RefreshLayoutCaptions();
        } else {
            // A layout saved here numbers its positions from 1; the built-in
            // layouts the database was made with number them from 0. Read
            // either way, the first position's column is the first one's.
            QHash<int, TLayoutColumn> byPosition;
            int first = std::numeric_limits<int>::max();
            for (const TLayoutColumn &c : rows) {
                byPosition.insert(c.FieldNo, c);
                first = std::min(first, c.FieldNo);
            }
            // Rows numbered 0, 1, 2 give base 0 and rows numbered 1, 2, 3 give base 1, so the
            // leftmost column (c = 0) finds its row either way.
            const int base = first == 0 ? 0 : 1;
            QHeaderView *h = Grid->horizontalHeader();
            const int count = Model->columnCount();
            for (int c = 0; c < count; ++c) {
                const auto row = byPosition.constFind(c + base);
                // FieldPos is the model column and c the place it goes to. A place without a
                // usable row hides the column standing there at that moment; a later row that
                // names this column with a positive width shows it again.
                if (row == byPosition.constEnd() || row->FieldPos < 0 || row->FieldPos >= count || row->FieldPos > 255) {
                    h->setSectionHidden(h->logicalIndex(c), true);
                    continue;
                }
                const int field = row->FieldPos;
                // Earlier moves shift the visual positions, so the column's present one is looked
                // up just before each move.
                h->moveSection(h->visualIndex(field), c);
                // A field marked invisible keeps the default width.
                const bool invisible = !fieldVisible_.value(field + 1, true);
                h->setSectionHidden(field, row->Width <= 0);
                if (row->Width > 0)
                    h->resizeSection(field, invisible ? h->defaultSectionSize() : row->Width);
            }
            // A stored layout may show a column that the settings hide, so the rules are applied
            // after all the moves.
            grid_->applyHidingRules();
        }
    });
    // The clicked item has already been toggled by Qt: choosing the layout that is already marked
    // would leave it unmarked without this call.
    markLayout(actions_, layoutId);
    CurrentLayoutID = layoutId;
    setUpdatesEnabled(true);
}

void TEditPlayerForm::RefreshLayoutCaptions()
{
    QMap<int, QString> names;
    try {
        names = MemberLayoutNames(conn_);
    } catch (const std::exception &) {
        return; // the captions stay
    }
    // A name without an item in actions_ is skipped, and an empty name leaves the caption the item
    // has.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        for (const QString &name : {loadName(it.key()), saveName(it.key())})
            if (QAction *a = actions_.value(name); a && !it.value().isEmpty())
                a->setText(it.value());
}

// Tells whether ShowHiddenColumnsClick would have a column to bring back. Both sort the columns
// into grade, extra IDs and the rest by the same tests, so a change to one belongs in the other as
// well.
bool TEditPlayerForm::HasHiddenColumns() const
{
    QHeaderView *h = Grid->horizontalHeader();
    bool grade = false;
    bool gradeRead = false;
    for (int c = 0; c < Model->columnCount() && c < MemberGridFieldCount; ++c) {
        if (!h->isSectionHidden(c))
            continue;
        const QString name = Model->field(c).name.toUpper();
        const int no = MemberFieldNo(name);
        // The grade and extra-ID columns follow their settings, the others the hidden fields.
        if (no == GradeField) {
            // The setting is read only when the grade column is found hidden. gradeRead is set
            // even after a failed read, so the read is not tried again in this call, and grade
            // then stays false.
            if (!gradeRead) {
                RunCommand(EveryFailureIn(QStringLiteral("reading the member list settings")), [&] {
                    grade = ReadMemberListPrintSettings(conn_).UseRegisteredGrade;
                });
                gradeRead = true;
            }
            if (grade)
                return true;
        } else if (isExtraIdField(no)) {
            if (extraIdDefined(no))
                return true;
        } else if (!HiddenFieldList.contains(name)) {
            // Hidden, but not by the settings, so it can be shown again.
            return true;
        }
    }
    return false;
}

void TEditPlayerForm::FreezeColumnsClick()
{
    // The clicked column (else the current cell's) and those to its left stay in view.
    int column = ClickedFieldName.isEmpty() ? -1 : Model->columnOf(ClickedFieldName);
    if (column < 0 && Grid->currentIndex().isValid())
        column = Grid->currentIndex().column();
    if (column < 0 || column >= Model->columnCount()) {
        ui::dialogs().message(QStringLiteral("Please click on a column first: that column and those to its left "
                                             "will stay in view."),
                              ui::Icon::Information);
        return;
    }
    QHeaderView *h = Grid->horizontalHeader();
    // Counts only the columns in view: with A, a hidden B and C in that order, clicking C freezes
    // 2 columns.
    int count = 0;
    for (int v = 0; v <= h->visualIndex(column); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            ++count;
    Frozen->freeze(count);
}

void TEditPlayerForm::HideColumnClick()
{
    if (ClickedFieldIndex < 0 || ClickedFieldIndex >= Model->columnCount())
        return;
    // The width is set to 0 as well, so showing the column again takes an explicit width, which
    // ShowHiddenColumnsClick gives it.
    Grid->horizontalHeader()->resizeSection(ClickedFieldIndex, 0);
    Grid->horizontalHeader()->setSectionHidden(ClickedFieldIndex, true);
}

void TEditPlayerForm::ShowHiddenColumnsClick()
{
    bool useGrade = false;
    // If the settings cannot be read, no column is touched.
    if (!RunCommand(EveryFailureIn(QStringLiteral("reading the member list settings")),
                    [&] { useGrade = ReadMemberListPrintSettings(conn_).UseRegisteredGrade; }))
        return;
    QHeaderView *h = Grid->horizontalHeader();
    QStringList shown;
    // The section is shown before it is resized, so the new width applies to a visible column.
    auto showAs = [h](int c, bool visible, int width) {
        h->setSectionHidden(c, !visible);
        h->resizeSection(c, visible ? width : 0);
    };
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (c >= MemberGridFieldCount || c >= Model->columnCount())
            continue;
        const db::FieldInfo &f = Model->field(c);
        const int no = MemberFieldNo(f.name);
        // The grade and extra-ID columns are set from their settings whether or not they were
        // hidden: one already in view goes back to width 100, and one whose setting is off is
        // hidden. They are not named in the message.
        if (no == GradeField)
            showAs(c, useGrade, 100);
        else if (isExtraIdField(no))
            showAs(c, extraIdDefined(no), 100);
        else if (h->isSectionHidden(c) && !HiddenFieldList.contains(f.name.toUpper())) {
            // The earlier width may be 0 after HideColumnClick, so a new one is derived from the
            // field's type and length.
            showAs(c, true, ShownColumnWidth(f.type, f.length));
            shown << Model->headerData(c, Qt::Horizontal).toString();
        }
    }
    if (!shown.isEmpty())
        ui::dialogs().message(QStringLiteral("The following columns have been unhidden:\n") + shown.join(QLatin1Char('\n')),
                              ui::Icon::Information);
}

void TEditPlayerForm::GridModeOverrideClick(bool on)
{
    // Choosing the item that is already checked still triggers it, and there is nothing to reload
    // then.
    if (GridModeOverride == on)
        return;
    GridModeOverride = on;
    // Keeps the menu right also when the method is not called from the menu.
    actions_.value(on ? QStringLiteral("GridModeOverrideOn") : QStringLiteral("GridModeOverrideOff"))->setChecked(true);
    runListCommand([this] { RefreshMemberList(TBoundSql(), false); });
}

// ------------------------------------------------------------------ grid edit

void TEditPlayerForm::GridEditClick(bool on)
{
    // Without the right to edit, the box is cleared again and the grid keeps its present mode.
    if (on && !AllowedWrite(NoArea, wkEdit)) {
        GridEdit->setChecked(false);
        return;
    }
    GridEdit->setChecked(on);
    ViewOptions->setEnabled(!on);
    // Noted before the selection settings change, so that the same member can be selected again
    // when editing ends.
    const int current = currentMemberId();
    if (on) {
        ui::TFetchingQueryModel::Editing editing;
        editing.table = QStringLiteral("PLAYRAW");
        editing.keyFields = {QStringLiteral("PLAYER_ID")};
        // Only member fields that belong to the grid and are not read-only can be typed into;
        // highlightColour marks the read-only ones.
        editing.editable = [this](int column) {
            const int no = MemberFieldNo(Model->field(column).name);
            return no > 0 && no <= MemberGridFieldCount && !MemberListField(no).readOnly;
        };
        editing.parse = [this](int column, const QVariant &typed) {
            // typedMemberValue compares names in capitals, so the field name is raised first. An
            // empty result from it means that nothing is stored.
            return typedMemberValue(Model->field(column).name.toUpper(), typed);
        };
        editing.readOnlyBackground = highlightColour();
        Model->setEditing(editing);
        // Dates typed as dd/mm/yyyy.
        for (int c = 0; c < Model->columnCount(); ++c)
            if (const int no = MemberFieldNo(Model->field(c).name); no > 0 && MemberListField(no).type == MF::Date) {
                // A view does not take ownership of a column's delegate, so the grid is its parent
                // here and the other branch removes it when editing ends.
                Grid->setItemDelegateForColumn(
                    c, new GridEditDateDelegate(sys::IsBirthDateField(Model->field(c).name), Grid));
            }
        // Editing works on a single cell, while the list commands need whole rows and several of
        // them; the other branch restores that.
        Grid->setSelectionMode(QAbstractItemView::SingleSelection);
        Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    } else {
        // A value still being typed (in the grid or in its frozen columns) is
        // saved before the grid stops editing.
        for (QTableView *view : {Grid, Frozen->view()})
            if (QWidget *editor = view->indexWidget(view->currentIndex())) {
                // indexWidget also returns an open editor. Its value is committed first, then the
                // editor is closed, and both happen before stopEditing, while the model still
                // accepts edits and the delegates are in place.
                QAbstractItemDelegate *delegate = view->itemDelegateForIndex(view->currentIndex());
                emit delegate->commitData(editor);
                emit delegate->closeEditor(editor);
            }
        Model->stopEditing();
        for (int c = 0; c < Model->columnCount(); ++c)
            if (QAbstractItemDelegate *d = Grid->itemDelegateForColumn(c)) {
                // The delegate is taken off the column before it is deleted, since the view would
                // otherwise keep a pointer to it. deleteLater puts the deletion off until control
                // is back in the event loop.
                Grid->setItemDelegateForColumn(c, nullptr);
                d->deleteLater();
            }
        Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        if (current > 0)
            selectMember(current);
    }
    // The frozen columns are edited like the others (their dates too).
    Frozen->refresh();
    showMemberBeingEdited();
}

void TEditPlayerForm::showMemberBeingEdited()
{
    if (!GridEdit->isChecked()) {
        LabelMemEdit->clear();
        return;
    }
    const QModelIndex at = Grid->currentIndex();
    LabelMemEdit->setText(at.isValid() ? QStringLiteral("Member being edited: %1 %2")
                                             .arg(grid_->rowValue(at.row(), QStringLiteral("FIRST_NAME")).toString(),
                                                  grid_->rowValue(at.row(), QStringLiteral("SURNAME")).toString())
                                       : QString());
}

// ------------------------------------------------------------------ printing

void TEditPlayerForm::PrintMemberReportClick()
{
    if (!AllowedWrite(raReports, wkNone))
        return;
    RunCommand(QStringLiteral("printing the member report"), [this] {
        QString title, file;
        ChooseMemberReport(title, file);
        if (file.isEmpty())
            return;
        // SelectedMemberIDs is shared by the report, ID card, photo and merge commands, so each of
        // them empties and refills it to work on the present selection.
        SelectedMemberIDs.clear();
        CollectSelectedMemberIDs();
        filters_.MemberReportFilter = MemberIdSelection(QStringLiteral("{Playraw.Player_ID}"), SelectedMemberIDs);
        const std::optional<QString> answer = ui::dialogs().inputText(
            QStringLiteral("Report Title"), QStringLiteral("Enter title for this report:"), filters_.ListFilterTitle);
        // Cancelling the title does not cancel the report; it prints under the title it had. A
        // typed title stays in ListFilterTitle and so also heads later grid prints and the Word
        // export.
        if (answer)
            filters_.ListFilterTitle = *answer;
        showReport(folderWithSlash(ReportFolder(false, Globals().InterfaceLanguage)) + file, filters_.ListFilterTitle,
                   filters_.MemberReportFilter);
    });
}

void TEditPlayerForm::PrintIdCardsClick()
{
    if (!AllowedWrite(raReports, wkNone))
        return;
    RunCommand(QStringLiteral("printing member ID cards"), [this] {
        ui::WaitCursor wait;
        const QString title = ReadMemberListPrintSettings(conn_).MemberCardReportTitle;
        QString file = folderWithSlash(ReportFolder(false, Globals().InterfaceLanguage)) + title;
        // The file is looked for in one report folder first and, when it is not there, in the
        // other. The message below comes up when neither has it or the setting is empty.
        if (title.isEmpty() || !QFileInfo(file).isFile())
            file = folderWithSlash(ReportFolder(true, Globals().InterfaceLanguage)) + title;
        if (title.isEmpty() || !QFileInfo(file).isFile()) {
            ui::dialogs().message(
                QStringLiteral("The member ID card report specified in Setup --> Preferences --> Reports is not "
                               "correct. Please check this setting and/or contact Kestrelby support if you have "
                               "specific requirements for your membership card."),
                ui::Icon::Error);
            return;
        }
        SelectedMemberIDs.clear();
        CollectSelectedMemberIDs();
        // Stops before a selection formula would be built from no ids at all.
        if (SelectedMemberIDs.isEmpty()) {
            ui::dialogs().message(QStringLiteral("There are no selected members."), ui::Icon::Error);
            return;
        }
        showIdCards(file, MemberIdSelection(QStringLiteral("{playraw.player_ID}"), SelectedMemberIDs));
    });
}

ui::GridPageDesign &TEditPlayerForm::GridDesign()
{
    // One design for the whole program, kept until it ends: what is changed under "Design Preview"
    // is used by the next preview or print, from this list or another.
    static ui::GridPageDesign design;
    return design;
}

QString TEditPlayerForm::gridPrintTitle() const
{
    return windowTitle() + QStringLiteral(" - ") + filters_.ListFilterTitle;
}

void TEditPlayerForm::PrintGridClick(int how)
{
    // The choices are 0 for the page design, 1 for the preview and 2 for the print dialog.
    // Designing needs no rows, so it returns before they are fetched.
    if (how == 0) {
        ui::editPageDesign(GridDesign(), gridPrintTitle(), this);
        return;
    }
    RunCommand(QStringLiteral("printing the member grid"), [this, how] {
        // In grid mode the model holds only the rows read so far, so the rest are fetched first;
        // without this the print would stop at the last row read.
        Model->fetchUpTo(Model->totalRows() - 1);
        printListGrid(how == 2);
    });
}

// ------------------------------------------------------------------ exports

void TEditPlayerForm::ExportGridClick(int format)
{
    RunCommand(QStringLiteral("exporting the member list"), [this, format] {
        // Every row of the list, also those grid mode has not read yet.
        Model->fetchUpTo(Model->totalRows() - 1);
        // The clipboard (6) and Word (0) have routines of their own; formats 1 to 3 go to
        // ExportGrid with the name "Members".
        if (format == 6)
            ExportGridToFile(6, Grid, {}, false, false);
        else if (format == 0)
            ExportGridAsDocument(Grid, QStringLiteral("Members"), filters_.ListFilterTitle);
        else
            ExportGrid(format, Grid, QStringLiteral("Members"));
    });
}

void TEditPlayerForm::ExportMemberPhotosClick()
{
    if (!AllowedWrite(raExport))
        return;
    SelectedMemberIDs.clear();
    CollectSelectedMemberIDs();
    // A copy, so that the number asked about, the members walked and the total in the closing
    // message agree even if SelectedMemberIDs is refilled meanwhile.
    const QStringList ids = SelectedMemberIDs;
    if (ids.isEmpty()) {
        ui::dialogs().message(QStringLiteral("There are no selected members."), ui::Icon::Error);
        return;
    }
    if (!ui::dialogs().confirm(
            QStringLiteral("Are you sure you want to export the %1 selected member(s) photographs(where they exist)")
                .arg(ids.size())))
        return;
    QString folder = ui::dialogs().chooseFolder(QStringLiteral("Please select or create export folder"),
                                                Globals().ExportFolder);
    if (folder.isEmpty())
        return;
    // A folder that does not exist is created on request. Declining does not cancel the export:
    // the photos then go to the program's export folder.
    if (!QFileInfo(folder).isDir()) {
        if (ui::dialogs().confirm(QStringLiteral("The folder %1 does not exist. Create it now?").arg(folder),
                                  ui::Icon::Warning)) {
            if (!QDir().mkpath(folder)) {
                ui::dialogs().message(QStringLiteral("Folder could not be created. Export cannot proceed. Please try again."),
                                      ui::Icon::Error);
                return;
            }
        } else {
            folder = Globals().ExportFolder;
        }
    }
    // Noted so that the same member can be selected again after the export.
    const int current = currentMemberId();
    int written = 0;
    {
        // The braces end the wait cursor before the closing message appears.
        ui::WaitCursor wait;
        RunCommand(QStringLiteral("exporting member photographs"), [&] {
            // Only members for whom a photo was written are counted: with 5 selected and 3 photos
            // the message says 3 of 5.
            for (const QString &id : ids)
                if (ExportPhotoToFile(conn_, id.toInt(), folder, true, false, QStringLiteral("player")))
                    ++written;
        });
    }
    selectMember(current);
    ui::dialogs().message(QStringLiteral("%1 of %2 selected members have had photographs exported to %3")
                              .arg(written)
                              .arg(ids.size())
                              .arg(QDir::toNativeSeparators(folder)),
                          ui::Icon::Information);
}

// ------------------------------------------------------------------ merge

void TEditPlayerForm::MergeSelectedMembersClick()
{
    SelectedMemberIDs.clear();
    CollectSelectedMemberIDs();
    // With fewer than two members nothing happens and no message is shown; with more than two,
    // only the first two ids are used.
    if (SelectedMemberIDs.size() < 2)
        return;
    const int first = SelectedMemberIDs.at(0).toInt(), second = SelectedMemberIDs.at(1).toInt();
    // Two selected rows can carry the same member id, and a merge would then have no second record
    // to take from.
    if (first == second) {
        ui::dialogs().message(QStringLiteral("You cannot merge these two records, they both belong to the same member"),
                              ui::Icon::Error);
        return;
    }
    // The merge changes one member and deletes the other.
    if (!AllowedWrite(NoArea, wkEdit) || !AllowedWrite(NoArea, wkDelete))
        return;
    // Declining the names ends the merge as a failure does, before anything has been changed.
    bool go = false;
    if (!RunCommand(QStringLiteral("merging members"), [this, &go] { go = ConfirmMergeNames(); }) || !go)
        return;
    int primary = 0;
    // An answer that is neither of the two ids, such as the 0 of a cancelled choice, ends the
    // merge here.
    if (!RunCommand(QStringLiteral("merging members"), [&] { primary = pickPrimaryMember(first, second); }) ||
        (primary != first && primary != second))
        return;
    // With members 12 and 30 and 30 chosen as primary, 12 is the secondary one that gets removed.
    const int secondary = primary == first ? second : first;
    if (!ui::dialogs().confirm(QStringLiteral("Do you wish to proceed with the merge of member #%1 into member #%2?\n"
                                              "All details for member #%1 will be removed as part of this merge.")
                                   .arg(secondary)
                                   .arg(primary),
                               ui::Icon::Warning))
        return;
    // The wait window is a temporary that lives until the whole call expression ends, so the
    // pointer stays valid while MergeMembers runs and the window goes away straight after.
    if (!RunCommand(EveryFailureIn(QStringLiteral("merging member data")),
                    [&] { MergeMembers(conn_, primary, secondary, false, ShowWaitWindow(this).get()); }))
        return; // the list stays as it was
    // The list is read again first, because the secondary member's row is out of date. The
    // surviving member is then selected before EditClick is offered, so that it is the current
    // one.
    runListCommand([this] { RefreshMemberList(filters_.MemberListWhere, false); });
    selectMember(primary);
    if (ui::dialogs().confirm(QStringLiteral("Member merge completed, would you like to open the merged member details?")))
        EditClick();
}

} // namespace pennant::members
