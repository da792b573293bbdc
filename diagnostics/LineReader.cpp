// The line reader and the per-stream line index built on it.
// The index is filled on first use of a stream and dropped when a compile starts.
#include "diagnostics/LineReader.h"

#include <map>
#include <vector>

#include "driver/GlobalState.h"

namespace qlx {

bool ReadLine(std::string& line, int n, FILE* stream) {
    line.clear();
    if (n <= 0) return false;
    if (n == 1) return true;
    while (static_cast<int>(line.size()) < n - 1) {
        int c = std::fgetc(stream);
        if (c == EOF) {
            if (line.empty()) return false;
            line.push_back('\n');
            return true;
        }
        if (c == '\r') {
            int next = std::fgetc(stream);
            if (next != '\n') {
                if (next != EOF) std::ungetc(next, stream);
                c = '\n';
            } else {
                std::ungetc(next, stream);
            }
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return true;
}

namespace {

struct StreamLines {
    int n = 0;
    std::vector<std::string> lines;  // the piece holding the line feed of each counted line
};

std::map<FILE*, StreamLines>& Index() {
    static std::map<FILE*, StreamLines> index;
    return index;
}

StateReset s_reset([] { LineIndex::Clear(); });

}  // namespace

std::string LineIndex::Lookup(FILE* stream, int line, int n) {
    if (stream == nullptr || line < 1) return {};
    auto& index = Index();
    auto it = index.find(stream);
    if (it == index.end() || it->second.n != n) {
        StreamLines entry;
        entry.n = n;
        fpos_t pos;
        bool havePos = std::fgetpos(stream, &pos) == 0;
        std::rewind(stream);
        std::string piece;
        while (ReadLine(piece, n, stream)) {
            if (piece.find('\n') != std::string::npos) entry.lines.push_back(piece);
        }
        std::clearerr(stream);
        if (havePos) std::fsetpos(stream, &pos);
        it = index.insert_or_assign(stream, std::move(entry)).first;
    }
    const auto& lines = it->second.lines;
    if (static_cast<size_t>(line) > lines.size()) return {};
    return lines[line - 1];
}

void LineIndex::Clear() { Index().clear(); }

}  // namespace qlx
