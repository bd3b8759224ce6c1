// The headless implementation of the window-system layer: a client window
// that is an in-memory picture of palette indexes, for tests and for the batch
// renderer. See window_system.h for the interface.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_system.h"

struct Bitmap;

// The operations table to give WsSetImplementation.
const WindowSystemOps *HeadlessWindowSystem();

// Sets the client size (the picture is cleared to index 0) and posts WM_SIZE.
// Sides below 0 are taken as 0.
void HeadlessSetClientSize(int32_t width, int32_t height);

// Copies the client picture into `out` (an empty bitmap when the size is 0).
// Returns 0, or a negative bitmap result code when `out` cannot be made.
int HeadlessScreenCopy(Bitmap &out);

// The title last set.
std::string HeadlessTitle();

// The period of the running timer in milliseconds, or 0 when it is stopped.
int32_t HeadlessTimerPeriod();

// Forgets queued messages, stops the timer and clears the picture (tests).
void HeadlessReset();
