#pragma once
// Small helpers shared by many routines: lists and texts, numbers, XML nodes,
// base64 files, archiving a list of competitions. (The helpers for grids and
// editors are in shell/forms/EditorHelpers.h.)

#include <QDomNode>
#include <QString>
#include <QStringList>

namespace pennant {

// Lists and texts ---------------------------------------------------------

// The index of the first line equal to S (case-sensitive), -1 when none.
int IndexInList(const QStringList &list, const QString &s);
// The same without regard to case.
int IndexInListNoCase(const QStringList &list, const QString &s);

// The position (from 1) in S of the N-th occurrence of Sub; 0 when there are
// fewer than N or N < 1. Each occurrence found is cut out before searching
// again, so an occurrence that the cut forms counts too.
int PosOfOccurrence(int n, const QString &sub, const QString &s);

// S without leading and trailing blanks and control characters (line breaks
// inside are kept).
QString TrimCRLF(const QString &s);

// S upper-cased with every character but "0"-"9" and "A"-"Z" removed.
QString AlphaNumericOnly(const QString &s);

// Text with " ' * / : < > ? \ replaced by Replacement (removed when it is empty).
QString ReplaceFileNameChars(const QString &text, const QString &replacement);

// "Pending" (0), "Approved" (1), "Refused" (2) or "Automatic" (3); any other
// status gives Unchanged back.
QString ClearanceStatusText(int status, const QString &unchanged = {});

// Numbers -----------------------------------------------------------------

// "0" for 0 decimals, else "0", the decimal separator and Decimals zeros.
QString DecimalFormatMask(int decimals);

// Text read as a number under the current locale after every thousands
// separator is removed; Default when it does not read.
double ParseFloatDef(const QString &text, double defaultValue);

// Value rounded to Digits decimals with a half rounded up (away from zero for
// negative values, so that -1.235 gives -1.24 as 1.235 gives 1.24).
double RoundHalfUp(int digits, double value);

// XML -----------------------------------------------------------------------

// The node's attribute Name when it has one, else Default.
QString GetXmlAttribute(const QDomNode &node, const QString &name, const QString &defaultValue);
// The first child node whose name is Name (case-sensitive); a null node when none.
QDomNode FindXmlChild(const QDomNode &node, const QString &name);

// Files ---------------------------------------------------------------------

// Writes Dest anew (atomically) with the base64 encoding of Source in lines
// of 76 characters separated by CR LF, without a line break after the last.
// EInOutError when Source cannot be read or Dest written.
void Base64EncodeFile(const QString &source, const QString &dest);

// Archiving -------------------------------------------------------------------

// The archiving routines of the members subsystem, as this helper calls them.
class CompetitionArchiver {
public:
    virtual ~CompetitionArchiver() = default;
    // One competition (CompID, when IDs is empty) or several (IDs: ids
    // separated by line breaks).
    [[nodiscard]] virtual bool ArchiveCompetition(int compID, const QString &ids, bool flag) = 0;
    virtual bool UnarchiveCompetition(int compID, const QString &ids) = 0;
};

// Lines begin with a competition id followed by ",". Nothing for no lines;
// one line: its competition archived (Mode "Archive") or unarchived (any other
// mode); several: the ids joined by line breaks in one call. Then the
// information "Archiving complete" or "Unarchiving complete".
void ArchiveCompetitionList(const QStringList &lines, const QString &mode, CompetitionArchiver &archiver);

} // namespace pennant
