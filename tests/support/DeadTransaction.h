#pragma once
// A transaction that ends without undoing its work, for tests of what the
// opening does after an unclean end: it starts without the engine's undo log
// ("no auto undo"), runs Sql and rolls back, so its record versions stay in
// the table and the engine keeps it as not committed until a sweep, as it
// keeps one that a killed program or a server's crash cut off.

#include <platform/db/Connection.h>

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

namespace pennant::test {

inline void leaveADeadTransaction(const db::ConnectionParams &params, const QString &sql)
{
    using namespace Firebird;
    db::Connection c;
    c.open(params);
    IMaster *master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IXpbBuilder *tpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(&st, isc_tpb_write);
    tpb->insertTag(&st, isc_tpb_concurrency);
    tpb->insertTag(&st, isc_tpb_no_auto_undo);
    ITransaction *tra = c.handle()->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    const QByteArray text = sql.toUtf8();
    c.handle()->execute(&st, tra, 0, text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    tra->rollback(&st);
    st.dispose();
}

} // namespace pennant::test
