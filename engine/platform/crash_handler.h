#pragma once

namespace ZK::Platform {

// Installs the handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and SIGTRAP
// on an alternate stack. On such a signal the handler writes "ZK.dmp" in the
// working folder (signal, fault address, registers, backtrace, module map; a
// signal sent by a process, kill or raise, has no address but names its
// sender's process and user), prints "ZK dump created.\n" (or why it failed)
// to the standard output, shows the "Dump" box (the fault's address, zero for
// a sent signal), and ends the process by the signal once the box is
// answered; the single instance is given up first. Whatever thread crashed,
// every other one stops at once (no frame, no save after the crash), and the
// main thread, taking the crash over, writes the dump and starts the box, so
// that a crash of a low-priority thread shows its box as soon as any. The box is shown by a
// fresh start of the box program (runCrashBoxIfAsked), which nothing the
// crash left taken can hold; it stays as long as the user reads it, and goes
// with the process however that ends. Only where no box program can be
// started is the box shown from the crashed process, as best it can: a
// watchdog on another thread then ends the process (by the same signal)
// should that box hang. Installing twice is harmless.
void installCrashHandler();

// Called first thing by a program's main: when the command line is the crash
// handler's (the program started anew to show a crash's "Dump" box), shows
// that box and returns the exit code to end with (0 for OK, 1 for Cancel or no
// display); otherwise makes this program the box program and returns -1.
int runCrashBoxIfAsked(int argc, char** argv);

// The program the handler starts to show the box, with the arguments
// "--zk-crash-box", the caption and the text; empty: none, the box is shown
// from the crashed process. runCrashBoxIfAsked names the program itself.
void setCrashBoxProgram(const char* path);

// The Windows-style exception code shown in the "Dump" box for a signal
// (0x80000003 for SIGTRAP, a breakpoint).
unsigned long crashExceptionCode(int signalNumber);

} // namespace ZK::Platform
