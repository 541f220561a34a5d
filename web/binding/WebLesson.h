#pragma once
// What the page reads of lessons, through the core's own lesson reader: a lesson as JSON
// for its panel and windows, the shipped lessons, the quantities a step asks to predict
// and the reference curves of a window that compares with a library scenario.

#include "study/Lesson.h"

#include <optional>
#include <string>
#include <string_view>

// The lesson of a file's text as JSON, or nothing with error naming the line and why.
std::optional<std::string> LessonJson(std::string_view text, std::string& error);

// The lessons built into the page: [{file, title, text, source}], ordered by file name.
std::string ShippedLessonsJson();

// The reference curves of the window of the lesson's text: [{x, y, color, points}] in
// model units, the scenario's settled beat on a time axis of timeAxisSeconds.
std::optional<std::string> LessonReferenceJson(std::string_view text, int window,
                                               double timeAxisSeconds, std::string& error);

// "down", "unchanged" or "up": how a lesson quantity moved from before to after.
std::string_view LessonDirectionWord(std::string_view name, double before, double after);
