#include "RecurringFault.h"

#include <ucontext.h>

namespace runguard {

namespace {

// SYS_SECCOMP, which the C library's headers do not name.
const int kSeccomp = 1;

}  // namespace

bool raised_by_kernel(int signal, const siginfo_t* info)
{
  return info != nullptr && info->si_code > 0 &&
         (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL || signal == SIGTRAP ||
          signal == SIGSYS);
}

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

}  // namespace runguard
