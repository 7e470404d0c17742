#include "files/file_size_limit.h"

#ifdef _WIN32
void letWritesPastTheFileSizeLimitFail() {}
#else
#include <signal.h>
#include <unistd.h>

namespace {

struct sigaction previous {};

bool raisedByAWrite(const siginfo_t* info) { return info->si_code == SI_USER && info->si_pid == ::getpid(); }

void onFileSizeSignal(int signo, siginfo_t* info, void* context) {
    if (raisedByAWrite(info)) return;  // the write fails with EFBIG
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signo, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signo);
    } else {
        // The default action, at once: unblocked while it is raised.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        ::sigaction(signo, &dfl, nullptr);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signo);
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(signo);
    }
}

}  // namespace

void letWritesPastTheFileSizeLimitFail() {
    struct sigaction now {};
    if (::sigaction(SIGXFSZ, nullptr, &now) != 0) return;
    if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) return;  // writes fail with EFBIG already
    if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == onFileSizeSignal) return;
    previous = now;
    struct sigaction sa {};
    sa.sa_sigaction = onFileSizeSignal;
    sa.sa_mask = now.sa_mask;  // what the handler in place blocks while it runs
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    ::sigaction(SIGXFSZ, &sa, nullptr);
}
#endif
