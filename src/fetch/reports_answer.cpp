/*
 * Turns the weather service's JSON answer into decoded reports and station positions, and picks
 * between that reader and plain METAR text. ReadReportsAnswer throws only when the bytes are not
 * JSON or not an array. Each element is then checked by FieldFault, decoded with
 * weather::DecodeMetar, stamped with its 1-based place and observation time, and given a station
 * by StationOf when its position and code pass. An element that fails a step goes to left_out with
 * its number, its text (or its place when it has none) and the reason, so one bad element never
 * stops the rest.
 */
#include "fetch/reports_answer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace nimbrel::fetch {
namespace {

// Observation times from 1970 to the end of year 9999: whole seconds a report can carry, and
// never a number too big for the minutes the reports are ordered by.
constexpr double kLatestUnixSeconds = 253402300799.0;

// The weather types take std::string, so Qt's text crosses as UTF-8 bytes, built from pointer and
// length so an embedded zero byte does not end the string.
std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The object's station, when it places one; nothing for a position or code it cannot take.
std::optional<weather::Station> StationOf(const QJsonObject& object, const std::string& code) {
    const double latitude = object.value(QLatin1String("lat")).toDouble();
    const double longitude = object.value(QLatin1String("lon")).toDouble();
    // NaN fails every comparison, so the isfinite tests are what keep a non-finite value out; the
    // edges themselves, such as 90 or -180, are accepted.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || latitude < -90 || latitude > 90 ||
        longitude < -180 || longitude > 180) {
        return std::nullopt;
    }
    // The answer's code is upper-cased before the check, so letter case alone never rejects it;
    // the station is stored under `code`, the decoded report's station.
    if (!weather::IsStationCode(Utf8(object.value(QLatin1String("icaoId")).toString().toUpper()))) {
        return std::nullopt;
    }
    return weather::Station{code, latitude, longitude,
                            Utf8(object.value(QLatin1String("name")).toString())};
}

// What is wrong with the object's fields, or nothing when each has its type.
std::optional<std::string> FieldFault(const QJsonObject& object) {
    // Each entry is a required field and the JSON type it must have; the order decides which fault
    // is named first, e.g. an object lacking both rawOb and lat gives "no rawOb".
    const struct {
        const char* name;
        QJsonValue::Type type;
        const char* type_name;
    } fields[] = {
        {"rawOb", QJsonValue::String, "a string"},  {"obsTime", QJsonValue::Double, "a number"},
        {"icaoId", QJsonValue::String, "a string"}, {"lat", QJsonValue::Double, "a number"},
        {"lon", QJsonValue::Double, "a number"},
    };
    for (const auto& field : fields) {
        const QJsonValue value = object.value(QLatin1String(field.name));
        // isUndefined means the key is absent; a key present with null has type Null and falls to
        // the type test, giving "lat is not a number" rather than "no lat".
        if (value.isUndefined()) return std::string("no ") + field.name;
        if (value.type() != field.type) {
            return std::string(field.name) + " is not " + field.type_name;
        }
    }
    // The name is only shown, so an answer may leave it out; but not give something else.
    const QJsonValue name = object.value(QLatin1String("name"));
    if (!name.isUndefined() && !name.isString()) return std::string("name is not a string");
    const double time = object.value(QLatin1String("obsTime")).toDouble();
    // The negated form also rejects NaN, which fails both comparisons; the floor test rejects
    // fractions such as 12.5, so the later cast to int64 is exact.
    if (!(time >= 0 && time <= kLatestUnixSeconds) || time != std::floor(time)) {
        return std::string("obsTime is no time in whole seconds since 1970");
    }
    return std::nullopt;
}

}  // namespace

ReportsAnswer ReadReportsAnswer(std::string_view json, const std::string& source_name) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        throw std::runtime_error("cannot read reports answer " + source_name + ": " +
                                 Utf8(error.errorString()) + " at byte " +
                                 std::to_string(error.offset));
    }
    if (!document.isArray()) {
        throw std::runtime_error("cannot read reports answer " + source_name +
                                 ": it is not a JSON array of reports");
    }
    ReportsAnswer answer;
    const QJsonArray items = document.array();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Numbers are 1-based: the first element of the array is report 1.
        const int number = static_cast<int>(i + 1);
        const std::string place = "report " + std::to_string(number) + " of the answer";
        const QJsonValue item = items.at(i);
        if (!item.isObject()) {
            answer.set.left_out.push_back({number, place, "not a JSON object"});
            continue;
        }
        const QJsonObject object = item.toObject();
        const QJsonValue raw = object.value(QLatin1String("rawOb"));
        // The report's own text tells the reader most; the place in the answer where there is none.
        const std::string text = raw.isString() ? Utf8(raw.toString()) : place;
        // Checked before decoding, so a missing or non-string rawOb stops here and DecodeMetar is
        // never handed the place string in its stead.
        if (const std::optional<std::string> fault = FieldFault(object)) {
            answer.set.left_out.push_back({number, text, *fault});
            continue;
        }
        weather::Report report;
        try {
            report = weather::DecodeMetar(text);
        } catch (const weather::ReportError& unreadable) {
            answer.set.left_out.push_back({number, text, unreadable.what()});
            continue;
        }
        report.line = number;
        report.observed_unix =
            static_cast<std::int64_t>(object.value(QLatin1String("obsTime")).toDouble());
        // A report whose position or code fails StationOf is still kept in the set; only its
        // station is absent.
        if (std::optional<weather::Station> station = StationOf(object, report.station)) {
            answer.stations.push_back(std::move(*station));
        }
        answer.set.reports.push_back(std::move(report));
    }
    return answer;
}

ReportsAnswer ReadAnyReports(std::string_view bytes, const std::string& source_name) {
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    // Only the first non-blank character decides: leading whitespace before [ still reads as JSON,
    // while empty or all-blank input goes to the text reader.
    if (first != std::string_view::npos && bytes[first] == '[') {
        return ReadReportsAnswer(bytes, source_name);
    }
    // Text carries no positions, so `stations` is empty and source_name goes unused.
    return {weather::ReadMetarText(bytes), {}};
}

}  // namespace nimbrel::fetch
