// IncText.h: the text builder both 14-bit processor-file writers write a NAME.INC with: EQU
// lines in the files' column layout and the refusal macros of commands a part lacks.
#pragma once

#include <sstream>
#include <string>

namespace gendev {

class Text {
public:
    Text& operator<<(const std::string& s) {
        out_ << s;
        return *this;
    }
    Text& operator<<(int n) { return *this << std::to_string(n); }
    // "NAME<tab>EQU<tab>value<tab>; comment"
    void Equ(const std::string& name, const std::string& value, const std::string& comment = "") {
        out_ << name << (name.size() < 8 ? "\t\t" : "\t") << "EQU\t" << value;
        if (!comment.empty()) out_ << "\t\t; " << comment;
        out_ << "\n";
    }
    std::string str() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// The library refuses a command on a part that lacks its hardware through one macro per
// command, since gpasm puts no symbol's text into an error message.
inline void Refusal(Text& t, const std::string& macro, const std::string& message) {
    t << "QLX_NO?" << macro << "\tmacro\n\terror\t\"" << message << "\"\n\tendm\n";
}

}  // namespace gendev
