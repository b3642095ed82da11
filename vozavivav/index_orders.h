// How each of a domain's 21 clip indexes orders its rows: how two values compare, in which
// direction, and which values go straight to the end. The store places a changed row by these
// and the batch placing a full load's rows, so both give one order.
#pragma once

#include <array>
#include <cstdint>

#include "vozavivav/sorted_index.h"
#include "vozavivav/vozavivav_store.h"

namespace qvx {

enum class IndexOrder { IgnoringCase, CodeUnits, Date, Byte };
enum class IndexEndRule { None, EmptyText, KillDateUnset, ByteZero, ByteOne };

struct IndexOrdering {
    IndexOrder order;
    bool descending;
    IndexEndRule end;
};

// Index n (1..21): how it compares, its direction, and which values go straight to the end.
inline constexpr std::array<IndexOrdering, kVozavIvavIndexCount + 1> kIndexOrders = {{
    {IndexOrder::IgnoringCase, false, IndexEndRule::None},        // (unused)
    {IndexOrder::IgnoringCase, false, IndexEndRule::None},        // 1 Code
    {IndexOrder::IgnoringCase, false, IndexEndRule::EmptyText},   // 2 Description
    {IndexOrder::CodeUnits, false, IndexEndRule::None},           // 3 Duration
    {IndexOrder::Date, false, IndexEndRule::KillDateUnset},       // 4 KillDate
    {IndexOrder::CodeUnits, false, IndexEndRule::None},           // 5 Start
    {IndexOrder::Byte, true, IndexEndRule::ByteZero},             // 6 Status
    {IndexOrder::IgnoringCase, false, IndexEndRule::None},        // 7 Family
    {IndexOrder::Byte, false, IndexEndRule::ByteOne},             // 8 IDType
    {IndexOrder::IgnoringCase, false, IndexEndRule::EmptyText},   // 9 Agency
    {IndexOrder::IgnoringCase, false, IndexEndRule::EmptyText},   // 10 ClipType
    {IndexOrder::Date, false, IndexEndRule::None},                // 11 RecordDate
    {IndexOrder::IgnoringCase, false, IndexEndRule::None},        // 12 VideoFormat
    {IndexOrder::IgnoringCase, false, IndexEndRule::EmptyText},   // 13 Link
    {IndexOrder::IgnoringCase, false, IndexEndRule::EmptyText},   // 14 CodecRecorded
    {IndexOrder::IgnoringCase, false, IndexEndRule::EmptyText},   // 15 UserName
    {IndexOrder::IgnoringCase, false, IndexEndRule::EmptyText},   // 16 UF1
    {IndexOrder::IgnoringCase, false, IndexEndRule::EmptyText},   // 17 UF2
    {IndexOrder::IgnoringCase, false, IndexEndRule::EmptyText},   // 18 UF3
    {IndexOrder::IgnoringCase, false, IndexEndRule::EmptyText},   // 19 UF4
    {IndexOrder::IgnoringCase, false, IndexEndRule::EmptyText},   // 20 Department
    {IndexOrder::IgnoringCase, false, IndexEndRule::EmptyText},   // 21 Title
}};

// The row field index n (1..21) orders by, for the text indexes; nullptr for the others.
inline ClipText VozavIvavRow::*IndexTextField(int index) {
    switch (index) {
        case 1: return &VozavIvavRow::Code;
        case 2: return &VozavIvavRow::Description;
        case 3: return &VozavIvavRow::Duration;
        case 5: return &VozavIvavRow::Start;
        case 7: return &VozavIvavRow::Family;
        case 9: return &VozavIvavRow::Agency;
        case 10: return &VozavIvavRow::ClipType;
        case 12: return &VozavIvavRow::VideoFormat;
        case 13: return &VozavIvavRow::Link;
        case 14: return &VozavIvavRow::CodecRecorded;
        case 15: return &VozavIvavRow::UserName;
        case 16: return &VozavIvavRow::UF1;
        case 17: return &VozavIvavRow::UF2;
        case 18: return &VozavIvavRow::UF3;
        case 19: return &VozavIvavRow::UF4;
        case 20: return &VozavIvavRow::Department;
        case 21: return &VozavIvavRow::Title;
        default: return nullptr;
    }
}

// The value a date index (4, 11) or a byte index (6, 8) orders by.
inline DateValue IndexDateField(int index, const VozavIvavRow& r) { return index == 4 ? r.KillDate : r.RecordDate; }
inline uint8_t IndexByteField(int index, const VozavIvavRow& r) { return index == 6 ? r.Status : r.IDType; }

// The keys an index stores order as unsigned numbers in the index's own order: a descending
// column stores its values inverted, and an index that keeps empty texts last gives them the
// greatest key (no text key reaches it: a text's last key byte holds a length of at most 12).
inline constexpr IndexKey kEmptyTextKey{~uint64_t{0}, ~uint32_t{0}};
inline IndexKey IndexByteKey(const IndexOrdering& s, uint8_t v) { return NumberKey(s.descending ? 255u - v : v); }

}  // namespace qvx
