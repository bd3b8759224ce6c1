// The REXX macro host (see rexx_host.h).
#define INCL_RXARI
#define INCL_RXSUBCOM
#define INCL_RXSYSEXIT
#include "macros/rexx_host.h"

#include <rexxsaa.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

#include "commands/interpreter.h"
#include "diag/diag_print.h"
#include "macros/stack_guard.h"
#include "model/display_settings.h"
#include "platform/relaxed_atomic.h"
#include "platform/window_system.h"
#include "runtime/messages.h"

namespace {

constexpr const char *kEnvironment = "TERROVA";
constexpr const char *kSayExitName = "TRSIO";
constexpr const char *kHaltExitName = "TRHLT";
constexpr const char *kQuietExitName = "TRQUIET";

// The program that makes the calling thread the one whose interpreter state
// Regina's cross-thread calls (RexxSetHalt, RexxVariablePool, registration)
// reach: the option SINGLE_INTERPRETER stores the running thread's state as
// the process's interpreter. Running it also consumes a halt left pending.
constexpr const char *kClaimProgram = "options single_interpreter";
constexpr const char *kClaimName = "terrova-macro-host";

// RexxStart's code for a program ended by a halt.
constexpr LONG kHaltedCode = -4;

// Macros running one inside the other on the macro thread (read by
// MacroDepth from other threads).
RelaxedAtomic<int32_t> macroDepth{0};
// Registration is per thread in Regina: done once on each macro thread.
thread_local bool registered = false;

// Each thread that runs macros gets a number of its own, never reused (a
// kernel thread id can be, once its thread has ended).
std::atomic<uint64_t> threadsNumbered{0};
thread_local const uint64_t threadNumber = ++threadsNumbered;
// The thread whose interpreter state Regina's cross-thread calls reach (its
// number; 0 before the first claim), and its kernel thread id.
std::atomic<uint64_t> interpreterOwner{0};
std::atomic<long> interpreterOwnerId{0};

// A cross-thread halt may only reach the owner while its macro runs: after
// the outermost macro ends, the state may belong to no running program (or,
// after the thread ends, to no thread at all).
std::mutex haltTargetLock;
bool macroRunning = false; // the owner runs a macro; guarded by haltTargetLock
// A halt was raised in the interpreter during the current outermost macro.
// Regina keeps a halt raised after the macro's last clause pending for the
// next program on the thread; the host consumes it when the macro ends.
std::atomic<bool> haltMayLinger{false};
static_assert(std::atomic<bool>::is_always_lock_free);

long ThreadId() {
    return static_cast<long>(syscall(SYS_gettid));
}

// A REXX string as program text: at most 200 characters, NULs as blanks.
std::string ProgramText(const RXSTRING &text) {
    std::string out;
    if (text.strptr == nullptr) return out;
    out.assign(text.strptr, std::min<std::size_t>(text.strlength, kMaxCommandLength));
    for (char &c : out)
        if (c == '\0') c = ' ';
    return out;
}

// Asks Regina to halt the innermost macro of the owner thread at its next
// clause. Any thread while a macro runs; async-signal-safe (the stack guard
// calls it from its fault handler): Regina only marks its state.
void RaiseHaltInInterpreter() {
    haltMayLinger.store(true);
    RexxSetHalt(static_cast<LONG>(getpid()), static_cast<LONG>(interpreterOwnerId.load()));
}

// Asks Regina to halt the innermost macro running on the calling thread at
// its next clause, tracing the level (0-based) with DIAG on.
void RaiseHaltAtLevel() {
    const int32_t depth = macroDepth;
    if (displaySettings.DIAG)
        DiagPrint("Raising Halt at level %li\n", static_cast<long>(depth - 1));
    RaiseHaltInInterpreter();
}

// SetHaltFlags' notifier: halts the running macro even when it runs no
// command (a loop in pure REXX). Any thread.
void HaltRunningMacro() {
    std::lock_guard<std::mutex> guard(haltTargetLock);
    if (macroRunning) RaiseHaltInInterpreter();
}

// Writes `text` as a REXX result string: into the buffer REXX gave when it
// is large enough, else into one of REXX's allocator.
void SetResultString(PRXSTRING result, const char *text) {
    const std::size_t length = std::strlen(text);
    if (result->strptr == nullptr || result->strlength < length) {
        result->strptr = static_cast<PCH>(RexxAllocateMemory(static_cast<ULONG>(length + 1)));
        if (result->strptr == nullptr) {
            result->strlength = 0;
            return;
        }
    }
    std::memcpy(result->strptr, text, length);
    result->strlength = static_cast<ULONG>(length);
}

// The subcommand handler of "TERROVA": runs the command with RunCommand and
// gives its result back as the macro's RC (the result string). Flags stay 0
// whatever the result, so no ERROR or FAILURE condition is raised; a
// command longer than 200 characters is refused unrun as a failure with -2.
APIRET APIENTRY SubcommandHandler(PRXSTRING command, PUSHORT flags, PRXSTRING result) {
    *flags = RXSUBCOM_OK;
    if (command->strlength > kMaxCommandLength) {
        DiagPrint("Command string too long to handle\n");
        *flags = RXSUBCOM_FAILURE;
        SetResultString(result, "-2");
        return static_cast<APIRET>(-2);
    }
    const int32_t code = RunCommand(ProgramText(*command));
    // A halt request for this level (set while the command ran, or left
    // by an inner macro that was halted) stops the macro at its next clause.
    const int32_t depth = macroDepth;
    if (depth >= 1 && haltLevels[static_cast<std::size_t>(depth - 1)]) RaiseHaltAtLevel();
    char text[16];
    std::snprintf(text, sizeof text, "%li", static_cast<long>(code));
    SetResultString(result, text);
    return static_cast<APIRET>(code);
}

// The standard-I/O exit "TRSIO": SAY and trace lines go to DiagPrint, one
// line each; input requests are left to REXX. A SAY line over 200 characters
// raises an error in the macro. A trace line over 200 characters is written
// cut to 200: REXX writes its error reports as trace lines, indented by the
// call depth, and an error raised while it reports one makes it report again
// without end (a runaway recursion then overflowed the stack).
LONG APIENTRY SayExit(LONG function, LONG subfunction, PEXIT parameters) {
    if (function != RXSIO) return RXEXIT_RAISE_ERROR;
    if (subfunction != RXSIOSAY && subfunction != RXSIOTRC) return RXEXIT_NOT_HANDLED;
    const RXSTRING &line = reinterpret_cast<RXSIOSAY_PARM *>(parameters)->rxsio_string;
    if (subfunction == RXSIOSAY && line.strlength > kMaxCommandLength) return RXEXIT_RAISE_ERROR;
    DiagPrint("%s\n", ProgramText(line).c_str());
    return RXEXIT_HANDLED;
}

// The standard-I/O exit "TRQUIET" of the host's own claim program: its
// output (the trace of a pending halt it consumes) is dropped.
LONG APIENTRY QuietExit(LONG function, LONG subfunction, PEXIT) {
    if (function != RXSIO) return RXEXIT_RAISE_ERROR;
    if (subfunction != RXSIOSAY && subfunction != RXSIOTRC) return RXEXIT_NOT_HANDLED;
    return RXEXIT_HANDLED;
}

// The halt exit "TRHLT": answers a halt test with the current level's byte
// and clears the flags when REXX clears the halt. Regina 3.6 refuses an exit
// list holding it (RexxStart fails), so it is registered but halting goes
// through RexxSetHalt; kept for interpreters that accept it.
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

// Keeps the process's dispositions of SIGINT, SIGTERM and SIGHUP across
// Regina's start-up on a thread, which installs handlers of its own for
// them. Those handlers reach Regina's state of the thread they run on and
// fail on a thread without one; the program handles these signals itself.
class ProcessSignalsKept {
  public:
    ProcessSignalsKept() {
        for (std::size_t i = 0; i < std::size(kSignals); i++)
            sigaction(kSignals[i], nullptr, &saved_[i]);
    }
    ~ProcessSignalsKept() {
        for (std::size_t i = 0; i < std::size(kSignals); i++)
            sigaction(kSignals[i], &saved_[i], nullptr);
    }
    ProcessSignalsKept(const ProcessSignalsKept &) = delete;
    ProcessSignalsKept &operator=(const ProcessSignalsKept &) = delete;

