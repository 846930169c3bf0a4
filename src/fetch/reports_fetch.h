#pragma once

// Fetching the current METAR reports of an area from the aviation weather service (or a mirror of
// its interface): one request for the box of the map and its margin, and when the service's limit
// of reports fills the answer, one for each quarter of the box. The window and nimbrel-cli both
// fetch through here; what comes back goes to the same reader a saved reports.json goes to.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fetch/reports_answer.h"
#include "weather/station_table.h"

class QNetworkReply;

namespace nimbrel::fetch {

// The service's METAR endpoint, asked unless another address is given.
inline constexpr char kDefaultWeatherSource[] = "https://aviationweather.gov/api/data/metar";
// The environment variable naming another address of the same interface (a mirror, a test
// server); an address given on the command line comes first.
inline constexpr char kWeatherSourceVariable[] = "NIMBREL_WEATHER_SOURCE";
inline constexpr std::chrono::seconds kDefaultFetchTimeout{30};
// The service answers at most this many reports a request; a full answer is asked again by
// quarters.
inline constexpr int kReportsPerAnswer = 400;
// An answer larger than this is refused unread.
inline constexpr qint64 kMaxAnswerBytes = 20 * 1024 * 1024;

// The address fetched: `given` when not empty, else the environment's, else the service's.
QUrl WeatherSource(const QString& given = {});

// The box of latitudes and longitudes, degrees, holding the whole map around `centre` and one
// cell's margin on each side, its edges rounded outwards to hundredths of a degree. A map that
// holds a pole gives the box from its farthest latitude to that pole, all longitudes. A box that
// crosses the antimeridian has min_longitude greater than max_longitude: it runs east from
// min_longitude across 180 to max_longitude (the service is then asked for each side of it).
struct Box {
    double min_latitude = 0;
    double min_longitude = 0;
    double max_latitude = 0;
    double max_longitude = 0;
};
Box AreaBox(const weather::Place& centre);

struct FetchRequest {
    QUrl source;  // the endpoint; the query (bbox, format) is added to it
    weather::Place centre;
    // The whole fetch, the quarters' requests included, ends within this time.
    std::chrono::milliseconds timeout = kDefaultFetchTimeout;
    // Certificate authorities trusted besides the system's: for a mirror with its own.
    QList<QSslCertificate> extra_authorities;
};

// The certificates of a PEM file's text, as read from `path` (which only names it in the error).
// Throws FileError when the text holds no certificate.
QList<QSslCertificate> ReadAuthorities(std::string_view pem, const std::string& path);

// What a fetch brought: the answer as one JSON array (the quarters' reports together, each
// station once), as it is saved to reports.json, and the same bytes read.
struct FetchedReports {
    QByteArray answer;
    ReportsAnswer reports;
};

// A fetch that did not bring reports. what() is one line naming the address and the reason, e.g.
//   cannot fetch https://aviationweather.gov/api/data/metar?bbox=...: Host not found
class FetchError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One fetch, run by the caller's event loop. Emits finished() once, after which either result()
// holds the reports or error() the one-line reason. Cancel() ends it at once with the error
// "cancelled", finished() emitted before it returns. A receiver of finished() that is done with
// the fetch deletes it with deleteLater().
class ReportsFetch : public QObject {
    Q_OBJECT

  public:
    explicit ReportsFetch(FetchRequest request, QObject* parent = nullptr);
    ~ReportsFetch() override;

    void Start();
    void Cancel();

    bool Succeeded() const;
    const FetchedReports& result() const;
    const QString& error() const;

  signals:
    void finished();

  private:
    void AskNext();
    void Answered(QNetworkReply& reply);
    void Complete();
    void Fail(const QUrl& address, const QString& reason);
    void DropReply();
    void Finish(const QString& error);

    struct State;
    std::unique_ptr<State> state_;
};

// Runs a fetch to its end in a local event loop: for nimbrel-cli. Throws FetchError.
FetchedReports FetchReportsNow(const FetchRequest& request);

}  // namespace nimbrel::fetch
