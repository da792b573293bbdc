// Families.h: the per-family table of facts only a data sheet gives (which pins the UART and
// the CCP modules use, ...): one row per family, read from a tab-separated file per class.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gendev {

// One row. Columns are named by the table's header line; a row may name a base row and gives
// "-" where it takes the base's value.
struct Family {
    std::string name;
    std::string base;
    std::vector<std::string> parts;  // name patterns, '*' and '?' as in file names
    std::map<std::string, std::string> columns;
    std::string source;              // where the facts were read
};

class FamilyTable {
public:
    // Reads the file; throws ReadError on a malformed row or an unknown base.
    static FamilyTable Read(const std::string& path);
    // The first row whose patterns match `part` (rows run from the particular to the general).
    const Family& Find(const std::string& part) const;
    // The column's value for the family, following its base rows; "" when no row gives one.
    std::string Get(const Family& family, const std::string& column) const;

private:
    std::vector<Family> rows_;
};

// '*' matches any run of characters and '?' one; case is not significant.
bool NameMatches(const std::string& pattern, const std::string& name);

}  // namespace gendev
