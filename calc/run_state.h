// The calculator's state, `runState()`, the run it belongs to, and the
// operations of its dialogue (the --record snapshots are elsewhere:
// files/run_recording.h).
//
// Every operation takes no argument and returns nothing; they all work on
// the one record `runState()` of the current run. Numbers are stored as
// floats (the four flags hold 0 or 1); formulas are evaluated at extended
// precision (calc/numeric.h).
#pragma once

#include <string>

#include "calc/friction_law.h"
#include "calc/run_moments.h"

class RunObserver;

// The calculator's state in a run. Four of its fields, densityLbFt3,
// viscosityCp, fluidIsWater and fluidIsOther, are the fluid's properties,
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

// One run of the calculator, made by the runner (or a test) for the run and
// dropped at its end: the record, the moment counter of calc/run_moments.h,
// the friction law it computes with (--friction), and the observer told of
// each moment (nullptr: no one). A second run starts from a fresh one.
struct Run {
    explicit Run(RunObserver* observer = nullptr, FrictionLaw friction = FrictionLaw::kOnePass)
        : friction(friction), observer(observer) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    RunState state;
    int section = 0;  // 0: no section entered yet
    RunMoment lastMoment = RunMoment::kSectionStarts;
    FrictionLaw friction;
    RunObserver* const observer;
};

// The current run, made current by a CurrentRun scope for the run's length
// (the one pointer of the calculator; only CurrentRun sets it).
extern Run* currentRunPointer;
inline Run* currentRun() { return currentRunPointer; }
inline RunState& runState() { return currentRunPointer->state; }

class CurrentRun {
public:
    explicit CurrentRun(Run& run) : previous_(currentRunPointer) { currentRunPointer = &run; }
    ~CurrentRun() { currentRunPointer = previous_; }
    CurrentRun(const CurrentRun&) = delete;
    CurrentRun& operator=(const CurrentRun&) = delete;

private:
    Run* previous_;
};

// Every number of the current run's record 0, every text empty: the reset
// the console is made with (console/console_state.h), which clearAndRestart
// and the start-of-program reset of initConsole run.
void resetRunState();

// The program's calculator: sets the revision text, shows the help screen
// and enters the restart point. Run after initConsole.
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
