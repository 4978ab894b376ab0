#pragma once
// The program-wide copies of the settings row IDCTRL, made at every opening of
// a database. Conversions per column:
//   as integer (null 0): JuniorAge, Name_Order; as integer: Comp_Types,
//     Current_Season_ID; New_Reg_Season_ID (null: the current season)
//   true-like (not null, first letter T or Y in any case): No_Club_Allowed,
//     Auto_Approved_Clearances, Monitor_Suspensions, Rolling_Results,
//     CheckForDuplicates, UseTeamsasUmpires, UseClubsasUmpires, DoCareer, Enable3x3
//   equal to "T": UseUmpirePayments
//   UseClearances: 0, 1 or 2 copied, any other value leaves the copy
//   CropOption: null or "N" 2, "M" 1, "A" 0, any other leaves the copy
//   SpecialClashMode: false exactly for "F"
// Columns missing from Row are treated as null.

#include "core/GlobalState.h"

#include <QVariantMap>

namespace pennant {

namespace db { class Connection; }

// Applies Row (column names upper case) to Copies; the season name is left alone.
void ApplyIdctrlRow(const QVariantMap &row, TIdctrlCopies &copies);

// Reads IDCTRL and the registration season's name on Connection into Copies.
// Database failures are thrown (db::DbError).
void LoadIdctrlCopies(db::Connection &connection, TIdctrlCopies &copies);

} // namespace pennant
