// The EventBase table as it stood at one moment, for a save written beside the loop: copied a
// stretch at a time over the loop's turns, so that the copy of tens of thousands of records never
// holds the loop (and the starts the scheduler has due) past a frame. The table stays the one the
// scheduler and the editor change meanwhile; an element about to change that was not copied yet
// is copied first, with its value of the moment (the table tells the snapshot at every change of
// an element), so the saved file is the table of one moment, never part old and part new.
// Elements appended after the moment are not in it. A change of the whole table (a reset,
// another table put in its place, a write through Records(), the table moved or let go of)
// copies the rest at once. One snapshot of a table at a time: a second one completes the first.
// Used on the loop only; the copy, once complete, is the caller's, for any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "eventbase/event_record.h"

namespace qvx {

class TableSnapshot {
public:
    // The moment: the table as it stands now (its editor's copy, element 0, is taken at once).
    explicit TableSnapshot(EventTable& source);
    ~TableSnapshot();
    TableSnapshot(const TableSnapshot&) = delete;
    TableSnapshot& operator=(const TableSnapshot&) = delete;

    // Copies up to `count` more elements; true once every element is copied.
    bool CopySome(size_t count);
    // Copies every element not copied yet, now; the table is let go of.
    void CopyRest() noexcept;
    bool Complete() const { return left_ == 0; }
    // Memory ran out while copying: the copy is not the table of the moment (its records that
    // could not be copied are blank) and must not be saved.
    bool ShortOfMemory() const { return short_of_memory_; }
    // The complete copy (records only, as a save writes them); nothing before it is complete or
    // when memory ran out.
    std::unique_ptr<EventTable> Take();
    // Elements copied ahead of their turn because they were about to change (for tests).
    size_t KeptBeforeChange() const { return kept_before_change_; }

private:
    friend class EventTable;
    void BeforeChange(size_t index) noexcept;
    void CopyOne(size_t index) noexcept;
    void LetGoOfSource() noexcept;

    EventTable* source_;
    std::unique_ptr<EventTable> copy_;
    std::vector<char> copied_;   // per element of the moment
    size_t next_ = 1;            // the next element to copy in turn
    size_t left_ = 0;            // elements not copied yet
    size_t kept_before_change_ = 0;
    bool short_of_memory_ = false;
};

}  // namespace qvx
