/*
 * Runs one fetch of METAR reports for the map's area as a chain of HTTP GETs driven by Qt signals,
 * one reply in flight at a time. Start turns the centre into a box, split at the antimeridian, and
 * queues it; AskNext sends the front of the queue and wires the reply's signals. Answered checks
 * each answer, merges its array into `merged` without duplicates and queues four quarters of a box
 * whose answer reached the service's limit. When the queue empties, Complete reads the collected
 * bytes with ReadReportsAnswer. Any failure goes through Fail, and Finish records the outcome once
 * and emits finished().
 */
#include "fetch/reports_fetch.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "theme/file_error.h"
#include "version/version.h"
#include "weather/area_weather.h"

namespace nimbrel::fetch {
namespace {

// Redirects followed at most; the service itself needs none.
constexpr int kMaxRedirects = 5;

// Rounds down to hundredths, e.g. 47.128 gives 47.12 and -3.001 gives -3.01, so a box edge only
// ever moves outwards.
double RoundDown(double degrees) {
    return std::floor(degrees * 100) / 100 + 0.0;  // + 0.0: never "-0.00"
}

// Rounds up to hundredths, e.g. 47.121 gives 47.13.
double RoundUp(double degrees) {
    return std::ceil(degrees * 100) / 100 + 0.0;
}

// Nearest hundredth, for the quarters' dividing lines: both neighbouring quarters share the same
// value, so nothing falls between them.
double RoundNear(double degrees) {
    return std::round(degrees * 100) / 100 + 0.0;
}

// The boxes the service is asked for: a box across the antimeridian as its two sides, since the
// service's boxes run west to east within -180..180.
std::vector<Box> RequestBoxes(const Box& box) {
    // A box with min_longitude above max_longitude crosses 180; e.g. 170..-170 becomes 170..180
    // and -180..-170, latitudes unchanged.
    if (box.min_longitude <= box.max_longitude) return {box};
    return {{box.min_latitude, box.min_longitude, box.max_latitude, 180},
            {box.min_latitude, -180, box.max_latitude, box.max_longitude}};
}

std::vector<Box> Quarters(const Box& box) {
    // Splits at the rounded midpoints, e.g. latitudes 40..50 and longitudes 10..21 split at 45 and
    // 15.5, giving south-west, south-east, north-west and north-east boxes that share edges.
    const double latitude = RoundNear((box.min_latitude + box.max_latitude) / 2);
    const double longitude = RoundNear((box.min_longitude + box.max_longitude) / 2);
    return {{box.min_latitude, box.min_longitude, latitude, longitude},
            {box.min_latitude, longitude, latitude, box.max_longitude},
            {latitude, box.min_longitude, box.max_latitude, longitude},
            {latitude, longitude, box.max_latitude, box.max_longitude}};
}

QUrl AddressOf(const QUrl& source, const Box& box) {
    // Fixed two decimals match the box's rounding and never use exponent form, e.g. 47.1 is sent
    // as 47.10.
    const auto degrees = [](double value) { return QString::number(value, 'f', 2); };
    QUrlQuery query(source);
    // Any bbox or format already in the source's query is removed, so the address never carries
    // two of either; its other parameters are kept.
    query.removeAllQueryItems(QStringLiteral("bbox"));
    query.removeAllQueryItems(QStringLiteral("format"));
    query.addQueryItem(QStringLiteral("bbox"), degrees(box.min_latitude) + QLatin1Char(',') +
                                                   degrees(box.min_longitude) + QLatin1Char(',') +
                                                   degrees(box.max_latitude) + QLatin1Char(',') +
                                                   degrees(box.max_longitude));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    QUrl address = source;
    address.setQuery(query);
    return address;
}

QString Seconds(std::chrono::milliseconds time) {
    const double seconds = std::chrono::duration<double>(time).count();
    // Six significant digits print 30 seconds as "30 s" and 1.5 seconds as "1.5 s".
    return QString::number(seconds, 'g', 6) + QStringLiteral(" s");
}

// What Qt tells of a request that failed, in a pilot's words where Qt's are unclear.
QString ReasonOf(QNetworkReply& reply, const QList<QSslError>& certificate_errors) {
    // Certificate errors take precedence over the status; each distinct message is listed once,
    // joined by semicolons.
    if (!certificate_errors.isEmpty()) {
        QStringList reasons;
        for (const QSslError& error : certificate_errors) {
            if (!reasons.contains(error.errorString())) reasons.append(error.errorString());
        }
        return QStringLiteral("certificate not trusted: ") + reasons.join(QStringLiteral("; "));
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        // A 3xx that still ended the reply is told as a refused redirect to its Location, in the
        // same words as the redirect handler's refusal.
        if (code >= 300 && code < 400 && reply.hasRawHeader("Location")) {
            return QStringLiteral("refused redirect to ") +
                   QString::fromUtf8(reply.rawHeader("Location")) +
                   QStringLiteral(": only https addresses are followed");
        }
        // A status outside 2xx reads e.g. "HTTP 404 Not Found", or "HTTP 503" when no reason
        // phrase came.
        if (code < 200 || code >= 300) {
            const QString phrase =
                reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            return QStringLiteral("HTTP ") + QString::number(code) +
                   (phrase.isEmpty() ? QString() : QLatin1Char(' ') + phrase);
        }
    }
    // With no HTTP status, e.g. when no connection was made, Qt's own text is used.
    return reply.errorString();
}

QString TooLarge() {
    // Whole megabytes of the limit: 20 * 1024 * 1024 bytes reads "larger than 20 MB".
    return QStringLiteral("the answer is larger than ") +
           QString::number(kMaxAnswerBytes / (1024 * 1024)) + QStringLiteral(" MB");
}

// The same report in two answers (a station on the line between two quarters) is kept once.
QString ReportKey(const QJsonObject& report) {
    // Code, time without decimals and text, joined by newlines: two objects count as one report
    // only when all three match.
    return report.value(QLatin1String("icaoId")).toString() + QLatin1Char('\n') +
           QString::number(report.value(QLatin1String("obsTime")).toDouble(), 'f', 0) +
           QLatin1Char('\n') + report.value(QLatin1String("rawOb")).toString();
}

}  // namespace

QUrl WeatherSource(const QString& given) {
    // An empty argument counts as not given, and an empty variable as unset.
    if (!given.isEmpty()) return QUrl(given);
    const QString from_environment = qEnvironmentVariable(kWeatherSourceVariable);
    if (!from_environment.isEmpty()) return QUrl(from_environment);
    return QUrl(QString::fromLatin1(kDefaultWeatherSource));
}

// The map reaches half its width and the margin from the place along each axis of the map (an
// azimuthal equidistant projection). Its outline is followed a kilometre a step: away from the
// poles the farthest latitudes and longitudes of the square lie on its outline.
Box AreaBox(const weather::Place& centre) {
    // reach is kilometres from the centre along each map axis; steps gives one point per kilometre
    // of a side, e.g. a reach of 500 gives 1000 steps.
    constexpr double reach = weather::kAreaHalfWidthKm + weather::kAreaMarginKm;
    constexpr int steps = static_cast<int>(2 * reach);
    const auto on_map = [&](const weather::Place& place) {
        const weather::MapPoint point = weather::ToMap(centre, place);
        return std::fabs(point.east_km) <= reach && std::fabs(point.south_km) <= reach;
    };
    // A pole on the map means every longitude is on it, so such a box spans -180..180 and reaches
    // that pole.
    const bool north_pole = on_map({90, 0});
    const bool south_pole = on_map({-90, 0});
    double min_latitude = 90, max_latitude = -90;
    // Longitudes are kept as offsets from the centre so the walk needs no wrapping; remainder puts
    // each in -180..180, e.g. -179 seen from a centre at 178 is +3, not -357.
    double west = 0, east = 0;  // degrees from the place's longitude
    for (int step = 0; step <= steps; ++step) {
        // along runs from -reach to +reach, and the four points of each step walk the square's
        // four sides together.
        const double along = -reach + 2 * reach * step / steps;
        for (const weather::MapPoint& point :
             {weather::MapPoint{along, -reach}, weather::MapPoint{along, reach},
              weather::MapPoint{-reach, along}, weather::MapPoint{reach, along}}) {
            const weather::Place place = weather::FromMap(centre, point);
            min_latitude = std::min(min_latitude, place.latitude);
            max_latitude = std::max(max_latitude, place.latitude);
            const double offset = std::remainder(place.longitude - centre.longitude, 360.0);
            west = std::min(west, offset);
            east = std::max(east, offset);
        }
    }
    if (north_pole) max_latitude = 90;
    if (south_pole) min_latitude = -90;
    // Latitudes are rounded outwards and clamped to the poles; longitudes start as the full
    // circle, which a polar box keeps.
    Box box{std::max(-90.0, RoundDown(min_latitude)), -180, std::min(90.0, RoundUp(max_latitude)),
            180};
    if (north_pole || south_pole) return box;
    // An edge may pass ±180 and is wrapped: a centre at 178 with an east offset of 5 gives 183,
    // stored as -177, so min_longitude exceeds max_longitude and the box crosses the antimeridian.
    double min_longitude = RoundDown(centre.longitude + west);
    double max_longitude = RoundUp(centre.longitude + east);
    if (min_longitude < -180) min_longitude += 360;
    if (max_longitude > 180) max_longitude -= 360;
    box.min_longitude = min_longitude;
    box.max_longitude = max_longitude;
    return box;
}

QList<QSslCertificate> ReadAuthorities(std::string_view pem, const std::string& path) {
    QList<QSslCertificate> certificates = QSslCertificate::fromData(
        QByteArray(pem.data(), static_cast<qsizetype>(pem.size())), QSsl::Pem);
    // Null certificates are removed before the emptiness test, so a file holding only those is
    // refused like one with none.
    certificates.removeIf([](const QSslCertificate& certificate) { return certificate.isNull(); });
    if (certificates.isEmpty()) {
        throw FileError("cannot read certificate authorities", path, "it holds no PEM certificate");
    }
    return certificates;
}

// Everything a fetch carries between signals: the queue of boxes, the one reply in flight with its
// box, address and body, the merged answers and the outcome.
struct ReportsFetch::State {
    // A request still to make, and whether its answer may be asked again by quarters.
    struct Asked {
        Box box;
        bool may_split = true;
    };

