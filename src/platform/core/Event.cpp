#include "platform/core/Event.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

namespace korvel {

namespace {
std::atomic<ListenerId> g_nextListener{1};
// Dispatchers that hear at least one broadcast type, kept in subscription order.
struct BroadcastRegistry {
    std::vector<EventDispatcher*> order;
    std::unordered_set<EventDispatcher*> members;
};
BroadcastRegistry& registry() {
    static BroadcastRegistry r;
    return r;
}
}  // namespace

EventDispatcher::EventDispatcher() : state_(std::make_shared<State>()) {}

EventDispatcher::~EventDispatcher() {
    state_->alive = false;
    for (auto& e : state_->entries) e.fn.reset();
    auto& r = registry();
    if (r.members.erase(this)) {
        auto it = std::find(r.order.begin(), r.order.end(), this);
        if (it != r.order.end()) *it = nullptr;
    }
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn) {
    ListenerId id = g_nextListener++;
    state_->entries.push_back(Entry{id, type, std::make_shared<Listener>(std::move(fn))});
    if (Broadcast::isBroadcastType(type)) {
        auto& r = registry();
        if (r.members.insert(this).second) r.order.push_back(this);
    }
    return id;
}

bool EventDispatcher::removeEventListener(ListenerId id) {
    auto& v = state_->entries;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it->id == id) {
            it->fn.reset();
            v.erase(it);
            return true;
        }
    }
    return false;
}

void EventDispatcher::removeEventListeners(const std::string& type) {
    auto& v = state_->entries;
    for (auto& e : v)
        if (e.type == type) e.fn.reset();
    v.erase(std::remove_if(v.begin(), v.end(), [](const Entry& e) { return !e.fn; }), v.end());
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& e : state_->entries) e.fn.reset();
    state_->entries.clear();
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    for (auto& e : state_->entries)
        if (e.type == type && e.fn) return true;
    return false;
}

void EventDispatcher::notify(Event& e) {
    // Keep the state alive even if a hearer destroys this dispatcher.
    std::shared_ptr<State> st = state_;
    std::vector<std::shared_ptr<Listener>> snapshot;
    for (auto& en : st->entries)
        if (en.type == e.type && en.fn) snapshot.push_back(en.fn);
    e.currentTarget = this;
    for (auto& weakFn : snapshot) {
        if (!st->alive) break;
        // A hearer removed during this dispatch has its function reset; skip it.
        bool stillThere = false;
        for (auto& en : st->entries)
            if (en.fn == weakFn) {
                stillThere = true;
                break;
            }
        if (!stillThere) continue;
        std::shared_ptr<Listener> fn = weakFn;  // the hearer may remove itself while running
        (*fn)(e);
        if (e.immediateStopped()) break;
    }
}

void EventDispatcher::dispatchEvent(Event& e) {
    e.target = this;
    std::shared_ptr<State> st = state_;
    notify(e);
    if (!e.bubbles || e.propagationStopped() || !st->alive) return;
    // Bubble: collect the chain first so a hearer that re-parents objects does not confuse it.
    std::vector<EventDispatcher*> chain;
    for (EventDispatcher* p = eventParent(); p; p = p->eventParent()) chain.push_back(p);
    std::vector<std::shared_ptr<State>> states;
    for (auto* p : chain) states.push_back(p->state_);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (!states[i]->alive) break;
        chain[i]->notify(e);
        if (e.propagationStopped()) break;
    }
}

bool Broadcast::isBroadcastType(const std::string& type) {
    return type == Event::ENTER_FRAME || type == Event::ACTIVATE || type == Event::DEACTIVATE ||
           type == Event::NETWORK_CHANGE;
}

void Broadcast::send(Event& e) {
    auto& r = registry();
    // A hearer may broadcast in turn; only the outermost send compacts, so
    // the positions an outer loop walks stay put.
    static int depth = 0;
    struct Depth {
        Depth() { ++depth; }
        ~Depth() {
            if (--depth == 0) {
                auto& o = registry().order;
                o.erase(std::remove(o.begin(), o.end(), nullptr), o.end());
            }
        }
    } guard;
    // Snapshot: dispatchers added during this broadcast hear the next one.
    std::size_t n = r.order.size();
    for (std::size_t i = 0; i < n && i < r.order.size(); ++i) {
        EventDispatcher* d = r.order[i];
        if (!d) continue;
        if (!d->hasEventListener(e.type)) continue;
        e.target = d;
        d->notify(e);
    }
}

}  // namespace korvel
