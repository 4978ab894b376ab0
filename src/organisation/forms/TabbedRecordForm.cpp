/*
 * Provides the shared machinery of a tabbed record window. Derived windows add pages, each field
 * page keeping its FieldBindings in one list, and submitAll later pushes those editors into their
 * data sets. Custom field definitions are read through a separate read-only data set and decide
 * which custom editors show and under what caption. The tab widget is not created here, so a
 * derived window must set it before it adds a page.
 */
#include "organisation/forms/TabbedRecordForm.h"

#include "organisation/CustomFields.h"
#include "organisation/forms/CachedRows.h"
#include "organisation/forms/CodesForms.h"
#include "organisation/forms/CustomFieldsForm.h"
#include "organisation/forms/OfficialForm.h"

#include "core/ErrorBox.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "members/MemberServices.h"
#include "shell/forms/EditorHelpers.h"

#include <platform/ui/ListEditForm.h>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// Reads a flag column by its first letter, whatever the case: "T", "true" and "yes" count as set,
// while null, empty text, "F" and "1" do not.
bool isTrue(const QVariant &v)
{
    const QString s = v.toString().trimmed().toUpper();
    return s.startsWith(QLatin1Char('T')) || s.startsWith(QLatin1Char('Y'));
}

} // namespace

// The definitions get read-only transaction options of their own instead of the window's
// transaction, so they can be read again without ending the pending edit.
TTabbedRecordForm::TTabbedRecordForm(db::Connection &connection, const QString &objectName, const QString &caption,
                                     const QString &savePhrase, QWidget *parent)
    : RecordDialog(parent), connection_(connection), tr_(connection),
      customDefs_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setSavePhrase(savePhrase);
    showOfficialForm = [](TEditOfficialForm &f) { return f.exec(); };
    customDefs_.setUpdateMode(db::UpdateMode::ReadOnly);
}

TTabbedRecordForm::~TTabbedRecordForm() = default;

QWidget *TTabbedRecordForm::addPage(QWidget *page, const QString &name, const QString &caption)
{
    page->setObjectName(name);
    pages_->addTab(page, caption);
    return page;
}

QWidget *TTabbedRecordForm::addFieldPage(const QString &name, const QString &caption, QList<ui::FieldDef> defs,
                                         db::DataSet &ds)
{
    auto *page = new QWidget(pages_);
    auto *layout = new QVBoxLayout(page);
    // The bindings are owned by the list, while the page is the Qt parent passed to them. Code
    // elsewhere may keep a raw pointer to a bindings object, because a growing list moves the
    // owners and not the objects.
    bindings_.push_back(std::make_unique<ui::FieldBindings>(ds, std::move(defs), page));
    layout->addWidget(bindings_.back()->panel());
    return addPage(page, name, caption);
}

QWidget *TTabbedRecordForm::addCustomFieldPage(QList<ui::FieldDef> defs, db::DataSet &ds, const QString &table,
                                               const QString &lookupArea)
{
    customTable_ = table;
    lookupArea_ = lookupArea;
    QWidget *customPage = addFieldPage(QStringLiteral("tabCustomFields"), QStringLiteral("Custom Fields"), std::move(defs), ds);
    // Must follow addFieldPage directly, as the bindings just added are the last in the list. This
    // pointer is also what tells the other methods that a custom page exists.
    customBindings_ = bindings_.back().get();
    auto *row = new QHBoxLayout;
    auto *configure = ui::AddButton(customPage, row, "btnConfigureCustom", QStringLiteral("Configure Custom Fields"));
    auto *lookups = ui::AddButton(customPage, row, "btnEditLookupData", QStringLiteral("Edit Lookup Field Data"));
    row->addStretch(1);
    // The cast relies on addFieldPage giving its page a QVBoxLayout; changing that layout type
    // means changing this line too.
    static_cast<QVBoxLayout *>(customPage->layout())->addLayout(row);
    connect(configure, &QPushButton::clicked, this, &TTabbedRecordForm::ConfigureCustomFieldsClick);
    connect(lookups, &QPushButton::clicked, this, &TTabbedRecordForm::EditLookupDataClick);
    return customPage;
}

QWidget *TTabbedRecordForm::page(const QString &name) const
{
    return TabPage(pages_, name);
}