  private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction saved_[std::size(kSignals)];
};

// The exit list of a macro run: the exit `name` for the RXSIO (SAY and
// trace) calls, then the end of the list.
struct SioExitList {
    RXSYSEXIT list[2];
    explicit SioExitList(const char *name) {
        list[0].sysexit_name = const_cast<char *>(name);
        list[0].sysexit_code = RXSIO;
        list[1].sysexit_name = nullptr;
        list[1].sysexit_code = RXENDLST;
    }
};

// Runs the claim program on the calling thread, with the quiet exit when
// `quiet` (it must then be registered on this thread). Returns RexxStart's
// code: 0, or -4 when a pending halt ended it before it ran.
LONG RunClaimProgram(bool quiet) {
    std::string source = kClaimProgram;
    RXSTRING inStorage[2];
    MAKERXSTRING(inStorage[0], source.data(), source.size());
    MAKERXSTRING(inStorage[1], nullptr, 0);
    SioExitList exits(kQuietExitName);
    RXSTRING returned;
    MAKERXSTRING(returned, nullptr, 0);
    short returnCode = 0;
    const LONG rc = RexxStart(0, nullptr, kClaimName, inStorage, kEnvironment, RXCOMMAND,
                              quiet ? exits.list : nullptr, &returnCode, &returned);
    if (returned.strptr != nullptr) RexxFreeMemory(returned.strptr);
    if (inStorage[1].strptr != nullptr) RexxFreeMemory(inStorage[1].strptr);
    return rc;
}

// Registers the environment and the exits once on this thread; failures are
// only traced. The thread must own the interpreter (registration goes to the
// owner's state).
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
    RexxRegisterExitExe(kQuietExitName, &QuietExit, nullptr);
    registered = true;
}

