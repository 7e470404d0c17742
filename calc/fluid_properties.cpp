// The fluid's viscosity and weight density: from the water correlations at a
// typed temperature, or typed in for another fluid. Both write where the
// fluid question left the cursor, row by row.
#include "calc/dialogue.h"
#include "calc/numeric.h"
#include "calc/run_state.h"

using namespace numeric;

namespace {

RunState& rs() { return runState(); }

// Water viscosity in cP, a quartic in the temperature in F.
Ext waterViscosityCp(Ext t) {
    Ext a = pow4(t) * single(2.9444e-9f);
    a = a - cube(t) * single(1.8724e-6f);
    a = a + sq(t) * single(0.000458346f);
    a = a - t * single(0.054376f);
    a = a + single(3.11071f);
    return a;
}

// Water weight density in lb/ft3: the mass density in slug/ft3 (the
// bracket) times 32.2.
Ext waterDensityLbFt3(Ext t) {
    return single(32.2f) * ((t * single(0.0001988f) + single(1.937f)) - sq(t) * single(2.976e-6f));
}

}  // namespace

void enterWaterProperties() {
    step(steps::kWaterChosen);
    rs().fluidIsWater = 1;
    step(steps::kAskTemperature);
    askHere("Temperature, F", rs().waterTempF);
    step(steps::kWaterViscosity);
    assign(rs().viscosityCp, waterViscosityCp(ext(rs().waterTempF)));
    step(steps::kWaterDensity);
    assign(rs().densityLbFt3, waterDensityLbFt3(ext(rs().waterTempF)));
    step(steps::kShowViscosity);
    showHere("Viscosity, cPoise=", rs().viscosityCp);
    step(steps::kShowDensity);
    showHere("Weight Density, lb/ft3=", rs().densityLbFt3);
}

void enterOtherFluidProperties() {
    step(steps::kOtherFluidChosen);
    rs().fluidIsOther = 1;
    step(steps::kAskViscosity);
    askHere("Absolute Viscosity (cPoise)", rs().viscosityCp);
    step(steps::kAskDensity);
    askHere("Density (lb/ft3)", rs().densityLbFt3);
}
