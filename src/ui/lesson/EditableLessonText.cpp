#include "EditableLessonText.h"

#include <charconv>
#include <optional>

namespace {

// Stands for the lesson's patient while the edited part is read: the file's reader wants
// one, and it is not part of what is edited.
constexpr std::string_view kPatientLine = "scenario: lesson-being-edited\n";

// An error of the text read with the patient line before it names the edited text's line.
std::string InEditedLines(const std::string& error) {
    constexpr std::string_view kLine = "line ";
    if (error.compare(0, kLine.size(), kLine) != 0) {
        return error;
    }
    int number = 0;
    const char* start = error.data() + kLine.size();
    const std::from_chars_result end = std::from_chars(start, error.data() + error.size(), number);
    if (end.ec != std::errc() || number < 2) {
        return error;
    }
    return std::string(kLine) + std::to_string(number - 1) + std::string(end.ptr);
}

} // namespace

std::string EditableLessonText(const Lesson& lesson) {
    Lesson part;
    part.title = lesson.title;
    part.text = lesson.text;
    part.scenario = "lesson-being-edited";
    part.steps = lesson.steps;
    std::string text = WriteLesson(part);
    if (const size_t at = text.find(kPatientLine); at != std::string::npos) {
        text.erase(at, kPatientLine.size());
    }
    return text;
}

bool TakeEditableLessonText(const std::string& text, Lesson& lesson, std::string& error) {
    std::string why;
    const std::optional<Lesson> read = ParseLesson(std::string(kPatientLine) + text, why);
    if (!read) {
        error = InEditedLines(why);
        return false;
    }
    if (!read->windows.empty()) {
        error = "the graph windows are not edited here: they are saved as they show";
        return false;
    }
    lesson.title = read->title;
    lesson.text = read->text;
    lesson.steps = read->steps;
    return true;
}
