// What listens to a run: the console's events (console/console_observer.h)
// and the calculator's moments, in one interface. The runner hands one
// observer to both objects of a run, the console and the run
// (calc/run_state.h); a listener of its own (a file a run keeps, a voice for
// the results) is a RunObserver given to a RunListeners.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "calc/run_moments.h"
#include "console/console_observer.h"

class RunObserver : public ConsoleObserver {
public:
    // A moment of the dialogue (calc/run_moments.h), told once the run has
    // counted it, before the question that follows it is asked.
    virtual void momentReached(RunMoment /*moment*/) {}
};

// Several observers as one, each told in the order given.
class RunListeners : public RunObserver {
public:
    RunListeners(std::initializer_list<RunObserver*> listeners) : listeners_(listeners) {}
    void add(RunObserver& listener) { listeners_.push_back(&listener); }

    void questionAsked(std::string_view prompt, const Screen& screen) override {
        tell(&RunObserver::questionAsked, prompt, screen);
    }
    void answerWanted(std::string_view prompt) override { tell(&RunObserver::answerWanted, prompt); }
    void answerGiven(std::string_view prompt, std::string_view entry) override {
        tell(&RunObserver::answerGiven, prompt, entry);
    }
    void consoleStarted() override { tell(&RunObserver::consoleStarted); }
    void programEnds(int status, bool inputEnded, const Screen& screen) override {
        tell(&RunObserver::programEnds, status, inputEnded, screen);
    }
    void momentReached(RunMoment moment) override { tell(&RunObserver::momentReached, moment); }

private:
    template <class Observer, class... Params, class... Args>
    void tell(void (Observer::*told)(Params...), Args&&... args) {
        for (RunObserver* l : listeners_) (l->*told)(args...);
    }
    std::vector<RunObserver*> listeners_;
};
