// The calculator's state, `runState`, and the operations of its dialogue
// (the --record snapshots are elsewhere: files/snapshot_file.h).
//
// Every operation takes no argument and returns nothing; they all work on
// the one struct `runState`. Numbers are stored as floats (the four flags
// hold 0 or 1); formulas are evaluated at extended precision (calc/numeric.h).
#pragma once

#include <string>

// The calculator's state in a run. Four of its fields, densityLbFt3, viscosityCp,
// fluidIsWater and fluidIsOther, are the fluid's properties (FluidProps),
// written by the fluid operations and read by the hydraulics and totals.
struct RunState {
    float pipeIdIn = 0;       // inch, inside diameter of the current section
    float lengthEntry = 0;    // ft, the length just entered (0 ends the list)
    float totalLengthFt = 0;  // ft, sum of the section's lengths
    float kffEntry = 0;       // the K/ff value just entered (0 ends the list)
    float totalKff = 0;       // sum of the section's K/ff values
    float specKEntry = 0;     // the specific K value just entered (0 ends the list)
    float totalSpecK = 0;     // sum of the section's specific K values
    float morePipe = 0;       // flag: 0 in the first section of a run, 1 later
    float gpm = 0;            // US gal/min through the section
    float equipHeadFt = 0;    // ft
    float elevChangeFt = 0;   // ft
    float roughnessFt = 0;    // ft, absolute roughness e
    float relRoughness = 0;   // e/D
    float fluidIsWater = 0;   // flag
    float fluidIsOther = 0;   // flag
    float reynolds = 0;
    float densityLbFt3 = 0;    // lb/ft3, weight density
    float viscosityCp = 0;     // cP, absolute viscosity
    float laminar = 0;         // flag
    float invSqrtFfTurb = 0;   // 1/sqrt of the fully turbulent friction factor
    float frictionFactor = 0;  // the iterate of 1/sqrt(f) while solving, then f
    float invSqrtFNext = 0;    // next iterate of 1/sqrt(f)
    float relChange = 0;       // relative change between two iterates
    float kPiping = 0;
    float kFromKff = 0;
    float sectionK = 0;
    float velocityFps = 0;        // ft/s
    float firstVelocityFps = 0;   // ft/s, of the run's first section
    float pipingHeadLossFt = 0;   // ft
    float sectionHeadLossFt = 0;  // ft; the system totals add the velocity head
    float totalHeadLossFt = 0;    // ft, running sum of the section heads
    float totalElevFt = 0;        // ft, running sum of the elevation changes
    float velocityHeadFt = 0;     // ft
    float systemPsi = 0;          // psi
    float pumpEffPct = 0;         // as typed; 0 skips the pumping power
    float motorEffPct = 0;        // as typed
    float horsepower = 0;         // hp
    float kwLoad = 0;             // kW
    float newGpm = 0;             // US gal/min of a re-estimate
    float approxDynHead = 0;      // ft
    float approxPsi = 0;          // psi
    float waterTempF = 0;         // F
    std::string revisionText;     // end of header line 2
    std::string answer;           // the last text answer
    std::string keyText;          // the key read on the help screen
};

extern RunState runState;

// Every number 0, every text empty. Registered with setRunStateReset in one
// place, at the start of runCalculator (run_flow.cpp), so clearAndRestart
// runs it; runCalculator runs it once itself for the start-up reset, which
// initConsole has done before the calculator starts.
void resetRunState();

// The program's calculator: registers the reset, sets the revision text,
// shows the help screen and enters the restart point. Run after initConsole.
[[noreturn]] void runCalculator();

// Run flow.
[[noreturn]] void startRun();  // the restart point
[[noreturn]] void onF10();     // the F10 handler: cursor to row 25, end

// Section entry and fluid properties.
void enterSection();
void enterWaterProperties();
void enterOtherFluidProperties();

// Section hydraulics.
void computeRelativeRoughness();
void computeSection();
void computeVelocity();

// System totals, pumping power and the flow re-estimate.
void showSystemTotals();
void computePumpPower();
void estimateNewFlow();

// Opening help screen.
void showHelpScreen();
void waitForAnyKey();
