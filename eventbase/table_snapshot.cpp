#include "eventbase/table_snapshot.h"

#include <new>
#include <utility>

namespace qvx {

TableSnapshot::TableSnapshot(EventTable& source) : source_(&source), copy_(std::make_unique<EventTable>()) {
    // One snapshot of a table at a time: the one before it is done first.
    source.CompleteSnapshot();
    const size_t elements = source.events_.size();
    copied_.assign(elements, 0);
    copy_->Working() = source.events_[0];
    copied_[0] = 1;
    if (elements > 1) {
        copy_->Reserve(static_cast<int>(elements));
        // Each record is built by its copy (or blank, when memory runs out) before anything else
        // touches it, the copy's destruction too (~TableSnapshot builds what is left).
        copy_->AppendUnbuilt(elements - 1);
    }
    left_ = elements - 1;
    if (left_ > 0) source.snapshot_ = this;
}

TableSnapshot::~TableSnapshot() {
    LetGoOfSource();
    if (!copy_) return;
    for (size_t i = 1; i < copied_.size(); ++i)
        if (!copied_[i]) EventTable::BuildBlank(copy_->events_[i]);
}

void TableSnapshot::CopyOne(size_t index) noexcept {
    EventRecord& to = copy_->events_[index];
    if (short_of_memory_) {
        EventTable::BuildBlank(to);
    } else {
        try {
            ::new (static_cast<void*>(&to)) EventRecord(source_->events_[index]);
        } catch (const std::bad_alloc&) {
            EventTable::BuildBlank(to);
            short_of_memory_ = true;
        }
    }
    copied_[index] = 1;
    --left_;
}

bool TableSnapshot::CopySome(size_t count) {
    for (; count > 0 && left_ > 0 && next_ < copied_.size(); ++next_) {
        if (copied_[next_]) continue;
        CopyOne(next_);
        --count;
    }
    if (left_ == 0) LetGoOfSource();
    return left_ == 0;
}

void TableSnapshot::CopyRest() noexcept {
    for (; left_ > 0 && next_ < copied_.size(); ++next_)
        if (!copied_[next_]) CopyOne(next_);
    LetGoOfSource();
}

void TableSnapshot::BeforeChange(size_t index) noexcept {
    if (index >= copied_.size() || copied_[index]) return;   // appended after the moment, or copied
    CopyOne(index);
    ++kept_before_change_;
    if (left_ == 0) LetGoOfSource();
}

void TableSnapshot::LetGoOfSource() noexcept {
    if (source_ && source_->snapshot_ == this) source_->snapshot_ = nullptr;
    source_ = nullptr;
}

std::unique_ptr<EventTable> TableSnapshot::Take() {
    if (!Complete() || short_of_memory_) return nullptr;
    return std::move(copy_);
}

}  // namespace qvx
