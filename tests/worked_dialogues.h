// The worked dialogues as the keys a user types, for every kind of test and
// the benchmarks: each entry ends with '\r' (Enter). No key that leaves the
// help screen is included.
#pragma once

#include <string>
#include <string_view>

// The first section: water at 60 F, commercial steel, 2.067 in, one length
// of 100 ft, no fittings, 100 gpm, no heads; typed from "Pipe ID" on.
inline constexpr std::string_view kWorkedFirstSection = "2.067\r100\r\r\r\r100\r\r\rs\ry\r60\r";
// The same up to the fluid question: the pipe and the flow alone.
inline constexpr std::string_view kWorkedFirstPipe =
    kWorkedFirstSection.substr(0, kWorkedFirstSection.rfind("y\r60\r"));

// The second section, typed after "More pipe" is answered y: 4.026 in,
// 250 ft, K/ff 68, specific K 0.5, the same gpm, 10 ft of equipment head,
// 25 ft of elevation change, the same pipe type and temperature.
inline constexpr std::string_view kWorkedSecondSection = "4.026\r250\r\r68\r\r0.5\r\ry\r10\r25\ry\ry\r";

// After the last section: no further section, efficiencies 0.8 and 0.9.
inline constexpr std::string_view kWorkedPumping = "n\r0.8\r0.9\r";

// One pass of the new-flow loop at 150 gpm.
inline constexpr std::string_view kWorkedNewFlow = "y\r150\r";

// The long dialogue of the benchmarks: the first section, then the second one
// again and again ("More pipe" y), whole sections up to 9,997 keys in all
// with the key that leaves the help screen.
inline std::string longWorkedDialogue() {
    std::string keys = " " + std::string(kWorkedFirstSection);
    const std::string section = "y\r" + std::string(kWorkedSecondSection);
    while (keys.size() + section.size() <= 9997) keys += section;
    return keys;
}
