#pragma once
// The live model of a pack: charge, rest and discharge phases with a current
// that follows them, state of charge and remaining capacity, cell voltages
// from a LiFePO4 open-circuit curve with a small spread and balancing on the
// highest cells, temperatures that warm with the current, and slowly
// wandering insulation values. Values are not physics-grade, only plausible.

#include "sim/SimPack.h"

#include <random>

namespace SimPhysics {

// Gives the fresh pack its cell spread and sensor offsets and its first values.
void Init(TSimPack &pack, std::mt19937 &rng);

// Moves the live values on by `seconds` of simulated time (in steps of at most one second).
void Advance(TSimPack &pack, double seconds, std::mt19937 &rng);

// Cell voltages from the state of charge and the current (used by Init and Advance).
void UpdateCellVoltages(TSimPack &pack, std::mt19937 &rng);

// Open-circuit voltage of a cell at a state of charge in %.
double OpenCircuitMv(double soc);

} // namespace SimPhysics
