// The calculator's verbs poll before every console operation of a line: an
// F10 read in the middle of a line (here marked pending by the display when
// an operation presents the screen, as a key read by a wait inside that
// operation would be) ends the program before the line's next operation.
#include <functional>
#include <string>

#include "calc/dialogue.h"
#include "tests/console_fixture.h"

namespace {

// Presses F10 when the screen is presented for the `pressAt`th time.
class PressingDisplay : public Display {
public:
    void present(const Screen&) override {
        if (++presents == pressAt) interceptKeyPress(keys::f10());
    }
    void repaint(const Screen& screen) override { present(screen); }
    int presents = 0;
    int pressAt = 0;  // 0: never
};

PressingDisplay* pressing = nullptr;
int presentsAtF10 = -1;

void onF10() {
    presentsAtF10 = pressing->presents;
    endProgram();
}

struct Verb {
    const char* name;
    std::function<void()> run;
    int operationsBeforeItsEnd;  // presents after which the line goes on (0: count them)
};

class VerbPolls : public ConsoleTest, public ::testing::WithParamInterface<Verb> {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        pressing = &pressing_;
        console().display = &pressing_;
    }
    void TearDown() override {
        pressing = nullptr;
        ConsoleTest::TearDown();
    }
    PressingDisplay pressing_;
};

float field = 0;
std::string answer;

TEST_P(VerbPolls, F10PressedDuringAnOperationEndsTheLineBeforeItsNextOperation) {
    int operations = GetParam().operationsBeforeItsEnd;
    if (operations == 0) {
        GetParam().run();  // no F10: how many presents the line makes
        operations = pressing_.presents - 1;
        ASSERT_GE(operations, 1) << "a verb of one operation has nothing to test";
    }
    for (int k = 1; k <= operations; ++k) {
        pressing_.presents = 0;
        pressing_.pressAt = k;
        presentsAtF10 = -1;
        freshConsole();  // the last end left F10 held and the interception off
        console().display = &pressing_;
        trapFunctionKey(10, onF10);
        enableFunctionKey(10);
        EXPECT_EQ(runToEnd(GetParam().run), 0) << "F10 at operation " << k;
        EXPECT_EQ(presentsAtF10, k) << "F10 at operation " << k << " ran after a later operation";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogue, VerbPolls,
    ::testing::Values(Verb{"Show", [] { show(5, 1, "text"); }, 0},
                      Verb{"ShowNumber", [] { show(5, 1, "label=", 1); }, 0},
                      Verb{"ShowResult", [] { showResult(5, "text"); }, 0},
                      Verb{"ShowResultNumber", [] { showResult(5, "label=", 2, Digits::kDouble); }, 0},
                      Verb{"ShowHere", [] { showHere("label=", 3); }, 0},
                      Verb{"ShowNumberAlone", [] { showNumber(5, 1, 4); }, 0}, Verb{"Wipe", [] { wipe(5, 10); }, 0},
                      Verb{"WipeWholeRow", [] { wipeWholeRow(5); }, 0},
                      // An entry polls between placing the cursor and the prompt; F10
                      // typed in the entry itself acts after its Enter.
                      Verb{"AskNumber", [] { ask(5, 1, "Number", field); }, 1},
                      Verb{"AskText", [] { ask(5, 1, "Text", answer); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
