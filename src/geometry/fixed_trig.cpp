// Integer sine, cosine, arc-cosine, square root and random numbers (see fixed_trig.h).
#include "geometry/fixed_trig.h"

#include <array>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "diag/diag_print.h"
#include "platform/relaxed_atomic.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Entry i: 1000 x sin(i x 0.1 degree), rounded halves up.
const std::array<int32_t, 901> sineTable = [] {
    std::array<int32_t, 901> t{};
    for (int i = 0; i <= 900; i++)
        t[i] = static_cast<int32_t>(std::floor(1000.0 * std::sin(i * 0.1 * kPi / 180.0) + 0.5));
    return t;
}();

// Entry v: 500 x arccos(v / 1000) in degrees, rounded halves up: the angle in
// units of 2 millidegrees.
const std::array<int32_t, 1001> arcCosTable = [] {
    std::array<int32_t, 1001> t{};
    for (int v = 0; v <= 1000; v++)
        t[v] = static_cast<int32_t>(std::floor(500.0 * std::acos(v / 1000.0) * 180.0 / kPi + 0.5));
    return t;
}();

// Shared by the drawing and window threads; any positive start value converges.
RelaxedAtomic<int32_t> sqrtStart{300};
// Only the drawing thread draws random numbers; atomic so tests may reset it.
RelaxedAtomic<uint32_t> randomState{621476127u};

// The arc-cosine complaint of the run: clear, the first bad argument (waiting
// to be reported), or spent. The states are outside the 32-bit range of the
// arguments.
constexpr int64_t kComplaintClear = INT64_MAX;
constexpr int64_t kComplaintSpent = INT64_MAX - 1;
std::atomic<int64_t> arcCosComplaint{kComplaintClear};

// Latches `v` as the run's complaint unless one was made already.
void LatchArcCosComplaint(int32_t v) {
    int64_t expected = kComplaintClear;
    arcCosComplaint.compare_exchange_strong(expected, v, std::memory_order_relaxed);
}

} // namespace

int32_t LSIN(int32_t angle) {
    int32_t a = angle / 100;
    if (a < 0) a += 3600;
    if (a > 1800) {
        a -= 1800;
        if (a > 900) a = 1800 - a;
        return -sineTable[a];
    }
    if (a > 900) a = 1800 - a;
    return sineTable[a];
}

int32_t LCOS(int32_t angle) {
    int32_t a = angle / 100;
    if (a < 0) a = -a;
    if (a > 1800) a = 3600 - a;
    if (a > 900) return -sineTable[a - 900];
    return sineTable[900 - a];
}

int32_t LACOS(int32_t v) {
    if (v >= 0 && v <= 1000) return 2 * arcCosTable[v];
    if (v >= -1000 && v < 0) return 180000 - 2 * arcCosTable[-v];
    if (arcCosComplaint.load(std::memory_order_relaxed) == kComplaintClear) LatchArcCosComplaint(v);
    return 0;
}

bool ReportArcCosComplaint(bool diag) {
    int64_t pending = arcCosComplaint.load(std::memory_order_relaxed);
    do {
        if (pending == kComplaintClear || pending == kComplaintSpent) return false;
    } while (!arcCosComplaint.compare_exchange_weak(pending, kComplaintSpent,
                                                    std::memory_order_relaxed));
    if (diag) DiagPrint("Bad value to LACOS: %li\n", static_cast<long>(pending));
    return true;
}

bool PendingArcCosComplaint(int32_t &argument) {
    const int64_t pending = arcCosComplaint.load(std::memory_order_relaxed);
    if (pending == kComplaintClear || pending == kComplaintSpent) return false;
    argument = static_cast<int32_t>(pending);
    return true;
}

int32_t LSQRT(int32_t n) {
    if (n <= 0) return 0;
    if (n <= 3) return 1;
    if (n <= 8) return 2;
    int32_t x = sqrtStart;
    for (;;) {
        // Halved as unsigned, so n / x + x cannot overflow.
        int32_t next = static_cast<int32_t>(static_cast<uint32_t>(n / x + x) / 2);
        int32_t step = next - x;
        if (step >= -1 && step <= 1) {
            sqrtStart = next;
            return next;
        }
        x = next;
    }
}

uint32_t LRAND(uint32_t n) {
    assert(n >= 1);
    uint32_t state = randomState * 1664525u + 1u;
    randomState = state;
    return state % n;
}

int32_t SineTableEntry(int i) {
    return sineTable.at(i);
}
int32_t ArcCosTableEntry(int v) {
    return arcCosTable.at(v);
}
int32_t SqrtStartValue() {
    return sqrtStart;
}
void SetSqrtStartValue(int32_t x) {
    sqrtStart = x;
}
uint32_t RandomState() {
    return randomState;
}
void SetRandomState(uint32_t state) {
    randomState = state;
}
