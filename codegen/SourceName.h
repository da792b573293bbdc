// The source file name a parse-tree node carries: one shared copy per distinct name for the
// whole compile, so that a node holds a pointer instead of its own copy of a long path.
#pragma once

#include <string>

namespace qlx {

class SourceName {
public:
    SourceName() = default;
    SourceName(const std::string& name) { *this = name; }  // NOLINT: converts like a string
    SourceName& operator=(const std::string& name);

    operator const std::string&() const { return *name_; }  // NOLINT: reads like a string
    const std::string& str() const { return *name_; }
    const char* c_str() const { return name_->c_str(); }
    bool empty() const { return name_->empty(); }
    void clear();

private:
    const std::string* name_ = &Empty();
    static const std::string& Empty();
};

}  // namespace qlx
