// The DEFINE table store, emptied at the start of every compile.
#include "memory/DefineTable.h"

#include <utility>

#include "diagnostics/AsmWriter.h"
#include "driver/GlobalState.h"

namespace qlx {

namespace {
std::vector<DefineEntry> s_defines;
StateReset s_reset([] { s_defines.clear(); });
}  // namespace

void AddDefine(Symbol* name, std::string text, int32_t line, FILE* source, const std::string& file) {
    if (static_cast<int>(s_defines.size()) >= kMaxDefines)
        g_writer.FatalLine(line, "Maximum number of %d DEFINE's exceeded.", kMaxDefines);
    s_defines.push_back(DefineEntry{name, std::move(text), line, source, file});
}

const std::vector<DefineEntry>& Defines() { return s_defines; }

}  // namespace qlx
