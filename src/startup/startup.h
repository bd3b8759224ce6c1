// Start-up and shutdown of the engine, shared by the programs that run it.
//
// The desktop program and the batch renderer start the same way: the settings
// take their program-start values; the command-line words are read (desktop
// program); the drawing and command threads start and finish their own
// start-up; the client is set up in a fixed order (its size, the time zone,
// the start-up defaults and the saved settings, then the drawing thread is let
// go and the menu check marks are brought into line with what is in force);
// the window runs the start-up commands once its message loop runs; and at the
// end both threads are stopped and joined. What needs a real window
// (placement, desktop mode, icons, dialogs) stays with the desktop program.
// The profile reads are the callers' too: they pass in what they read (the
// saved settings string, the time zone), so this module touches no profile.
//
// Window thread only (the thread that runs the message loop), in the order
// the functions appear here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/time_zone.h"
#include "settings/settings_string.h"

// What the command-line words ask of the start-up.
struct StartupSwitches {
    bool desktopAtStart = false;    // DESKTOP
    bool fullScreenAtStart = false; // FULLSCREEN
    bool startupMacro = false;      // MACRO with a name: pendingCommand holds its command
};

// The program-start values of the settings: the profile name, the colours of
// new graphics, the grid and background colours unknown until the defaults
// are assigned. Before the command line is read.
void SetProgramStart();

// Reads the command-line words (those after the program's name), compared
// without regard to case: MACRO name, NAME name, DESKTOP, FULLSCREEN, DIAG,
// DIAGMSG, TEST. Each word is traced, whatever the diagnostic switches say,
// as "Terrova: 'WORD' requested", followed by what became of it and a line
// end: for MACRO " -- file 'NAME'" with the name as completed (the default
// extension "trv" added when it holds no point), " -- without name" when it
// is the last word, " -- name longer than 190 characters: not run" for a
// longer name and " -- name holds a blank: not run" for a name MACRO would
// split (refused whole, never cut); for NAME " -- as 'SETNAME'" (at
// most 25 characters of the name after "Terrova.") or " -- without name";
// for any other word " -- ignored". MACRO places its command in
// pendingCommand. Before the worker threads start.
void ReadCommandWords(std::span<const char *const> words, StartupSwitches &switches);

// Starts the drawing thread, then the command thread, and waits until both
// have done their start-up work (drawReady: the world map is unpacked;
// commandTaken: the command thread waits for work). Returns 0, or -1 when a
// thread cannot be started (none is then running).
int StartWorkerThreads();

// What the client set-up is given by the window and the profile reads.
struct ClientStart {
    int32_t clientWidth = 0, clientHeight = 0; // the client area at the window position
    int32_t screenWidth = 0, screenHeight = 0; // the desktop, for full screen at start
    const TimeZoneValue *timeZone = nullptr;   // the zone read; nullptr leaves it unknown
    std::string_view savedSettings;            // the saved settings string; "" for none
    // When given, receives the words of savedSettings that were not used.
    std::vector<SettingsWord> *ignoredWords = nullptr;
};

// The settings strings the start-up records (the in-memory copies behind
// restoring and resetting the settings).
struct StartupSettings {
    std::string defaultSettings; // of the start-up defaults
    std::string savedSettings;   // in force at the end of start-up
};

// Sets up the client as its creation does, in this order: the client size;
// the time zone; the start-up defaults, recorded as the default settings
// string ("Default settings: %s" with DIAG on); the saved settings string;
// DESKTOP on or the screen's size as client size when the command line asked
// for it; the drawing thread let go (drawGo), so that its first cycle sees
// all of this; the string now in force recorded as the saved settings; every
// menu check mark brought into line with the settings, which also turns a
// REFRESH of 0 into 1; "Initial settings: %s" with DIAG on. After
// StartWorkerThreads. Returns the recorded strings.
StartupSettings SetUpClient(const ClientStart &start, const StartupSwitches &switches);

// The commands the window runs once its message loop runs: "set title
// Terrova", "font Default", "set font default", through RunCommand on the
// calling (window) thread. Returns 0, or the first non-zero result.
int32_t RunStartupCommands();

// The end of the start-up: with a start-up macro from the command line, marks
// it as such (startupCommand), disables "Run macro..." and posts
// UM_RUNCOMMAND to hand it over, and returns true. Without one it returns
// false, and the caller makes its command dialog ready for input.
bool StartStartupMacro(const StartupSwitches &switches);

// Stops the drawing and command threads and joins them: a running macro is
// halted at its next command and a WAIT ends (the halt flags are set), the
// command thread returns once its command is done, the drawing thread once
// its cycle is abandoned. Waits at most `timeoutMs` for each. Returns 0 when
// both were joined (or none runs), -1 when one did not end in time (it is
// left running, detached; the caller should end the process without running
// the static destructors, e.g. with std::_Exit).
int StopWorkerThreads(int64_t timeoutMs);
