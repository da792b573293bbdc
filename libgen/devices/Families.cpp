// Families.cpp: reads a family table (see Families.h) and finds a part's row.
#include "libgen/devices/Families.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "libgen/devices/Readers.h"

namespace gendev {
namespace {

// Empty fields are dropped, so a cell can't be left blank: a row puts "-" there, or its later
// fields shift left and Read rejects the row for its column count.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        if (!field.empty()) fields.push_back(field);  // several tabs line the columns up
    return fields;
}

}  // namespace

// Walks both strings once and keeps one point to go back to, the last '*' seen. With "16F*A" and
// "16F628A" the star first takes nothing; 'A' then fails on '6', '2' and '8', the star taking one
// more character each time, until 'A' meets the final 'A'.
bool NameMatches(const std::string& pattern, const std::string& name) {
    size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    auto same = [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b)); };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++, resume = n;
        } else if (star != std::string::npos) {
            p = star + 1, n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

FamilyTable FamilyTable::Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ReadError("cannot read " + path);
    FamilyTable table;
    std::vector<std::string> header;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '#') {
            // The first comment line that starts with "# family" names the columns.
            if (header.empty() && line.rfind("# family", 0) == 0) {
                // Dropping "# " leaves "family" as the first column name, which the check below
                // relies on.
                header = SplitTabs(line.substr(2));
            }
            continue;
        }
        std::vector<std::string> fields = SplitTabs(line);
        // Checked at each data row, so a row that stands before the header line fails here too.
        // The size test comes first because it guards the indexes after it.
        if (header.size() < 4 || header[0] != "family" || header[1] != "base" || header[2] != "parts" ||
            header.back() != "source")
            throw ReadError(path + ": the header line must read \"# family base parts ... source\"");
        if (fields.size() != header.size())
            throw ReadError(path + ":" + std::to_string(lineNumber) + ": " + std::to_string(fields.size()) +
                            " columns, the header names " + std::to_string(header.size()));
        Family f;
        f.name = fields[0];
        f.base = fields[1] == "-" ? "" : fields[1];
        std::istringstream parts(fields[2]);
        std::string part;
        while (std::getline(parts, part, ',')) f.parts.push_back(part);
        // Columns between "parts" and "source" are kept by header name. A "-" is not stored, and
        // that absence is what sends Get on to the base row.
        for (size_t i = 3; i + 1 < fields.size(); ++i)
            if (fields[i] != "-") f.columns[header[i]] = fields[i];
        f.source = fields.back();
        table.rows_.push_back(std::move(f));
    }
    if (table.rows_.empty()) throw ReadError(path + ": no rows");
    // Done after all rows are read, so a base may stand below the rows that use it.
    for (const Family& f : table.rows_) {
        if (f.base.empty()) continue;
        bool known = false;
        for (const Family& r : table.rows_) known = known || (r.name == f.base && &r != &f);
        if (!known) throw ReadError(path + ": row " + f.name + " names an unknown base " + f.base);
    }
    return table;
}

// File order decides between several matches, so a general pattern placed above a particular one
// hides it.
const Family& FamilyTable::Find(const std::string& part) const {
    for (const Family& f : rows_)
        for (const std::string& pattern : f.parts)
            if (NameMatches(pattern, part)) return f;
    throw ReadError("no family row matches " + part + " (the table's last row should match every part)");
}

std::string FamilyTable::Get(const Family& family, const std::string& column) const {
    const Family* f = &family;
    // The depth limit ends the walk when base rows name each other in a circle; the result is then
    // "".
    for (int depth = 0; f != nullptr && depth < 16; ++depth) {
        auto it = f->columns.find(column);
        if (it != f->columns.end()) return it->second;
        const Family* base = nullptr;
        // A row without a base has an empty base name, which equals no row's name, so f becomes
        // null and the loop ends.
        for (const Family& r : rows_)
            if (r.name == f->base) base = &r;
        f = base;
    }
    return "";
}

}  // namespace gendev
