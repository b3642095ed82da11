// One way to replace a file the programs write whole (settings, user and layout files, lists,
// EventBases, exports, status files): whatever happens part-way (a crash, a full disk, a pulled
// plug), the file holds either its old content or the new one, never half of each.
//
// - The new content goes to a temporary file beside the file ("<name>.saving"; one a save cut
//   short left there is replaced), is flushed to disk, and only then takes the file's place.
// - A symbolic link (a link to a link too) is followed to the file it names, so the link stays a
//   link; a link whose file is missing names the file that is created.
// - The file keeps its owner, group, mode and extended attributes (its access list among them:
//   the operators it names keep their rights, the owning group keeps its own). A file with other
//   names (hard links), or whose owner or attributes this user cannot give a new file, is
//   rewritten in place instead, after the room for the new content has been taken, so every name
//   sees the new content and the owner and attributes stay.
// - Where no new file can be made beside the file (a folder installed read-only around files made
//   writable, a name at the file system's length limit), a file this user may write is rewritten
//   in place the same way, the new content put together in memory first.
// - A file this user may not write (made read-only) is left as it is and refused, as writing in
//   place would refuse it; renaming over it would quietly defeat that.
// - A pipe, device or socket in the file's place is left as it is and refused (EINVAL): a file
//   renamed over it would take it away from whoever put it there.
// - Two writers of one file (two stations saving it in a shared folder): the one whose temporary
//   file the other took meanwhile fails (EBUSY) rather than put the other's half-written file in
//   the file's place.
// - A new file gets mode 0666 less the process's umask, as any file the program creates.
// - Nothing is left behind on a failure: the temporary file is removed and the old file is whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Puts the new content on the descriptor it is given (open for writing at offset 0); returns 0,
// or the errno value of its failure.
using FileContentWriter = std::function<int(int fd)>;

// Replaces the file at `path` with what `write` puts on the descriptor; 0 on success, else the
// errno value of the step that failed (ELOOP for links that name each other, EISDIR for a folder
// in the file's place, EINVAL for anything else that is no regular file, ENOENT or ENOTDIR for a
// missing folder).
// `to_disk` false leaves the flush to the system: for a status file rewritten every few seconds
// on the event loop, whose reader wants the latest content and never the one before a power cut.
int ReplaceFileContent(const std::string& path, const FileContentWriter& write, bool to_disk = true);
int ReplaceFileContent(const std::string& path, std::string_view bytes, bool to_disk = true);

// Writes all of `bytes` to `fd`; 0, or the errno value of the failure.
int WriteAllBytes(int fd, std::string_view bytes);

// The content of the regular file at `path` into `bytes`, at most its first `max_bytes`; 0, or the
// errno value of the failure: EISDIR for a folder, EINVAL for anything else that is no regular
// file (a pipe put where the file should be is opened without waiting and not read), and that of
// a read that breaks off part-way, as on a network share that goes away. `bytes` is left empty on
// a failure.
int ReadWholeFile(const std::string& path, std::string& bytes, size_t max_bytes = SIZE_MAX);

// "cannot write <path>: <the system's text for err>".
std::string CannotWriteText(const std::string& path, int err);

}  // namespace platform
