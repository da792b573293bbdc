// The process-wide compile context, the RAM bank range table and the open included files.
// All are reset at the start of every compile.
#include "driver/CompileContext.h"

#include "driver/GlobalState.h"

namespace qlx {

CompileContext g_ctx;
std::array<BankRange, kBankRanges> g_bankRanges;

static std::vector<FILE*> s_includedFiles;

void KeepIncludeResults(CompileContext& saved, const CompileContext& nested) {
    saved.nCmdNumber = nested.nCmdNumber;
    saved.nIntState = nested.nIntState;
    saved.pszIntLabel = nested.pszIntLabel;
    saved.nDebugState = nested.nDebugState;
    saved.pszDebugLabel = nested.pszDebugLabel;
    saved.bAccessBank = nested.bAccessBank;
}

void KeepIncludedFile(FILE* file) { s_includedFiles.push_back(file); }

void CloseIncludedFiles() {
    for (FILE* f : s_includedFiles) std::fclose(f);
    s_includedFiles.clear();
}

static StateReset s_reset([] {
    CloseIncludedFiles();
    g_ctx = CompileContext{};
    g_bankRanges.fill(BankRange{});
});

}  // namespace qlx
