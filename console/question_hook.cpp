#include "console/question_hook.h"

namespace {
QuestionHook questionHook = nullptr;
}  // namespace

void setQuestionHook(QuestionHook hook) { questionHook = hook; }

void questionAwaitsAnswer(std::string_view prompt) {
    if (questionHook) questionHook(prompt);
}
