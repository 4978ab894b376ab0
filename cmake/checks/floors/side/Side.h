#pragma once
// The neighbour of low on the same floor.
