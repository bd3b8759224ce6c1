// Integer angle arithmetic: the primitives under all of Terrova's geometry.
//
// Angles are signed 32-bit millidegrees; sines and cosines are scaled by 1000.
// Sine and cosine read one quadrant table in steps of 0.1 degree, the
// arc-cosine a table in units of 2 millidegrees, the square root is a
// warm-started Newton iteration and LRAND a linear congruential sequence. They
// run for every pel of the globe, so each is a handful of integer operations.
#pragma once

#include <cstdint>

// Sine x 1000 of an angle in -360000..360000 millidegrees.
int32_t LSIN(int32_t angle);

// Cosine x 1000 of an angle in -360000..360000 millidegrees.
int32_t LCOS(int32_t angle);

// Arc-cosine in millidegrees (0..180000, always even) of v in -1000..1000.
// Any other v gives 0, and the first such v of the run is latched as the run's
// arc-cosine complaint (see ReportArcCosComplaint). Any thread.
int32_t LACOS(int32_t v);

// The arc-cosine complaint. LACOS runs in the innermost loops and knows
// nothing of the diagnostic switches, so it only latches the first bad
// argument of the run; the caller that owns the computation (and knows
// whether DIAG is on) reports it once the computation is over. The complaint
// is made once per run: reporting spends it, with or without DIAG.
//
// Reports a latched complaint that has not been reported yet: with `diag`
// writes "Bad value to LACOS: %li\n" with the argument. Returns true when
// there was one to report (spent now), false otherwise. Any thread; of two
// racing callers exactly one spends it.
bool ReportArcCosComplaint(bool diag);

// The latched bad argument while it waits to be reported (tests).
bool PendingArcCosComplaint(int32_t &argument);

// Integer square root, within 1 of the exact root; which neighbour is returned
// depends on the remembered start value, which this call may update.
int32_t LSQRT(int32_t n);

// The next pseudo-random number in 0..n-1 (n >= 1); advances the process-wide state.
uint32_t LRAND(uint32_t n);

// Table access for tests: entry i (0..900) of the sine quadrant table, entry v
// (0..1000) of the arc-cosine table.
int32_t SineTableEntry(int i);
int32_t ArcCosTableEntry(int v);

// Process-wide state, exposed for tests and for restoring a known sequence.
int32_t SqrtStartValue();
void SetSqrtStartValue(int32_t x);
uint32_t RandomState();
void SetRandomState(uint32_t state);
