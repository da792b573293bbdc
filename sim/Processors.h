// The processors gpsim simulates (its "processor list"), gpsim's names for the compiler's
// devices, and the nearest simulated parts to suggest for a part gpsim lacks.
#pragma once

#include <string>
#include <vector>

namespace qlx::sim {

// gpsim's processor names without the leading "pic", lower case ("16f628a"), read once from
// `gpsim -i` per call; empty when gpsim cannot be run.
std::vector<std::string> GpsimProcessors();

// gpsim's name of a device ("16F628A" -> "p16f628a"); the 16F84A is p16f84 there.
std::string GpsimName(const std::string& device);

// True when `processors` (as GpsimProcessors gives them) holds the device under GpsimName.
bool IsSimulated(const std::string& device, const std::vector<std::string>& processors);

// Up to `count` parts of `processors` nearest to the device, upper case ("16F628A"): those of
// the same class first (same family digits and letter), then by the longest common start of
// the name and the nearest part number.
std::vector<std::string> ClosestParts(const std::string& device, const std::vector<std::string>& processors,
                                      size_t count = 6);

}  // namespace qlx::sim