    FetchRequest request;
    QNetworkAccessManager* manager = nullptr;  // a child of the fetch
    QTimer deadline;
    std::deque<Asked> to_ask;
    // The whole box's address, named in errors about the answer as a whole.
    QUrl first_address;
    QPointer<QNetworkReply> reply;
    Asked asked;   // the reply's
    QUrl address;  // and its address
    QByteArray body;
    QList<QSslError> certificate_errors;
    QString refusal;  // why the fetch itself ended the reply
    // Answers accepted so far; with exactly one, its bytes are saved unchanged.
    int answers = 0;
    QByteArray single_answer;  // the one answer's bytes, kept as they came
    QJsonArray merged;
    // ReportKey of every object already in `merged`.
    QSet<QString> seen;
    bool started = false;
    bool done = false;
    FetchedReports result;
    QString error;
};

ReportsFetch::ReportsFetch(FetchRequest request, QObject* parent)
    : QObject(parent), state_(std::make_unique<State>()) {
    state_->request = std::move(request);
    // Single-shot and started only in Start, never per request, so the timeout bounds the whole
    // chain including quarters.
    state_->deadline.setSingleShot(true);
    state_->deadline.setTimerType(Qt::PreciseTimer);
    connect(&state_->deadline, &QTimer::timeout, this, [this] {
        // The error names the address of the request in flight when time ran out.
        Fail(state_->address,
             QStringLiteral("no answer within ") + Seconds(state_->request.timeout));
    });
}

ReportsFetch::~ReportsFetch() {
    // A reply still running is disconnected and aborted, so none of its signals reaches a
    // destroyed fetch.
    DropReply();
}

void ReportsFetch::Start() {
    // Start runs once; a second call does nothing, even after a failure.
    if (state_->started) return;
    state_->started = true;
    const QUrl& source = state_->request.source;
    const Box box = AreaBox(state_->request.centre);
    // Built before the scheme test so that even this refusal names the full address.
    state_->first_address = AddressOf(source, box);
    const QString scheme = source.scheme().toLower();
    if (!source.isValid() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        // Fail emits finished() before Start returns, which FetchReportsNow checks for before
        // entering its loop.
        Fail(state_->first_address, QStringLiteral("only http and https addresses are fetched"));
        return;
    }
    // This is a process-wide Qt switch: every request then uses the system's proxy settings.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    state_->manager = new QNetworkAccessManager(this);
    // Each redirect then waits for redirectAllowed(), which AskNext's handler emits only for https
    // targets.
    state_->manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    for (const Box& part : RequestBoxes(box)) state_->to_ask.push_back({part, true});
    state_->deadline.start(state_->request.timeout);
    AskNext();
}

void ReportsFetch::Cancel() {
    // After the end this does nothing; otherwise finished() is emitted with "cancelled" before it
    // returns.
    if (state_->done) return;
    DropReply();
    Finish(QStringLiteral("cancelled"));
}

bool ReportsFetch::Succeeded() const {
    // done keeps an empty error from reading as success before the fetch has ended.
    return state_->done && state_->error.isEmpty();
}

const FetchedReports& ReportsFetch::result() const {
    return state_->result;
}

const QString& ReportsFetch::error() const {
    return state_->error;
}

void ReportsFetch::AskNext() {
    State& state = *state_;
    // An empty queue means every box, quarters included, has been answered.
    if (state.to_ask.empty()) {
        Complete();
        return;
    }
    // asked, address, body and the two error fields belong to the reply in flight and are reset
    // for each request.
    state.asked = state.to_ask.front();
    state.to_ask.pop_front();
    state.address = AddressOf(state.request.source, state.asked.box);
    state.body.clear();
    state.certificate_errors.clear();
    state.refusal.clear();

    QNetworkRequest request(state.address);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Nimbrel/") + QLatin1String(kVersion));
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // Extra authorities are added to the system's, not put in their place; without any, the
    // default TLS configuration is left alone.
    if (!state.request.extra_authorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                              state.request.extra_authorities);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = state.manager->get(request);
    state.reply = reply;
    // Ends the reply for a reason of the fetch's own, given as the reason of its failure.
    const auto refuse = [this, reply](const QString& why) {
        state_->refusal = why;
        reply->abort();
    };
    connect(reply, &QNetworkReply::redirected, this, [reply, refuse](const QUrl& target) {
        if (target.scheme().toLower() == QLatin1String("https")) {
            emit reply->redirectAllowed();
        } else {
            refuse(QStringLiteral("refused redirect to ") + target.toDisplayString() +
                   QStringLiteral(": only https addresses are followed"));
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, refuse] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit ends the reply at its headers, before any body is read.
        if (length.isValid() && length.toLongLong() > kMaxAnswerBytes) refuse(TooLarge());
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, refuse] {
        state_->body += reply->readAll();
        // The body is also counted as it arrives, covering answers whose length is not declared.
        if (state_->body.size() > kMaxAnswerBytes) refuse(TooLarge());
    });
    connect(reply, &QNetworkReply::sslErrors, this,
            [this](const QList<QSslError>& errors) { state_->certificate_errors += errors; });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Answered(*reply); });
}

