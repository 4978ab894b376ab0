#include "FbApi.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <dlfcn.h>
#include <link.h>

#include <ibase.h>

namespace pennant::db::fb {

namespace {

// Marks every module of the engine's plugins folder mapped in this process
// (the embedded engine among them) to stay mapped until the process ends.
// Done only once the engine shuts down for good. While the process runs, the
// engine's plugin manager lets a module nobody uses go a minute after its last
// use and loads it afresh at the next attachment; a module kept mapped through
// that would keep the state of its shut-down engine, and every later
// attachment would be refused ("connection shutdown").
void KeepPluginCodeMapped()
{
    Firebird::IConfigManager *config = master()->getConfigManager();
    const char *folder = config ? config->getDirectory(Firebird::IConfigManager::DIR_PLUGINS) : nullptr;
    if (!folder || !*folder)
        return;
    struct Found {
        std::string folder;
        std::vector<std::string> files;
    } found{std::string(folder) + '/', {}};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *f = static_cast<Found *>(data);
            if (info->dlpi_name && std::string_view(info->dlpi_name).starts_with(f->folder))
                f->files.emplace_back(info->dlpi_name);
            return 0;
        },
        &found);
    for (const std::string &file : found.files)
        (void)dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

std::atomic_bool refuseShutdownOnSignal{false};
bool shutdownConfirmationRegistered = false;

// Asked before every shutdown of the engine: on a signal, at the end of the
// process, when the engine's library goes. The one callback of this process
// that refuses, on a signal when the program keeps its connections. A
// shutdown that goes ahead lets the engine's modules go at once, while a
// thread of the engine's own may still be running (one ending an attachment
// deleted from MON$ATTACHMENTS elsewhere, which the engine does not wait
// for): their code stays mapped, and the thread ends in it.
int confirmShutdown(int reason, int, void *)
{
    if (reason == fb_shutrsn_signal && refuseShutdownOnSignal)
        return 1;
    KeepPluginCodeMapped();
    return 0;
}

} // namespace

Firebird::IMaster *master()
{
    // The embedded engine runs inside this process: shut it down before the
    // process ends, so that work it still does for us (a service that was
    // detached early, a connection nobody closed) stops cleanly instead of
    // racing the library's own clean-up.
    static Firebird::IMaster *m = [] {
        Firebird::IMaster *mm = Firebird::fb_get_master_interface();
        ISC_STATUS_ARRAY status{};
        shutdownConfirmationRegistered =
            fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr) == 0;
        std::atexit([] {
            // Also when the engine asks nobody (it shut down before, or the
            // library already sees the process ending): the libraries go at
            // the end of the process all the same.
            KeepPluginCodeMapped();
            fb_shutdown(5000, fb_shutrsn_app_stopped);
        });
        return mm;
    }();
    return m;
}

bool RefuseShutdownOnSignals()
{
    refuseShutdownOnSignal = true;
    return master() && shutdownConfirmationRegistered;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status()
{
    m_status->dispose();
}

DbError Status::error(const QString &context, const QString &suffix) const
{
    char buf[4096];
    util()->formatStatus(buf, sizeof buf - 1, m_status);
    buf[sizeof buf - 1] = 0;
    QString text = QString::fromUtf8(buf).trimmed();
    const ISC_STATUS *vec = m_status->getErrors();
    const int sqlCode = isc_sqlcode(vec);
    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, vec);
    long long gds = 0;
    if (vec && vec[0] == isc_arg_gds)
        gds = vec[1];
    if (!context.isEmpty())
        text = context + QLatin1Char('\n') + text;
    if (!suffix.isEmpty())
        text += QLatin1Char('\n') + suffix;
    return DbError(text, sqlCode, gds, QString::fromLatin1(state));
}

void Status::raise(const QString &context, const QString &suffix)
{
    DbError e = error(context, suffix);
    m_status->init();
    throw e;
}

Xpb::Xpb(unsigned kind)
{
    m_b = util()->getXpbBuilder(&m_st, kind, nullptr, 0);
    m_st.check();
}

Xpb::~Xpb()
{
    m_b->dispose();
}

Xpb &Xpb::tag(unsigned char t)
{
    m_b->insertTag(&m_st, t);
    m_st.check();
    return *this;
}

Xpb &Xpb::integer(unsigned char t, int value)
{
    m_b->insertInt(&m_st, t, value);
    m_st.check();
    return *this;
}

Xpb &Xpb::string(unsigned char t, const QString &value)
{
    return bytes(t, value.toUtf8());
}

Xpb &Xpb::bytes(unsigned char t, const QByteArray &value)
{
    m_b->insertBytes(&m_st, t, value.constData(), unsigned(value.size()));
    m_st.check();
    return *this;
}

QByteArray Xpb::data()
{
    const unsigned len = m_b->getBufferLength(&m_st);
    m_st.check();
    const unsigned char *p = m_b->getBuffer(&m_st);
    m_st.check();
    return QByteArray(reinterpret_cast<const char *>(p), int(len));
}

} // namespace pennant::db::fb
