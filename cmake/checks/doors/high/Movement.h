#pragma once
// Logic of the higher floor that asks the lower floor's logic for a number.
namespace high {
int Withdraw();
}
