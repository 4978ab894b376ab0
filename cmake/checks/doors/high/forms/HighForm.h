#pragma once
// A window of the higher floor.
class THighForm
{
};
