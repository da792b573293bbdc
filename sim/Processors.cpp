// gpsim's processor list and name mapping.
#include "sim/Processors.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <tuple>

#include "sim/Gpsim.h"
#include "sim/Text.h"

namespace qlx::sim {

std::vector<std::string> GpsimProcessors() {
    // The list names "pic16f628a"; scripts select it as "p16f628a".
    std::vector<std::string> names;
    auto session = GpsimSession::Start(".", nullptr);
    if (!session) return names;
    const std::string out = session->Command("processor list");
    std::istringstream words(out);
    std::string word;
    while (words >> word)
        if (word.size() > 4 && word.rfind("pic", 0) == 0 && std::isdigit(static_cast<unsigned char>(word[3])))
            names.push_back(word.substr(3));
    return names;
}

std::string GpsimName(const std::string& device) {
    // gpsim 0.31 models the 16F84A (68 bytes of RAM) under the name of the 16F84.
    const std::string lower = Lower(device);
    return lower == "16f84a" ? "p16f84" : "p" + lower;
}

bool IsSimulated(const std::string& device, const std::vector<std::string>& processors) {
    const std::string name = GpsimName(device).substr(1);
    return std::find(processors.begin(), processors.end(), name) != processors.end();
}

namespace {

// "16f628a" -> family "16f", number 628.
std::pair<std::string, long> FamilyAndNumber(const std::string& name) {
    size_t i = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) ++i;
    // The low-voltage twins (16LF1823) are the same class as their parts.
    std::string family = name.substr(0, i);
    if (const size_t l = family.find("lf"); l != std::string::npos) family.erase(l, 1);
    long number = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) number = number * 10 + (name[i++] - '0');
    return {family, number};
}

}  // namespace

std::vector<std::string> ClosestParts(const std::string& device, const std::vector<std::string>& processors,
                                      size_t count) {
    const std::string wanted = Lower(device);
    const auto [family, number] = FamilyAndNumber(wanted);
    // The enhanced 14-bit parts (16F1xxx, 12F1xxx) are a class of their own among the 16F and
    // 12F numbers: four-digit numbers starting with 1.
    auto enhanced = [](const std::string& name, long n) { return n >= 1000 && n < 2000 && name[0] == '1' && name[1] != '8'; };
    const bool wantedEnhanced = enhanced(wanted, number);
    std::vector<std::tuple<int, size_t, long, std::string>> ranked;
    for (const std::string& p : processors) {
        const auto [f, n] = FamilyAndNumber(p);
        const bool sameClass = f == family && enhanced(p, n) == wantedEnhanced;
        size_t common = 0;
        while (common < p.size() && common < wanted.size() && p[common] == wanted[common]) ++common;
        ranked.emplace_back(sameClass ? 0 : 1, wanted.size() - common, std::labs(n - number), p);
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::string> closest;
    for (const auto& r : ranked) {
        if (closest.size() == count) break;
        closest.push_back(Upper(std::get<3>(r)));
    }
    return closest;
}

}  // namespace qlx::sim
