#pragma once
// What the main data module needs from the court allocation dialog
// (TCourtAllocForm, "Court Allocation"), which lets the user choose the venues
// and start times of one round of a draw.
//
// The module hands the dialog the competition's name, the caption of the
// count ("venues required"), the number of venue/time pairs wanted, the
// default start time, the competition and the group; shows it; and after OK
// reads back the (possibly changed) count and the two lists:
//   - venue lines: the venue id, a comma, then anything ("12, C1 (Court 1)");
//   - time lines: a time of day in the workstation's time format, line i
//     paired with venue line i.
//
// The program hands the dialog to TMaindataModule::ChooseCourtAllocation.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>

namespace pennant {

struct TCourtAllocationRequest {
    QString CompetitionName;       // the competition label
    QString CountCaption;          // the label beside the count: "venues required"
    int VenuesRequired = 0;        // the count and its spin edit
    QDateTime DefaultStartTime;    // proposed in the time editor; invalid: none
    int CompID = 0;
    int GroupNo = 0;
};

class TCourtAllocationDialog {
public:
    virtual ~TCourtAllocationDialog() = default;
    // Shows the dialog modally for Request; true when it closed with OK.
    virtual bool Execute(const TCourtAllocationRequest &request) = 0;
    // After OK: the number of pairs (the user may have changed it).
    virtual int VenuesRequired() const = 0;
    // After OK: the allocated venues and times, in allocation order.
    virtual QStringList VenueLines() const = 0;
    virtual QStringList TimeLines() const = 0;
};

// The venue ids and start times read from the dialog's lines.
struct TCourtAllocation {
    QList<int> VenueIDs;
    QList<QTime> StartTimes;
};

// Reads Count pairs from the lines: entry i of VenueIDs is the integer before
// the first "," of venue line i (the whole line when it has no comma), entry i
// of StartTimes the time of time line i (the workstation's long or short time
// format, or hours and minutes with optional seconds, 24-hour or with AM/PM).
// Throws EPYCException naming the line (number and text) when a venue id or a
// time cannot be read, or when a list holds fewer than Count lines.
TCourtAllocation ParseCourtAllocation(int count, const QStringList &venueLines, const QStringList &timeLines);

// The time of one time line; an invalid time when the text is not a time.
QTime ParseCourtTime(const QString &text);

} // namespace pennant
