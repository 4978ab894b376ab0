#pragma once
// A window of the top floor, which the higher floor may not include.
class TTopForm
{
};
