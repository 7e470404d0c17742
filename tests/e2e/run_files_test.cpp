// The files a run writes (--record, --save-answers, --report) are never the files it
// reads its keys from or writes its final screen to, nor the terminal it
// draws on: each such name is refused with status 2 before anything is
// written, and the file is left as it was. A pipe and the null device lose
// nothing, and stay allowed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/headless_run.h"
#include "tests/e2e/pty_session.h"

namespace {

constexpr const char* kKeys = " 2.067\r100\r";

// Headless: standard input from a file (< FILE), standard output into one
// (> FILE, which the shell has emptied before the program starts).
TEST(RunFiles, AreRefusedAsTheFileOfStandardInputOrOutput) {
    ScratchDir dir;
    const std::string file = dir.file("f.txt"), link = dir.file("link.json"), other = dir.file("other.txt");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool fromFile, intoFile;  // < file, > file
        std::string message;
    };
    const Case cases[] = {
        {"--save-answers F < F",
         {"--save-answers", file},
         true,
         false,
         "pipehead: --save-answers '" + file + "' is standard input, where the keys come from\n"},
        {"--save-answers LINK < F",
         {"--save-answers", link},
         true,
         false,
         "pipehead: --save-answers '" + link + "' is standard input, where the keys come from\n"},
        {"--record F < F",
         {"--record", file},
         true,
         false,
         "pipehead: --record '" + file + "' is standard input, where the keys come from\n"},
        {"--save-answers F > F",
         {"--save-answers", file},
         false,
         true,
         "pipehead: --save-answers '" + file + "' is standard output, where the final screen goes\n"},
        {"--record F > F",
         {"--record", file},
         false,
         true,
         "pipehead: --record '" + file + "' is standard output, where the final screen goes\n"},
        {"--record /dev/stdout > F",
         {"--record", "/dev/stdout"},
         false,
         true,
         "pipehead: --record '/dev/stdout' is standard output, where the final screen goes\n"},
        // A report renamed onto the file would replace the keys, or leave
        // the final screen in a file no longer there.
        {"--report LINK < F",
         {"--report", link},
         true,
         false,
         "pipehead: --report '" + link + "': it is standard input, where the keys come from\n"},
        {"--report LINK > F",
         {"--report", link},
         false,
         true,
         "pipehead: --report '" + link + "': it is standard output, where the final screen goes\n"},
        // The record would add its snapshots to the answers, which would
        // no longer fit at their next replay.
        {"--answers F --record F",
         {"--answers", file, "--record", link},
         false,
         false,
         "pipehead: --answers '" + file + "' and --record '" + link + "' are the same file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, kKeys);
        ::unlink(link.c_str());
        ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
        Launch launch;
        launch.args = c.args;
        launch.input = kKeys;
        if (c.fromFile) launch.inputFile = file;
        if (c.intoFile) launch.outputFile = file;
        const ProgramRun run = runHeadless(launch);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(readFile(file), c.intoFile ? "" : kKeys) << "the file is left as it was";
    }

    // What loses nothing: the null device, a pipe (the record in the pipe
    // of standard output, before the final screen), another file.
    writeFile(file, kKeys);
    const ProgramRun plain = runHeadless(kKeys);
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string inputFile, outputFile;
    } allowed[] = {
        {"--save-answers /dev/null < /dev/null > /dev/null", {"--save-answers", "/dev/null"}, "/dev/null", "/dev/null"},
        {"--record /dev/null < F > /dev/null", {"--record", "/dev/null"}, file, "/dev/null"},
        {"--record /dev/stdout | ...", {"--record", "/dev/stdout"}, file, ""},
        {"--save-answers OTHER < F > F2", {"--save-answers", other}, file, dir.file("screen.txt")},
    };
    for (const auto& c : allowed) {
        SCOPED_TRACE(c.name);
        Launch launch;
        launch.args = c.args;
        launch.inputFile = c.inputFile;
        launch.outputFile = c.outputFile;
        const ProgramRun run = runHeadless(launch);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        if (c.outputFile.empty()) {
            ASSERT_GE(run.out.size(), plain.out.size());
            EXPECT_EQ(run.out.substr(run.out.size() - plain.out.size()), plain.out);
        }
    }
    EXPECT_EQ(readFile(file), kKeys);
    EXPECT_NE(readFile(other).find("\nLength (feet)? 100\n"), std::string::npos) << readFile(other);
    EXPECT_EQ(readFile(dir.file("screen.txt")), plain.out);
}

