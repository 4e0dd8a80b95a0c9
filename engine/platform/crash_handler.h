#pragma once

namespace ZK::Platform {

// Installs the handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and SIGTRAP
// on an alternate stack. On such a signal the handler writes "ZK.dmp" in the
// working folder (signal, fault address, registers, backtrace, module map),
// prints "ZK dump created.\n" (or why it failed) to the standard output, shows
// the "Dump" box when it can, and ends the process by the signal once the box
// is answered; the single instance is given up first. A box that waits for
// its answer stays as long as the user reads it; a watchdog on another thread
// of the process ends it (by the same signal) should the box hang before it
// shows or after its answer. Installing twice is harmless.
void installCrashHandler();

// The Windows-style exception code shown in the "Dump" box for a signal
// (0x80000003 for SIGTRAP, a breakpoint).
unsigned long crashExceptionCode(int signalNumber);

} // namespace ZK::Platform
