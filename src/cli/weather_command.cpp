// `weather`: today's weather as a theme. METAR reports around a place become the three maps and
// the settings, written as the files `generate` takes, or as the theme itself; the seed is chosen
// so that the theme blows from the place's reported wind.

#include <QCommandLineParser>
#include <QDir>
#include <QUrl>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "app/inputs_folder.h"
#include "app/real_weather.h"
#include "app/theme_start.h"
#include "command_line.h"
#include "commands.h"
#include "fetch/reports_answer.h"
#include "fetch/reports_fetch.h"
#include "host/file_system.h"
#include "theme/file_error.h"
#include "theme/random_source.h"
#include "theme_destination.h"
#include "weather/area_weather.h"
#include "weather/metar.h"
#include "weather/station_table.h"

namespace nimbrel::cli {
namespace {

// Passed to every UsageError and to ParseCommandLine, so messages name `weather`.
const QString kCommand = QStringLiteral("weather");

// The report of the area, written beside the maps, and the fetched answer, kept so that the
// same theme can be made again without the service.
constexpr const char* kWeatherReport = "weather.txt";
constexpr const char* kFetchedAnswer = "reports.json";

// A --timeout longer than this is surely a slip.
constexpr int kLongestTimeoutSeconds = 3600;

// Filled only by ReadRequest after all its checks pass: exactly one of `out_dir` and `destination`
// is given, and the fetch options are set only with `fetch`.
struct WeatherRequest {
    std::string around;
    std::string reports;  // a file, or "-" for standard input; empty when fetched
    bool fetch = false;
    QString source;  // as given; empty for the environment's or the service's
    std::chrono::seconds timeout = fetch::kDefaultFetchTimeout;
    std::string ca_file;
    std::string out_dir;
    ThemeDestination destination;
    std::optional<std::uint64_t> seed;
};

// Returns nullopt when help or a version was printed, which RunWeather treats as success.
std::optional<WeatherRequest> ReadRequest(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes today's weather around a place into a theme: METAR reports (fetched from the "
        "aviation weather service with --fetch, or read from a file: one a line, as cycle files "
        "and weather sites give them, or the service's saved answer) become the clouds, "
        "cloud-height and visibility maps and the settings. The map is centred on the place, north "
        "up, 16 km a cell; each cell "
        "takes the weather of the nearest report. --out-dir writes the maps and settings as "
        "clouds.png, height.png, visibility.png and nb.ini, with weather.txt telling which "
        "reports were used and which left out (and, with --fetch, the service's answer as "
        "reports.json, which --reports reads again); --out and --name write the theme as generate "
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
        {QStringLiteral("fetch"),
         QStringLiteral("Fetch the current reports of the whole map from the aviation weather "
                        "service: one request, and one for each quarter of the map when more "
                        "than 400 reports are there; over HTTPS with the system's certificates "
                        "and proxy settings.")},
        {QStringLiteral("source"),
         QStringLiteral("With --fetch: ask URL, another address of the service's interface (a "
                        "mirror), instead of $NIMBREL_WEATHER_SOURCE or "
                        "https://aviationweather.gov/api/data/metar."),
         QStringLiteral("URL")},
        {QStringLiteral("timeout"),
         QStringLiteral("With --fetch: give up when the reports have not come within SECONDS "
                        "(default: 30)."),
         QStringLiteral("SECONDS")},
        {QStringLiteral("ca-file"),
         QStringLiteral("With --fetch: also trust the certificate authorities in FILE (PEM), for "
                        "a mirror with its own certificates."),
         QStringLiteral("FILE")},
        {QStringLiteral("out-dir"),
         QStringLiteral("Write the maps, the settings file and weather.txt (with --fetch also "
                        "reports.json) into DIR (made when missing; files of these names there "
                        "are replaced)."),
         QStringLiteral("DIR")},
        {QStringLiteral("seed"),
         QStringLiteral("Search the seed from N upwards (default: from the clock)."),
         QStringLiteral("N")},
    });
    // The text fills the "(default: ...)" of the --title and --description help.
    AddDestinationOptions(parser,
                          QStringLiteral("the place, and the time and count of the reports"));
    if (!ParseCommandLine(parser, kCommand,
                          QStringLiteral(" --around PLACE (--fetch | --reports FILE) (--out-dir "
                                         "DIR | --out FILE.wtb | --name "
                                         "NAME)"),
                          arguments)) {
        return std::nullopt;
    }
    // Positional arguments are refused rather than ignored, since every input here comes through
    // an option.
    if (!parser.positionalArguments().isEmpty()) {
        throw UsageError(
            "unexpected argument \"" + Utf8(parser.positionalArguments().first()) + "\"", kCommand);
    }
    WeatherRequest request;
    request.around = Utf8(parser.value(QStringLiteral("around")));
    if (request.around.empty()) throw UsageError("give the place with --around PLACE", kCommand);
    request.reports = Utf8(parser.value(QStringLiteral("reports")));
    request.fetch = parser.isSet(QStringLiteral("fetch"));
    // isSet is used instead of an empty value, so "--fetch --reports ''" is refused too.
    if (request.fetch && parser.isSet(QStringLiteral("reports"))) {
        throw UsageError("give --fetch or --reports FILE, not both", kCommand);
    }
    // An empty `reports` covers both an absent --reports and an empty one.
    if (!request.fetch && request.reports.empty()) {
        throw UsageError("give the reports with --fetch or --reports FILE (- for standard input)",
                         kCommand);
    }
    // Fetch-only options without --fetch are an error rather than silently unused.
    for (const char* fetch_only : {"source", "timeout", "ca-file"}) {
        if (!request.fetch && parser.isSet(QLatin1String(fetch_only))) {
            throw UsageError(std::string("--") + fetch_only + " is for --fetch", kCommand);
        }
    }
    request.source = parser.value(QStringLiteral("source"));
    if (parser.isSet(QStringLiteral("source"))) {
        const QUrl source(request.source, QUrl::StrictMode);
        const QString scheme = source.scheme().toLower();
        if (!source.isValid() || source.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            throw UsageError(
                "--source takes an http or https address, not \"" + Utf8(request.source) + "\"",
                kCommand);
        }
    }
    if (parser.isSet(QStringLiteral("timeout"))) {
        const std::string text = Utf8(parser.value(QStringLiteral("timeout")));
        const std::optional<int> seconds = ParseWholeNumber<int>(text);
        // For example, "0", "3601", "1.5" and "30s" are all refused, while "30" passes.
        if (!seconds || *seconds < 1 || *seconds > kLongestTimeoutSeconds) {
            throw UsageError("--timeout takes whole seconds from 1 to " +
                                 std::to_string(kLongestTimeoutSeconds) + ", not \"" + text + "\"",
                             kCommand);
        }
        request.timeout = std::chrono::seconds(*seconds);
    }
    request.ca_file = Utf8(parser.value(QStringLiteral("ca-file")));
    request.out_dir = Utf8(parser.value(QStringLiteral("out-dir")));
    // This is read even with --out-dir, so --title and --description are checked for line breaks
    // before nb.ini takes them.
    request.destination = ReadDestination(parser, kCommand);
    // The sides are equal exactly when both or neither are given. Neither gives the first message;
    // --out-dir with --name gives the second.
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
        // Without --seed, RunWeather starts the search from ClockSeed.
        request.seed = ParseSeed(parser.value(QStringLiteral("seed")), kCommand);
    }
    return request;
}

