#include "drill/drill_kill.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace qvx {

namespace {

// The file calls a save makes, by name; any other call (memory, time) is let through uncounted.
const char* FileCallName(long nr) {
    static const std::pair<long, const char*> kCalls[] = {
#ifdef SYS_open
        {SYS_open, "open"},
#endif
#ifdef SYS_creat
        {SYS_creat, "creat"},
#endif
        {SYS_openat, "open"},
        {SYS_write, "write"},
        {SYS_pwrite64, "write"},
        {SYS_writev, "write"},
        {SYS_fsync, "fsync"},
        {SYS_fdatasync, "fsync"},
        {SYS_close, "close"},
#ifdef SYS_rename
        {SYS_rename, "rename"},
#endif
        {SYS_renameat, "rename"},
#ifdef SYS_renameat2
        {SYS_renameat2, "rename"},
#endif
#ifdef SYS_unlink
        {SYS_unlink, "unlink"},
#endif
        {SYS_unlinkat, "unlink"},
    };
    for (const auto& [n, name] : kCalls)
        if (n == nr) return name;
    return nullptr;
}

// Waits for the child's next stop or end, through an interrupted wait.
int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, __WALL) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

void KillAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    for (;;) {
        const int status = WaitFor(pid);
        if (status < 0 || WIFSIGNALED(status) || WIFEXITED(status)) return;
    }
}

}  // namespace

KillOutcome RunAndKill(const std::function<void()>& work, int nth) {
    KillOutcome out;
    const pid_t pid = ::fork();
    if (pid < 0) {
        out.error = std::string("fork: ") + std::strerror(errno);
        return out;
    }
    if (pid == 0) {
        // The copy: traced by its parent where that is allowed, it waits to be let go, does the
        // work and ends without running anything of the program's end (no buffer is flushed).
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        work();
        ::_exit(0);
    }
    int status = WaitFor(pid);
    if (status < 0 || !WIFSTOPPED(status)) {
        out.error = "the copy did not wait to be let go";
        KillAndReap(pid);
        return out;
    }
    if (::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
        // Not traced: it dies where it waits, before the work.
        out.traced = false;
        KillAndReap(pid);
        out.killed = true;
        out.next_call = "(the work)";
        return out;
    }
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0) break;
        status = WaitFor(pid);
        if (status < 0) break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) return out;   // the work ended first
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;   // a signal of its own: let it lie
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) continue;
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
        const char* name = FileCallName(static_cast<long>(info.entry.nr));
        if (!name) continue;
        if (out.calls_done + 1 == nth) {
            out.next_call = name;
            KillAndReap(pid);
            out.killed = true;
            return out;
        }
        ++out.calls_done;
    }
    KillAndReap(pid);
    out.killed = true;
    return out;
}

KillSweep KillBeforeEachFileCall(const std::function<void()>& work, const std::function<std::string()>& check,
                                 const std::function<void()>& put_back) {
    KillSweep sweep;
    // A save of a few megabytes makes some tens of file calls; the bound only ends a work that
    // never does.
    for (int nth = 1; nth <= 10000; ++nth) {
        const KillOutcome k = RunAndKill(work, nth);
        if (!k.error.empty() || !k.traced) {
            sweep.traced = sweep.kills > 0;
            put_back();
            break;
        }
        if (k.killed) ++sweep.kills;
        const std::string wrong = check();
        if (!wrong.empty() && sweep.torn.empty())
            sweep.torn = (k.killed ? "killed before its file call " + std::to_string(nth) + " (" + k.next_call + ")"
                                   : std::string("left to end")) + ": " + wrong;
        put_back();
        if (!k.killed) break;   // the work ended before its nth file call: every call was tried
    }
    return sweep;
}

}  // namespace qvx
