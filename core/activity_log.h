// The activity log: one text file per day in the station's log folder, to which any part of the
// station appends one time-stamped line with WriteLog (program start and close, automation
// events, router takes, VozavIvav additions, renames, resends, warnings). Operators and support
// staff read it to reconstruct what the station did.
//
// File:  <log folder>/yyyymmdd.TXT (the local date of the line)
// Line:  hh:mm:ss, one blank, the caller's text, CR LF; Windows-1252, a character the code page
//        lacks written as "?", a NUL (the padding of an 8-byte clip ID) left out
//
// The file is opened, appended to and closed for every line, so other programs may read, copy or
// delete it while the station runs, and the first line after midnight starts the new day's file
// by itself. A missing log folder is created once per line that needs it. Every failure is
// silent: the line is lost and the caller goes on. Nothing here blocks: a FIFO or device put in
// the file's place is refused rather than waited on.
//
// The log folder is a station-local setting (core/local_settings.h): by default the folder
// "TARSEL QVX LOGS" in the program folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace qvx {

class ActivityLog {
public:
    ActivityLog(const platform::Clock& clock, std::string folder);

    // Appends "hh:mm:ss text" CR LF to today's file.
    void WriteLog(std::string_view text) const;

    const std::string& Folder() const { return folder_; }
    // The file a line written at `when` goes to.
    std::string FilePath(const platform::LocalDateTime& when) const;

private:
    const platform::Clock& clock_;
    std::string folder_;
};

// "yyyymmdd" and "hh:mm:ss" of a local date and time, as the log and trace files use them.
std::string DateText(const platform::LocalDateTime& t);
std::string TimeText(const platform::LocalDateTime& t);

// Appending to the station's record files (log and trace): opens a file for appending, creating
// it, without blocking and without handing the descriptor to child processes; -1 on failure with
// errno set. AppendBytes writes all of the bytes (retrying interrupted and partial writes) and
// says whether it did: bytes the disk had no room for are taken back whole, since a piece of a
// line left at the end would join the next line and the file would no longer read a line at a
// time.
int OpenForAppend(const std::string& path);
bool AppendBytes(int fd, std::string_view bytes);

}  // namespace qvx
