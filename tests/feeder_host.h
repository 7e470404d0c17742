// A host for tests, fuzz targets and benchmarks: its wait calls a feeder,
// which hands over one more key press (through interceptKeyPress) or returns
// false at the end of the input.
#pragma once

#include <functional>
#include <utility>

#include "console/host.h"
#include "console/input_wait.h"

class FeederHost : public Host {
public:
    std::function<bool()> feeder;

    SetUp open() override { return SetUp::kDone; }
    bool size(int&, int&) override { return false; }
    SetUp guard() override { return SetUp::kDone; }
    SetUp enter() override { return SetUp::kDone; }
    Display& display() override { return nothing_; }
    void waitForInput() override {
        if (!feeder || !feeder()) signalInputEnded();
    }
    void giveBack() override {}

private:
    class : public Display {
        void present(const Screen&) override {}
        void repaint(const Screen&) override {}
    } nothing_;
};
