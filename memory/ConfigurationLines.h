// The configuration a program writes itself: "@ DEVICE" lines mapped onto the part's own
// configuration options, and __CONFIG / CONFIG lines in @ lines, ASM and #CONFIG blocks.
// What they record is written before the library, which then writes no word of its own.
#pragma once

#include <string>

#include "symbols/SiteMessages.h"

namespace qlx {

// Notes assembler text of the program (an @ line or an ASM block): a __CONFIG, __FUSES or
// indented CONFIG directive in it means the program writes its own configuration.
void NoteAssemblerText(const std::string& text);

// True when the text of an @ line is a DEVICE line ("DEVICE" first, any case).
bool IsDeviceLine(const std::string& text);

// Records the options of one DEVICE line (Pass 2; messages at `site`) and returns the text the
// .ASM keeps in its place: the line as an assembler comment, so that the .ASM keeps its lines.
std::string DeviceLine(const Site& site, const std::string& text);

// Writes what the library needs to know before it is included: QLX_PROGRAM_CONFIG when the
// program writes its configuration, and for each configuration word that DEVICE lines set, the
// bits they choose (QLX_DEVICE_MASKn: the fields, QLX_DEVICE_BITSn: the options in them).
// Writes nothing for a program that does neither.
void WriteConfigurationSettings();

}  // namespace qlx
