#include "RecurringFault.h"

#include <atomic>
#include <pthread.h>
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

// The process that let the fault run again: a child forked since is not
// bound by it.
std::atomic<pid_t> gFaulted{0};

// Set by the handler on the thread that met the fault, so that its end
// runs ending_thread below. The C library stores the value of one of its
// first 32 keys in the thread itself, with no allocation or lock, as a
// handler may; a later key it may have to allocate for, so none is used.
const pthread_key_t kPlainStoreKeys = 32;
pthread_key_t gEndingKey;
std::atomic<int> gEndingKeyMade{0};

// The thread that met the fault lets the alarm in on return; once it ends,
// every thread left may hold SIGALRM, so it waits for the alarm as it ends.
void ending_thread(void*)
{
  if (getpid() == gFaulted.load()) end_unless_recurred();
}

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

void prepare_for_faults()
{
  if (pthread_key_create(&gEndingKey, ending_thread) != 0) return;
  if (gEndingKey < kPlainStoreKeys)
    gEndingKeyMade.store(1);
  else
    pthread_key_delete(gEndingKey);
}

void note_fault_run_again(int signal)
{
  gFaulted.store(getpid());
  gRunAgain.store(signal);
}

int fault_awaiting_recurrence() { return gRunAgain.load(); }

void exit_as_signalled(int signal) { _exit(128 + signal); }

void end_unless_recurred()
{
  sigset_t all_but_alarm;
  sigfillset(&all_but_alarm);
  sigdelset(&all_but_alarm, SIGALRM);
  for (;;) sigsuspend(&all_but_alarm);
}

void refault_on_return(int signal, siginfo_t* info, void* context, void (*on_alarm)(int, siginfo_t*, void*))
{
  back_onto_instruction(signal, info, context);
  struct sigaction action = {};
  action.sa_sigaction = on_alarm;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGALRM, &action, nullptr);
  sigdelset(&static_cast<ucontext_t*>(context)->uc_sigmask, SIGALRM);
  if (gEndingKeyMade.load()) pthread_setspecific(gEndingKey, &gEndingKey);
  alarm(kRecurSeconds);
}

}  // namespace runguard
