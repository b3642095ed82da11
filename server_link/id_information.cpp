/*
 * Maps each field flag to its string in the state, through one lookup that both reads and writes
 * go through, and passes change masks to the subscribed observers. Set only stores; nobody hears
 * of it until Raise runs with the flags. Observers are held as plain pointers, so each must
 * unsubscribe before it is destroyed.
 */
#include "server_link/id_information.h"

#include <algorithm>

namespace qvx {

namespace {

// Templated on constness so that one switch serves Text and Set. Only a single flag matches:
// Agency | Type is 3, which equals no case and gives nullptr, as None does.
template <class State, class Text>
Text* FieldOf(State& s, IdInformationField field) {
    switch (field) {
        case IdInformationField::Agency: return &s.Agency;
        case IdInformationField::Type: return &s.Type;
        case IdInformationField::Description: return &s.Description;
        case IdInformationField::KillDate: return &s.KillDate;
        case IdInformationField::RecordDate: return &s.RecordDate;
        case IdInformationField::Som: return &s.SOM;
        case IdInformationField::Eom: return &s.EOM;
        case IdInformationField::Duration: return &s.Duration;
        case IdInformationField::Relation: return &s.Relation;
        case IdInformationField::Id: return &s.ID;
        case IdInformationField::Owner: return &s.Owner;
        case IdInformationField::Department: return &s.Department;
        case IdInformationField::Title: return &s.Title;
        case IdInformationField::UserField1: return &s.UserFields[1];
        case IdInformationField::UserField2: return &s.UserFields[2];
        case IdInformationField::UserField3: return &s.UserFields[3];
        case IdInformationField::UserField4: return &s.UserFields[4];
        default: return nullptr;
    }
}

}  // namespace

const std::string& IdInformationState::Text(IdInformationField field) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    const std::string* text = FieldOf<const IdInformationState, const std::string>(*this, field);
    return text ? *text : kNone;
}

void IdInformation::Set(IdInformationField field, std::string_view text) {
    // None or a combined mask stores nothing.
    if (std::string* t = FieldOf<IdInformationState, std::string>(state_, field)) *t = std::string(text);
}

void IdInformation::Raise(IdInformationField what) {
    // By a copy: an observer may leave (the window closing) while it is told.
    const std::vector<IdInformationObserver*> observers = observers_;
    // The search in the live list skips an observer that an earlier one removed during this round,
    // whose pointer may dangle.
    for (IdInformationObserver* o : observers)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->IdInformationChanged(what);
}

void IdInformation::Subscribe(IdInformationObserver& observer) {
    if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end()) observers_.push_back(&observer);
}

void IdInformation::Unsubscribe(IdInformationObserver& observer) {
    // An observer that is not subscribed leaves the list unchanged.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer), observers_.end());
}

}  // namespace qvx
