// `weather`: today's weather as a theme. METAR reports around a place become the three maps and
// the settings, written as the files `generate` takes, or as the theme itself; the seed is chosen
// so that the theme blows from the place's reported wind.

#include <QCommandLineParser>
#include <QDir>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "app/inputs_folder.h"
#include "app/theme_start.h"
#include "command_line.h"
#include "commands.h"
#include "fetch/reports_answer.h"
#include "host/file_system.h"
#include "theme/file_error.h"
#include "theme/random_source.h"
#include "theme_destination.h"
#include "weather/area_weather.h"
#include "weather/metar.h"
#include "weather/station_table.h"

namespace nimbrel::cli {
namespace {

const QString kCommand = QStringLiteral("weather");

// The report of the area, written beside the maps.
constexpr const char* kWeatherReport = "weather.txt";

struct WeatherRequest {
    std::string around;
    std::string reports;  // a file, or "-" for standard input
    std::string out_dir;
    ThemeDestination destination;
    std::optional<std::uint64_t> seed;
};

std::optional<WeatherRequest> ReadRequest(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes today's weather around a place into a theme: METAR reports (one a line, as cycle "
        "files and weather sites give them) become the clouds, cloud-height and visibility maps "
        "and the settings. The map is centred on the place, north up, 16 km a cell; each cell "
        "takes the weather of the nearest report. --out-dir writes the maps and settings as "
        "clouds.png, height.png, visibility.png and nb.ini, with weather.txt telling which "
        "reports were used and which left out; --out and --name write the theme as generate "
        "does. The seed printed (\"seed: N\") makes the theme blow from the place's reported "
        "wind: 'generate --seed N' with the written files makes the same theme."));
    parser.addOptions({
        {QStringLiteral("around"),
         QStringLiteral("The place: a station code (EDDF) or LAT,LON in decimal degrees, north "
                        "and east positive (50.03,8.57)."),
         QStringLiteral("PLACE")},
        {QStringLiteral("reports"),
         QStringLiteral("The METAR reports: a file of reports one a line, or the weather "
                        "service's answer as saved (reports.json); - for standard input."),
         QStringLiteral("FILE")},
        {QStringLiteral("out-dir"),
         QStringLiteral("Write the maps, the settings file and weather.txt into DIR (made when "
                        "missing; files of these names there are replaced)."),
         QStringLiteral("DIR")},
        {QStringLiteral("seed"),
         QStringLiteral("Search the seed from N upwards (default: from the clock)."),
         QStringLiteral("N")},
    });
    AddDestinationOptions(parser,
                          QStringLiteral("the place, and the time and count of the reports"));
    if (!ParseCommandLine(
            parser, kCommand,
            QStringLiteral(
                " --around PLACE --reports FILE (--out-dir DIR | --out FILE.wtb | --name NAME)"),
            arguments)) {
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        throw UsageError(
            "unexpected argument \"" + Utf8(parser.positionalArguments().first()) + "\"", kCommand);
    }
    WeatherRequest request;
    request.around = Utf8(parser.value(QStringLiteral("around")));
    if (request.around.empty()) throw UsageError("give the place with --around PLACE", kCommand);
    request.reports = Utf8(parser.value(QStringLiteral("reports")));
    if (request.reports.empty()) {
        throw UsageError("give the reports with --reports FILE (- for standard input)", kCommand);
    }
    request.out_dir = Utf8(parser.value(QStringLiteral("out-dir")));
    request.destination = ReadDestination(parser, kCommand);
    if (request.out_dir.empty() == !request.destination.given()) {
        throw UsageError(
            request.out_dir.empty()
                ? "give where to write with --out-dir DIR, --out FILE.wtb or --name NAME"
                : "give --out-dir or a theme's place (--out, --name), not both",
            kCommand);
    }
    // What only a theme's writing takes would be passed over without a word.
    for (const char* theme_only : {"no-clobber", "no-companions", "thumbnail"}) {
        if (!request.out_dir.empty() && parser.isSet(QLatin1String(theme_only))) {
            throw UsageError(std::string("--") + theme_only +
                                 " is for a theme (--out, --name), not for --out-dir",
                             kCommand);
        }
    }
    if (parser.isSet(QStringLiteral("seed"))) {
        request.seed = ParseSeed(parser.value(QStringLiteral("seed")), kCommand);
    }
    return request;
}

std::string ReadReports(const std::string& source) {
    if (source == "-") {
        errno = 0;
        std::string text(std::istreambuf_iterator<char>(std::cin), {});
        if (std::cin.bad()) {
            throw std::runtime_error(std::string("cannot read the reports from standard input: ") +
                                     (errno != 0 ? std::strerror(errno) : "the stream failed"));
        }
        return text;
    }
    RequireOrdinaryFile(source, "cannot read reports file");
    return ReadFileBytes(source, "cannot read reports file");
}

std::string ReportsName(const std::string& source) {
    return source == "-" ? std::string("standard input") : ShownPath(source);
}

}  // namespace

int RunWeather(const QStringList& arguments) {
    const std::optional<WeatherRequest> request = ReadRequest(arguments);
    if (!request) return kExitSuccess;

    const std::string table_path = weather::StationTablePath(ProgramFolder());
    const weather::StationTable stations = weather::ReadStationTable(table_path);
    const std::optional<weather::AreaCentre> centre =
        weather::FindAreaCentre(request->around, stations);
    if (!centre) {
        throw std::runtime_error("unknown place \"" + request->around + "\": no station of " +
                                 ShownPath(table_path) + " has that code, and it is no LAT,LON");
    }
    fetch::ReportsAnswer reports =
        fetch::ReadAnyReports(ReadReports(request->reports), ReportsName(request->reports));
    weather::AreaWeather area;
    try {
        area =
            weather::MakeAreaWeather(*centre, std::move(reports.set), stations, reports.stations);
    } catch (const weather::NoUsableReport& error) {
        throw std::runtime_error("no usable report in " + ReportsName(request->reports) +
                                 " around " + request->around + ": " + error.what());
    }
    const ThemeDestination& destination = request->destination;
    const std::uint64_t seed =
        weather::ChooseSeed(area, request->seed ? *request->seed : ClockSeed());
    PrintToStdout(ToolSeedLine(seed));

    if (!request->out_dir.empty()) {
        // A theme's descriptor takes --title and --description as it is written; here nb.ini does.
        if (destination.title) area.settings.title = *destination.title;
        if (destination.description) area.settings.description = *destination.description;
        WriteInputsFolder(request->out_dir, area.maps, area.settings);
        const QDir folder(QString::fromStdString(request->out_dir));
        WriteNewFile(Utf8(folder.filePath(QLatin1String(kWeatherReport))),
                     weather::DescribeArea(area, seed), Replace::Allowed,
                     "cannot write weather report");
        ReportFolderWritten(request->out_dir, InputsFolderFiles() + " " + kWeatherReport);
        return kExitSuccess;
    }
    SeededRandom random(seed);
    ReportThemeWritten(
        WriteThemeAt(destination, area.maps, area.settings, Thumbnail::Template, random));
    return kExitSuccess;
}

}  // namespace nimbrel::cli
