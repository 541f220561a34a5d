#pragma once
// Where the info bar's parameter tree shows a parameter: the root ("Heart", "System",
// ...) and the node under it ("Left Ventricle", "IF: Left Atrium"), from what its
// parameter table entry belongs to. The page groups its parameters the same way.

#include "model/ParameterTable.h"

#include <string>

struct TreePlace {
    std::string group;
    std::string node;
    std::string link; // "IF: Left Atrium" for a connection into the node; empty otherwise
    int order;        // of the node in the tree, top to bottom
};

TreePlace PlaceOf(const ParameterEntry& entry);
