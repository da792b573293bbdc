// genmac_output.h: the command line of every macro file generator: genmac OUTPUT writes the
// text of one instruction set's macro file there.
#pragma once

#include <functional>
#include <string>

namespace genmac {

// Writes text() to argv[1] through a temporary file replaced in one step; the exit status of
// the generator (2 for a wrong command line, 1 when the table is faulty or the file cannot be
// written).
int GeneratorMain(int argc, char** argv, const std::function<std::string()>& text);

}  // namespace genmac