// Consumes a halt raised after the macro's last clause, which Regina would
// otherwise keep for the next program on this thread.
void ConsumeLingeringHalt() {
    if (!haltMayLinger.exchange(false)) return;
    for (int attempt = 0; attempt < 3 && RunClaimProgram(true) == kHaltedCode; attempt++) {
    }
}

// Whether `file` is a macro file REXX can run: a regular file. It is opened
// without blocking and checked on that descriptor, so that a FIFO (whose
// open waits for a writer), a device or a directory is refused at once
// instead of stalling the thread or running nothing. Regina opens the file
// again by its name to run it.
bool IsRegularFile(const std::string &file) {
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat status;
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    return regular;
}

// The file name Regina is given: a name without a directory part is looked
// up in the current directory ("./name"), as users expect.
std::string ProgramPath(const std::string &file) {
    if (file.find('/') != std::string::npos) return file;
    return "./" + file;
}

// The macro's returned string as a number: its leading whole number read as
// C's atoi reads it (as Regina does for its 16-bit code), but without the
// 16 bits: kept within the signed 32-bit range, so that any value outside
// 0..255 stays a value other than 0. 0 for an empty or non-numeric string.
int32_t ReturnedNumber(const RXSTRING &returned) {
    if (returned.strptr == nullptr || returned.strlength == 0) return 0;
    const std::string text(returned.strptr, returned.strlength);
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Runs the macro `file` and returns RexxStart's code, setting `result` from
// the returned string.
LONG StartMacro(const std::string &file, const std::string &arguments, int32_t &result) {
    RXSTRING argument;
    MAKERXSTRING(argument, const_cast<char *>(arguments.c_str()), arguments.size());
    SioExitList exits(kSayExitName);
    RXSTRING returned;
    MAKERXSTRING(returned, nullptr, 0);
    short returnCode = 0;
    const std::string path = ProgramPath(file);
    const LONG rc = RexxStart(1, &argument, path.c_str(), nullptr, kEnvironment, RXCOMMAND,
                              exits.list, &returnCode, &returned);
    result = rc == 0 ? ReturnedNumber(returned) : 0;
    if (returned.strptr != nullptr) RexxFreeMemory(returned.strptr);
    return rc;
}

} // namespace

