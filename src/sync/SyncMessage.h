#pragma once
// The messages of the membership synchronisation and the replies of the online
// service: a message is key:value lines (CR LF), the stage, for the sync stage
// the outgoing change file, and the end marker "###END_SYNC###"; a reply is
// key:value lines, perhaps change sections, and the same end marker.

#include "platform/net/Http.h"
#include "sync/SyncText.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pennant::sync {

enum class SyncStage : quint8 { Pre = 0, Sync = 1, Ack = 2 };

// What a message carries. Stamps are UTC texts "YYYYMMDDHHNNSS" (SyncStampText).
struct SyncMessageFields
{
    QString appVersion;        // "Unknown" when empty
    qint64 syncNum = 0;
    QString clientInstall;     // the installation's client identifier; may be empty
    QString userName;
    QString password;
    QString lastSyncStamp;
    QString timeStamp;
    int checkDateOverride = 0; // 1 once the user accepted a failed time check in this run
    QString firstSyncCode;     // cut to 14 characters
    SyncStage stage = SyncStage::Pre;
    QByteArray changeFile;     // sync stage: the outgoing change file as stored; empty for none
};

// The stamp of the last synchronisation: "19000101000000" for exactly 1 January
// 1900 (never synchronised), else the local time as a UTC stamp.
QString LastSyncStampText(const QDateTime &lastSync);
// A local time as a UTC stamp "YYYYMMDDHHNNSS".
QString SyncStampText(const QDateTime &local);

// The message's bytes. Every line but the first is preceded by CR LF; after
// "Stage:sync" come two line breaks, then the change file's lines, each ended
// by CR LF, then the end marker.
QByteArray BuildSyncMessage(const SyncMessageFields &fields);

// The message with the value of its "Password:" line replaced by asterisks:
// what a log may hold.
QByteArray MaskSyncPassword(const QByteArray &message);

// The reply text a caller shows when the transfer failed: what had arrived, a
// line break and the explanation with the transfer's own error.
QString ConnectionProblemText(const QString &receivedSoFar, const QString &error);
// The text for a reply without end marker: the reply as received behind the
// explanation; a text holding "error in connecting" stays as it is.
QString UnexpectedReplyText(const QString &replyText);

struct SyncExchange
{
    bool ok = false;           // the reply carries the end marker
    QString replyText;         // the server's reply or one of the explaining texts
    bool transportFailed = false;
};

// Posts a message to the service ("text/html", through the proxy when one is
// given, with the authentication-retry limit) and judges the reply.
SyncExchange PostSyncMessage(const QString &url, const QByteArray &message, const net::HttpProxy &proxy,
                             int maxAuthRetries, const net::HttpOptions &options = {},
                             const net::PostProgressCallback &progress = {});

} // namespace pennant::sync
