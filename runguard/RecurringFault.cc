#include "RecurringFault.h"

#include <atomic>
#include <ctime>
#include <ucontext.h>
#include <unistd.h>

namespace runguard {

namespace {

// SYS_SECCOMP, which the C library's headers do not name.
const int kSeccomp = 1;

// A second is ample for a fault to recur at once, and bounds a run that
// goes on after one that does not.
const unsigned kRecurSeconds = 1;

std::atomic<int> gRunAgain{0};

}  // namespace

bool raised_by_kernel(int signal, const siginfo_t* info)
{
  return info != nullptr && info->si_code > 0 &&
         (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL || signal == SIGTRAP ||
          signal == SIGSYS);
}

namespace {

// Sets a handler's context back onto the instruction that raised the
// fault, where the kernel resumed past it: a breakpoint (x86's int3) and
// a system call refused by a seccomp filter. Any other fault runs again
// as it is.
void back_onto_instruction(int signal, const siginfo_t* info, void* context)
{
  const bool refused_call = signal == SIGSYS && info->si_code == kSeccomp;
#if defined(__x86_64__)
  greg_t& at = static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP];
  const unsigned char* after = reinterpret_cast<const unsigned char*>(at);
  if (refused_call)
    at -= 2;  // syscall, and int $0x80, are two bytes long
  else if (signal == SIGTRAP && info->si_code == SI_KERNEL && after[-1] == 0xcc)
    at -= 1;  // int3
  else if (signal == SIGTRAP && info->si_code == SI_KERNEL && after[-1] == 0x03 && after[-2] == 0xcd)
    at -= 2;  // int $3
#elif defined(__aarch64__)
  // A brk leaves the program counter on itself; an svc is four bytes long.
  if (refused_call) static_cast<ucontext_t*>(context)->uc_mcontext.pc -= 4;
#else
  (void)refused_call, (void)context;
#endif
}

}  // namespace

void note_fault_run_again(int signal) { gRunAgain.store(signal); }

int fault_run_again() { return gRunAgain.load(); }

void exit_as_signalled(int signal) { _exit(128 + signal); }

void end_unless_recurred()
{
  timespec left = {kRecurSeconds, 0};
  while (nanosleep(&left, &left) != 0) {
  }
  exit_as_signalled(gRunAgain.load());
}

void run_fault_again(int signal, siginfo_t* info, void* context, void (*on_alarm)(int, siginfo_t*, void*))
{
  back_onto_instruction(signal, info, context);
  struct sigaction action = {};
  action.sa_sigaction = on_alarm;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGALRM, &action, nullptr);
  sigdelset(&static_cast<ucontext_t*>(context)->uc_sigmask, SIGALRM);
  alarm(kRecurSeconds);
}

}  // namespace runguard
