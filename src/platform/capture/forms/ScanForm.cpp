/*
 * Builds a settings dialog from whatever options a scan session reports, and runs the scan from
 * it. buildEditors makes an editor for each option and showSettings fills in the values. A change
 * by the user goes through apply to the session, whose options are then read again in full;
 * shapeOf decides whether the editors are rebuilt or only refilled. ScanButtonClick runs the scan
 * inside the click handler, with scanning_ holding off changes and a second start, while Cancel
 * and closing the window only ask the scan to stop. The dialog is accepted when the session
 * answers Taken.
 */
#include "platform/capture/forms/ScanForm.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace pennant::capture {

namespace {

// A number as the lists show it, with its unit.
QString numberText(double value, const QString &unit)
{
    const QString n = QString::number(value, 'g', 10);
    return unit.isEmpty() ? n : n + QLatin1Char(' ') + unit;
}

// The decimals a step needs (two when any step will do).
int decimalsFor(double step)
{
    if (step <= 0)
        return 2;
    int decimals = 0;
    // Adds decimals until the scaled step is whole, four at most: 0.25 is tried as 0.25, 2.5 and
    // 25, which gives two. The tolerance absorbs binary rounding, since a step such as 0.1 is not
    // stored exactly.
    while (decimals < 4 && std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    return decimals;
}

// The entry of a list of numbers nearest to Value.
int nearest(const QList<double> &numbers, double value)
{
    // Stays -1 for an empty list. On a tie the earlier entry wins: 150 between 100 and 200 picks
    // 100.
    int best = -1;
    for (int i = 0; i < numbers.size(); ++i)
        if (best < 0 || std::abs(numbers[i] - value) < std::abs(numbers[best] - value))
            best = i;
    return best;
}

} // namespace

TScanForm::TScanForm(ScanSession &session, QWidget *parent) : ui::Form(parent), session_(session)
{
    setObjectName(QStringLiteral("ScanForm"));
    setWindowTitle(QStringLiteral("Scan"));
    auto *layout = new QVBoxLayout(this);
    DeviceLabel = new QLabel(session_.deviceTitle(), this);
    QFont bold = DeviceLabel->font();
    bold.setBold(true);
    DeviceLabel->setFont(bold);
    DeviceLabel->setWordWrap(true);
    layout->addWidget(DeviceLabel);
    Settings = new QScrollArea(this);
    Settings->setWidgetResizable(true);
    Settings->setFrameShape(QFrame::NoFrame);
    layout->addWidget(Settings, 1);
    SizeLabel = new QLabel(this);
    layout->addWidget(SizeLabel);
    StatusLabel = new QLabel(this);
    layout->addWidget(StatusLabel);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    layout->addWidget(ProgressBar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ScanButton = new QPushButton(QStringLiteral("&Scan"), this);
    ScanButton->setObjectName(QStringLiteral("ScanButton"));
    ScanButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(ScanButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(ScanButton, &QPushButton::clicked, this, [this] { ScanButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    options_ = session_.options();
    shape_ = shapeOf(options_);
    buildEditors();
    resize(560, 600);
}

// Sums up the options in one string, so that two lists can be compared for the editors they need.
// The current value is left out, as a new value needs only showSettings. Title, unit and
// description are left out too, so a change in those alone does not rebuild.
QString TScanForm::shapeOf(const QList<ScanOption> &options)
{
    QStringList parts;
    for (const ScanOption &o : options) {
        QStringList numbers;
        for (const double n : o.numbers)
            numbers << QString::number(n, 'g', 12);
        // The last field packs the number choices, the text choices and the length limit. Texts
        // are joined with the control character 0x1f, so one text "a,b" and two texts "a" and "b"
        // give different strings.
        parts << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                     .arg(o.index)
                     .arg(o.name, QString::number(int(o.kind)), o.group, o.ranged ? QStringLiteral("r") : QString())
                     .arg(o.minimum, 0, 'g', 12)
                     .arg(o.maximum, 0, 'g', 12)
                     .arg(o.step, 0, 'g', 12)
                     .arg(numbers.join(QLatin1Char(',')) + QLatin1Char('/') + o.texts.join(QChar(0x1f)) +
                          QLatin1Char('/') + QString::number(o.maxLength));
    }
    return parts.join(QLatin1Char('\n'));
}

void TScanForm::buildEditors()
{
    editors_.clear();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QFormLayout *rows = nullptr;
    QString group;
    for (const ScanOption &o : options_) {
        // A box starts whenever the group differs from that of the option before, so options share
        // a box only when they follow each other. Testing rows makes the first box even when the
        // first group is empty.
        if (!rows || o.group != group) {
            group = o.group;
            auto *box = new QGroupBox(group.isEmpty() ? QStringLiteral("Settings") : group, content);
            rows = new QFormLayout(box);
            rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            column->addWidget(box);
        }
        QWidget *editor = nullptr;
        // The handlers capture the index rather than the option, because apply replaces options_.
        const int index = o.index;
        switch (o.kind) {
        case ScanOption::Kind::Check: {
            auto *check = new QCheckBox(content);
            // The clicked signal comes from the user and not from setChecked, which showSettings
            // calls.
            connect(check, &QCheckBox::clicked, this, [this, index](bool on) { apply(index, on); });
            editor = check;
            break;
        }
        case ScanOption::Kind::Button: {
            auto *button = new QPushButton(o.title, content);
            // With auto-default on, Enter on a focused device button would press it instead of
            // Scan.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, index] { apply(index, QVariant()); });
            editor = button;
            break;
        }
        case ScanOption::Kind::Text:
            if (!o.texts.isEmpty()) {
                auto *combo = new QComboBox(content);
                combo->addItems(o.texts);
                combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                combo->setMinimumContentsLength(16);
                connect(combo, &QComboBox::activated, this,
                        [this, index, combo](int i) { apply(index, combo->itemText(i)); });
                editor = combo;
            } else {
                auto *line = new QLineEdit(content);
                if (o.maxLength > 0)
                    line->setMaxLength(o.maxLength);
                connect(line, &QLineEdit::editingFinished, this, [this, index, line] {
                    for (const ScanOption &current : options_)
                        if (current.index == index && current.value.toString() != line->text())
                            apply(index, line->text());
                });
                editor = line;
            }
            break;
        case ScanOption::Kind::Whole:
        case ScanOption::Kind::Decimal:
            if (!o.numbers.isEmpty()) {
                auto *combo = new QComboBox(content);
                // The item data holds the number itself, as the label is rounded to ten digits and
                // carries the unit.
                for (const double n : o.numbers)
                    combo->addItem(numberText(n, o.unit), n);
                connect(combo, &QComboBox::activated, this,
                        [this, index, combo](int i) { apply(index, combo->itemData(i)); });
                editor = combo;
            } else if (o.kind == ScanOption::Kind::Whole) {
                auto *spin = new QSpinBox(content);
                // The value is sent once typing is finished; otherwise 300 would reach the session
                // as 3, 30 and 300.
                spin->setKeyboardTracking(false);
                spin->setRange(o.ranged ? int(o.minimum) : INT_MIN, o.ranged ? int(o.maximum) : INT_MAX);
                spin->setSingleStep(o.ranged && o.step >= 1 ? int(o.step) : 1);
                if (o.ranged && o.step >= 1)
                    spin->setStepType(QAbstractSpinBox::DefaultStepType);
                if (!o.unit.isEmpty())
                    spin->setSuffix(QLatin1Char(' ') + o.unit);
                // Connected after setRange: a range starting at 50 moves the initial 0 to 50,
                // which must not be sent as a change by the user.
                connect(spin, &QSpinBox::valueChanged, this, [this, index](int v) { apply(index, v); });
                editor = spin;
            } else {
                auto *spin = new QDoubleSpinBox(content);
                spin->setKeyboardTracking(false);
                // Set before the range because the spin box rounds its limits to the decimals in
                // force: with the default two, a limit of 0.125 would lose its third digit.
                spin->setDecimals(decimalsFor(o.ranged ? o.step : 0));
                spin->setRange(o.ranged ? o.minimum : -32768.0, o.ranged ? o.maximum : 32767.9999);
                spin->setSingleStep(o.ranged && o.step > 0 ? o.step : 1.0);
                if (!o.unit.isEmpty())
                    spin->setSuffix(QLatin1Char(' ') + o.unit);
                connect(spin, &QDoubleSpinBox::valueChanged, this, [this, index](double v) { apply(index, v); });
                editor = spin;
            }
            break;
        }
        editor->setObjectName(o.name);
        editor->setToolTip(o.description);
        editors_.insert(o.name, editor);
        // The device's own words: its titles, headings and choices.
        rows->addRow(o.kind == ScanOption::Kind::Button ? QString() : o.title + QLatin1Char(':'), editor);
    }
    column->addStretch(1);
    // The editors of before may be the sender of the change that rebuilds:
    // they go once it has been handled. The list stays where it was scrolled.
    const int scrolled = Settings->verticalScrollBar()->value();
    // takeWidget gives up the old content first; setWidget on its own would delete it at once.
    if (QWidget *old = Settings->takeWidget())
        old->deleteLater();
    Settings->setWidget(content);
    showSettings();
    // Deferred to the event loop because the bar gets its new range only when the content is laid
    // out; a value set earlier could be clamped.
    if (scrolled > 0)
        QTimer::singleShot(0, Settings, [bar = Settings->verticalScrollBar(), scrolled] { bar->setValue(scrolled); });
}

void TScanForm::showSettings()
{
    for (const ScanOption &o : options_) {
        QWidget *editor = editors_.value(o.name);
        if (!editor)
            continue;
        // Without this, setValue on a spin box would signal valueChanged and send the value just
        // read back through apply.
        const QSignalBlocker quiet(editor);
        // Device buttons match none of these casts and have no value to show. A text choice must
        // match exactly, or nothing is selected, while a number choice takes the nearest entry.
        if (auto *check = qobject_cast<QCheckBox *>(editor))
            check->setChecked(o.value.toBool());
        else if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentIndex(o.numbers.isEmpty() ? combo->findText(o.value.toString())
                                                       : nearest(o.numbers, o.value.toDouble()));
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(o.value.toString());
        else if (auto *spin = qobject_cast<QSpinBox *>(editor))
            spin->setValue(o.value.toInt());
        else if (auto *real = qobject_cast<QDoubleSpinBox *>(editor))
            real->setValue(o.value.toDouble());
    }
    const QSize size = session_.expectedSize();
    SizeLabel->setText(size.isValid()
                           ? QStringLiteral("Picture size: %1 x %2 pixels").arg(size.width()).arg(size.height())
                           : QStringLiteral("Picture size: known when scanned"));
}

void TScanForm::apply(int index, const QVariant &value)
{
    if (scanning_)
        return;
    QString title;
    for (const ScanOption &o : options_)
        if (o.index == index)
            title = o.title;
    const QString refused = session_.setOption(index, value);
    // Read again even after a refusal: one setting may alter others, and the editor has to return
    // to the value in force.
    options_ = session_.options();
    const QString shape = shapeOf(options_);
    if (shape != shape_) {
        shape_ = shape;
        buildEditors();
    } else {
        showSettings();
    }
    if (!refused.isEmpty())
        ui::dialogs().message(QStringLiteral("%1: %2").arg(title, refused), ui::Icon::Warning);
}

void TScanForm::showProgress(qint64 done, qint64 expected)
{
    if (expected <= 0) {
        ProgressBar->setRange(0, 0);  // busy: the device does not say how much
        return;
    }
    ProgressBar->setRange(0, 1000);
    // Thousandths keep large counts within the bar's int range: 1500000 of 6000000 gives 250. A
    // count beyond the expected one stops at 1000.
    ProgressBar->setValue(int(qMin<qint64>(1000, done * 1000 / expected)));
}

void TScanForm::ScanButtonClick()
{
    if (scanning_)
        return;
    scanning_ = true;
    cancelRequested_ = false;
    Settings->setEnabled(false);
    ScanButton->setEnabled(false);
    ProgressBar->setRange(0, 0);
    ProgressBar->show();
    StatusLabel->setText(ui::applyTerminology(QStringLiteral("Scanning ...")));
    // Returns when the scan is over. Cancel can take effect only if events are handled meanwhile,
    // since the button and the window set the flag this first function reports.
    const ScanOutcome outcome = session_.scan([this] { return cancelRequested_; },
                                              [this](qint64 done, qint64 expected) { showProgress(done, expected); });
    // Reset before the outcome is dealt with, because a cancelled or failed scan leaves the form
    // open for another try.
    scanning_ = false;
    ProgressBar->hide();
    Settings->setEnabled(true);
    ScanButton->setEnabled(true);
    switch (outcome) {
    case ScanOutcome::Taken:
        StatusLabel->clear();
        accept();
        return;
    case ScanOutcome::Cancelled:
        StatusLabel->setText(ui::applyTerminology(QStringLiteral("The scan was cancelled.")));
        return;
    case ScanOutcome::Failed:
        StatusLabel->clear();
        ui::dialogs().message(QStringLiteral("The scan failed: %1").arg(session_.failure()), ui::Icon::Error);
        return;
    }
}

QWidget *TScanForm::editorOf(const QString &name) const
{
    // Null for a name without an editor. A rebuild deletes the editors, so the pointer must not be
    // kept across a change of settings.
    return editors_.value(name);
}

void TScanForm::reject()
{
    // During a scan this only asks it to stop and the form stays open; once the scan has ended,
    // another Cancel closes the form.
    if (scanning_) {
        cancelRequested_ = true;
        StatusLabel->setText(ui::applyTerminology(QStringLiteral("Cancelling ...")));
        return;
    }
    ui::Form::reject();
}

void TScanForm::closeEvent(QCloseEvent *event)
{
    if (scanning_) {
        // The scan stops; the window stays until it has.
        cancelRequested_ = true;
        event->ignore();
        return;
    }
    ui::Form::closeEvent(event);
}

bool ShowScanForm(ScanSession &session, QObject *parent)
{
    // A parent that is null or no widget falls back to the active window; that may be null too,
    // and the form then has no parent.
    auto *over = qobject_cast<QWidget *>(parent);
    if (!over)
        over = QApplication::activeWindow();
    TScanForm form(session, over);
    return form.exec() == QDialog::Accepted;
}

} // namespace pennant::capture