bool TTabbedRecordForm::pageShown(const QString &name) const
{
    return TabPageShown(pages_, name);
}

QWidget *TTabbedRecordForm::editor(const QString &field) const
{
    return ui::EditorOf(bindings_, field);
}

QString TTabbedRecordForm::customCaption(const QString &field) const
{
    if (!customBindings_)
        return {};
    if (QLabel *l = customBindings_->label(field))
        return l->text();
    // Check boxes and similar editors carry their caption themselves and have no separate label.
    if (auto *box = qobject_cast<QAbstractButton *>(customBindings_->editor(field)))
        return box->text();
    return {};
}

bool TTabbedRecordForm::customShown(const QString &field) const
{
    QWidget *e = customBindings_ ? customBindings_->editor(field) : nullptr;
    // Visibility is asked relative to the page, so a shown field counts as shown even while
    // another tab is in front.
    return e && e->isVisibleTo(page(QStringLiteral("tabCustomFields")));
}

void TTabbedRecordForm::ApplyCustomFieldLayout()
{
    if (!customBindings_)
        return;
    RefreshDataSet(customDefs_, {RefreshTransaction::Commit});
    static const char *marks[] = {"CUSTOMTF", "CUSTOMLU", "CUSTOMNF", "CUSTOMDT", "CUSTOMBF"};
    for (customDefs_.first(); !customDefs_.eof(); customDefs_.next()) {
        const QString field = customDefs_.value(QStringLiteral("FIELDNAME")).toString().trimmed().toUpper();
        // Only columns with one of the listed prefixes are touched, so a definition row for
        // another column can neither hide nor rename its editor. For example, CUSTOMTF1 passes and
        // NOTES is skipped. A custom column without an editor on this page is skipped too.
        bool custom = false;
        for (const char *mark : marks)
            custom = custom || field.startsWith(QString::fromLatin1(mark));
        QWidget *e = custom ? customBindings_->editor(field) : nullptr;
        if (!e)
            continue;
        const bool shown = isTrue(customDefs_.value(QStringLiteral("SHOWFIELD")));
        e->setVisible(shown);
        const QString caption = customDefs_.value(QStringLiteral("CUSTOMNAME")).toString();
        if (QLabel *l = customBindings_->label(field)) {
            l->setVisible(shown);
            l->setText(caption);
        } else if (auto *box = qobject_cast<QAbstractButton *>(e)) {
            box->setText(caption);
        }
    }
}

void TTabbedRecordForm::ConfigureCustomFieldsClick()
{
    RunCommand(QString(), [this] {
        CheckWrite(raConfig);
        TEditCustomFieldsForm form(connection_, this);
        form.OpenFormWith(customTable_);
        form.exec();
        // Applied however the configuration window was closed, since its result is not looked at.
        ApplyCustomFieldLayout();
    });
}

void TTabbedRecordForm::EditLookupDataClick()
{
    RunCommand(QString(), [this] {
        CheckWrite(raConfig);
        ShowCodesWindow(connection_, AreaCodesEditorRequest(lookupArea_));
        // Lookup rows are refreshed first and the editors reverted afterwards, so that the editors
        // are reset against the new rows. This covers the bindings of all field pages, not just
        // the custom one.
        for (auto &ds : customLookups_)
            RefreshDataSet(*ds, {RefreshTransaction::Commit});
        for (const auto &b : bindings_)
            b->revert();
    });
}

// Stops at the first problem, so pages before it have already been submitted and pages after it
// have not. Callers must treat a non-empty result as a reason not to save.
QString TTabbedRecordForm::submitAll()
{
    for (const auto &b : bindings_)
        if (QString problem = b->submit(); !problem.isEmpty())
            return problem;
    return {};
}

void TTabbedRecordForm::keyPressEvent(QKeyEvent *event)
{
    // Both Enter keys are handled here and not passed on, so the dialog's own default-button
    // handling does not run as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        enterPressed();
        return;
    }
    RecordDialog::keyPressEvent(event);
}

// The window's transaction is rolled back whether or not anything was posted, so the flag is
// ignored.
void TTabbedRecordForm::rollBackSave(bool) { RollBackQuietly(tr_); }

} // namespace pennant::organisation
