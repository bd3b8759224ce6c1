// Redraw requests and the one window timer's two reasons.
//
// RequestRedraw is the single way any part of the program asks for a new
// drawing cycle: it interrupts a cycle in progress, cancels the scheduled
// refresh, lifts the drawing thread to the regular class and wakes it.
// Requests made while a cycle runs merge into one further cycle.
//
// The client window has one timer that serves two reasons: the refresh of a
// sunlit or clock-showing globe, and fast polling (pointer tracking, desktop
// mode) every 500 ms. When both hold, it runs at the fast period.
#pragma once

#include <cstdint>

enum class TimerReason { Fast, Refresh };

// Asks for a drawing cycle. Any thread.
void RequestRedraw();

// Starts or stops one reason of the window timer. Any thread.
void UpdateTimer(bool start, TimerReason reason);

// True while the timer runs for that reason.
bool TimerReasonOn(TimerReason reason);

// The timer's period for the refresh reason: min(50 x (REFRESH + 1), 10000) ms.
int32_t RefreshTimerPeriod();
