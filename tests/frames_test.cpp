// What reaches the terminal at the waits: every change is on the terminal
// before the program waits for a key or ends, in one write, and frames the
// program passes through while keys are already waiting are not sent.
//
// The renderer writes into a packet socket, so each write() arrives as one
// packet and the writes can be counted; a terminal model reads them back.
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/renderer.h"
#include "tests/calc_dialogue.h"
#include "tests/terminal_model.h"

namespace {

class FramesTest : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sock_), 0);
        const int big = 1 << 20;
        ::setsockopt(sock_[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
        renderer_.emplace(sock_[0], theScreen(), RendererOptions{});
        setDisplay(&*renderer_);
    }
    void TearDown() override {
        setDisplay(nullptr);
        renderer_.reset();
        for (int fd : sock_) ::close(fd);
        CalcTest::TearDown();
    }

    // The writes that have arrived since the last call, one string each.
    std::vector<std::string> writes() {
        std::vector<std::string> got;
        char buf[1 << 16];
        for (ssize_t n; (n = ::recv(sock_[1], buf, sizeof buf, MSG_DONTWAIT)) >= 0;) {
            got.emplace_back(buf, static_cast<std::size_t>(n));
            terminal_.feed(got.back());
        }
        return got;
    }

    // Keys given one at a time, each when the program waits for one (as a
    // person types); the writes that arrived before each wait are kept.
    void typeOneByOne(std::deque<KeyPress> keys) {
        setKeyFeeder([this, keys]() mutable {
            writesAtWaits_.push_back(writes());
            if (keys.empty()) return false;
            interceptKeyPress(keys.front());
            keys.pop_front();
            return true;
        });
    }
    // Keys all there before the program takes the first (a paste).
    void pasteAll(const std::deque<KeyPress>& keys) {
        for (const KeyPress& k : keys) interceptKeyPress(k);
        typeOneByOne({});
    }

    int sock_[2] = {-1, -1};
    std::optional<TerminalRenderer> renderer_;
    TerminalModel terminal_;
    std::vector<std::vector<std::string>> writesAtWaits_;
};

// The keys of a run: leave the help screen, the first section of the worked
// example, a second section, then on to the totals, where the keys end.
std::deque<KeyPress> workedRunKeys() {
    std::deque<KeyPress> keys;
    auto type = [&](std::string_view text) {
        for (unsigned char c : text) keys.push_back(c == '\r' ? keys::enter() : keys::ch(c));
    };
    type(" 2.067\r100\r\r\r\r100\r\r\rs\ry\r60\r");
    type("y\r4.026\r250\r\r68\r\r0.5\r\ry\r10\r25\ry\ry\rn\r");
    return keys;
}

TEST_F(FramesTest, HelpScreenArrivesInOneWrite) {
    typeOneByOne({});
    EXPECT_EQ(runProgram(), 0);
    writesAtWaits_.push_back(writes());
    ASSERT_FALSE(writesAtWaits_.empty());
    ASSERT_EQ(writesAtWaits_[0].size(), 1u) << "writes before the help screen's key wait";
    EXPECT_NE(writesAtWaits_[0][0].find("Space key to continue"), std::string::npos);
}

TEST_F(FramesTest, KeyTypedAtAnIdlePromptIsEchoedWithOneWriteOfOneByte) {
    typeOneByOne({keys::ch(' '), keys::ch('5')});
    EXPECT_EQ(runProgram(), 0);
    // Waits: the help screen, the first prompt, after the "5".
    ASSERT_GE(writesAtWaits_.size(), 3u);
    EXPECT_EQ(writesAtWaits_[2], (std::vector<std::string>{"5"}));
}

// Typed key by key, every wait shows the screen; pasted, the keys are all
// waiting and only the end is shown. Either way the terminal ends on the
// screen of the model drawn whole, and the paste sends not much more than
// that one full paint.
struct Delivery {
    const char* name;
    bool pasted;
};

class FramesDeliveryTest : public FramesTest, public ::testing::WithParamInterface<Delivery> {};

TEST_P(FramesDeliveryTest, EndsOnTheModelsScreenWhetherTypedOrPasted) {
    if (GetParam().pasted)
        pasteAll(workedRunKeys());
    else
        typeOneByOne(workedRunKeys());
    EXPECT_EQ(runProgram(), 0);
    writesAtWaits_.push_back(writes());  // those of the end
    EXPECT_EQ(trimmedRow(19), "Pump efficiency %=?") << screenDump();
    std::size_t bytes = 0, count = 0;
    for (const auto& at : writesAtWaits_)
        for (const std::string& w : at) {
            bytes += w.size();
            ++count;
        }
    const auto [paintBytes, painted] = fullPaint(theScreen());
    EXPECT_EQ(terminal_, painted) << terminal_.dump() << painted.dump();
    if (GetParam().pasted) {
        EXPECT_LE(bytes, 3 * paintBytes) << "a full paint is " << paintBytes;
        EXPECT_LE(count, 2u) << "the help screen's first frame, and the end";
    } else {
        EXPECT_GT(count, workedRunKeys().size() / 2) << "typed, every key is echoed";
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, FramesDeliveryTest,
                         ::testing::Values(Delivery{"Typed", false}, Delivery{"Pasted", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
