#pragma once
// A routine of the program that opens a window.
void OpenLowThroughHelper(int id);