void ReportsFetch::Answered(QNetworkReply& reply) {
    State& state = *state_;
    // Bytes still unread when the reply finishes are taken here under the same limit; after a
    // refusal they are left.
    if (state.refusal.isEmpty() && reply.bytesAvailable() > 0) {
        state.body += reply.readAll();
        if (state.body.size() > kMaxAnswerBytes) state.refusal = TooLarge();
    }
    const QUrl address = state.address;
    if (!state.refusal.isEmpty()) {
        Fail(address, state.refusal);
        return;
    }
    // A connection closed before the announced length is a cut answer, not just a closed one.
    // (A compressed answer announces the length of its compressed bytes.)
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (reply.error() == QNetworkReply::RemoteHostClosedError && length.isValid() &&
        !reply.hasRawHeader("Content-Encoding") && length.toLongLong() > state.body.size()) {
        Fail(address, QStringLiteral("the answer was cut off after ") +
                          QString::number(state.body.size()) + QStringLiteral(" of ") +
                          QString::number(length.toLongLong()) + QStringLiteral(" bytes"));
        return;
    }
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A transport error or a non-2xx status ends the whole fetch; no single box is asked again.
    if (reply.error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        Fail(address, ReasonOf(reply, state.certificate_errors));
        return;
    }
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(state.body, &parse_error);
    if (parse_error.error != QJsonParseError::NoError) {
        Fail(address, QStringLiteral("the answer is not JSON (") + parse_error.errorString() +
                          QStringLiteral(" at byte ") + QString::number(parse_error.offset) +
                          QLatin1Char(')'));
        return;
    }
    if (!document.isArray()) {
        Fail(address, QStringLiteral("the answer is not a JSON array of reports"));
        return;
    }
    const QJsonArray reports = document.array();
    // The first answer's bytes are kept as they came; once a second answer arrives, Complete uses
    // the merged array instead.
    if (++state.answers == 1) state.single_answer = state.body;
    for (const QJsonValue& report : reports) {
        // What is no object goes on as it came, for the reader to leave out with its reason.
        if (report.isObject() && !state.seen.contains(ReportKey(report.toObject()))) {
            state.seen.insert(ReportKey(report.toObject()));
        } else if (report.isObject()) {
            continue;
        }
        state.merged.append(report);
    }
    // Only a first-level box may split, and only when its answer reached kReportsPerAnswer;
    // quarters are queued with may_split false, so a box across the antimeridian makes at most 2 +
    // 8 requests.
    if (state.asked.may_split && reports.size() >= kReportsPerAnswer) {
        for (const Box& quarter : Quarters(state.asked.box))
            state.to_ask.push_back({quarter, false});
    }
    // deleteLater because this runs inside the reply's own finished(); the pointer is cleared so
    // DropReply later leaves it alone.
    reply.deleteLater();
    state.reply = nullptr;
    AskNext();
}

