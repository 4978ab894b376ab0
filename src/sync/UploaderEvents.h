#pragma once
// What the uploader window shows while an exchange runs and what it lists as
// its history: the progress of a transfer, the advice on how long the
// service will take over a membership upload, and the statement of the
// synchronisation log of a profile. Depends on QtCore only.

#include <QString>
#include <QStringList>

namespace pennant::sync {

// Count of Total as a whole percentage, halves to the even neighbour; 0 when Total is not above 0.
int TransferPercent(qint64 count, qint64 total);

// " 50%  (500 of 1000 bytes)": the cell of a request being sent.
QString SendProgressText(qint64 sent, qint64 requestBytes);
// "1234 bytes": the cell of an answer arriving.
QString ReceiveProgressText(qint64 received);

// How long the service may take over a request of RequestBytes: below
// 1,000,000 "This should be less than 10 minutes", below 3,000,000 "This may
// take 10 to 20 minutes", below 6,000,000 "This may take 20 minutes or more",
// otherwise "This may take up to an hour".
QString WaitAdviceText(qint64 requestBytes);

// The lines shown when the answer to an upload of membership changes starts
// to arrive, before "Data Downloaded": an empty line, the standby notice, the
// advice, an empty line, the wait notice naming the program, an empty line.
QStringList WaitNoticeLines(qint64 requestBytes, const QString &applicationTitle);

// The words "Yes" and "No" in an interface language ("EN", "FR", "ES").
QString YesWord(const QString &languageCode);
QString NoWord(const QString &languageCode);

// The synchronisation log of a profile (:PID), the stage columns as the
// language's "Yes" and "No": SyncID, PreSync, Sync, Ack, SyncTime.
QString SyncHistorySelect(const QString &languageCode);
// The list's captions, one per line, and its title.
QString SyncHistoryCaptions();
QString SyncHistoryTitle();

} // namespace pennant::sync
