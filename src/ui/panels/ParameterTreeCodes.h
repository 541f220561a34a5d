#pragma once
// The codes by which the parameter tree finds its nodes again: a root that shows rows of
// its own, a compartment's group, a connection's interface, and a value row. The parameter
// table says what each parameter belongs to; these say where the tree puts it.

#include "model/ParameterTable.h"

namespace parameter_tree {

inline constexpr int kNoRows = -1;         // a root that only groups
inline constexpr int kPersonalRoot = 0;    // the person's values
inline constexpr int kGroupBase = 100;     // + the compartment
inline constexpr int kInterfaceBase = 200; // + the connection
inline constexpr int kValueBase = 1000;    // + kind + 100 * slot

constexpr int GroupCode(int compartment) {
    return kGroupBase + compartment;
}
constexpr int InterfaceCode(int connection) {
    return kInterfaceBase + connection;
}
// The four chambers share their rows' codes; a row is told apart by its group.
constexpr int ValueCode(int kind, int slot) {
    return kValueBase + kind + 100 * slot;
}

// The node whose rows show the entry.
constexpr int NodeCode(const ParameterEntry& entry) {
    switch (entry.place) {
    case ParameterPlace::Compartment:
        return GroupCode(entry.placeIndex);
    case ParameterPlace::Connection:
        return InterfaceCode(entry.placeIndex);
    case ParameterPlace::Person:
        break;
    }
    return kPersonalRoot;
}

constexpr int ValueCode(const ParameterEntry& entry) {
    return ValueCode(entry.kind->kind, entry.slot);
}

} // namespace parameter_tree
