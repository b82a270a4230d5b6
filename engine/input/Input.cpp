/*
 * Turns injected pointer, mouse, scroll, key and text events, and timed scripts, into the input
 * state the game polls. Injecting only appends to a queue; BeginFrame adds the script events that
 * are due, resets the one-frame values, applies what fits in this frame and keeps the rest for the
 * next. The getters read the result, so an injected event shows only after the next BeginFrame.
 * All this state sits in one InputSystem that joins the engine at first use, while script actions
 * live in a map of their own that clearing leaves alone. Nothing here takes a lock.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

const char* const kKeyNames[] = {
    "None", "Backspace", "Tab", "Return", "Escape", "Space", "Delete", "UpArrow", "DownArrow", "LeftArrow",
    "RightArrow", "Home", "End", "PageUp", "PageDown", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt", "RightAlt", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q",
    "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5",
    "Alpha6", "Alpha7", "Alpha8", "Alpha9", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11",
    "F12"};
// Checks the count only: two names in swapped order would still compile and map to the wrong keys.
static_assert(std::size(kKeyNames) == static_cast<size_t>(KeyCode::Count));

constexpr int kMouseButtons = 3;
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);

// One record serves every kind of event. Pointers use action, mouse buttons and keys use down, and
// a scroll carries its delta in position.
struct Queued {
    enum Kind { Pointer, Mouse, Scroll, Key, Text } kind;
    int id = 0;  // finger, mouse button or key
    PointerAction action = PointerAction::Move;
    bool down = false;
    Vector2 position;
    std::string text;
};

// A scripted event; positions may be fractions of the screen, resolved when it fires. An event
// with an action runs the program's action with its arguments instead.
struct Scripted {
    double time;
    Queued event;
    bool xFraction = false, yFraction = false;
    std::string action, args;
};

// Ids to small values by open addressing: constant time however many fingers a script holds,
// and its room is kept, so a steady frame allocates nothing.
class IdTable {
public:
    // Room for `count` ids before an empty table grows.
    void Reserve(size_t count) {
        // The size must be a power of two, because the probes wrap with a mask. It is at least
        // twice the count: 16 ids get 32 slots.
        size_t room = 16;
        while (room < count * 2) room *= 2;
        if (slots.empty()) slots.assign(room, {});
        used.reserve(count);
    }
    // Resets just the slots listed in used, so the cost follows the number of ids and not the
    // table's size.
    void clear() {
        for (size_t i : used) slots[i].full = false;
        used.clear();
    }
    const int* find(long long key) const {
        if (slots.empty()) return nullptr;
        // Linear probing with wraparound. It ends because set keeps at least half the slots empty,
        // and since single keys are not removed, an empty slot proves the key is absent.
        for (size_t i = Hash(key);; i = (i + 1) & (slots.size() - 1)) {
            if (!slots[i].full) return nullptr;
            if (slots[i].key == key) return &slots[i].value;
        }
    }
    void set(long long key, int value) {
        // Runs before the lookup, so it also gives an empty table its first slots. With 8 of 16
        // slots used, the next set doubles the table to 32, even if it only overwrites a key.
        if ((used.size() + 1) * 2 > slots.size()) Grow();
        for (size_t i = Hash(key);; i = (i + 1) & (slots.size() - 1)) {
            if (!slots[i].full) {
                slots[i] = {key, value, true};
                used.push_back(i);
                return;
            }
            if (slots[i].key == key) {
                slots[i].value = value;
                return;
            }
        }
    }

private:
    struct Slot {
        long long key = 0;
        int value = 0;
        bool full = false;
    };
    // Needs a non-empty table, since the mask is size minus one. The shift drops the low bits of
    // the product, so better mixed higher bits choose the slot.
    size_t Hash(long long key) const {
        return static_cast<size_t>((static_cast<unsigned long long>(key) * 0x9E3779B97F4A7C15ull) >> 20) & (slots.size() - 1);
    }
    void Grow() {
        std::vector<Slot> old;
        old.swap(slots);
        slots.assign(std::max<size_t>(16, old.size() * 2), {});
        // Must be emptied before the keys go back in, because set appends the new index of each
        // one.
        used.clear();
        for (const Slot& s : old)
            if (s.full) set(s.key, s.value);
    }
    std::vector<Slot> slots;
    std::vector<size_t> used;
};

// Created at the first call, so registering an action does not depend on the order of static
// initialisation across source files.
std::map<std::string, std::function<void(const std::string&)>>& ScriptActions() {
    static std::map<std::string, std::function<void(const std::string&)>> actions;
    return actions;
}

class InputSystem : public EngineSystem {
public:
    const char* SystemName() const override { return "Input"; }
    int Order() const override { return -1000; }
    // Room for a frame's events and a few fingers from the start, so the first touch allocates
    // nothing.
    InputSystem() {
        constexpr size_t kRoom = 16;
        fingers.reserve(kRoom);
        reported.reserve(kRoom);
        queue.reserve(kRoom);
        later.reserve(kRoom);
        changed.Reserve(kRoom);
        blocked.Reserve(kRoom);
        fingerIndex.Reserve(kRoom);
    }
    void BeginFrame() override;
    void OnReset() override { ClearState(); }

    void ClearState();
    void Push(Queued e) { queue.push_back(std::move(e)); }

    std::vector<Touch> fingers;
    std::vector<Touch> reported;  // the view given to the game (one finger with multi-touch off)
    bool multiTouch = true;
    Vector2 mousePos;
    Vector2 scroll;
    std::array<bool, kMouseButtons> held{}, down{}, up{};
    std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{};
    std::string typed;
    std::vector<Queued> queue;
    std::vector<Queued> later;  // what waits for the next frame; its room is kept for the next pass
    IdTable changed, blocked;  // this frame's sources, as (kind << 32) + id
    std::vector<Scripted> script;
    // Index of the first event not yet fired; it relies on the script being sorted by time.
    size_t scriptNext = 0;
    double scriptStart = 0;

private:
    void Apply(const Queued& e);
    // By id in constant time: a script may hold tens of thousands of fingers.
    Touch* FindFinger(int id) {
        // The result points into fingers, so adding or erasing a finger can make it stale.
        const int* i = fingerIndex.find(id);
        return i ? &fingers[static_cast<size_t>(*i)] : nullptr;
    }
    // Erasing a finger shifts those after it, so the stored positions are rebuilt as a whole.
    void IndexFingers() {
        fingerIndex.clear();
        for (size_t i = 0; i < fingers.size(); ++i) fingerIndex.set(fingers[i].fingerId, static_cast<int>(i));
    }
    IdTable fingerIndex;
};

InputSystem& Sys() {
    static InputSystem sys;
    static bool registered = false;
    if (!registered) {
        // Set before AddSystem, so a call back into this function from there would not register
        // the system twice.
        registered = true;
        Engine::Instance().AddSystem(&sys);
    }
    return sys;
}

// Drops the script and waiting events as well, and turns multi-touch back on. Held buttons and
// keys are simply forgotten: no up edge is reported for them.
void InputSystem::ClearState() {
    fingers.clear();
    fingerIndex.clear();
    reported.clear();
    multiTouch = true;
    mousePos = {};
    scroll = {};
    held = down = up = {};
    keyHeld = keyDown = keyUp = {};
    typed.clear();
    queue.clear();
    script.clear();
    scriptNext = 0;
}

void InputSystem::BeginFrame() {
    // Scripted events due by now join the queue.
    double elapsed = Time::unscaledTime() - scriptStart;
    while (scriptNext < script.size() && script[scriptNext].time <= elapsed + 1e-4) {  // 1e-4: clock rounding
        Scripted& s = script[scriptNext++];
        if (!s.action.empty()) {
            // Actions run before this frame's events are applied, so an action that polls input
            // still sees the previous frame's state.
            if (auto it = ScriptActions().find(s.action); it != ScriptActions().end()) it->second(s.args);
            continue;
        }
        // The screen size at firing time counts: 50% is stored as 0.5 and becomes 270 on a screen
        // 540 wide.
        if (s.xFraction) s.event.position.x *= static_cast<float>(Screen::width());
        if (s.yFraction) s.event.position.y *= static_cast<float>(Screen::height());
        queue.push_back(s.event);
    }

    // A finger that ended stays listed for the frame that reports it and goes at the start of the
    // next one.
    if (std::erase_if(fingers, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }))
        IndexFingers();
    for (auto& t : fingers) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Only the edges are cleared; held and keyHeld carry over until a release arrives.
    down = up = {};
    keyDown = keyUp = {};
    scroll = {};
    typed.clear();

    // A second press or release of the same finger, button or key waits for the next frame,
    // and so does everything after it for that source, to keep the order.
    changed.clear();
    blocked.clear();
    later.clear();
    for (auto& e : queue) {
        const int kind = e.kind == Queued::Pointer ? Queued::Mouse : e.kind;
        // The cast to unsigned keeps a negative id inside the low 32 bits; added as it is, -1
        // would borrow from the kind above it.
        const long long key = (static_cast<long long>(kind) << 32) + static_cast<unsigned>(e.id);
        // Moves, scrolls and text are not changes, so many of them can merge into one frame.
        bool isChange = (e.kind == Queued::Pointer && e.action != PointerAction::Move) || e.kind == Queued::Mouse ||
                        e.kind == Queued::Key;
        // For a down and an up queued together, the down is applied now and the up is blocked
        // until the next frame, so the game sees Began before Ended. A move queued after that up
        // waits too.
        if (blocked.find(key) || (isChange && changed.find(key))) {
            blocked.set(key, 1);
            later.push_back(std::move(e));
            continue;
        }
        if (isChange) changed.set(key, 1);
        Apply(e);
    }
    // Both vectors keep their room. The handled events now in later are dropped when the next pass
    // clears it.
    std::swap(queue, later);

    reported = fingers;
    // Only the view is cut to the first finger; the others stay tracked in fingers.
    if (!multiTouch && reported.size() > 1) reported.resize(1);
}

void InputSystem::Apply(const Queued& e) {
    switch (e.kind) {
    case Queued::Pointer: {
        Touch* t = FindFinger(e.id);
        if (e.action == PointerAction::Down) {
            if (!t) {
                // The index is taken before the push, so it is the position the new finger is
                // about to get.
                fingerIndex.set(e.id, static_cast<int>(fingers.size()));
                fingers.push_back({e.id, e.position, {}, TouchPhase::Began});
            } else {
                // A repeated press of a finger already down only moves it; its phase does not
                // return to Began.
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
            }
        } else if (t) {
            // Deltas add up over the frame: x going from 10 to 15 and then to 12 gives 5 - 3 = 2.
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            if (e.action == PointerAction::Up) t->phase = TouchPhase::Ended;
            else if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        // Finger 0 doubles as the mouse and its button 0. Its moves set the mouse position even
        // when no touch is down.
        if (e.id == 0) {
            mousePos = e.position;
            if (e.action == PointerAction::Down && !held[0]) { held[0] = true; down[0] = true; }
            if (e.action == PointerAction::Up && held[0]) { held[0] = false; up[0] = true; }
        }
        break;
    }
    case Queued::Mouse:
        if (e.id < 0 || e.id >= kMouseButtons) break;
        mousePos = e.position;
        if (e.down && !held[e.id]) { held[e.id] = true; down[e.id] = true; }
        if (!e.down && held[e.id]) { held[e.id] = false; up[e.id] = true; }
        break;
    case Queued::Scroll:
        scroll += e.position;
        break;
    case Queued::Key: {
        auto k = static_cast<size_t>(e.id);
        // Index 0 is None, and a negative id becomes a huge size_t, so both are dropped here.
        if (k == 0 || k >= kKeys) break;
        // The edge is set only when the state changes, so repeated downs of a held key give a
        // single keyDown.
        if (e.down && !keyHeld[k]) { keyHeld[k] = true; keyDown[k] = true; }
        if (!e.down && keyHeld[k]) { keyHeld[k] = false; keyUp[k] = true; }
        break;
    }
    case Queued::Text:
        typed += e.text;
        break;
    }
}

bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }
bool ValidButton(int b) { return b >= 0 && b < kMouseButtons; }

// "120" in pixels or "50%" of the screen.
// The whole word as a finite number ("nan", "inf" and "1.5x" are not).
template <typename T>
bool ParseFinite(std::string_view word, T& out) {
    T v{};
    // from_chars takes no leading space or plus sign and ignores the locale: "-5" parses, "+5"
    // does not. On failure out keeps its value.
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// "120" gives 120 with fraction false, "50%" gives 0.5 with fraction true. An empty word or a lone
// "%" fails. The range is not checked, so "150%" gives 1.5.
bool ParseCoord(const std::string& s, float& out, bool& fraction) {
    fraction = !s.empty() && s.back() == '%';
    if (!ParseFinite(std::string_view(s).substr(0, s.size() - (fraction ? 1 : 0)), out)) return false;
    if (fraction) out /= 100.0f;
    return true;
}

}  // namespace

// The match is exact and case-sensitive. An unknown name gives None, which the script parser
// treats as an error.
KeyCode KeyCodeFromName(std::string_view name) {
    for (size_t i = 1; i < kKeys; ++i)
        if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
    return KeyCode::None;
}
const char* KeyCodeName(KeyCode key) { return ValidKey(key) ? kKeyNames[static_cast<size_t>(key)] : "None"; }

Vector3 Input::mousePosition() { return Sys().mousePos; }
Vector2 Input::mouseScrollDelta() { return Sys().scroll; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && Sys().down[b]; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && Sys().held[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && Sys().up[b]; }
int Input::touchCount() { return static_cast<int>(Sys().reported.size()); }
Touch Input::GetTouch(int i) {
    auto& r = Sys().reported;
    return i >= 0 && i < static_cast<int>(r.size()) ? r[i] : Touch{};
}
// Refers to the system's own list, whose contents change with each BeginFrame; copy it to keep a
// frame's touches.
const std::vector<Touch>& Input::touches() { return Sys().reported; }
bool Input::multiTouchEnabled() { return Sys().multiTouch; }
// Takes effect at the next BeginFrame, where the reported list is built.
void Input::SetMultiTouchEnabled(bool e) { Sys().multiTouch = e; }
bool Input::GetKeyDown(KeyCode k) { return ValidKey(k) && Sys().keyDown[static_cast<size_t>(k)]; }
bool Input::GetKey(KeyCode k) { return ValidKey(k) && Sys().keyHeld[static_cast<size_t>(k)]; }
bool Input::GetKeyUp(KeyCode k) { return ValidKey(k) && Sys().keyUp[static_cast<size_t>(k)]; }
// Counts mouse buttons too, and so a first touch by finger 0.
bool Input::anyKeyDown() {
    auto& s = Sys();
    return std::find(s.keyDown.begin(), s.keyDown.end(), true) != s.keyDown.end() ||
           std::find(s.down.begin(), s.down.end(), true) != s.down.end();
}
const std::string& Input::inputString() { return Sys().typed; }

void Input::InjectPointer(int fingerId, PointerAction action, Vector2 position) {
    Sys().Push({Queued::Pointer, fingerId, action, false, position, {}});
}
void Input::InjectMouseButton(int button, bool down, Vector2 position) {
    // Button 0 travels as finger 0, so a left click also appears as a touch; Apply sets the mouse
    // state from it.
    if (button == 0) InjectPointer(0, down ? PointerAction::Down : PointerAction::Up, position);
    else Sys().Push({Queued::Mouse, button, PointerAction::Move, down, position, {}});
}
void Input::InjectScroll(Vector2 delta) { Sys().Push({Queued::Scroll, 0, PointerAction::Move, false, delta, {}}); }
// The key is not checked here; Apply ignores one that is out of range.
void Input::InjectKey(KeyCode key, bool down) {
    Sys().Push({Queued::Key, static_cast<int>(key), PointerAction::Move, down, {}, {}});
}
void Input::InjectText(std::string_view utf8) {
    if (!utf8.empty()) Sys().Push({Queued::Text, 0, PointerAction::Move, false, {}, std::string(utf8)});
}

// If the file cannot be read, a script already playing goes on.
bool Input::PlayScript(const std::string& path) {
    std::string text;
    if (!Resources::ReadFile(path, text)) {
        Log::Error(Str("input script ", path, ": cannot be read"));
        return false;
    }
    return PlayScriptText(text, path);
}

// Replaces any script in play. A bad line costs only itself, and the result is true even when no
// event was found.
bool Input::PlayScriptText(const std::string& text, const std::string& origin) {
    InputSystem& sys = Sys();
    std::vector<Scripted> events;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        // A hash starts a comment unless " text " comes before it: "1 text a#b" keeps its hash,
        // while "1 up 5 5 # end" is cut.
        if (auto hash = line.find('#'); hash != std::string::npos && line.rfind(" text ", hash) == std::string::npos)
            line.resize(hash);
        std::istringstream ls(line);
        std::string timeWord, verb;
        if (!(ls >> timeWord)) continue;
        auto bad = [&](const std::string& why) { Log::Warning(Str(origin, ":", lineNo, ": ", why, ", line skipped")); };
        double t;
        if (!ParseFinite(timeWord, t) || t < 0) {
            bad("'" + timeWord + "' is not a time in seconds");
            continue;
        }
        if (!(ls >> verb)) {
            bad("no action");
            continue;
        }
        Scripted s{t, {}, false, false, {}, {}};
        if (verb == "down" || verb == "move" || verb == "up" || verb == "tap") {
            std::string xs, ys;
            int finger = 0;
            ls >> xs >> ys;
            // The finger is optional. The reset matters because a failed read can leave a value
            // behind: an overflowing number stores the int limit.
            if (!(ls >> finger)) finger = 0;
            if (!ParseCoord(xs, s.event.position.x, s.xFraction) || !ParseCoord(ys, s.event.position.y, s.yFraction)) {
                bad("'" + verb + "' needs x and y (pixels or percent)");
                continue;
            }
            s.event.kind = Queued::Pointer;
            s.event.id = finger;
            s.event.action = verb == "move" ? PointerAction::Move : (verb == "up" ? PointerAction::Up : PointerAction::Down);
            events.push_back(s);
            // Both halves carry the same time; BeginFrame holds the up back one frame.
            if (verb == "tap") {
                s.event.action = PointerAction::Up;
                events.push_back(s);
            }
        } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            std::string name;
            ls >> name;
            KeyCode k = KeyCodeFromName(name);
            if (k == KeyCode::None) {
                bad("unknown key '" + name + "'");
                continue;
            }
            s.event.kind = Queued::Key;
            s.event.id = static_cast<int>(k);
            s.event.down = verb != "keyup";
            events.push_back(s);
            if (verb == "key") {
                s.event.down = false;
                events.push_back(s);
            }
        } else if (verb == "text") {
            std::string rest;
            std::getline(ls, rest);
            // Only the separating space goes, so further leading spaces are typed: two spaces
            // before "hi" give " hi".
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            s.event.kind = Queued::Text;
            s.event.text = rest;
            events.push_back(s);
        } else if (ScriptActions().count(verb)) {
            // The verb must be registered before the script is parsed. This branch comes before
            // scroll, so an action of that name would replace the built-in one, while pointer, key
            // and text verbs cannot be replaced.
            std::string rest;
            std::getline(ls, rest);
            if (auto first = rest.find_first_not_of(' '); first != std::string::npos) rest.erase(0, first);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
            s.action = verb;
            s.args = rest;
            events.push_back(s);
        } else if (verb == "scroll") {
            std::string amount;
            float dy;
            if (!(ls >> amount) || !ParseFinite(amount, dy)) {
                bad("'scroll' needs an amount");
                continue;
            }
            s.event.kind = Queued::Scroll;
            s.event.position = {0, dy};
            events.push_back(s);
        } else {
            bad("unknown action '" + verb + "'");
        }
    }
    // BeginFrame stops at the first event not yet due, so order matters. A stable sort keeps lines
    // with equal times in file order and a tap's down ahead of its up.
    std::stable_sort(events.begin(), events.end(), [](const Scripted& a, const Scripted& b) { return a.time < b.time; });
    sys.script = std::move(events);
    sys.scriptNext = 0;
    // Script times count from this moment, so an event at 0 fires in the next BeginFrame.
    sys.scriptStart = Time::unscaledTime();
    Log::Info(Str("input script ", origin, ": ", sys.script.size(), " events"));
    return true;
}

// Registering a verb again replaces its action, also for scripts already loaded, because the
// action is looked up by name when its event fires.
void Input::AddScriptAction(const std::string& verb, std::function<void(const std::string&)> action) {
    ScriptActions()[verb] = std::move(action);
}

void Input::Clear() { Sys().ClearState(); }

}  // namespace engine
