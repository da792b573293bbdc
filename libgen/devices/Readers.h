// Readers.h: the three readers of gputils' device data, shared by every instruction-set class:
// `gpasm -s` and `gpasm -lNN`, the linker script NAME_g.lkr and the device header pNAME.inc.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "libgen/devices/Device.h"

namespace gendev {

// A fact that cannot be read: the message names the file or command and what was wrong.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where gputils lives: the gpasm program and the directory holding header/ and lkr/.
struct Gputils {
    std::string gpasm = "gpasm";
    std::string share = "/usr/share/gputils";
};

// The part names `gpasm -l<option>` lists ("14", "14e", "16"), as gpasm spells them ("p16f628a").
std::vector<std::string> ListParts(const Gputils& tools, const std::string& option);

// "gputils 1.4.0", from `gpasm -v`; "gputils" when it says nothing usable.
std::string GpasmVersion(const Gputils& tools);

// Fills what `gpasm -s -pNAME` prints (class, banks, pages, configuration words, file names).
// Returns false when gpasm has no data for the part (some old parts): the caller then falls back
// on the linker script and header.
bool ReadGpasmSummary(const Gputils& tools, Device& device);

// Reads share/lkr/<device.linkerFile>: code pages, data EEPROM, RAM banks and shared RAM.
void ReadLinkerScript(const Gputils& tools, Device& device);

// Reads share/header/<device.headerFile>: registers with their bits, __MAXRAM, __BADRAM and the
// configuration symbols.
void ReadDeviceHeader(const Gputils& tools, Device& device);

// A number in any of gputils' notations: H'1F', 0x1F, D'31', B'11111', 1Fh.
int ParseNumber(const std::string& text);

}  // namespace gendev
