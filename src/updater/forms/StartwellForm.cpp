/*
 * Builds the updater's small fixed-size window and connects it to an UpdaterRun. The first show
 * reads the arguments, picks the picture, creates the run and starts the one-second timer, whose
 * ticks then advance the run until it reports its end and the dialog is accepted. What the run
 * says or asks comes back through the nested Prompts class, which writes the status line and
 * passes messages and questions either to the caller's script or to the dialogs service.
 */
#include "updater/forms/StartwellForm.h"

#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace pennant::updater {

namespace {

constexpr int kWidth = 368;
constexpr int kHeight = 174;
constexpr int kStatusHeight = 28;

QPixmap builtInPicture()
{
    QPixmap pm(kWidth, kHeight - kStatusHeight);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(kWidth / 2.0 - 40, 20, 80, 80);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawEllipse(badge);
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock: from 30
    // through 280 degrees the arc ends at 310, leaving an 80-degree gap on the right.
    p.drawArc(badge.adjusted(18, 18, -18, -18), 30 * 16, 280 * 16);
    p.setPen(QColor(0x1f, 0x5f, 0xa8));
    p.drawText(QRectF(0, 106, kWidth, 30), Qt::AlignCenter, QApplication::applicationDisplayName());
    return pm;
}

} // namespace

class StartwellForm::Prompts : public UpdaterPrompts
{
public:
    Prompts(StartwellForm &form, UpdaterPrompts *script) : m_form(form), m_script(script) {}

    void status(const QString &text) override
    {
        m_form.m_status->setText(text);
        if (m_script)
            m_script->status(text);
    }
    void message(Kind kind, const QString &text) override
    {
        if (m_script)
            return m_script->message(kind, text);
        ui::dialogs().message(text, icon(kind));
    }
    bool ask(Kind kind, const QString &text) override
    {
        if (m_script)
            return m_script->ask(kind, text);
        return ui::dialogs().confirm(text, icon(kind));
    }
    void keepResponsive() override
    {
        if (m_script)
            m_script->keepResponsive();
        // This can deliver a timer tick or a close request in the middle of unpacking; the run
        // ignores a nested tick, and closeEvent() refuses to close while the run is busy.
        QCoreApplication::processEvents();
    }

private:
    static ui::Icon icon(Kind kind)
    {
        switch (kind) {
        case Kind::Information: return ui::Icon::Information;
        case Kind::Warning: return ui::Icon::Warning;
        case Kind::Error: return ui::Icon::Error;
        case Kind::Confirmation: return ui::Icon::Question;
        case Kind::Plain: return ui::Icon::None;
        }
        return ui::Icon::None;
    }

    StartwellForm &m_form;
    UpdaterPrompts *m_script;
};

StartwellForm::StartwellForm(QStringList arguments, QString ownFolder, UpdaterPrompts *prompts, QWidget *parent)
    : Form(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_arguments(std::move(arguments)),
      m_ownFolder(std::move(ownFolder)),
      m_prompts(std::make_unique<Prompts>(*this, prompts))
{
    // It opens where the system puts it, every time: no position is kept.
    setRemembersPosition(false);
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_picture = new QLabel(this);
    m_picture->setPixmap(builtInPicture());
    m_picture->setGeometry(0, 0, kWidth, kHeight - kStatusHeight);
    m_status = new QLabel(this);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setGeometry(0, kHeight - kStatusHeight, kWidth, kStatusHeight - 4);

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &StartwellForm::onTick);
}

// Defined here because destroying m_prompts needs the complete Prompts class. m_run is declared
// after m_prompts and so is destroyed first, while the prompts it refers to still exist.
StartwellForm::~StartwellForm() = default;

QString StartwellForm::statusText() const
{
    return m_status->text();
}

void StartwellForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // A window can be shown more than once, but a second setUp() would replace the run in
    // progress.
    if (!m_setUp) {
        m_setUp = true;
        setUp();
    }
}

void StartwellForm::closeEvent(QCloseEvent *event)
{
    // an unpacking in progress is finished (or undone) before the window may go
    if (m_run && m_run->busy()) {
        event->ignore();
        return;
    }
    m_timer.stop();
    Form::closeEvent(event);
}

void StartwellForm::setUp()
{
    if (m_arguments.isEmpty()) {
        // Queued, because this runs inside showEvent(): the dialog is rejected once the show has
        // been dealt with. No run exists and the timer stays stopped.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    UpdaterArguments args = readArguments(m_arguments);
    QPixmap picture;
    if (!args.pictureFile.isEmpty() && QFileInfo(args.pictureFile).isFile() && picture.load(args.pictureFile)) {
        m_picture->setPixmap(picture);
        // Centred by width, so a 300-pixel picture starts at x = 34 and a 400-pixel one at -16,
        // cropped on both sides. The height is capped at 146 to keep the status line uncovered.
        m_picture->setGeometry((width() - picture.width()) / 2, 0, picture.width(),
                               std::min(picture.height(), kHeight - kStatusHeight));
        m_builtInPicture = false;
    }
    setWindowTitle(args.applicationName + u' ' + tr("updater"));
    // The arguments are moved away here, so the title and picture have to be taken from them
    // first.
    m_run = std::make_unique<UpdaterRun>(std::move(args), *m_prompts, m_ownFolder);
    m_timer.start();
}

void StartwellForm::onTick()
{
    if (!m_run || m_run->tick())
        return;
    m_timer.stop();
    accept();
}

} // namespace pennant::updater
