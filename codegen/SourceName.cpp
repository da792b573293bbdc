// The store of source names shared by the parse-tree nodes, emptied with every compile.
// Names are kept in a set whose elements never move, so the pointers stay valid.
#include "codegen/SourceName.h"

#include <unordered_set>

#include "driver/GlobalState.h"

namespace qlx {
namespace {

std::unordered_set<std::string>& Names() {
    static std::unordered_set<std::string> names;
    return names;
}

// Nodes built before the reset are gone with their store, so clearing the names is safe.
StateReset s_reset([] { Names().clear(); });

}  // namespace

const std::string& SourceName::Empty() {
    static const std::string empty;
    return empty;
}

SourceName& SourceName::operator=(const std::string& name) {
    // Most assignments repeat the name a node already has: no lookup for those.
    if (*name_ == name) return *this;
    if (name.empty()) {
        name_ = &Empty();
        return *this;
    }
    name_ = &*Names().insert(name).first;
    return *this;
}

void SourceName::clear() { name_ = &Empty(); }

}  // namespace qlx
