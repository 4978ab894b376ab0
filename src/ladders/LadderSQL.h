#pragma once
// The one place where a ladder template becomes SQL over LADDERS2.
//
// Both builders fill Lines with exactly four lines: the select list, the from
// clause, the where clause and the order clause (possibly empty). Callers rely
// on the order clause being last: the ladder view replaces it and the
// position numbering inserts a group condition just before it.
//
// Per-round form: seven fixed columns (l.compid, l.roundNo, l.teamID, l.posn,
// l.GroupPosition, t.Ladder_name, l.GroupNo), then one column per template
// column in field order, so template column n is select column n + 7. The
// where clause takes the parameters :compid and :roundNo.
//
// A template column's value is the field's Name, or for a calculated field its
// CalcFieldName, else its Formula. With n decimal places (n > 0) it is
// selected as "l.X as LADDERX_n"; with none as "Cast(l.X as Integer) X".
// A value that is not a plain column name (a formula) is selected in brackets
// under the alias FLD<Field_ID>, so the select stays valid.
#include <platform/db/Transaction.h>

#include <QString>
#include <QStringList>

namespace pennant {

void BuildLadderSQL(db::Transaction &tr, int ladderId, QStringList &lines, bool forUpload, int profileId);

// Lines as above (per-round form), and per template column its report formula,
// its caption (after the 7 fixed captions) and its display format. Lang is the
// interface language code: "EN", "FR" or "ES" (anything else counts as "EN").
void BuildLadderReportSQL(db::Transaction &tr, int ladderId, QStringList &lines, QStringList &formulas,
                          QStringList &captions, QStringList &formats, const QString &lang = QStringLiteral("EN"));

// Rewrites the template's LADDERSETUP row (NumFields, and FLDn/DSPn/DPn of
// the first 20 columns in field order) from its design. Nothing is committed.
void RebuildLadderSetup(db::Transaction &tr, int ladderId, const QString &lang = QStringLiteral("EN"));

} // namespace pennant
