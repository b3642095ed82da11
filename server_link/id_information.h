// The ID information of one clip, as the ID information window shows it: the ID conversation and
// the attribute chain fill it reply by reply, and each step tells the window's presenter which
// fields it filled, so that the window shows just those (a field the operator is typing in is
// left alone until the server's answer for it comes). The decoders name no window control.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/change_flags.h"

namespace qvx {

// The fields of the ID information; a change may name several.
enum class IdInformationField : uint32_t {
    None = 0,
    Agency = 1 << 0,
    Type = 1 << 1,
    Description = 1 << 2,
    KillDate = 1 << 3,
    RecordDate = 1 << 4,
    Som = 1 << 5,
    Eom = 1 << 6,
    Duration = 1 << 7,
    Relation = 1 << 8,      // parent or sub clip, sub clip count, protection: lines ended by CR
    Id = 1 << 9,            // the ID as shown (given back after a refused rename)
    Owner = 1 << 10,
    Department = 1 << 11,
    Title = 1 << 12,
    UserField1 = 1 << 13,   // .. UserField4 = 1 << 16
    UserField2 = 1 << 14,
    UserField3 = 1 << 15,
    UserField4 = 1 << 16,
};

QVX_CHANGE_FLAGS(IdInformationField);
// User field n (1..4).
constexpr IdInformationField UserField(int n) {
    return static_cast<IdInformationField>(static_cast<uint32_t>(IdInformationField::UserField1) << (n - 1));
}
// Every single field, in the order a change draws them.
inline constexpr IdInformationField kIdInformationFields[] = {
    IdInformationField::Agency,     IdInformationField::Type,       IdInformationField::Description,
    IdInformationField::KillDate,   IdInformationField::RecordDate, IdInformationField::Som,
    IdInformationField::Eom,        IdInformationField::Duration,   IdInformationField::Relation,
    IdInformationField::Id,         IdInformationField::Owner,      IdInformationField::Department,
    IdInformationField::Title,      IdInformationField::UserField1, IdInformationField::UserField2,
    IdInformationField::UserField3, IdInformationField::UserField4,
};

// The texts as the server gave them (display text).
struct IdInformationState {
    std::string Agency, Type, Description, KillDate, RecordDate, SOM, EOM, Duration, Relation, ID, Owner,
        Department, Title;
    std::array<std::string, 5> UserFields;   // 1..4

    // The text of one field ("" for None or a mask of several).
    const std::string& Text(IdInformationField field) const;
};

class IdInformationObserver {
public:
    virtual void IdInformationChanged(IdInformationField what) = 0;

protected:
    ~IdInformationObserver() = default;
};

class IdInformation {
public:
    const IdInformationState& State() const { return state_; }
    // Fills a field without telling anyone yet (a step that fills several tells once).
    void Set(IdInformationField field, std::string_view text);
    // Tells the observers, in the order they subscribed, which fields changed. What an observer
    // throws goes on to the reply's handler, which logs it.
    void Raise(IdInformationField what);
    // Set and Raise of one field.
    void Show(IdInformationField field, std::string_view text) {
        Set(field, text);
        Raise(field);
    }

    // A second subscription of the same observer is the same one.
    void Subscribe(IdInformationObserver& observer);
    void Unsubscribe(IdInformationObserver& observer);
    // Whether a window would be told of a change.
    bool Watched() const { return !observers_.empty(); }
    size_t SubscriptionCount() const { return observers_.size(); }

private:
    IdInformationState state_;
    std::vector<IdInformationObserver*> observers_;
};

}  // namespace qvx