// Reports piped in; a file is read as the window reads one.
std::string ReadStandardInput() {
    // errno is cleared so that a stale value from earlier calls is not reported as the cause.
    errno = 0;
    std::string text(std::istreambuf_iterator<char>(std::cin), {});
    // Reaching end of file sets only eofbit and failbit, so bad() is true only for a real stream
    // failure.
    if (std::cin.bad()) {
        throw std::runtime_error(std::string("cannot read the reports from standard input: ") +
                                 (errno != 0 ? std::strerror(errno) : "the stream failed"));
    }
    return text;
}

// Builds one FetchRequest from the checked options and fetches synchronously; the timeout is the
// default unless --timeout set it.
fetch::FetchedReports FetchReports(const WeatherRequest& request, const weather::Place& centre) {
    fetch::FetchRequest fetch_request;
    fetch_request.source = fetch::WeatherSource(request.source);
    fetch_request.centre = centre;
    fetch_request.timeout = request.timeout;
    // The CA file is checked as an ordinary file before reading, so a FIFO cannot block the read.
    // Its PEM content is parsed here, before any request is made.
    if (!request.ca_file.empty()) {
        const char* operation = "cannot read certificate authorities";
        RequireOrdinaryFile(request.ca_file, operation);
        fetch_request.extra_authorities =
            fetch::ReadAuthorities(ReadFileBytes(request.ca_file, operation), request.ca_file);
    }
    return fetch::FetchReportsNow(fetch_request);
}

}  // namespace

