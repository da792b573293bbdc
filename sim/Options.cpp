// Parsing the options of qlx-sim.
#include "sim/Options.h"

#include <regex>

#include "sim/Text.h"

namespace qlx::sim {

namespace {

// "@20ms:hello" -> 20000 us and "hello"; a text without the prefix starts at 1 ms, when the
// program has had time to set its pins up.
bool SplitTimedText(const std::string& raw, SerialSend* send, std::string* error) {
    // Set before the prefix is looked at, so a text without @ keeps this default and one with a
    // valid time replaces it below.
    send->atUs = 1000;
    // An empty text is accepted and is sent as nothing. A text that really begins with @ has to
    // carry a time as well: "@1ms:@home" gives 1000 us and "@home".
    if (raw.empty() || raw[0] != '@') {
        send->text = Unescape(raw);
        return true;
    }
    // The first colon ends the time, so later colons stay in the text. In "@20ms:hello" the colon
    // is at 5, the time is the 4 characters from 1, and the text starts at 6.
    const size_t colon = raw.find(':');
    const auto at = colon == std::string::npos ? std::nullopt : ParseTimeUs(raw.substr(1, colon - 1));
    // One test for two failures: no colon at all, or something before it that is not a time.
    if (!at) {
        *error = "a text starting with @ needs a time and a colon: @20ms:TEXT";
        return false;
    }
    send->atUs = *at;
    send->text = Unescape(raw.substr(colon + 1));
    return true;
}

// A line's mode: its level, true / T / 0 (idle high) or inverted / N / I / 1 (idle low), then
// maybe its frame, 8N (the default) or 7E (SEROUT2's parity mode), 7O, 8E, 8O: "T", "N7E", "7E".
struct LineMode {
    bool inverted = false;
    // Keeps its own defaults when the mode names only a level, as "N" does.
    SerialFormat format;
};
const char* const kModeHelp = "the mode is T (true, idle high) or N (inverted, idle low), maybe followed by 7E "
                              "(7 data bits, even parity) or another frame of 7 or 8 bits and N, E or O parity";

// Returns nullopt for anything but a level, a frame or a level directly followed by a frame. "N7E"
// gives inverted, 7 data bits and even parity; "7E" alone gives the same frame, not inverted.
std::optional<LineMode> ParseMode(const std::string& text) {
    static const std::regex form(R"(^(t|true|0|n|i|inverted|1)?(?:([78])([neo]))?$)");
    const std::string m = Lower(Trim(text));
    std::smatch parts;
    // Both groups of the pattern are optional, so it would match an empty text; that is refused
    // here first.
    if (m.empty() || !std::regex_match(m, parts, form)) return std::nullopt;
    LineMode mode;
    // A group that took no part in the match reads as an empty string, which leaves the line not
    // inverted.
    const std::string level = parts[1];
    mode.inverted = level == "n" || level == "i" || level == "inverted" || level == "1";
    // Data bits and parity sit in one optional group, so when the digit matched, the parity letter
    // did too and can be read without a check of its own.
    if (parts[2].matched) {
        mode.format.dataBits = std::stoi(parts[2]);
        const char p = parts[3].str()[0];
        mode.format.parity = p == 'e' ? Parity::Even : p == 'o' ? Parity::Odd : Parity::None;
    }
    return mode;
}

// The range is checked before the conversion, so the result always fits an int and is never 0, the
// value that --uart stores when no rate is given.
std::optional<int> ParseBaud(const std::string& text) {
    const auto v = ParseNumber(text);
    if (!v || *v < 50 || *v > 1000000) return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace

// For these names ParseCommandLine does not take the next argument as the value. A value must be
// attached, as in --uart:9600; in "--uart 9600" the 9600 would be read as the program.
bool IsFlag(const std::string& name) { return name == "uart" || name == "lcd"; }

// Applies one option to `o`. Options that fill a list add to it when repeated, while the others
// overwrite the earlier value. On false, `error` is set and `o` may already be partly changed, so
// the caller should drop it.
bool ApplyOption(RunOptions& o, const std::string& name, const std::string& value, std::string* error) {
    // Returns false so that a branch can report and leave in one statement. `why` may refer to
    // *error itself: the whole message is built before it is assigned.
    auto bad = [&](const std::string& why) {
        *error = "--" + name + " " + value + ": " + why;
        return false;
    };
    if (name == "ms") {
        // The unit is added here, so the user gives a bare number: "5" is parsed as "5ms", which
        // is 5000 us, and stored as 5.
        const auto us = ParseTimeUs(value + "ms");
        if (!us || *us <= 0) return bad("give a number of milliseconds");
        o.ms = *us / 1000;
    } else if (name == "cycles") {
        const auto n = ParseNumber(value);
        if (!n || *n <= 0) return bad("give a number of instruction cycles");
        o.cycles = static_cast<uint64_t>(*n);
    } else if (name == "until") {
        if (!std::regex_match(value, std::regex(R"([A-Za-z_][A-Za-z0-9_]*)"))) return bad("give a BASIC label");
        o.until = value;
    } else if (name == "limit") {
        const auto us = ParseTimeUs(value);
        if (!us || *us <= 0) return bad("give a time: 30s, 500ms");
        // Here the value carries its own unit: "30s" is 30000000 us and is stored as 30000 ms.
        o.limitMs = *us / 1000;
    } else if (name == "serial") {
        const auto parts = Split(value, ':');
        SerialWatch w;
        w.pin = Trim(parts[0]);
        // Only the pin is required. A missing baud rate or mode leaves the defaults of SerialWatch
        // in place.
        if (w.pin.empty() || parts.size() > 3) return bad("give PIN[:BAUD[:MODE]]");
        if (parts.size() > 1) {
            const auto baud = ParseBaud(parts[1]);
            if (!baud) return bad("the baud rate is not a number from 50 to 1000000");
            w.baud = *baud;
        }
        if (parts.size() > 2) {
            const auto mode = ParseMode(parts[2]);
            if (!mode) return bad(kModeHelp);
            w.inverted = mode->inverted;
            w.format = mode->format;
        }
        o.serial.push_back(w);
    } else if (name == "uart") {
        if (Trim(value).empty() || Lower(Trim(value)) == "yes" || Lower(Trim(value)) == "true") {
            // 0 stands for no rate given; ParseBaud accepts nothing below 50, so the two cannot be
            // confused.
            o.uart = 0;
        } else {
            const auto baud = ParseBaud(value);
            if (!baud) return bad("the baud rate is not a number from 50 to 1000000");
            o.uart = *baud;
        }
    } else if (name == "lcd") {
        o.lcd = true;
        static const std::regex size(R"(^\s*(\d+)\s*x\s*(\d+)\s*$)", std::regex::icase);
        std::smatch m;
        // A named string, because the match results in `m` point into it and are read after the
        // match.
        const std::string v = Lower(Trim(value));
        // Without a size the display is still switched on, and columns and rows stay as they were.
        if (v.empty() || v == "yes" || v == "true") return true;
        if (!std::regex_match(v, m, size)) return bad("give the display's size as COLUMNSxROWS, 16x2");
        o.lcdColumns = std::stoi(m[1]);
        o.lcdRows = std::stoi(m[2]);
        if (o.lcdColumns < 1 || o.lcdColumns > 40 || o.lcdRows < 1 || o.lcdRows > 4)
            return bad("HD44780 displays have 1 to 40 columns and 1 to 4 lines");
    } else if (name == "trace") {
        // Blank pieces are dropped, so "RB0,,RB1" adds two pins.
        for (const std::string& pin : Split(value, ','))
            if (!Trim(pin).empty()) o.trace.push_back(Trim(pin));
    } else if (name == "vcd") {
        if (value.empty()) return bad("give a file name");
        o.vcd = value;
    } else if (name == "send-uart") {
        SerialSend s;
        // SplitTimedText leaves its reason in *error, and `bad` puts the option and its value in
        // front of it.
        if (!SplitTimedText(value, &s, error)) return bad(*error);
        o.sends.push_back(s);
    } else if (name == "send-serial") {
        // PIN:BAUD:MODE:TEXT; the text may hold colons.
        const auto parts = Split(value, ':');
        // More than four pieces are fine, since colons in the text are split too; the text is cut
        // from the whole value below.
        if (parts.size() < 4) return bad("give PIN:BAUD:MODE:TEXT");
        SerialSend s;
        s.pin = Trim(parts[0]);
        const auto baud = ParseBaud(parts[1]);
        const auto mode = ParseMode(parts[2]);
        if (!baud) return bad("the baud rate is not a number from 50 to 1000000");
        if (!mode) return bad(kModeHelp);
        s.baud = *baud;
        s.inverted = mode->inverted;
        s.format = mode->format;
        // The lengths of the first three pieces plus their three colons. For
        // "RB1:2400:N:@20ms:a:b" that is 3 + 4 + 1 + 3 = 11, where "@20ms:a:b" starts, giving the
        // text "a:b" at 20 ms.
        const size_t textAt = parts[0].size() + parts[1].size() + parts[2].size() + 3;
        if (!SplitTimedText(value.substr(textAt), &s, error)) return bad(*error);
        o.sends.push_back(s);
    } else if (name == "pin") {
        // PIN=LEVEL[@TIME],LEVEL@TIME,...
        const size_t eq = value.find('=');
        if (eq == std::string::npos) return bad("give PIN=LEVEL@TIME,...");
        PinDrive d;
        d.pin = Trim(value.substr(0, eq));
        for (const std::string& point : Split(value.substr(eq + 1), ',')) {
            const size_t at = point.find('@');
            // Without an @ the position is npos, and substr then takes the whole piece.
            const std::string level = Trim(point.substr(0, at));
            if (level != "0" && level != "1") return bad("a level is 0 or 1");
            double us = 0;
            if (at != std::string::npos) {
                const auto t = ParseTimeUs(point.substr(at + 1));
                if (!t) return bad("a time needs a unit: 10ms, 250us, 1s");
                us = *t;
            }
            // A level without a time applies at 0, so "RB0=1,0@20ms" becomes (0, 1) and (20000,
            // 0). The points keep the order in which they were written; they are not sorted here.
            d.levels.emplace_back(us, level == "1" ? 1 : 0);
        }
        o.drives.push_back(d);
    } else if (name == "show") {
        for (const std::string& v : Split(value, ','))
            if (!Trim(v).empty()) o.show.push_back(Trim(v));
    } else if (name == "expect") {
        const size_t eq = value.find('=');
        // A missing = and a value that is not a number both end up as nullopt and get the same
        // message.
        const auto number = eq == std::string::npos ? std::nullopt : ParseNumber(value.substr(eq + 1));
        if (!number) return bad("give VARIABLE=VALUE (a number: 42, $2A, %101010)");
        o.expects.push_back({Trim(value.substr(0, eq)), *number});
    } else if (name == "expect-serial") {
        o.expectSerial = Unescape(value);
    } else if (name == "expect-lcd") {
        o.expectLcd = Unescape(value);
    } else {
        *error = "unknown option --" + name;
        return false;
    }
    return true;
}

// Reads the arguments from left to right and stops at the first error. `args` must not include the
// command's own name, which would be taken as the program. A missing program is not an error here:
// `program` is then empty, and the caller has to check for it.
std::optional<Invocation> ParseCommandLine(const std::vector<std::string>& args, std::string* error) {
    Invocation inv;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h" || a == "-?") {
            // Parsing goes on after a help option, so a later bad argument still makes the result
            // nullopt.
            inv.help = true;
            continue;
        }
        if (a.rfind("--", 0) == 0) {
            std::string name = a.substr(2), value;
            bool hasValue = false;
            // Only the first = or : separates, so the value may contain more of them:
            // "--serial:RB0:9600:N" gives "serial" and "RB0:9600:N".
            const size_t sep = name.find_first_of("=:");
            if (sep != std::string::npos) {
                value = name.substr(sep + 1);
                name.resize(sep);
                // Kept apart from the value itself, so that "--expect-serial=" means an empty text
                // and does not take the next argument.
                hasValue = true;
            }
            if (!hasValue && !IsFlag(name)) {
                if (i + 1 == args.size()) {
                    *error = "--" + name + " needs a value";
                    return std::nullopt;
                }
                // The next argument is taken whatever it looks like, even with a leading dash, and
                // the loop then skips it.
                value = args[++i];
            }
            // test and keep belong to the invocation, not to a run, so they are handled before
            // ApplyOption, which would refuse them as unknown.
            if (name == "test") {
                inv.testFile = value;
            } else if (name == "keep") {
                inv.keepDir = value;
            } else if (!ApplyOption(inv.run, name, value, error)) {
                return std::nullopt;
            }
            continue;
        }
        if (a.size() > 1 && a[0] == '-') {
            // The compiler's own options, as qlx reads them.
            if (a.size() > 2 && (a[1] == 'p' || a[1] == 'P')) inv.part = a.substr(2);
            // A -p option is passed on as well as noted: "-p16F877A" sets the part to "16F877A"
            // and still goes to qlx unchanged.
            inv.qlxOptions.push_back(a);
            continue;
        }
        if (!inv.program.empty()) {
            *error = "one program at a time: " + inv.program + " and " + a;
            return std::nullopt;
        }
        inv.program = a;
    }
    return inv;
}

// A raw string, so the escapes in it are printed as written. Its figures repeat the code by hand:
// the 1 ms for --send-uart, for example, is the 1000 us in SplitTimedText, and both must change
// together.
std::string UsageText() {
    return R"(Usage: qlx-sim [options] program.bas|program.cod
       qlx-sim --test FILE.test

Runs a program in gpsim and shows what it did. A .bas file is compiled with qlx first
(single-dash options such as -p16F877A go to qlx); a .COD file is run as it is, with
its .lst (and .ASM) beside it.

Run length (the first that is reached ends the run; 10 s of simulated time at most
without --ms and --cycles):
  --ms N                 N milliseconds of simulated time at the program's DEFINE OSC
  --cycles N             N instruction cycles
  --until LABEL          up to a BASIC label
  --limit TIME           the default limit instead of 10s (10s, 500ms)
Output:
  --serial PIN[:BAUD[:MODE]]  bit-banged serial output on a pin (DEBUG, SEROUT, SEROUT2);
                         MODE T (true, the default) or N (inverted), with 7E after it for
                         SEROUT2's 7 data bits and even parity (T7E, N7E); BAUD defaults
                         to the program's DEBUG_BAUD, else 2400
  --uart[:BAUD]          the hardware UART's TX pin; BAUD defaults to HSER_BAUD
  --lcd[:COLSxROWS]      the HD44780 display of LCDOUT (16x2 by default)
  --trace PIN,...        every level change of these pins, in microseconds
  --vcd FILE             the traced pins as a VCD file (GTKWave)
Input:
  --send-uart TEXT       sent to the UART's RX pin at 1 ms (@20ms:TEXT: at 20 ms)
  --send-serial PIN:BAUD:MODE:TEXT   sent bit by bit on a pin
  --pin PIN=LEVEL@TIME,...           levels at times: --pin RB0=1@10ms,0@20ms
State and checks (exit status 1 when one does not hold):
  --show VAR,...         BASIC variables at the end: N, W, FLAG, ARR[3], ARR
  --expect VAR=VALUE     a variable's value at the end
  --expect-serial TEXT   everything the serial and UART output received
  --expect-lcd TEXT      the final screen, lines separated by \n
  --test FILE.test       runs the cases of a test file
  --keep DIR             compiles and runs in DIR and keeps the files
Pins are written RB0, PORTB.0, GP2 or as a bit alias of the program (LED).
Texts take the escapes \n \r \t \\ \xHH. Exit status: 0 all checks hold, 1 a check
failed, 2 the program does not compile or the command cannot run.
)";
}

}  // namespace qlx::sim
