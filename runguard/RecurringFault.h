// A fault the kernel raised at an instruction of the process, and that
// instruction run again: with the signal's default action in place, the
// kernel then forces the fault once more and ends the process with it,
// with its core, even as the first process of a PID namespace, which no
// signal a process sends can end.
#ifndef RUNGUARD_RECURRINGFAULT_H
#define RUNGUARD_RECURRINGFAULT_H

#include <csignal>

namespace runguard {

// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP or SIGSYS with a code of the
// kernel's own (above 0), not one a process sent (kill -SEGV).
bool raised_by_kernel(int signal, const siginfo_t* info);

// Sets a handler's context back onto the instruction that raised the
// fault, where the kernel resumed past it: a breakpoint (x86's int3) and
// a system call refused by a seccomp filter. Any other fault runs again
// as it is.
void back_onto_instruction(int signal, const siginfo_t* info, void* context);

}  // namespace runguard

#endif
