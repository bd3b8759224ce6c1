// The REXX macro host (see rexx_host.h).
#define INCL_RXARI
#define INCL_RXSUBCOM
#define INCL_RXSYSEXIT
#include "macros/rexx_host.h"

#include <rexxsaa.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "model/display_settings.h"
#include "runtime/messages.h"
#include "platform/relaxed_atomic.h"
#include "platform/window_system.h"

namespace {

constexpr const char *kEnvironment = "TERROVA";
constexpr const char *kSayExitName = "TRSIO";
constexpr const char *kHaltExitName = "TRHLT";

// Macros running one inside the other on the command thread (read by
// MacroDepth from other threads).
RelaxedAtomic<int32_t> macroDepth{0};
// Registration is per thread in Regina: done once on the macro thread.
thread_local bool registered = false;

// A REXX string as program text: at most 200 characters, NULs as blanks.
std::string ProgramText(const RXSTRING &text) {
    std::string out;
    if (text.strptr == nullptr) return out;
    out.assign(text.strptr, std::min<std::size_t>(text.strlength, kMaxCommandLength));
    for (char &c : out)
        if (c == '\0') c = ' ';
    return out;
}

// Asks Regina to halt the innermost macro running on the calling thread at
// its next clause, tracing the level (0-based) with DIAG on. Regina acts on
// the request only when it comes from the macro's own thread, so it is made
// there, between the macro's commands.
void RaiseHaltAtLevel() {
    const int32_t depth = macroDepth;
    if (displaySettings.DIAG)
        DiagPrint("Raising Halt at level %li\n", static_cast<long>(depth - 1));
    RexxSetHalt(static_cast<LONG>(getpid()), static_cast<LONG>(syscall(SYS_gettid)));
}

// The subcommand handler of "TERROVA": runs the command with RunCommand and
// gives its result back as the macro's RC (the result string). Flags stay 0
// whatever the result, so no ERROR or FAILURE condition is raised; a
// command longer than 200 characters is refused as a failure with -2.
APIRET APIENTRY SubcommandHandler(PRXSTRING command, PUSHORT flags, PRXSTRING result) {
    *flags = RXSUBCOM_OK;
    if (command->strlength > kMaxCommandLength) {
        DiagPrint("Command string too long to handle\n");
        *flags = RXSUBCOM_FAILURE;
        return static_cast<APIRET>(-2);
    }
    const int32_t code = RunCommand(ProgramText(*command));
    // A halt request for this level (set while the command ran, or left
    // by an inner macro that was halted) stops the macro at its next clause.
    const int32_t depth = macroDepth;
    if (depth >= 1 && haltLevels[static_cast<std::size_t>(depth - 1)]) RaiseHaltAtLevel();
    // Regina gives a buffer of 256 bytes; should it give less, a buffer of
    // its own allocator is handed back instead.
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%li", static_cast<long>(code));
    if (result->strptr == nullptr || result->strlength < static_cast<ULONG>(length)) {
        result->strptr = static_cast<PCH>(RexxAllocateMemory(sizeof text));
        if (result->strptr == nullptr) return static_cast<APIRET>(code);
    }
    std::memcpy(result->strptr, text, static_cast<std::size_t>(length));
    result->strlength = static_cast<ULONG>(length);
    return static_cast<APIRET>(code);
}

// The standard-I/O exit "TRSIO": SAY and trace lines go to DiagPrint, one
// line each; a line over 200 characters raises an error in the macro;
// input requests are left to REXX.
LONG APIENTRY SayExit(LONG function, LONG subfunction, PEXIT parameters) {
    if (function != RXSIO) return RXEXIT_RAISE_ERROR;
    if (subfunction != RXSIOSAY && subfunction != RXSIOTRC) return RXEXIT_NOT_HANDLED;
    const RXSTRING &line = reinterpret_cast<RXSIOSAY_PARM *>(parameters)->rxsio_string;
    if (line.strlength > kMaxCommandLength) return RXEXIT_RAISE_ERROR;
    DiagPrint("%s\n", ProgramText(line).c_str());
    return RXEXIT_HANDLED;
}

// The halt exit "TRHLT": answers a halt test with the current level's byte
// and clears the flags when REXX clears the halt. Regina refuses an exit
// list holding it, so it is registered but halting goes through
// RexxSetHalt; kept for interpreters that accept it.
LONG APIENTRY HaltExit(LONG function, LONG subfunction, PEXIT parameters) {
    if (function != RXHLT) return RXEXIT_RAISE_ERROR;
    const int32_t depth = macroDepth;
    if (depth < 1 || depth > kMaxMacroDepth) return RXEXIT_HANDLED;
    auto &level = haltLevels[static_cast<std::size_t>(depth - 1)];
    if (subfunction == RXHLTTST) {
        reinterpret_cast<RXHLTTST_PARM *>(parameters)->rxhlt_flags.rxfhhalt = level ? 1 : 0;
        if (level && displaySettings.DIAG)
            DiagPrint("Raising Halt at level %li\n", static_cast<long>(depth - 1));
    } else if (subfunction == RXHLTCLR) {
        haltRequested = 0;
        level = 0;
        if (displaySettings.DIAG)
            DiagPrint("Clearing Halt at level %li\n", static_cast<long>(depth - 1));
    }
    return RXEXIT_HANDLED;
}

// Registers the environment and the exits once on this thread; failures are
// only traced.
void RegisterOnce() {
    if (registered) return;
    APIRET rc = RexxRegisterSubcomExe(kEnvironment, &SubcommandHandler, nullptr);
    if (rc != RXSUBCOM_OK && rc != RXSUBCOM_DUP && displaySettings.DIAG)
        DiagPrint("RRSE failed, RC=%li\n", static_cast<long>(rc));
    rc = RexxRegisterExitExe(kSayExitName, &SayExit, nullptr);
    if (rc != RXEXIT_OK && rc != RXEXIT_DUP && displaySettings.DIAG)
        DiagPrint("RREE failed, RC=%li\n", static_cast<long>(rc));
    rc = RexxRegisterExitExe(kHaltExitName, &HaltExit, nullptr);
    if (rc != RXEXIT_OK && rc != RXEXIT_DUP && displaySettings.DIAG)
        DiagPrint("RREE2 failed, RC=%li\n", static_cast<long>(rc));
    registered = true;
}

// The file name Regina is given: a name without a directory part is looked
// up in the current directory ("./name"), as users expect.
std::string ProgramPath(const std::string &file) {
    if (file.find('/') != std::string::npos) return file;
    return "./" + file;
}

// The macro's returned string as a number: RexxStart's 16-bit code when the
// string is a whole number, else 0.
int32_t ReturnedNumber(const RXSTRING &returned, short returnCode) {
    if (returned.strptr == nullptr || returned.strlength == 0) return 0;
    return returnCode;
}

} // namespace

