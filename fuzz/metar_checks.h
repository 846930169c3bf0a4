#pragma once

// What the METAR reader must make of any bytes at all: every line decoded or left out with a
// reason, each report told in words of whole lines and placed in time near the day it names, and
// choosing the current reports loses none and keeps one report per station. The fuzz
// target aborts on a problem this names; the robustness tests run it over every seed and every
// input that ever crashed the target.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "weather/metar.h"
#include "weather/report_words.h"

namespace nimbrel::fuzz {

// Empty when the text reads as it must, else what went wrong.
inline std::string CheckMetarText(std::string_view text) {
    using namespace nimbrel::weather;
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') + 1);
    const auto on_a_line = [lines](int line) {
        return line >= 1 && static_cast<std::size_t>(line) <= lines;
    };
    ReportSet set = ReadMetarText(text);
    for (const Report& report : set.reports) {
        if (report.station.size() != 4) return "a station named " + report.station;
        if (report.day < 1 || report.day > 31 || report.hour < 0 || report.hour > 23 ||
            report.minute < 0 || report.minute > 59) {
            return "a time out of range in " + report.text;
        }
        if (!on_a_line(report.line)) return "a report on line " + std::to_string(report.line);
        if (report.text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            return "a report of more than one line";
        }
        if (report.visibility_m && !(*report.visibility_m >= 0)) return "a negative visibility";
        if (report.wind_direction && (*report.wind_direction < 0 || *report.wind_direction > 360))
            return "a wind direction out of range in " + report.text;
        const std::string words = ReportInWords(report);
        const auto line_ends = std::count(words.begin(), words.end(), '\n');
        if (words.rfind("Wind ", 0) != 0 || line_ends < 4 || line_ends > 5 ||
            words.find_first_of(std::string_view("\r\0", 2)) != std::string::npos) {
            return "words of other lines than wind, visibility, weather, clouds, temperature and "
                   "QNH for " +
                   report.text;
        }
        // 2024-03-01 00:10 UTC, where a month's end lies close.
        constexpr std::int64_t kNow = 1709251800;
        constexpr std::int64_t kFarthest = (62 + 1) * 24 * 60 * 60;
        if (const std::int64_t time = ReportUnixTime(report, kNow);
            time < kNow - kFarthest || time > kNow + kFarthest) {
            return "a time more than two months from now for " + report.text;
        }
    }
    for (const LeftOut& left : set.left_out) {
        if (left.reason.empty()) return "a line left out without a reason";
        if (!on_a_line(left.line)) return "a line left out on line " + std::to_string(left.line);
    }

    const std::size_t readable = set.reports.size();
    const std::size_t total = readable + set.left_out.size();
    KeepCurrent(set);
    if (set.reports.size() + set.left_out.size() != total) return "reports lost when choosing";
    if (readable > 0 && set.reports.empty()) return "none kept of a set with readable reports";
    std::set<std::string> stations;
    for (const Report& report : set.reports) {
        if (!stations.insert(report.station).second) return "two reports of " + report.station;
    }
    return {};
}

}  // namespace nimbrel::fuzz
