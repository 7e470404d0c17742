// Who is told each time a line entry has written its prompt and waits for
// the answer: the place where the screen stands still with a question on it.
// The run's record takes its snapshots there; the calculator knows nothing
// of it.
#pragma once

#include <string_view>

// Called on the calculator's thread with the entry's prompt (without the
// "? " the entry adds), once the prompt is on the screen model and before
// the first key is read.
using QuestionHook = void (*)(std::string_view prompt);

// One hook at a time; nullptr (the default) tells no one.
void setQuestionHook(QuestionHook hook);

// The line entry's call.
void questionAwaitsAnswer(std::string_view prompt);
