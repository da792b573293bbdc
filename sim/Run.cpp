// A simulation run: sets gpsim up (processor, recorders on the watched pins, stimuli, the
// UART feeder), runs it in slices up to the first stop condition, feeds each slice's pin
// edges to the decoders in time order, and reads and checks the variables at the end.
#include "sim/Run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "sim/Gpsim.h"
#include "sim/Lcd.h"
#include "sim/Processors.h"
#include "sim/Serial.h"
#include "sim/Text.h"
#include "sim/Vcd.h"

namespace fs = std::filesystem;

namespace qlx::sim {

// Drives one gpsim session through text commands and turns its answers into a RunResult. Run first
// gathers the options into a list of watched pins, a set-up text, a stimulus script and timed
// actions, then sends them and loops over slices. The decoders refer to pins by their index in the
// shared `watched` list, whose levels carry over from one slice to the next. Times are instruction
// cycles inside, converted with cyclesPerUs where options come in and text goes out. The session
// must outlive the loop, since the variables are read from it at the end. An expectation that is
// not met goes to `failures`, while `fail` ends the run with an error.
std::optional<double> ParseTimeUs(const std::string& text) {
    static const std::regex form(R"(^\s*([0-9]+(?:\.[0-9]*)?)\s*(us|ms|s)\s*$)", std::regex::icase);
    std::smatch m;
    if (!std::regex_match(text, m, form)) return std::nullopt;
    const double value = std::stod(m[1]);
    const std::string unit = Lower(m[2]);
    // "1.5 ms" gives 1500 and "2s" gives 2000000; a number without a unit has been rejected above.
    return unit == "us" ? value : unit == "ms" ? value * 1000 : value * 1e6;
}

namespace {

// At one cycle per microsecond, cycle 12345 prints as "[    12.345 ms]"; the fixed width keeps the
// lines of a run aligned.
std::string Milliseconds(uint64_t cycle, double cyclesPerUs) {
    return Format("[%10.3f ms]", static_cast<double>(cycle) / cyclesPerUs / 1000.0);
}

// The UART's pin from the library's device symbols: QLX_UART_TRIS names the TRIS register
// (TRISB, TRISC, TRISIO), QLX_UART_TX / QLX_UART_RX the bits.
std::optional<Pin> UartPin(const ProgramInfo& info, const char* bitSymbol) {
    const auto tris = info.Number("QLX_UART_TRIS");
    const auto bit = info.Number(bitSymbol);
    if (!tris || !bit) return std::nullopt;
    static const std::regex trisName(R"(^TRIS([A-K])$)");
    for (const auto& [name, value] : info.symbols) {
        std::smatch m;
        const bool port = std::regex_match(name, m, trisName);
        if (!port && name != "TRISIO") continue;
        // QLX_UART_TRIS holds a value and no name, so the port letter comes from the TRISx symbol
        // that has the same value.
        if (info.Number(name) != tris) continue;
        return port ? Pin{Lower(m[1]), static_cast<int>(*bit)} : Pin{"gpio", static_cast<int>(*bit)};
    }
    return std::nullopt;
}

// One pin gpsim records for the decoders.
struct Watched {
    Pin pin;
    // Last digital level read, -1 before the first one. RecordedEdges updates it, so a level that
    // lasts across two slices makes no edge at the border.
    int level = -1;
    bool keep = false;          // traced or written to the VCD file: all edges are kept
    std::vector<Edge> edges;    // kept edges
};

// A serial line being decoded, and the text of its current line for the line-by-line form.
struct SerialLine {
    std::string name;
    // An index into `watched` and not a pointer, because that vector can still grow and move its
    // elements while the other options are read.
    size_t watched = 0;
    SerialDecoder decoder;
    std::string pendingLine;
    // Cycle of the first character of the pending line; it stamps the whole line when that is
    // printed.
    uint64_t pendingCycle = 0;
};

// A timed batch of commands: UART characters to send.
struct Action {
    // The run loop ends a slice at this cycle, so that the commands go out on time and not at the
    // end of a longer slice.
    uint64_t cycle = 0;
    std::string commands;
};

std::string FormatValue(int64_t value, char kind) {
    const auto v = static_cast<long long>(value);
    const auto u = static_cast<unsigned long long>(value);
    if (kind == 'T') return Format("%lld", v);
    // A 'W' value of 300 prints as "300 ($012C)", any kind other than 'T' and 'W' with two hex
    // digits, as in "10 ($0A)".
    return kind == 'W' ? Format("%lld ($%04llX)", v, u) : Format("%lld ($%02llX)", v, u);
}

// A text as a terminal shows it: CR LF, a lone CR and LF are all line ends, and the line ends
// at the end of the text do not count.
std::string LineText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // "A\r\nB\r" becomes "A\nB": the LF after a CR is swallowed, and the line end left at the
        // end is dropped below.
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Where two texts part, shown on one line each with the control characters escaped.
std::string TextDiff(const std::string& what, const std::string& expected, const std::string& got) {
    size_t at = 0;
    while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
    // Both windows start at the same place, up to 30 characters before the difference, so the
    // common part lines up in the two printed lines.
    const size_t from = at > 30 ? at - 30 : 0;
    auto window = [&](const std::string& s) {
        const std::string piece = from < s.size() ? s.substr(from, 70) : std::string();
        return std::string(from ? "..." : "") + "\"" + Escape(piece) + "\"" + (from + 70 < s.size() ? "..." : "");
    };
    // Counts the leading "...", the opening quote and the escaped common part. With a difference
    // at index 40 and no escapes, the window starts at 10 and the caret is indented by 3 + 1 + 30
    // = 34. Escaping must be counted, because a control character takes more than one column.
    const size_t caret = (from ? 3 : 0) + 1 + Escape(expected.substr(from, at - from)).size();
    std::ostringstream d;
    d << what << " differs at character " << at + 1 << " (" << got.size() << " received, " << expected.size()
      << " expected):\n  expected: " << window(expected) << "\n  received: " << window(got) << "\n            "
      << std::string(caret, ' ') << "^";
    return d.str();
}

}  // namespace

// Pins, labels and LCD wiring are resolved before gpsim is first called, so a wrong one costs no
// simulation. The names of --show and --expect are resolved only after the loop, so a wrong one
// there turns a finished simulation into an error, with its live output already written.
RunResult Run(const ProgramInfo& info, const RunOptions& options, const std::string& workDir, const RunOutput& out) {
    RunResult r;
    auto fail = [&](const std::string& message) {
        r.ok = false;
        r.error = message;
        return r;
    };
    const double cyclesPerUs = info.CyclesPerUs();

    // The pins to record, each once however many decoders read it.
    std::vector<Watched> watched;
    // Returns the index of the pin's single entry. `keep` is only ever raised, so a pin that is
    // both decoded and traced keeps its edges whichever option asks first.
    auto watch = [&](const Pin& pin, bool keep) {
        for (size_t i = 0; i < watched.size(); ++i)
            if (watched[i].pin == pin) {
                watched[i].keep = watched[i].keep || keep;
                return i;
            }
        watched.push_back({pin, -1, keep, {}});
        return watched.size() - 1;
    };
    auto resolvePin = [&](const std::string& text, std::string* error) -> std::optional<Pin> {
        const auto pin = ResolvePin(info.symbols, text);
        if (!pin) *error = "unknown pin " + text + " (write RB0, PORTB.0, GP2 or a bit alias of the program)";
        return pin;
    };

    std::string error;
    std::vector<SerialLine> lines;
    for (const SerialWatch& s : options.serial) {
        const auto pin = resolvePin(s.pin, &error);
        if (!pin) return fail("--serial: " + error);
        // A baud of 0 stands for none given: then QLX_DBG_BAUD counts, then DEBUG_BAUD, then 2400.
        const int baud = s.baud ? s.baud : static_cast<int>(info.Number("QLX_DBG_BAUD").value_or(info.Number("DEBUG_BAUD").value_or(2400)));
        // The decoder gets the bit time in cycles: at one cycle per microsecond, 2400 baud is
        // about 416.7 cycles per bit.
        lines.push_back({pin->Text(), watch(*pin, false), SerialDecoder(cyclesPerUs * 1e6 / baud, s.inverted, false, s.format), {}, 0});
    }
    if (options.uart) {
        const auto tx = UartPin(info, "QLX_UART_TX");
        if (!tx) return fail("--uart: the program's device has no UART");
        // `options.uart` can be set and still hold 0, the case without a rate; the rate then comes
        // from the program's symbols, or is 2400.
        const int baud = *options.uart ? *options.uart
                                       : static_cast<int>(info.Number("QLX_HSER_BAUD").value_or(info.Number("HSER_BAUD").value_or(2400)));
        lines.push_back({"UART", watch(*tx, false), SerialDecoder(cyclesPerUs * 1e6 / baud, false, false), {}, 0});
    }
    std::optional<LcdDecoder> lcd;
    std::vector<size_t> lcdWatched;
    if (options.lcd) {
        const auto wiring = LcdWiring::FromSymbols(info.symbols);
        if (!wiring) return fail("--lcd: the program has no LCDOUT (its listing names no LCD pins)");
        // Goes through `watch` like the rest, so an LCD line that is also traced or decoded still
        // has one recorder.
        for (const Pin& p : wiring->Pins()) lcdWatched.push_back(watch(p, false));
        lcd.emplace(*wiring, options.lcdColumns, options.lcdRows);
    }
    std::vector<size_t> traced;
    for (const std::string& t : options.trace) {
        const auto pin = resolvePin(t, &error);
        if (!pin) return fail("--trace: " + error);
        traced.push_back(watch(*pin, true));
    }

    // What drives pins: stimuli from --pin and --send-serial, the usart module for --send-uart.
    std::map<Pin, std::vector<std::string>> attached;  // pin -> what its node connects
    std::string setup, stimulusScript;
    std::vector<Action> actions;
    int stimuli = 0;
    auto stimulus = [&](const Pin& pin, int initial, const std::vector<Edge>& edges) {
        const std::string name = "qs" + std::to_string(++stimuli);
        std::string points;
        // Edges {100, 1} and {200, 0} become "100, 1, 200, 0", cycle and level by turns.
        for (const Edge& e : edges)
            points += (points.empty() ? "" : ", ") + std::to_string(e.cycle) + ", " + std::to_string(e.level);
        if (points.empty()) points = "1, " + std::to_string(initial);  // gpsim wants one point at least
        stimulusScript += "stimulus asynchronous_stimulus\ninitial_state " + std::to_string(initial) + "\nstart_cycle 0\n{ " +
                    points + " }\nname " + name + "\nend\n";
        // Only noted here. The nodes are written once all sources and recorders are known, so that
        // everything on one pin shares one node.
        attached[pin].push_back(name);
    };
    // Shared by --pin, --send-serial and --send-uart, so a pin claimed by two different options is
    // refused just like one given twice to the same option.
    std::set<Pin> driven;
    for (const PinDrive& d : options.drives) {
        const auto pin = resolvePin(d.pin, &error);
        if (!pin) return fail("--pin: " + error);
        if (!driven.insert(*pin).second) return fail("--pin: " + pin->Text() + " is driven twice");
        std::vector<std::pair<double, int>> levels = d.levels;
        // Works on a copy, since the options are const. The stable sort keeps levels given for the
        // same time in the order they were written.
        std::stable_sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Before its first time the pin has the other level, so "1@10ms" is a rising edge.
        int initial = levels.empty() ? 0 : 1 - levels.front().second;
        std::vector<Edge> edges;
        for (const auto& [us, level] : levels) {
            const auto cycle = static_cast<uint64_t>(std::llround(us * cyclesPerUs));
            // A level at cycle 0 is a starting state and no edge: at one cycle per microsecond,
            // level 0 at 0 ms and level 1 at 5 ms start the pin low and raise it at cycle 5000.
            if (cycle == 0) {
                initial = level;
                continue;
            }
            edges.push_back({cycle, level});
        }
        stimulus(*pin, initial, edges);
    }
    int uarts = 0;
    for (const SerialSend& s : options.sends) {
        const auto start = static_cast<uint64_t>(std::llround(s.atUs * cyclesPerUs));
        if (!s.pin.empty()) {
            const auto pin = resolvePin(s.pin, &error);
            if (!pin) return fail("--send-serial: " + error);
            if (!driven.insert(*pin).second) return fail("--send-serial: " + pin->Text() + " is driven twice");
            const int baud = s.baud ? s.baud : 2400;
            // The starting state is the idle level of the line, 1 or, when inverted, 0, so that
            // the first start bit shows as an edge.
            stimulus(*pin, s.inverted ? 0 : 1, SerialEdges(s.text, cyclesPerUs * 1e6 / baud, s.inverted, start, s.format));
            continue;
        }
        const auto rx = UartPin(info, "QLX_UART_RX");
        if (!rx) return fail("--send-uart: the program's device has no UART");
        const int baud = s.baud ? s.baud
                                : static_cast<int>(info.Number("QLX_HSER_BAUD").value_or(info.Number("HSER_BAUD").value_or(2400)));
        const std::string u = "qu" + std::to_string(++uarts);
        // Only the first --send-uart loads the module and claims the pin; later ones add
        // characters to it, which is why the commands below name qu1 outright.
        if (uarts == 1) {
            if (!driven.insert(*rx).second) return fail("--send-uart: " + rx->Text() + " is driven twice");
            setup += "module load usart " + u + "\n" + u + ".txbaud = " + std::to_string(baud) + "\n";
            attached[*rx].push_back(u + ".TXPIN");
        }
        // The usart module queues what it is given and sends it back to back.
        std::string commands;
        // The cast keeps bytes above 127 positive: 0xE9 is sent as 233 whether or not char is
        // signed.
        for (char c : s.text) commands += "qu1.tx = " + std::to_string(static_cast<unsigned char>(c)) + "\n";
        actions.push_back({start, commands});
    }
    // The loop walks the actions with one index, so they must be in time order. Batches for the
    // same cycle keep their command-line order.
    std::stable_sort(actions.begin(), actions.end(), [](const Action& a, const Action& b) { return a.cycle < b.cycle; });

    // Stop conditions.
    std::optional<int> untilAddress;
    if (!options.until.empty()) {
        untilAddress = info.LabelAddress(options.until);
        if (!untilAddress) return fail("--until: no label " + options.until + " in the program");
    }
    uint64_t stopCycle = UINT64_MAX;
    std::string stopText;
    if (options.ms) {
        stopCycle = static_cast<uint64_t>(std::llround(*options.ms * 1000 * cyclesPerUs));
        stopText = Format("%g ms", *options.ms);
    }
    // The earlier stop wins and brings its own text: --ms 5 with --cycles 3000, at one cycle per
    // microsecond, stops at cycle 3000 and not at 5000.
    if (options.cycles && *options.cycles < stopCycle) {
        stopCycle = *options.cycles;
        stopText = std::to_string(*options.cycles) + " cycles";
    }
    bool byLimit = false;
    // Also bounds a run that has only --until, which would otherwise never end if the label is not
    // reached.
    if (!options.ms && !options.cycles) {
        stopCycle = static_cast<uint64_t>(std::llround(options.limitMs * 1000 * cyclesPerUs));
        byLimit = true;
    }

    // gpsim.
    const std::vector<std::string> processors = GpsimProcessors();
    if (processors.empty()) return fail("gpsim cannot be run (is it installed?)");
    if (!IsSimulated(info.device, processors)) {
        std::string list;
        for (const std::string& p : ClosestParts(info.device, processors)) list += (list.empty() ? "" : ", ") + p;
        return fail("gpsim does not simulate the " + info.device + "; the closest parts it has: " + list);
    }
    const fs::path cod = fs::absolute(info.codFile);
    auto session = GpsimSession::Start(workDir, &error);
    if (!session) return fail(error);
    std::string loading;
    const std::string processor = GpsimName(info.device);
    // True for the 16F84A, which gpsim knows as p16f84.
    if (processor != "p" + Lower(info.device)) {
        // gpsim does not find this processor from the .COD: it is selected first, and then gpsim
        // reads a file as a .COD only under a lower-case ".cod" extension.
        const fs::path copy = fs::path(workDir) / (cod.stem().string() + ".cod");
        std::error_code ec;
        fs::copy_file(cod, copy, fs::copy_options::overwrite_existing, ec);
        loading = "processor " + processor + "\nload " + copy.string() + "\n";
    } else {
        loading = "load " + cod.string() + "\n";
    }
    const std::string loaded = session->Command(loading);
    // The program counter is asked for as well, so that a load which printed no error but left no
    // processor of this name is caught here and not in the middle of the set-up.
    if (loaded.find("***ERROR") != std::string::npos || loaded.find("QLX: gpsim") != std::string::npos ||
        session->Command(processor + ".pc").find("***ERROR") != std::string::npos)
        return fail("gpsim cannot load " + cod.string() + ":\n" + loaded);

    // gpsim 0.31 keeps 19 characters of a FileRecorder's file name: short names, relative to
    // its current directory (the work directory).
    auto recorderFile = [&](size_t i, int slice) { return "r" + std::to_string(i) + "_" + std::to_string(slice); };
    // Goes in front of the text gathered so far, because a "module load usart" from --send-uart
    // needs the library first. The frequency is in Hz: 4 MHz is written as 4000000.
    setup = "module library libgpsim_modules.so.0\nfrequency " + std::to_string(std::llround(info.oscMHz * 1e6)) + "\n" + setup;
    for (size_t i = 0; i < watched.size(); ++i) {
        const std::string fr = "qr" + std::to_string(i);
        setup += "module load FileRecorder " + fr + "\n";
        // Recorders join the same lists as the stimuli, so a driven pin can be watched too.
        attached[watched[i].pin].push_back(fr + ".pin");
    }
    // One node per pin joins its sources and its recorder: a driven and watched RB0 gives "attach
    // qn_portb0 portb0 qs1 qr0.pin".
    for (const auto& [pin, items] : attached) {
        std::string node = "qn_" + pin.GpsimName();
        setup += "node " + node + "\nattach " + node + " " + pin.GpsimName();
        for (const std::string& item : items) setup += " " + item;
        setup += "\n";
    }
    for (size_t i = 0; i < watched.size(); ++i)
        setup += "qr" + std::to_string(i) + ".digital = true\nqr" + std::to_string(i) + ".file = \"" + recorderFile(i, 0) + "\"\n";
    if (untilAddress) setup += "break e " + std::to_string(*untilAddress) + "\n";
    if (!stimulusScript.empty()) {
        // A stimulus block spans lines, which gpsim reads only from a script file.
        std::ofstream(fs::path(workDir) / "stimuli.stc") << stimulusScript;
        // Loaded ahead of the rest, since the attach lines name the stimuli defined in it. The
        // temporary stream above has closed by now, so the script is completely written.
        setup = "load stimuli.stc\n" + setup;
    }
    const std::string setupOut = session->Command(setup);
    if (setupOut.find("***ERROR") != std::string::npos || !session->Alive())
        return fail("gpsim refused the set-up:\n" + setupOut);

    // Output of the decoders, in time order within each slice.
    const bool rawText = lines.size() == 1 && !lcd && traced.empty();
    // The rows as last printed; comparing with them lets lcdChanged print only the rows that
    // differ.
    std::vector<std::string> lcdShown = lcd ? lcd->Lines() : std::vector<std::string>{};
    auto lcdChanged = [&](uint64_t cycle) {
        const std::vector<std::string> now = lcd->Lines();
        for (size_t row = 0; row < now.size(); ++row)
            if (now[row] != lcdShown[row] && out.text)
                out.text(Milliseconds(cycle, cyclesPerUs) + " LCD " + std::to_string(row + 1) + ": " + now[row] + "\n");
        lcdShown = now;
    };
    auto serialChar = [&](SerialLine& line, const SerialFrame& f) {
        const char c = static_cast<char>(f.byte);
        // Characters of all serial lines collect here in the order they are decoded, before any
        // question of display, so --expect-serial works without a text callback too.
        r.serialText += c;
        // The character has already been appended, so the size of serialText is its position
        // counted from 1.
        if (f.parityError) {
            std::ostringstream what;
            what << line.name << ": parity error in character " << r.serialText.size() << " (\""
                 << Escape(std::string(1, c)) << "\") at " << std::fixed << std::setprecision(3)
                 << static_cast<double>(f.cycle) / cyclesPerUs / 1000.0 << " ms";
            r.parityErrors.push_back(what.str());
        }
        if (!out.text) return;
        // A lone serial line, with no LCD and no trace beside it, is passed on character by
        // character. Otherwise characters are held until LF and printed with time and name, so
        // that mixed output stays readable.
        if (rawText) return out.text(std::string(1, c));
        if (line.pendingLine.empty()) line.pendingCycle = f.cycle;
        if (c == '\n') {
            out.text(Milliseconds(line.pendingCycle, cyclesPerUs) + " " + line.name + ": " + Escape(line.pendingLine) + "\n");
            line.pendingLine.clear();
        } else if (c != '\r') {
            line.pendingLine += c;
        }
    };

    uint64_t now = 0;
    int slice = 0;
    uint64_t sliceCycles = 500000;
    size_t nextAction = 0;
    bool labelHit = false;
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        // Sends what is due before running on, so text for cycle 0 is queued before the first
        // instruction. Several batches can fall due together.
        while (nextAction < actions.size() && actions[nextAction].cycle <= now)
            session->Command(actions[nextAction++].commands);
        // The nearest of three cycles ends the slice: from 0, with slices of 500000, a stop at
        // 5000000 and an action at 20000, the target is 20000.
        uint64_t target = std::min(stopCycle, now + sliceCycles);
        if (nextAction < actions.size()) target = std::min(target, actions[nextAction].cycle);
        const auto sliceStart = std::chrono::steady_clock::now();
        // When the stop is at cycle 0 there is nothing to run, and only the counter is read.
        std::string ran = target > now ? session->Command("break c " + std::to_string(target) + "\nrun\ncycles")
                                       : session->Command("cycles");
        if (!session->Alive() || ran.find("***ERROR") != std::string::npos)
            return fail("gpsim stopped:\n" + ran);
        static const std::regex cyclesLine(R"((?:^|\n)(\d+) = 0x[0-9A-Fa-f]+\n)");
        std::smatch m;
        std::string::const_iterator from = ran.cbegin();
        uint64_t reached = now;
        // The last match counts, because "cycles" is the last command and the output of the run
        // comes before its answer. With no match at all, `now` stays where it was.
        while (std::regex_search(from, ran.cend(), m, cyclesLine)) {
            reached = std::stoull(m[1]);
            from = m[0].second;
        }
        now = reached;
        labelHit = ran.find("Hit a Breakpoint!") != std::string::npos;

        // Close this slice's recorder files and read them; the next slice writes new ones.
        ++slice;
        std::string rotate;
        for (size_t i = 0; i < watched.size(); ++i)
            rotate += "qr" + std::to_string(i) + ".file = \"" + recorderFile(i, slice) + "\"\n";
        if (!rotate.empty()) session->Command(rotate);
        struct Event {
            uint64_t cycle;
            bool isE;  // LCD enable edges go after the other edges of their cycle
            size_t watched;
            Edge edge;
        };
        std::vector<Event> events;
        for (size_t i = 0; i < watched.size(); ++i) {
            // `slice` has already moved on, so slice - 1 is the file just closed; the files of
            // slice 0 were named in the set-up.
            const std::string file = (fs::path(workDir) / recorderFile(i, slice - 1)).string();
            const std::vector<Edge> edges = RecordedEdges(ReadWholeFile(file).value_or(""), &watched[i].level);
            std::error_code ec;
            // Deleted once read, so a long run does not fill the work directory with recorder
            // files.
            fs::remove(file, ec);
            const bool isE = lcd && watched[i].pin == LcdWiring::FromSymbols(info.symbols)->e;
            for (const Edge& e : edges) events.push_back({e.cycle, isE, i, e});
            if (watched[i].keep) watched[i].edges.insert(watched[i].edges.end(), edges.begin(), edges.end());
        }
        // A port write can change the LCD's data lines and its enable line in the same cycle, and
        // the decoder must see the data first. False sorts before true, so the enable edge comes
        // last.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.cycle != b.cycle ? a.cycle < b.cycle : a.isE < b.isE;
        });
        size_t lcdBytes = lcd ? lcd->Bytes().size() : 0;
        for (const Event& ev : events) {
            // Does not stop at the first match: two --serial options can read the same pin with
            // different settings, and both need the edge.
            for (SerialLine& line : lines) {
                if (line.watched != ev.watched) continue;
                line.decoder.Feed(ev.edge);
                // Taken after each edge and not once per slice, so characters of several lines
                // come out interleaved by time.
                for (const SerialFrame& f : line.decoder.Take()) serialChar(line, f);
            }
            if (lcd && std::find(lcdWatched.begin(), lcdWatched.end(), ev.watched) != lcdWatched.end()) {
                lcd->Feed(watched[ev.watched].pin, ev.edge);
                if (lcd->Bytes().size() != lcdBytes) {
                    lcdBytes = lcd->Bytes().size();
                    // Characters alone do not print the screen; the next command byte does, or the
                    // end of the slice. A text written letter by letter thus shows as one change
                    // instead of a line for each letter.
                    if (lcd->Bytes().back().rs == 0) lcdChanged(ev.cycle);
                }
            }
            if (std::find(traced.begin(), traced.end(), ev.watched) != traced.end() && out.text) {
                out.text(Format("%14.3f us  %s %d\n", static_cast<double>(ev.cycle) / cyclesPerUs,
                                watched[ev.watched].pin.Text().c_str(), ev.edge.level));
            }
        }
        for (SerialLine& line : lines) {
            // A character whose last bits equal the idle level makes no further edge, so the
            // decoder is told at the end of each slice how far time has gone.
            line.decoder.Finish(now);
            for (const SerialFrame& f : line.decoder.Take()) serialChar(line, f);
        }
        if (lcd) lcdChanged(now);

        if (out.progress && std::chrono::steady_clock::now() - started > std::chrono::seconds(2)) {
            out.status(Format("\rqlx-sim: %.1f ms simulated", static_cast<double>(now) / cyclesPerUs / 1000));
        }
        // Tested only after the slice's edges have been decoded, so the output of the last slice
        // is not lost.
        if (labelHit || now >= stopCycle) break;
        // Slices of about a quarter second of wall time keep the output flowing.
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - sliceStart).count();
        if (target - now == 0 && wall > 0) {
            const double rate = static_cast<double>(sliceCycles) / wall;
            // A full slice of 500000 cycles that took 0.1 s makes the next one 1250000. The clamp
            // keeps a single very slow or very quick slice from pushing the length to an extreme.
            sliceCycles = static_cast<uint64_t>(std::clamp(rate / 4, 100000.0, 50000000.0));
        }
    }
    r.endCycle = now;
    // A last line without LF is still pending here and would otherwise never be shown.
    for (SerialLine& line : lines)
        if (!line.pendingLine.empty() && out.text)
            out.text(Milliseconds(line.pendingCycle, cyclesPerUs) + " " + line.name + ": " + Escape(line.pendingLine) + "\n");
    // Raw text may stop in the middle of a line; this lets whatever is printed next start on its
    // own.
    if (rawText && out.text && !r.serialText.empty() && r.serialText.back() != '\n') out.text("\n");

    const std::string at = Format("%.3f ms (%llu cycles)", static_cast<double>(now) / cyclesPerUs / 1000,
                                  static_cast<unsigned long long>(now));
    // Asked first, so a label reached on the very last cycle counts as reached and not as missed.
    if (labelHit) {
        r.stopReason = "reached label " + options.until + " at " + at;
    } else if (byLimit) {
        r.limitHit = true;
        // Set only when a label was asked for; it turns the stop reason into a failure at the end.
        r.untilMissed = untilAddress.has_value();
        r.stopReason = std::string(untilAddress ? "label " + options.until + " not reached: " : "") +
                       "stopped at the default limit of " + Format("%g ms", options.limitMs) +
                       " of simulated time (give --ms, --cycles or --until)";
    } else {
        r.untilMissed = untilAddress.has_value();
        r.stopReason = std::string(untilAddress ? "label " + options.until + " not reached: " : "") + "stopped after " +
                       stopText + " at " + at;
    }
    if (lcd) r.lcdLines = lcd->Lines();

    if (!options.vcd.empty()) {
        std::vector<PinTrace> traces;
        // Only traced pins were watched with `keep`, so only they have their edges from the whole
        // run.
        for (size_t i : traced) traces.push_back({watched[i].pin, watched[i].edges});
        std::ofstream vcd(options.vcd, std::ios::binary);
        // The scale is nanoseconds per cycle: 1000 at one cycle per microsecond, 200 at five.
        vcd << VcdText(traces, 1000.0 / cyclesPerUs, now);
        // Tested after writing, so a file that could not be opened is caught along with a failed
        // write.
        if (!vcd) return fail("cannot write " + options.vcd);
    }

    // Variables: their bytes read from the register file by absolute address, whatever bank.
    auto readBytes = [&](int address, int count) {
        std::string commands;
        for (int i = 0; i < count; ++i) {
            commands += Format("%s.ramData[0x%X]\n", processor.c_str(), address + i);
        }
        const std::string text = session->Command(commands);
        static const std::regex read(R"(ramData\[\$([0-9a-fA-F]+)\] = \$([0-9a-fA-F]+))");
        // Answers are matched by the address they repeat and not by position, so a byte gpsim did
        // not report is simply absent and the caller can tell.
        std::map<int, int> bytes;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), read); it != std::sregex_iterator(); ++it)
            bytes[std::stoi((*it)[1], nullptr, 16)] = std::stoi((*it)[2], nullptr, 16);
        return bytes;
    };
    auto valueOf = [&](const Variable& v) -> std::optional<int64_t> {
        const auto bytes = readBytes(v.at.address, v.kind == 'W' ? 2 : 1);
        const auto lo = bytes.find(v.at.address);
        if (lo == bytes.end()) return std::nullopt;
        // A bit of -1 means that no bit is named, and bit 0 is read.
        if (v.kind == 'T') return (lo->second >> (v.at.bit < 0 ? 0 : v.at.bit)) & 1;
        if (v.kind == 'B') return lo->second;
        const auto hi = bytes.find(v.at.address + 1);
        if (hi == bytes.end()) return std::nullopt;
        // Words lie low byte first: 0x2C followed by 0x01 gives 0x012C, which is 300.
        return lo->second | hi->second << 8;
    };
    for (const std::string& name : options.show) {
        const auto ref = ParseVariableRef(name);
        if (!ref) return fail("--show: " + name + " is no variable name");
        const auto v = info.Resolve(*ref, &error);
        if (!v) return fail("--show: " + error);
        std::string text;
        // An array named without an index is read element by element and shown as "[1, 2, 3]". An
        // element that cannot be read becomes "?", whereas a single variable that cannot be read
        // ends the run with an error.
        if (v->count > 0 && ref->index < 0) {
            for (int i = 0; i < v->count; ++i) {
                const auto e = info.Resolve({ref->name, i}, &error);
                const auto value = e ? valueOf(*e) : std::nullopt;
                text += (i ? ", " : "[") + (value ? std::to_string(*value) : std::string("?"));
            }
            text += "]";
        } else {
            const auto value = valueOf(*v);
            if (!value) return fail("gpsim did not read " + v->name);
            text = FormatValue(*value, v->kind);
            if (!v->kindKnown) text += " (a byte: the .ASM file has no declaration comment for it)";
        }
        r.shown.emplace_back(v->name, text);
    }

    for (const VarExpect& e : options.expects) {
        const auto ref = ParseVariableRef(e.ref);
        if (!ref) return fail("--expect: " + e.ref + " is no variable name");
        const auto v = info.Resolve(*ref, &error);
        if (!v) return fail("--expect: " + error);
        if (v->count > 0) return fail("--expect: " + v->name + " is an array: name one element, " + v->name + "[0]");
        const auto value = valueOf(*v);
        if (!value) return fail("gpsim did not read " + v->name);
        const int64_t mask = v->kind == 'T' ? 1 : v->kind == 'W' ? 0xFFFF : 0xFF;
        // The range is tested besides the masked value, because the mask alone would let an
        // expected 256 pass for a byte that holds 0.
        if (*value != (e.value & mask) || e.value < 0 || e.value > mask)
            r.failures.push_back(v->name + ": expected " + std::to_string(e.value) + ", got " + FormatValue(*value, v->kind));
    }
    if (options.expectSerial && LineText(*options.expectSerial) != LineText(r.serialText))
        r.failures.push_back(TextDiff("serial text", *options.expectSerial, r.serialText));
    // A character with a wrong parity bit is no character received right.
    if (options.expectSerial)
        for (const std::string& e : r.parityErrors) r.failures.push_back(e);
    if (options.expectLcd) {
        // Empty rows at the bottom do not count: the rows "Hello" and "" match an expected
        // "Hello", with or without a line end after it.
        std::vector<std::string> screen = r.lcdLines;
        while (!screen.empty() && screen.back().empty()) screen.pop_back();
        std::string got;
        for (size_t i = 0; i < screen.size(); ++i) got += (i ? "\n" : "") + screen[i];
        std::string expected = *options.expectLcd;
        while (!expected.empty() && expected.back() == '\n') expected.pop_back();
        if (!lcd) r.failures.push_back("--expect-lcd needs --lcd");
        else if (expected != got) r.failures.push_back(TextDiff("LCD screen", expected, got));
    }
    if (r.untilMissed) r.failures.push_back(r.stopReason);
    r.ok = true;
    return r;
}

}  // namespace qlx::sim
