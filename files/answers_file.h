// The answers of a run as a file a person can read, edit and replay
// (--save-answers, --answers).
//
// One line per answer: the question as the screen shows it, with its "? ",
// then the entry as it stood when Enter was pressed:
//
//   # pipehead 1.0.0 answers, 2026-12-25 10:00:00 +0000
//   Pipe ID (inches)? 2.067
//   Length (feet)? 100
//   Length (feet)?
//
// An entry's characters are written as the UTF-8 of the glyphs the screen
// shows for them (code page 437), whatever the locale, so each code an
// entry can hold comes back as itself. Code 0 (what an extended key such as
// Home leaves in an entry) shows as a blank, as the space does: it is
// written as U+2400 "␀". A line that starts with "#" is a comment; a saved
// file starts with one naming the version and the date.
//
// Reading: comments and empty lines are skipped, a CR at a line's end and a
// UTF-8 byte-order mark at the file's start are ignored. A line carries the
// question up to and including its first "? "; a line that ends in "?"
// (an editor stripped the blank) is that question with an empty answer.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "calc/run_observer.h"
#include "files/append_file.h"

inline constexpr std::string_view kNullGlyph = "\u2400";

// The first line of a saved file, with its line end.
std::string answersFileHeader();
// One answer's line, with its line end: `prompt` as the line entry was
// given it (without "? "), `entry` the character codes typed.
std::string answerLine(std::string_view prompt, std::string_view entry);

// The most a replay reads: far more than any run saves (a run of 100,000
// keys saves about 800 KB). A larger file, or a device that has no end
// (/dev/zero), is refused instead of filling memory.
inline constexpr std::size_t kMostReplayedBytes = std::size_t{64} << 20;

struct AnswerLine {
    int number;             // counted from 1, comments and empty lines included
    std::string_view text;  // without its line end, in the contents read
};
// The answer lines of a file's contents, one at a time and in order, each a
// view into the contents (which outlive the reader): a file's lines are
// never copied one by one.
class AnswerLines {
public:
    explicit AnswerLines(std::string_view contents);
    // The next answer line; nothing once the contents are used up.
    std::optional<AnswerLine> next();

private:
    std::string_view rest_;
    int number_ = 0;
};

enum class AnswerFit {
    kFits,
    kOtherQuestion,  // the line carries another question than the one asked
    kNoQuestion,     // the line carries no question at all
    kCodeNotHeld,    // the answer holds what no entry can (Backspace, Enter, Esc, a character without a glyph)
};
struct AnswerMatch {
    AnswerFit fit = AnswerFit::kFits;
    std::string codes;    // the answer's character codes, when it fits
    std::string carried;  // the question the line carries ("? " included); the whole line when it has none
};
// Does `line` answer the entry with `prompt` (without its "? ")?
AnswerMatch matchAnswer(std::string_view line, std::string_view prompt);

// The replay of a file's answer lines, question by question, until they are
// used up or one does not fit; from then on it supplies nothing.
class AnswersReplay {
public:
    struct Misfit {
        int line;
        AnswerFit why;
        std::string carried;  // as in AnswerMatch
        std::string asked;    // the question asked, "? " included
    };

    // The replay of a file's whole contents, which it keeps.
    explicit AnswersReplay(std::string contents);
    AnswersReplay(const AnswersReplay&) = delete;  // its lines are views into its contents
    AnswersReplay& operator=(const AnswersReplay&) = delete;

    bool hasAnswers() const { return hasAnswers_; }
    // At the question with `prompt`: the next line's answer codes and an
    // Enter when the line fits; nothing once the lines are used up or one
    // did not fit (which is kept).
    std::optional<std::string> answerFor(std::string_view prompt);
    const std::optional<Misfit>& misfit() const { return misfit_; }
    // Called once, when a line does not fit (the misfit kept by then).
    void whenItDoesNotFit(std::function<void()> tell) { tellMisfit_ = std::move(tell); }

private:
    const std::string contents_;
    AnswerLines lines_;
    bool hasAnswers_;
    std::function<void()> tellMisfit_;
    std::optional<Misfit> misfit_;
};

// The answers given, line by line, into an AppendFile.
class AnswersSaver {
public:
    explicit AnswersSaver(int fd) : file_(fd) {}
    AppendFile& file() { return file_; }
    void start() { file_.append(answersFileHeader()); }
    // An answer, at its Enter. When a trapped key waits for the next poll
    // (`trapWaits`: F10, pressed during the entry), the Enter carries the
    // key's handler out, which ends the program before the value is used:
    // that entry is no answer, so a replay stops at its question, where the
    // run ended. It is held back, and written only if the dialogue goes on
    // to another answer or the program ends by an error report (the value,
    // stored, was too large); any other end drops it.
    void answered(std::string_view prompt, std::string_view entry, bool trapWaits);
    // The program has ended with `status` (a run-time error's number, or 0).
    void programEnded(int status);

private:
    AppendFile file_;
    std::string held_;  // the line of an answer held back; empty for none
};

// The observer of a run that feeds a replay (its answers supplied ahead of
// the keyboard, console/supplied_keys.h; the help screen left as if by a key
// when it has any) and a saver; either may be nullptr.
class AnswersListener : public RunObserver {
public:
    AnswersListener(AnswersReplay* replay, AnswersSaver* saver) : replay_(replay), saver_(saver) {}
    void consoleStarted() override;
    void answerWanted(std::string_view prompt) override;
    void answerGiven(std::string_view prompt, std::string_view entry) override;
    void programEnds(int status, bool inputEnded, const Screen& screen) override;

protected:
    AnswersReplay* replay_;
    AnswersSaver* saver_;
};
