// The messages of a run's files for the end (a failed write, answers that
// do not fit), kept while the program runs. Should a signal end the run
// before the runner can tell them, the holder has them: it is called with all
// the messages kept so far, which stay alive, each time one is added.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>

class EndNotices {
public:
    using Holder = std::function<void(const std::string* messages)>;

    // Who holds the messages from now on (nullptr: no one), told at the
    // next message kept.
    void holdWith(Holder holder) { holder_ = std::move(holder); }
    // A message (a line, its line end included) for the end notice.
    void keep(const std::string& message) {
        texts_.push_back((texts_.empty() ? std::string() : texts_.back()) + message);
        if (holder_) holder_(&texts_.back());
    }

private:
    Holder holder_;
    // Every text handed to the holder stays alive: a signal may be telling it.
    std::deque<std::string> texts_;
};
