#pragma once
// "Did you mean": the parameter whose name is nearest to a name that is none, so that a
// typing slip ("LV.kchem", "Frequncy") points at the name meant.

#include <string>
#include <string_view>

// The parameter table's name nearest to name (the same letters in another case first,
// then the fewest letters changed, at most two and fewer than half), or empty.
std::string NearestParameterName(std::string_view name);

// The lookup's error with " (did you mean "X"?)" after the name it quotes, where an
// unknown name has a near one.
std::string WithSuggestion(std::string_view name, const std::string& error);
