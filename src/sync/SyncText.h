#pragma once
// Reading the texts of the membership synchronisation: the values of a reply
// (key:value lines) and the sections of a change file. Depends on QtCore only.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace pennant::sync {

inline const QString SyncEndMarker = QStringLiteral("###END_SYNC###");

// The reply's lines (CR LF or LF).
QStringList ReplyLines(const QString &replyText);

// A value of a reply. Kind 'R' or 'I': an integer, 0 when missing or not a
// whole number; 'L': a 64-bit integer, likewise; 'S': text, empty when missing.
// Keys ignore case; the first matching line wins; blanks beside the colon do
// not count (for text also blanks beside an equals sign inside the value).
QVariant ReadReplyValue(const QStringList &reply, const QString &key, QChar kind);
int ReadReplyInt(const QStringList &reply, const QString &key);
qint64 ReadReplyInt64(const QStringList &reply, const QString &key);
QString ReadReplyText(const QStringList &reply, const QString &key);

// True when the text carries the end marker (case-sensitive).
bool IsSyncReply(const QString &replyText);
// A pre-stage reply that holds change sections ("###CHANGES", any case).
bool ReplyHasChanges(const QString &replyText);

// Takes the section `name` out of `fileLines`: the non-blank lines between its
// start and end markers (whole lines, any case). Only a start marker, an end
// marker not among the first two lines and at least one line between them make
// a section; the lines from start to end marker then leave the list. Otherwise
// nothing is taken and the result is empty.
QStringList ExtractSection(QStringList &fileLines, const QString &name);

// The column names of a "##Format:" line (blanks removed).
QStringList FormatColumns(const QString &formatLine);

// The sections of a change file in the order they are applied: "Changes"
// (area 0), "NatConfig" (102), "NatConfigDefCodes" (100) and
// "NatConfigCompulsory" (101) once each, then each area of `areas` (in the
// order given) as often as its section is found.
struct SyncArea
{
    int areaId = 0;
    QString name;
};
struct PlannedSection
{
    int areaId = 0;
    QString name;
    QStringList lines;
};

// A change file that cannot be applied at all; the text names the section and
// the line.
class SyncFileRefused : public std::runtime_error
{
public:
    explicit SyncFileRefused(const QString &message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// Takes the sections out of the file's lines. A data line of a table section
// with more values than its format line names refuses the whole file.
QList<PlannedSection> PlanSyncFile(QStringList fileLines, const QList<SyncArea> &areas);

// True for the sections that hold no table rows.
inline bool IsConfigurationArea(int areaId)
{
    return areaId == 0 || areaId == 100 || areaId == 101 || areaId == 102;
}

} // namespace pennant::sync
