#pragma once
// Routines of the program that open a window: the second for the top
// floor's import, which shows its progress in it.
void OpenLowThroughHelper(int id);
int ImportThroughTop();
