// The EEPROM / DATA section of the output: the byte writer (one DE per byte) and, for targets
// with an access bank, the word writer (an image of the EEPROM written as DW words).
#pragma once

namespace qlx {

// Size of the word writer's EEPROM image in bytes.
constexpr int kEepromImageSize = 2048;

// Most lines one DATA or EEPROM list may give in the byte writer; more is fatal
// ("Argument Stack overflow.").
constexpr int kMaxListLines = 127;

// Both write nothing when the EEPROM data table is empty.
void WriteEepromBytes();
void WriteEepromWords();

// The word writer when the access-bank flag is set, else the byte writer.
void WriteEepromSection();

}  // namespace qlx