void ReportsFetch::Complete() {
    State& state = *state_;
    state.deadline.stop();
    FetchedReports fetched;
    // With one answer the saved bytes are the service's own; with several, the merged array
    // without duplicates, indented.
    fetched.answer = state.answers == 1
                         ? state.single_answer
                         : QJsonDocument(state.merged).toJson(QJsonDocument::Indented);
    const QString shown = state.first_address.toDisplayString();
    // Read with the same reader as a saved reports.json, so the result matches what reloading the
    // file gives.
    fetched.reports =
        ReadReportsAnswer(std::string_view(fetched.answer.constData(),
                                           static_cast<std::size_t>(fetched.answer.size())),
                          shown.toStdString());
    // An answer with no usable report, every element left out or none at all, fails under the
    // whole box's address.
    if (fetched.reports.set.reports.empty()) {
        Fail(state.first_address, QStringLiteral("the answer holds no usable report"));
        return;
    }
    state.result = std::move(fetched);
    Finish({});
}

void ReportsFetch::Fail(const QUrl& address, const QString& reason) {
    // The reply is dropped first so its finished() cannot arrive after the fetch has ended.
    DropReply();
    Finish(QStringLiteral("cannot fetch ") + address.toDisplayString() + QStringLiteral(": ") +
           reason);
}

void ReportsFetch::DropReply() {
    if (QNetworkReply* reply = state_->reply) {
        state_->reply = nullptr;
        // Disconnecting before abort() keeps abort's finished() from reaching Answered.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void ReportsFetch::Finish(const QString& error) {
    // The first outcome stands: a later Fail, Cancel or Complete changes nothing.
    if (state_->done) return;
    state_->done = true;
    state_->deadline.stop();
    state_->error = error;
    emit finished();  // the last thing: a receiver may delete the fetch
}

FetchedReports FetchReportsNow(const FetchRequest& request) {
    ReportsFetch fetch(request);
    QEventLoop loop;
    QObject::connect(&fetch, &ReportsFetch::finished, &loop, &QEventLoop::quit);
    fetch.Start();
    // finished() may already have been emitted inside Start, e.g. for a non-http scheme, and then
    // no quit() would come during exec().
    if (!fetch.Succeeded() && fetch.error().isEmpty()) loop.exec();
    if (!fetch.Succeeded()) throw FetchError(fetch.error().toStdString());
    // The result is copied out because the fetch is destroyed on return.
    return fetch.result();
}

}  // namespace nimbrel::fetch
