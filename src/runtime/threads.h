// What the three threads share besides the settings record: the event
// semaphores and the surface mutex, the one-byte signals, and the drawing
// thread's scheduling priority.
//
// All are created before either worker thread starts and live for the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/relaxed_atomic.h"
#include "platform/sync.h"

// Event semaphores (reset at start).
extern EventSemaphore drawReady;   // drawing thread has unpacked the map
extern EventSemaphore drawGo;      // window and settings are ready for drawing
extern EventSemaphore drawRequest; // start a drawing cycle
extern EventSemaphore commandTaken;
extern EventSemaphore commandReady;

// Guards the screen and the mapper bitmap between painting and row transfers.
extern std::mutex surfaceMutex;

// One-byte signals (written whole, no lock).
extern RelaxedAtomic<uint8_t> drawInterrupt; // abandon the cycle in progress
extern RelaxedAtomic<uint8_t> redrawPending; // a redraw was requested and not yet done
// A drawing error is being shown. Its clearing (release) hands the error
// text buffer back to the drawing thread, which tests it with acquire.
extern std::atomic<uint8_t> errorPending;

// Scheduling classes of the drawing thread.
enum class DrawPriority { Regular, IdleTime };

// Records the calling thread as the drawing thread, whose priority
// SetDrawPriority changes.
void RegisterDrawingThread();

// Moves the drawing thread to `priority`: the regular class is normal
// scheduling, the idle-time class SCHED_IDLE (or the weakest nice value where
// that is refused). Best effort: a refused change is traced with DIAG on and
// otherwise ignored. Callable from any thread. Returns 0 or -1 (refused).
int SetDrawPriority(DrawPriority priority);
