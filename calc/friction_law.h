// The friction law a run computes with, chosen once before it starts
// (--friction, a field of the run, calc/run_state.h): the one-pass law the calculator has always used, or the
// Colebrook equation solved to convergence. Either way the laminar factor
// is 64/Re below a Reynolds number of 2000.
//
//   one-pass   1/sqrt(fT) = -0.86 ln(e/D / 3.7); one pass of Colebrook in
//              that form from 1/sqrt(fT), a further pass only while a pass
//              changes 1/sqrt(f) by at least its own size
//   colebrook  1/sqrt(fT) = -2 log10(e/D / 3.7); 1/sqrt(f) = -2 log10(e/D /
//              3.7 + 2.51/(Re sqrt(f))) iterated in the extended type,
//              nothing stored, until two iterates differ by at most 2^-50
//              of the later one (100 passes at most); the last is stored
#pragma once

#include <string_view>

enum class FrictionLaw { kOnePass, kColebrook };

// "one-pass" or "colebrook", as the option names them.
std::string_view frictionLawName(FrictionLaw law);
// The other of the two.
constexpr FrictionLaw otherFrictionLaw(FrictionLaw law) {
    return law == FrictionLaw::kOnePass ? FrictionLaw::kColebrook : FrictionLaw::kOnePass;
}
