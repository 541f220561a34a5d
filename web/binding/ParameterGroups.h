#pragma once
// Where the info bar's parameter tree shows a parameter: the root ("Heart", "System",
// ...) and the node under it ("Left Ventricle", "IF: Left Atrium"), from the node code
// of its parameter table entry. The page groups its parameters the same way.

#include <string>

struct ParameterPlace {
    std::string group;
    std::string node;
    std::string link; // "IF: Left Atrium" for a connection into the node; empty otherwise
    int order;        // of the node in the tree, top to bottom
};

ParameterPlace PlaceOf(int treeNode);
