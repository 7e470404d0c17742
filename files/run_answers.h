// The answers files of a run: --answers FILE replays its answers before the
// keyboard takes over, --save-answers FILE writes every answer of the run as
// it is given (files/answers_file.h says what the files hold). One per run,
// an observer of the run (calc/run_observer.h).
//
// Every function does nothing when neither was asked for.
#pragma once

#include <memory>
#include <string>

#include "files/answers_file.h"
#include "files/end_notices.h"

class RunAnswers : public AnswersListener {
public:
    explicit RunAnswers(EndNotices& notices) : AnswersListener(nullptr, nullptr), notices_(notices) {}

    // Reads the answers to replay and opens the file to save into (without
    // truncating it, and truncating it only once it is known to be neither
    // the replayed file nor the record open as `recordFd`, -1 for none, nor
    // a file mayWriteRunFile refuses: each is refused). The replayed file
    // may not be the record either. False, with a message on standard
    // error, when a file cannot be had.
    bool open(const std::string& replayPath, const std::string& savePath, int recordFd, const std::string& recordPath,
              bool interactive);

    // The replay and the saving from now on.
    void start();

    // The status after the answers' say: 3 in place of 0 when a saved answer
    // could not be written, then 4 in place of 0 when the replayed answers
    // did not fit; each told on standard error.
    int finish(int status);

private:
    bool readReplay(int& fd);
    bool openSave(int replayFd, int recordFd, const std::string& recordPath, bool interactive);
    std::string savedName() const;
    std::string misfitText(const AnswersReplay::Misfit& m) const;

    EndNotices& notices_;
    std::string replayPath, savePath;
    std::unique_ptr<AnswersReplay> replay;
    std::unique_ptr<AnswersSaver> saver;
    int saveFd = -1;
    std::string misfitMessage;
};
