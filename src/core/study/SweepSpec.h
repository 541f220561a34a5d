#pragma once
// A parameter study: one or more swept parameters, each with its values, and the points
// of the study, which are all their combinations. Point i takes the values of its digits
// in a mixed radix over the axes: the first axis varies slowest, the last fastest, as
// nested loops in the order the axes were given.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The most points a study may have.
inline constexpr uint64_t kMaxStudyPoints = 1000000;

struct SweepAxis {
    std::string name; // as --set takes it: "Frequency", "LV.kChem", "R[9]"
    std::vector<double> values;
};

struct SweepParse {
    SweepAxis axis;
    std::string error; // empty on success
};

// "NAME=FROM:TO:COUNT" (COUNT >= 1 evenly spaced values, both ends included; COUNT 1 is
// FROM alone, and refused when TO differs) or "NAME=V1,V2,..." (at least one value).
// Numbers are finite decimals, ends of any distance apart. The name is not checked here.
SweepParse ParseSweep(std::string_view text);

// Points of the study; 0 when there is no axis. Saturates at UINT64_MAX.
uint64_t PointCount(const std::vector<SweepAxis>& axes);
// The value of every axis at point index (index < PointCount).
std::vector<double> PointValues(const std::vector<SweepAxis>& axes, uint64_t index);

// Share K of N of a study: the points whose index modulo N is K, so each share gets
// points from the whole range and the shares of a study together are all of it.
struct Shard {
    uint64_t k = 0;
    uint64_t n = 1;
    bool Contains(uint64_t index) const { return index % n == k; }
    // Points of a study of `count` points in this share.
    uint64_t Count(uint64_t count) const { return count / n + (k < count % n ? 1 : 0); }
};

// "K/N" with 0 <= K < N; none with error set otherwise.
std::optional<Shard> ParseShard(std::string_view text, std::string& error);

// A value as exactly as --set reads it back.
std::string ExactNumberText(double value);
