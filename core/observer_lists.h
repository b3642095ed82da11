// Numbered lists of observers that may come and go while they are being told: the shared core of
// the channels' and the devices' change notices. An observer that leaves during a notice is
// skipped at once and its place closed up once no notice is running; one that joins hears of the
// next notice. An observer that throws is reported, and the others are still told.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string_view>
#include <vector>

namespace qvx {

template <class Observer>
class ObserverLists {
public:
    explicit ObserverLists(size_t lists) : lists_(lists) {}

    // Adds the observer to a list; a second subscription to the same list is the same one.
    void Add(size_t list, Observer& observer) {
        std::vector<Observer*>& l = lists_[list];
        if (std::find(l.begin(), l.end(), &observer) == l.end()) l.push_back(&observer);
    }
    void Remove(size_t list, Observer& observer) {
        std::vector<Observer*>& l = lists_[list];
        const auto it = std::find(l.begin(), l.end(), &observer);
        if (it == l.end()) return;
        if (raising_ > 0) {
            // The list is being walked: the place is emptied now and closed up afterwards.
            *it = nullptr;
            left_ = true;
        } else {
            l.erase(it);
        }
    }
    void RemoveEverywhere(Observer& observer) {
        for (size_t list = 0; list < lists_.size(); ++list) Remove(list, observer);
    }
    bool Empty(size_t list) const { return lists_[list].empty(); }
    // Subscriptions in all lists together (a window that has gone must have left every one).
    size_t Count() const {
        size_t n = 0;
        for (const std::vector<Observer*>& l : lists_) n += static_cast<size_t>(std::count_if(l.begin(), l.end(), [](Observer* o) { return o != nullptr; }));
        return n;
    }

    // Tells the observers of `first`, in the order they joined, then those of `then`, through
    // tell(observer); what an observer throws goes to fault(text).
    template <class Tell, class Fault>
    void Raise(size_t first, size_t then, Tell tell, Fault fault) {
        if (lists_[first].empty() && lists_[then].empty()) return;
        ++raising_;
        TellList(lists_[first], tell, fault);
        TellList(lists_[then], tell, fault);
        if (--raising_ == 0 && left_) {
            left_ = false;
            for (std::vector<Observer*>& l : lists_) l.erase(std::remove(l.begin(), l.end(), nullptr), l.end());
        }
    }

private:
    template <class Tell, class Fault>
    static void TellList(std::vector<Observer*>& list, Tell& tell, Fault& fault) {
        // By index and up to the length at the start: an observer added meanwhile may move the list.
        const size_t count = list.size();
        for (size_t i = 0; i < count && i < list.size(); ++i) {
            Observer* observer = list[i];
            if (!observer) continue;
            try {
                tell(*observer);
            } catch (const std::exception& e) {
                fault(std::string_view(e.what()));
            } catch (...) {
                fault(std::string_view("an exception that is not a std::exception"));
            }
        }
    }

    std::vector<std::vector<Observer*>> lists_;
    int raising_ = 0;      // nesting depth of Raise
    bool left_ = false;    // an observer left while being told: close up afterwards
};

}  // namespace qvx