int RunWeather(const QStringList& arguments) {
    const std::optional<WeatherRequest> request = ReadRequest(arguments);
    if (!request) return kExitSuccess;

    // The station table lives in the program folder. FindPlace resolves either a station code or
    // LAT,LON through it, and its errors name the table path.
    const std::string table_path = weather::StationTablePath(ProgramFolder());
    const weather::StationTable stations = weather::ReadStationTable(table_path);
    const weather::AreaCentre centre = FindPlace(request->around, stations, table_path);
    // What was fetched is read as a saved answer is, so both make the same theme.
    fetch::FetchedReports fetched;
    // Names where the reports came from, as handed to MakeAreaFromReports: the service address,
    // "standard input" or the shown file path.
    std::string reports_name;
    if (request->fetch) {
        fetched = FetchReports(*request, centre.position);
        reports_name = fetch::WeatherSource(request->source).toDisplayString().toStdString();
    } else if (request->reports == "-") {
        reports_name = "standard input";
        fetched.reports = fetch::ReadAnyReports(ReadStandardInput(), reports_name);
    } else {
        reports_name = ShownPath(request->reports);
        fetched.reports = ReadReportsFile(request->reports);
    }
    // Only the reports are moved out; `fetched.answer` stays in place for reports.json.
    weather::AreaWeather area = MakeAreaFromReports(centre, std::move(fetched.reports), stations,
                                                    reports_name, request->around);
    const ThemeDestination& destination = request->destination;
    // The search for a seed starts from --seed or the clock, and the result is what makes the
    // theme blow from the reported wind.
    const std::uint64_t seed =
        weather::ChooseSeed(area, request->seed ? *request->seed : ClockSeed());
    // The seed line is printed for both outputs, so "generate --seed N" can repeat the theme.
    PrintToStdout(ToolSeedLine(seed));

    if (!request->out_dir.empty()) {
        // A theme's descriptor takes --title and --description as it is written; here nb.ini does.
        if (destination.title) area.settings.title = *destination.title;
        if (destination.description) area.settings.description = *destination.description;
        // This writes the maps and nb.ini; weather.txt then describes the same area and seed.
        WriteInputsFolder(request->out_dir, area.maps, area.settings);
        const QDir folder(QString::fromStdString(request->out_dir));
        WriteNewFile(Utf8(folder.filePath(QLatin1String(kWeatherReport))),
                     weather::DescribeArea(area, seed), Replace::Allowed,
                     "cannot write weather report");
        // Lists the file names for the "wrote FOLDER: FILES" line.
        std::string written = InputsFolderFiles() + " " + kWeatherReport;
        // Only a fetch has answer bytes to keep; reports read from a file or standard input have
        // none.
        if (request->fetch) {
            WriteNewFile(Utf8(folder.filePath(QLatin1String(kFetchedAnswer))),
                         std::string_view(fetched.answer.constData(),
                                          static_cast<std::size_t>(fetched.answer.size())),
                         Replace::Allowed, "cannot write fetched reports");
            written += std::string(" ") + kFetchedAnswer;
        }
        ReportFolderWritten(request->out_dir, written);
        return kExitSuccess;
    }
    // The random source is seeded with the chosen seed, as `generate --seed N` seeds its own.
    SeededRandom random(seed);
    // Template is the thumbnail unless --thumbnail chooses one.
    ReportThemeWritten(
        WriteThemeAt(destination, area.maps, area.settings, Thumbnail::Template, random));
    return kExitSuccess;
}

}  // namespace nimbrel::cli