int32_t RunMacro(const std::string &file, std::string_view arguments) {
    RegisterOnce();
    if (macroDepth >= kMaxMacroDepth) return -2;
    if (macroDepth == 0) WsPostMessage(UM_MACROSTART, 0, 0);
    const int32_t depth = macroDepth + 1;
    macroDepth = depth;
    const std::string argumentText(arguments);
    if (displaySettings.DIAG)
        DiagPrint("Calling macro '%s' with '%s'...\n", file.c_str(), argumentText.c_str());

    RXSTRING argument;
    MAKERXSTRING(argument, const_cast<char *>(argumentText.c_str()), argumentText.size());
    RXSYSEXIT exits[2];
    exits[0].sysexit_name = const_cast<char *>(kSayExitName);
    exits[0].sysexit_code = RXSIO;
    exits[1].sysexit_name = nullptr;
    exits[1].sysexit_code = RXENDLST;
    RXSTRING returned;
    MAKERXSTRING(returned, nullptr, 0);
    short returnCode = 0;
    std::string path = ProgramPath(file);
    const LONG rc = RexxStart(1, &argument, path.data(), nullptr, const_cast<char *>(kEnvironment),
                              RXCOMMAND, exits, &returnCode, &returned);

    int32_t result = 0;
    if (rc == 0) {
        result = ReturnedNumber(returned, returnCode);
    } else {
        result = rc < 0 ? -rc : rc;
        if (result == 3) {
            ReportResult("Could not find the macro file '%s'\n", file.c_str());
        } else if (result == 4) {
            haltRequested = 0;
            haltLevels[static_cast<std::size_t>(depth - 1)] = 0;
            if (displaySettings.DIAG)
                DiagPrint("Clearing Halt at level %li\n", static_cast<long>(depth - 1));
            if (depth == 1) ReportResult("Macro '%s' halted\n", file.c_str());
        } else {
            ReportResult("Sorry, REXX error %i running macro '%s' with arguments '%s'",
                         static_cast<int>(result), file.c_str(), argumentText.c_str());
        }
    }
    if (returned.strptr != nullptr) RexxFreeMemory(returned.strptr);
    macroDepth = depth - 1;
    if (depth == 1) WsPostMessage(UM_MACROEND, 0, 0);
    return result;
}

void InstallMacroHost() {
    SetMacroRunner(&RunMacro);
}

int32_t MacroDepth() {
    return macroDepth;
}