// At a terminal, the terminal drawn on is refused as `--record -` is: by
// any name (/dev/tty, /dev/stdout, its own), and so is standard output
// redirected into the file. A script run whose standard output is the
// terminal refuses it as standard output.
TEST(RunFiles, AreRefusedAsTheTerminalDrawnOn) {
    ScratchDir dir;
    const std::string screen = dir.file("screen.txt"), keys = dir.file("keys.txt");
    writeFile(keys, kKeys);
    const std::string drawnOn = "is the terminal the screen is drawn on";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string outputFile, message;
    };
    const Case cases[] = {
        {"--record /dev/tty", {"--record", "/dev/tty"}, "", "pipehead: --record '/dev/tty' " + drawnOn},
        {"--save-answers /dev/tty",
         {"--save-answers", "/dev/tty"},
         "",
         "pipehead: --save-answers '/dev/tty' " + drawnOn},
        {"--record /dev/stdout", {"--record", "/dev/stdout"}, "", "pipehead: --record '/dev/stdout' " + drawnOn},
        {"--save-answers /dev/stdin",
         {"--save-answers", "/dev/stdin"},
         "",
         "pipehead: --save-answers '/dev/stdin' " + drawnOn},
        // Drawn on the controlling terminal; standard output is the file.
        {"--record /dev/tty > F", {"--record", "/dev/tty"}, screen, "pipehead: --record '/dev/tty' " + drawnOn},
        {"--save-answers F > F",
         {"--save-answers", screen},
         screen,
         "pipehead: --save-answers '" + screen + "' is standard output, where the final screen goes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession::Options options;
        options.args = c.args;
        options.outputFile = c.outputFile;
        PtySession s(options);
        EXPECT_EQ(s.waitForEnd().status, 2);
        EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << "drawn: " << s.output();
        EXPECT_EQ(s.rowText(1) + s.rowText(2), c.message);  // a long one wraps
        EXPECT_EQ(s.rowText(3), "");
        if (!c.outputFile.empty()) {
            EXPECT_EQ(readFile(c.outputFile), "");
        }
    }

    // A script with the terminal as its standard output.
    PtySession::Options options;
    options.program = "/bin/sh";
    options.args = {"-c", std::string("exec '") + PIPEHEAD_BINARY + "' --record /dev/tty < '" + keys + "'"};
    PtySession script(options);
    EXPECT_EQ(script.waitForEnd().status, 2);
    EXPECT_EQ(script.rowText(1), "pipehead: --record '/dev/tty' is standard output, where the final screen goes");

    // Another terminal is a file like any other: the snapshots go there.
    PtySession other;
    ASSERT_TRUE(other.waitForText(24, 27, "Space key to continue"));
    char name[64] = {};
    ASSERT_EQ(::ptsname_r(other.masterFd(), name, sizeof name), 0);
    PtySession::Options toOther;
    toOther.args = {"--record", name};
    PtySession s(toOther);
    ASSERT_TRUE(s.waitForText(24, 27, "Space key to continue")) << s.screenDump();
    s.send(" ");
    ASSERT_TRUE(s.waitForText(4, 1, "Pipe ID (inches)? ")) << s.screenDump();
    s.send(std::string(xterm::kCtrlBreak));
    EXPECT_EQ(s.waitForEnd().status, 0);
    EXPECT_TRUE(other.waitUntil([&] {
        return other.output().find("== end by F10 or Ctrl+Break") != std::string::npos;
    })) << other.output();
}

}  // namespace
