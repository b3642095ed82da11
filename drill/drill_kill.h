// A station killed as a process is killed: the work (a save of the EventBase, say) runs in a copy
// of this process made for it, which is ended with SIGKILL just before its n-th file call (an
// open, write, fsync, close, rename or unlink), as a crash or an operator's kill would end it
// there. What it wrote before is on disk as the kernel has it; what it held in memory and its
// buffers is gone, and nothing of it runs after.
#pragma once

#include <functional>
#include <string>

namespace qvx {

struct KillOutcome {
    bool killed = false;     // ended by SIGKILL (false: the work ended first, or no copy was made)
    int calls_done = 0;      // file calls it made before it was ended
    std::string next_call;   // the file call it was about to make ("" when it had ended)
    bool traced = true;      // false: its calls could not be followed here (it was killed before the work)
    std::string error;       // why no copy could be made
};

// Runs `work` in a copy of this process and kills the copy at the entry of its `nth` file call
// (1 = before the first). The copy must not touch what it shares with this process but files:
// no socket is read or written, no loop is run. Where the calls cannot be followed (no process
// tracing), the copy is killed before the work.
KillOutcome RunAndKill(const std::function<void()>& work, int nth);

// `work` killed before each of its file calls in turn (the first, the second, ... until a copy
// ends its work before the next): after each kill `check` says what is wrong with what the kill
// left ("" when it is whole), and `put_back` puts the files back as they were before the work. A
// save that writes its file in place is caught here whatever call a seed draws for its one kill.
struct KillSweep {
    int kills = 0;          // copies killed (one per file call of the work)
    std::string torn;       // the first kill that left something not whole, and what ("" none)
    bool traced = true;     // false: the calls cannot be followed here, and no kill was made
};
KillSweep KillBeforeEachFileCall(const std::function<void()>& work, const std::function<std::string()>& check,
                                 const std::function<void()>& put_back);

}  // namespace qvx
