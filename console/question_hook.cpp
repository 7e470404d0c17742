/*
 * Forwards a line entry's prompt, then its finished text, to whichever registered callbacks are
 * not null.
 */
#include "console/question_hook.h"

namespace {
QuestionHook questionHook = nullptr;
QuestionHook answerSupplier = nullptr;
AnswerHook answerHook = nullptr;
}  // namespace

void setQuestionHook(QuestionHook hook) { questionHook = hook; }
void setAnswerSupplier(QuestionHook supplier) { answerSupplier = supplier; }
void setAnswerHook(AnswerHook hook) { answerHook = hook; }

void questionAwaitsAnswer(std::string_view prompt) {
    if (questionHook) questionHook(prompt);
    if (answerSupplier) answerSupplier(prompt);
}

void answerGiven(std::string_view prompt, std::string_view entry) {
    // The entry views the line editor's reused buffer, so a hook that keeps the text must copy it.
    if (answerHook) answerHook(prompt, entry);
}
