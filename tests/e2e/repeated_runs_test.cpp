// The program run again and again in one process, as the web page runs it
// ("Start again"): one run per way a run can end, in sequence, each leaving
// the screen, record, saved answers, messages and status that a fresh
// process leaves for the same keys. Whatever a run left in the process
// (a section count, a pending caption, an end notice, a hook) would show in
// the run after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program_run.h"
#include "platform/write_all.h"
#include "tests/e2e/headless_run.h"
#include "tests/e2e/pty_session.h"
#include "tests/worked_dialogues.h"

namespace {

struct Ending {
    const char* name;
    std::string keys;
    std::string replay;  // the answers file to replay (empty: none)
};

// What a run leaves behind.
struct Left {
    int status = -1;
    std::string out, err, record, answers;
};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The dates of the record's first caption and the answers' header.
std::string undated(const std::string& text) {
    static const std::regex date(" [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [-+][0-9]{4}");
    return std::regex_replace(text, date, " DATE");
}

class RepeatedRuns : public ::testing::Test {
protected:
    std::string record() const { return dir_.file("record.txt"); }
    std::string answers() const { return dir_.file("answers.txt"); }
    std::string replay() const { return dir_.file("replay.txt"); }

    // The files of a run start as the page starts them: no record, no
    // saved answers, the answers to replay when there are any.
    void prepare(const Ending& e) {
        ::unlink(record().c_str());
        ::unlink(answers().c_str());
        if (!e.replay.empty()) std::ofstream(replay(), std::ios::binary) << e.replay;
    }
    Left collect(Left left) const {
        left.out = undated(left.out);
        left.record = undated(fileText(record()));
        left.answers = undated(fileText(answers()));
        return left;
    }

    // One run in this process: the keys on a pipe, standard output and error
    // into files for the run's length.
    Left inThisProcess(const Ending& e) {
        prepare(e);
        CommandLine line;
        line.recordPath = record();
        line.saveAnswersPath = answers();
        if (!e.replay.empty()) line.answersPath = replay();
        int keys[2];
        EXPECT_EQ(::pipe2(keys, O_CLOEXEC), 0);
        EXPECT_TRUE(writeAll(keys[1], e.keys.data(), e.keys.size()));
        ::close(keys[1]);

        std::fflush(stdout);
        const std::string outPath = dir_.file("out.txt"), errPath = dir_.file("err.txt");
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int savedOut = ::dup(1), savedErr = ::dup(2);
        ::dup2(out, 1);
        ::dup2(err, 2);
        Left left;
        left.status = runAsAsked(line, keys[0]);
        ::dup2(savedOut, 1);
        ::dup2(savedErr, 2);
        for (int fd : {out, err, savedOut, savedErr, keys[0]}) ::close(fd);
        left.out = fileText(outPath);
        left.err = fileText(errPath);
        return collect(left);
    }

    // The same run as a fresh process.
    Left freshProcess(const Ending& e) {
        prepare(e);
        std::vector<std::string> args = {"--record", record(), "--save-answers", answers()};
        if (!e.replay.empty()) args.insert(args.end(), {"--answers", replay()});
        const ProgramRun run = runHeadless(e.keys, args);
        Left left;
        left.status = run.status;
        left.out = run.out;
        left.err = run.err;
        return collect(left);
    }

    ScratchDir dir_;
};

TEST_F(RepeatedRuns, EachRunInOneProcessLeavesWhatAFreshProcessLeaves) {
    std::setlocale(LC_CTYPE, "C.UTF-8");  // as the fresh process's environment has it
    const std::string help = " ", first(kWorkedFirstSection);
    const std::vector<Ending> endings = {
        // F10 at "More pipe": the next run would count its first section as the second.
        {"F10", help + first + std::string(xterm::kF10) + "\r", ""},
        {"Ctrl+Break", help + first + "y\r2.5" + std::string(xterm::kCtrlBreak), ""},
        {"the end of the input", help + first + "y\r" + std::string(kWorkedSecondSection), ""},
        {"an error report", " 0\r100\r\r\r\r100\r\r\rs\ry\r60\r", ""},
        {"a misfit replay", "250\r\r", "Pipe ID (inches)? 2.067\nValve K/ff? 5\n"},
        // And F10 once more, after every other ending.
        {"F10 again", help + first + std::string(xterm::kF10) + "\r", ""},
    };
    for (const Ending& e : endings) {
        const Left again = inThisProcess(e);
        const Left fresh = freshProcess(e);
        EXPECT_EQ(again.status, fresh.status) << e.name;
        EXPECT_EQ(again.out, fresh.out) << e.name << ": the final screen";
        EXPECT_EQ(again.err, fresh.err) << e.name << ": the messages";
        EXPECT_EQ(again.record, fresh.record) << e.name << ": the record";
        EXPECT_EQ(again.answers, fresh.answers) << e.name << ": the saved answers";
        EXPECT_FALSE(fresh.record.empty()) << e.name;
    }
}

}  // namespace
