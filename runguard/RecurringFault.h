// A fault the kernel raised at an instruction of the process, and that
// instruction run again: with the signal's default action in place, the
// kernel then forces the fault once more and ends the process with it,
// with its core, even as the first process of a PID namespace, which no
// signal a process sends can end. There this is the run's only way to die
// of a fault; one that does not fault again (its page made readable
// meanwhile, or a process queued it with the kernel's code) is given a
// second, then ends the run with its status.
#ifndef RUNGUARD_RECURRINGFAULT_H
#define RUNGUARD_RECURRINGFAULT_H

#include <csignal>

namespace runguard {

// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP or SIGSYS with a code of the
// kernel's own (above 0), not one a process sent (kill -SEGV).
bool raised_by_kernel(int signal, const siginfo_t* info);

// Once, before any fault can be let run again: makes what lets the thread
// that met such a fault, as it ends, wait for its alarm.
void prepare_for_faults();

// The fault is let run again: from here every end of the run is its end,
// with its status. Noted before the temporary files are removed, so that a
// create that finds their removal begun finds the fault too.
void note_fault_run_again(int signal);

// The signal of the fault let run again, whose recurrence the run awaits;
// 0 before any. Async-signal-safe.
int fault_awaiting_recurrence();

// Exits with 128 + the signal's number, the status a shell gives a
// process that signal ended.
[[noreturn]] void exit_as_signalled(int signal);

// For a thread that holds its signals, or that ends: waits, with only
// SIGALRM let in, for the alarm of the fault let run again, which ends
// the run with its status unless the fault recurs first.
[[noreturn]] void end_unless_recurred();

// From a handler of the fault, its default action back in place: the
// handler's context goes back onto the instruction that raised it, and an
// alarm of a second bounds a fault that does not recur, taken by
// `on_alarm` (which ends the run), whatever SIGALRM the run was started
// with: ignored, or held by every thread. The faulting thread lets it in
// on return, and waits for it as it ends; a thread that holds its signals
// for a create waits for it too (end_unless_recurred). The one bound, which
// needs no thread of its own, as a run may be unable to start any.
void refault_on_return(int signal, siginfo_t* info, void* context, void (*on_alarm)(int, siginfo_t*, void*));

}  // namespace runguard

#endif
