// One simulation run of a compiled program: what to watch, feed and check (the options of
// qlx-sim and the keys of a .test case), and the run itself, driven slice by slice through a
// gpsim session with the decoders fed from FileRecorder files as it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/Pins.h"
#include "sim/Serial.h"
#include "sim/Symbols.h"

namespace qlx::sim {

// A software serial line to decode: --serial PIN[:BAUD[:MODE]].
struct SerialWatch {
    std::string pin;       // as the user wrote it
    int baud = 0;          // 0: the program's DEBUG_BAUD, else 2400 (the library's default)
    bool inverted = false;
    SerialFormat format;   // 8N1, or 7E1 for SEROUT2's parity mode
};

// Text sent to the program: over the UART (--send-uart) or on a pin (--send-serial).
struct SerialSend {
    std::string pin;       // empty: the UART's RX pin
    int baud = 0;          // 0 for the UART: the program's HSER_BAUD
    bool inverted = false;
    SerialFormat format;
    std::string text;
    double atUs = 1000;    // when the first start bit goes out
};

// Levels a pin is driven to at times: --pin RB0=1@10ms,0@20ms.
struct PinDrive {
    std::string pin;
    std::vector<std::pair<double, int>> levels;  // (microseconds, level)
};

struct VarExpect {
    std::string ref;   // NAME or NAME[i]
    int64_t value = 0;
};

struct RunOptions {
    std::optional<double> ms;
    std::optional<uint64_t> cycles;
    std::string until;                  // a BASIC label
    double limitMs = 10000;             // when none of the three is reached first
    std::vector<SerialWatch> serial;
    std::optional<int> uart;            // --uart: 0 = the program's HSER_BAUD
    bool lcd = false;
    int lcdColumns = 16, lcdRows = 2;
    std::vector<std::string> trace;
    std::string vcd;
    std::vector<SerialSend> sends;
    std::vector<PinDrive> drives;
    std::vector<std::string> show;
    std::vector<VarExpect> expects;
    std::optional<std::string> expectSerial, expectLcd;

    bool HasExpectations() const { return !expects.empty() || expectSerial || expectLcd; }
};

// Where a run's output goes: text as it happens (stdout of qlx-sim), status lines and
// progress (stderr). A test run collects instead of printing.
struct RunOutput {
    std::function<void(const std::string&)> text;
    std::function<void(const std::string&)> status;
    bool progress = false;  // show the simulated time reached (a terminal is watching)
};

struct RunResult {
    bool ok = false;              // the simulation ran (errors in `error` otherwise)
    std::string error;
    std::string stopReason;       // "label done reached", "100 ms", ...
    bool limitHit = false;        // stopped by the default limit
    bool untilMissed = false;     // --until was given and not reached
    uint64_t endCycle = 0;
    std::string serialText;       // every decoded serial and UART character, in time order
    std::vector<std::string> lcdLines;  // the final screen
    std::vector<std::pair<std::string, std::string>> shown;  // name, value text
    std::vector<std::string> failures;  // one diff per expectation that does not hold
    std::vector<std::string> parityErrors;  // a line per character with a wrong parity bit
};

// Parses a time: "10ms", "250us", "1.5s". nullopt without a known unit.
std::optional<double> ParseTimeUs(const std::string& text);

// Runs the program `info` describes; `workDir` takes the recorder files.
RunResult Run(const ProgramInfo& info, const RunOptions& options, const std::string& workDir, const RunOutput& out);

}  // namespace qlx::sim
