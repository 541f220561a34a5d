#pragma once
// The part of a lesson the teacher edits in the Lesson panel, as the lesson file writes
// it: the title, the text and the steps. The patient and the graph windows stay as they
// are.

#include "study/Lesson.h"

#include <string>

// The title, text and steps of the lesson in the file's lines.
std::string EditableLessonText(const Lesson& lesson);

// Takes the title, text and steps of the edited text into lesson; false, with error
// naming the line of text that is wrong and why, and lesson as it was, otherwise.
bool TakeEditableLessonText(const std::string& text, Lesson& lesson, std::string& error);