void PrepareMacroThread() {
    if (interpreterOwner.load() != threadNumber) {
        // The thread's own state holds no pending halt: one raised while it
        // owned the interpreter was consumed when its macro ended.
        ProcessSignalsKept kept;
        RunClaimProgram(false);
        interpreterOwnerId.store(ThreadId());
        interpreterOwner.store(threadNumber);
    }
    RegisterOnce();
}

int32_t RunMacro(const std::string &file, std::string_view arguments) {
    if (macroDepth == 0) PrepareMacroThread();
    if (macroDepth >= kMaxMacroDepth) return -2;
    if (macroDepth == 0) WsPostMessage(UM_MACROSTART, 0, 0);
    const int32_t depth = macroDepth + 1;
    macroDepth = depth;
    const std::string argumentText(arguments);
    if (displaySettings.DIAG)
        DiagPrint("Calling macro '%s' with '%s'...\n", file.c_str(), argumentText.c_str());

    int32_t result = 0;
    LONG rc = 3; // the program could not be read
    bool stackFull = false;
    if (IsRegularFile(file)) {
        if (depth == 1) {
            std::lock_guard<std::mutex> guard(haltTargetLock);
            macroRunning = true;
        }
        const bool guarded = depth == 1 && ArmStackGuard(&RaiseHaltInInterpreter);
        rc = StartMacro(file, argumentText, result);
        if (guarded) DisarmStackGuard();
        if (depth == 1) {
            std::lock_guard<std::mutex> guard(haltTargetLock);
            macroRunning = false;
        }
        stackFull = TakeStackGuardTrip();
        if (stackFull && depth > 1) ArmStackGuard(&RaiseHaltInInterpreter); // close it again
    }
    if (rc != 0) {
        result = rc < 0 ? -rc : rc;
        if (result == 4 && stackFull) {
            // Halted by the stack guard: the macro nested calls too deeply.
            result = kStackFullError;
            ReportResult("Sorry, REXX error %i running macro '%s' with arguments '%s'",
                         static_cast<int>(result), file.c_str(), argumentText.c_str());
        } else if (result == 3) {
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
    if (depth == 1) ConsumeLingeringHalt();
    macroDepth = depth - 1;
    if (depth == 1) WsPostMessage(UM_MACROEND, 0, 0);
    return result;
}

// Under AddressSanitizer: Regina 3.6 writes a 24-byte format into a shorter
// buffer of its own whenever it shortens the traceback of an error more than
// 12 calls deep ("%6d +++ [...] %30s%.Ns"). Its own code is not instrumented;
// the report comes from the sanitizer's sprintf interceptor. Reports from
// interceptors that libregina calls are left out, so that the sanitized
// tests can run macros that fail deep in calls.
#if defined(__SANITIZE_ADDRESS__)
#define TERROVA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERROVA_ASAN 1
#endif
#endif
#ifdef TERROVA_ASAN
extern "C" const char *__asan_default_suppressions() {
    return "interceptor_via_lib:libregina.so\n";
}
#endif

void InstallMacroHost() {
    SetMacroRunner(&RunMacro);
    SetHaltNotifier(&HaltRunningMacro);
}

int32_t MacroDepth() {
    return macroDepth;
}
