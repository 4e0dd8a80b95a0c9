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
// that a crash of a low-priority thread shows its box as soon as any. The
// thread that handles the crash takes back the processors, scheduling policy
// and nice value the process had at the install before anything else (the
// crashed thread at its first step, the main thread as it takes over; where
// the process may not raise a priority again, the processors alone): the
// crashed thread's may be narrowed (a driver may have pinned it to one busy
// processor, or lowered it), and the backtrace, the dump and the box are
// done with them. The box is shown by a fresh start of the box program
// (runCrashBoxIfAsked), which nothing the crash left taken can hold and
// which inherits that scheduling. A box that has not said it shows within a
// bound (20 s; a word already waiting when the process looks after it
// counts) is killed, and the process ends by the signal; one that shows
// stays as long as the user reads it. The box goes with the process however
// that ends. Only where no box program can be started is the box shown from
// the crashed process, as best it can: a watchdog on another thread then
// ends the process (by the same signal) should that box hang. Installing
// twice is harmless.
void installCrashHandler();

// Called first thing by a program's main: when the command line is the crash
// handler's (the program started anew to show a crash's "Dump" box), shows
// that box, writes a byte on the descriptor named after the text once the box
// shows (see showMessageBox), and returns the exit code to end with (0 for OK,
// 1 for Cancel or no display); otherwise makes this program the box program
// and returns -1.
int runCrashBoxIfAsked(int argc, char** argv);

// The program the handler starts to show the box, with the arguments
// "--zk-crash-box", the caption, the text and the number of the descriptor on
// which it says that the box shows (3); empty: none, the box is shown from
// the crashed process. runCrashBoxIfAsked names the program itself.
void setCrashBoxProgram(const char* path);

// How long the crashed process waits for the box program to say that its box
// shows (for tests; 0 or less: the 20 s of the game).
void setCrashBoxShowMilliseconds(long milliseconds);

// The Windows-style exception code shown in the "Dump" box for a signal
// (0x80000003 for SIGTRAP, a breakpoint).
unsigned long crashExceptionCode(int signalNumber);

} // namespace ZK::Platform
