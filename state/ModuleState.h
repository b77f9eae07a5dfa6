// The registry of the modules' state objects, grouped by how long the state lives. Each module
// registers its state object with one line next to the object's definition (VUMO_STATE), so that
// a reset of a lifetime reaches every module without a list that someone must keep up to date;
// tests/checks/module-state.py finds mutable globals that are not registered.
#pragma once

#include <type_traits>

namespace vumo {

// How long a module's state lives, which says when it goes back to its start values.
enum class StateLifetime {
    // As long as the process: what start-up reads and installs, caches, the screen and window.
    Program,
    // Belongs to the open drawing: its layers, texts, selection, undo and view of it.
    Drawing,
    // Belongs to one run of a command: its dialog, panel, answers and progress.
    Command,
};

// One module's state object in the registry. It has static storage next to the state it resets
// and links itself into the registry when constructed, without allocating.
class TStateEntry {
  public:
    using TReset = void (*)();
    TStateEntry(const char* name, StateLifetime lifetime, TReset reset) noexcept;
    TStateEntry(const TStateEntry&) = delete;
    TStateEntry& operator=(const TStateEntry&) = delete;

    const char* const Name;
    const StateLifetime Lifetime;
    const TReset Reset;
    const TStateEntry* Next = nullptr;
};

// The registered entries, the latest registered first.
const TStateEntry* FirstStateEntry();

// Resets the state objects of one lifetime, in the order in which they registered.
void ResetStates(StateLifetime lifetime);
// Resets the state objects of every lifetime, in the order in which they registered.
void ResetAllStates();

// An object back at the value of its type's initialiser (element by element for an array).
template <class T> void ResetToStart(T& object) {
    if constexpr (std::is_array_v<T>) {
        for (auto& element : object) ResetToStart(element);
    } else {
        object = T{};
    }
}

} // namespace vumo

// Registers a state object that goes back to its type's initialiser (`T{}`). Written once after
// the object's definition, at namespace scope or, for a function's local static, in the function.
#define VUMO_STATE(object, lifetime)                                                               \
    static ::vumo::TStateEntry StateEntry_##object {                                               \
#object, ::vumo::StateLifetime::lifetime, [] { ::vumo::ResetToStart(object); }             \
    }

// Registers a state object that the module's own function resets (it frees or closes what the
// state holds, or the start value is not the type's initialiser).
#define VUMO_STATE_RESET(object, lifetime, reset)                                                  \
    static ::vumo::TStateEntry StateEntry_##object {                                               \
#object, ::vumo::StateLifetime::lifetime, reset                                            \
    }
