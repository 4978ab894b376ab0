#pragma once
// A window of the lowest floor, opened by a routine.
int OpenLowForm(int id);
