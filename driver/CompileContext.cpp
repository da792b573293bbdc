// The process-wide compile context, the RAM bank range table and the open included files.
// All are reset at the start of every compile.
#include "driver/CompileContext.h"

#include <deque>

#include "driver/GlobalState.h"

namespace qlx {

CompileContext g_ctx;
std::array<BankRange, kBankRanges> g_bankRanges;

namespace {
// The text of an included file with the memory stream over it; the text stays put while the
// stream lives.
struct IncludedText {
    std::string text;
    FILE* stream = nullptr;
};
std::deque<IncludedText> s_includedTexts;
}  // namespace

void KeepIncludeResults(CompileContext& saved, const CompileContext& nested) {
    saved.nCmdNumber = nested.nCmdNumber;
    saved.nIntState = nested.nIntState;
    saved.pszIntLabel = nested.pszIntLabel;
    saved.nDebugState = nested.nDebugState;
    saved.pszDebugLabel = nested.pszDebugLabel;
    saved.bAccessBank = nested.bAccessBank;
}

FILE* KeepIncludedText(std::string text) {
    IncludedText& kept = s_includedTexts.emplace_back();
    kept.text = std::move(text);
    // An empty text still needs a buffer address; the stream then reads nothing.
    if (kept.text.empty()) kept.text.reserve(1);
    FILE* stream = fmemopen(kept.text.data(), kept.text.size(), "r");
    if (stream == nullptr) {
        s_includedTexts.pop_back();
        return nullptr;
    }
    kept.stream = stream;
    return stream;
}

void CloseIncludedFiles() {
    for (IncludedText& kept : s_includedTexts) std::fclose(kept.stream);
    s_includedTexts.clear();
}

static StateReset s_reset([] {
    CloseIncludedFiles();
    g_ctx = CompileContext{};
    g_bankRanges.fill(BankRange{});
});

}  // namespace qlx
