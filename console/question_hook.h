// Who is told each time a line entry has written its prompt and waits for
// the answer (the place where the screen stands still with a question on
// it), who may supply that answer's keys, and who is told the answer once
// Enter ends it. The run's record takes its snapshots at the question, a
// replayed answers file supplies the keys, a saved one takes the answers;
// the calculator knows nothing of them.
#pragma once

#include <string_view>

// Called on the calculator's thread with the entry's prompt (without the
// "? " the entry adds), once the prompt is on the screen model and before
// the first key is read.
using QuestionHook = void (*)(std::string_view prompt);

// One hook at a time; nullptr (the default) tells no one.
void setQuestionHook(QuestionHook hook);

// The supplier is called right after the question hook, with the same
// prompt; it may supply the answer's keys (console/supplied_keys.h), which
// the entry then takes ahead of the keyboard. One at a time; nullptr: none.
void setAnswerSupplier(QuestionHook supplier);

// Called on the calculator's thread once Enter ends an entry, with the
// prompt and the entry's character codes as they stood (the Enter not
// among them), before the entry is converted.
using AnswerHook = void (*)(std::string_view prompt, std::string_view entry);
void setAnswerHook(AnswerHook hook);

// The line entry's calls.
void questionAwaitsAnswer(std::string_view prompt);
void answerGiven(std::string_view prompt, std::string_view entry);
