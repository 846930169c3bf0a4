// Fetching an area's reports from the loopback stand-in of the weather service: what is asked,
// how a full answer is asked again by quarters, and a fetch cancelled while it waits.

#include "fetch/reports_fetch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>
#include <chrono>
#include <string>
#include <vector>

#include "support/weather_server.h"

namespace nimbrel::fetch {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::WeatherServer;

// Formats a box as south, west, north and east at two decimals, the same form the fetch sends as
// bbox, so expected boxes can be written as text.
std::string BoxText(const Box& box) {
    return QString::asprintf("%.2f,%.2f,%.2f,%.2f", box.min_latitude, box.min_longitude,
                             box.max_latitude, box.max_longitude)
        .toStdString();
}

TEST(AreaBox, HoldsTheMapAndItsMarginWithEdgesRoundedOutwards) {
    // The map reaches 528 km from the place along north, south, east and west; the boxes below
    // follow its outline on the sphere.
    const struct {
        const char* where;
        weather::Place centre;
        // The expected bbox text; a west edge greater than the east edge marks a box across the
        // antimeridian, and a box that reaches a pole spans -180 to 180.
        const char* box;
    } cases[] = {
        {"on the equator", {0, 0}, "-4.75,-4.76,4.75,4.76"},
        {"Frankfurt, wider in longitude at its southern corners",
         {50.03, 8.57},
         "45.07,0.38,54.78,16.76"},
        {"Sydney, south of the equator", {-33.95, 151.18}, "-38.70,145.11,-29.08,157.25"},
        {"Fiji, across the antimeridian: west edge greater than east",
         {-17.755, 177.443},
         "-22.51,172.31,-12.95,-177.42"},
        {"the Bering Sea, across the antimeridian far north",
         {64.0, -179.0},
         "58.91,168.10,68.75,-166.10"},
        {"Alert, 835 km from the pole: near it but not holding it",
         {82.52, -62.28},
         "76.88,-122.51,87.27,-2.05"},
        {"444 km from the north pole: up to it, all longitudes",
         {86.0, 40.0},
         "80.04,-180.00,90.00,180.00"},
        {"278 km from the south pole: down to it, all longitudes",
         {-87.5, -10.0},
         "-90.00,-180.00,-81.33,180.00"},
    };
    // At the equator 528 km is about 4.748 degrees of arc at 111.2 km per degree, which rounding
    // outwards to hundredths makes 4.75; each case's place is streamed so that a failure names it.
    for (const auto& c : cases) {
        EXPECT_EQ(BoxText(AreaBox(c.centre)), c.box) << c.where;
    }
}

// The variable is cleared first and last, so neither the runner's environment nor this test
// changes what the other tests see.
TEST(WeatherSource, GivenAddressThenEnvironmentThenTheService) {
    qunsetenv(kWeatherSourceVariable);
    EXPECT_EQ(WeatherSource().toString(),
              QStringLiteral("https://aviationweather.gov/api/data/metar"));
    qputenv(kWeatherSourceVariable, "http://127.0.0.1:9/mirror");
    EXPECT_EQ(WeatherSource().toString(), QStringLiteral("http://127.0.0.1:9/mirror"));
    // An address given directly wins over the environment variable, which is still set here.
    EXPECT_EQ(WeatherSource(QStringLiteral("https://mirror.example/metar")).toString(),
              QStringLiteral("https://mirror.example/metar"));
    qunsetenv(kWeatherSourceVariable);
}

TEST(ReadAuthorities, TakesEachPemCertificateAndRefusesTextWithout) {
    QFile file(WeatherServer::Certificate(QStringLiteral("ca.pem")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ca = file.readAll();
    // Two copies of one certificate count as two: each PEM block is taken, duplicates included.
    const QByteArray two = ca + ca;
    EXPECT_EQ(ReadAuthorities(two.toStdString(), "two.pem").size(), 2);
    try {
        ReadAuthorities("not a certificate\n", "/tmp/notes.txt");
        ADD_FAILURE() << "text without a certificate was taken";
    } catch (const std::runtime_error& error) {
        // The message quotes the path given as the second argument, not a file that was read.
        EXPECT_STREQ(error.what(),
                     "cannot read certificate authorities \"/tmp/notes.txt\": it holds no PEM "
                     "certificate");
    }
}

// Each test gets its own WeatherServer, so the requests it logs start empty.
class ReportsFetchTest : public ::testing::Test {
  protected:
    // ASSERT in SetUp stops a test before it fetches from a server that did not start.
    void SetUp() override { ASSERT_TRUE(server_.running()); }

    // The scenario is the path and query the server answers by; the 60 s timeout leaves it to the
    // scenario, not the timeout, to end each fetch.
    FetchRequest Request(const QString& scenario, weather::Place centre = {50.03, 8.57}) {
        FetchRequest request;
        request.source = QUrl(server_.Address(scenario));
        request.centre = centre;
        request.timeout = std::chrono::seconds(60);
        return request;
    }

    // Each request's bbox, in the order the server got them.
    std::vector<std::string> AskedBoxes() const {
        std::vector<std::string> boxes;
        // The server logs each request as a JSON object with path, query and user_agent fields.
        for (const QJsonObject& request : server_.Requests()) {
            boxes.push_back(QUrlQuery(request.value(QLatin1String("query")).toString())
                                .queryItemValue(QStringLiteral("bbox"))
                                .toStdString());
        }
        return boxes;
    }

    // Collects the icaoId codes as a set, so duplicates in an answer show as a set smaller than
    // the array.
    static QSet<QString> Codes(const QByteArray& answer) {
        QSet<QString> codes;
        for (const QJsonValue& report : QJsonDocument::fromJson(answer).array()) {
            codes.insert(report.toObject().value(QLatin1String("icaoId")).toString());
        }
        return codes;
    }

    WeatherServer server_;
};

TEST_F(ReportsFetchTest, AsksTheAreaAsAGoodCitizenAndKeepsTheAnswerAsItCame) {
    // The source already carries hours=2, so the test can check that the fetch adds its parameters
    // without dropping the source's own.
    FetchRequest request = Request(QStringLiteral("normal?hours=2"));
    // FetchReportsNow runs the fetch to its end before it returns.
    const FetchedReports fetched = FetchReportsNow(request);

    const std::vector<QJsonObject> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value(QLatin1String("path")).toString(), QStringLiteral("/normal"));
    // The source's own query stays; the box and the format are added.
    EXPECT_EQ(requests[0].value(QLatin1String("query")).toString(),
              QStringLiteral("hours=2&bbox=45.07,0.38,54.78,16.76&format=json"));
    EXPECT_EQ(requests[0].value(QLatin1String("user_agent")).toString(),
              QStringLiteral("Nimbrel/1.0a"));

    // NIMBREL_FETCH_ANSWERS is the folder of the server's recorded answers; equal bytes show that
    // a single answer is kept unchanged.
    QFile recorded(QStringLiteral(NIMBREL_FETCH_ANSWERS "/normal.json"));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(fetched.answer, recorded.readAll());
    ASSERT_EQ(fetched.reports.set.reports.size(), 6u);
    // The fourth report is EDDS, so the reports keep the answer's order.
    EXPECT_EQ(fetched.reports.set.reports[3].station, "EDDS");
    EXPECT_EQ(fetched.reports.stations.size(), 6u);
}

// The many scenario gives an answer full enough that the fetch asks again for each quarter of the
// box.
TEST_F(ReportsFetchTest, AFullAnswerIsAskedAgainByQuartersOnceAndEachReportKeptOnce) {
    const FetchedReports fetched = FetchReportsNow(Request(QStringLiteral("many")));
    // The whole box, then its quarters split at 49.93N and 8.57E; a quarter's own full answer
    // would not be split again.
    EXPECT_THAT(AskedBoxes(), ElementsAre("45.07,0.38,54.78,16.76", "45.07,0.38,49.93,8.57",
                                          "45.07,8.57,49.93,16.76", "49.93,0.38,54.78,8.57",
                                          "49.93,8.57,54.78,16.76"));
    // 600 grid stations and EDDF, which every answer held.
    const QJsonArray merged = QJsonDocument::fromJson(fetched.answer).array();
    // Every answer held EDDF, yet the merge keeps each code once: 601 objects with 601 distinct
    // codes.
    EXPECT_EQ(merged.size(), 601);
    EXPECT_EQ(Codes(fetched.answer).size(), 601);
    EXPECT_TRUE(Codes(fetched.answer).contains(QStringLiteral("M599")));
    EXPECT_EQ(fetched.reports.set.reports.size(), 601u);
}

// The Fiji box from the AreaBox test, west 172.31 and east -177.42, is sent as two requests,
// 172.31 to 180 and -180 to -177.42.
TEST_F(ReportsFetchTest, ABoxAcrossTheAntimeridianIsAskedOnEachSide) {
    const FetchedReports fetched =
        FetchReportsNow(Request(QStringLiteral("normal"), {-17.755, 177.443}));
    EXPECT_THAT(AskedBoxes(),
                ElementsAre("-22.51,172.31,-12.95,180.00", "-22.51,-180.00,-12.95,-177.42"));
    // Both sides answered the same six reports: they are kept once.
    EXPECT_EQ(QJsonDocument::fromJson(fetched.answer).array().size(), 6);
    EXPECT_EQ(fetched.reports.set.reports.size(), 6u);
}

TEST_F(ReportsFetchTest, CancelEndsAWaitingFetchAtOnce) {
    // The silent scenario holds the request without answering, so the fetch keeps waiting until it
    // is cancelled.
    ReportsFetch fetch(Request(QStringLiteral("silent")));
    int finished = 0;
    // Counts the finished signals, to show that finished comes exactly once.
    QObject::connect(&fetch, &ReportsFetch::finished, [&] { ++finished; });
    fetch.Start();
    // Wait until the server holds the request, a bounded while.
    QElapsedTimer waited;
    waited.start();
    // Events must be processed for the request to be sent; the loop ends as soon as the server
    // logs it, or after 30 s.
    while (server_.Requests().empty() && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(fetch.Succeeded());

    // Cancel emits finished before it returns: the count is checked with no event loop run in
    // between.
    fetch.Cancel();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(fetch.Succeeded());
    EXPECT_EQ(fetch.error(), QStringLiteral("cancelled"));
    // Nothing more comes of the request that was ended, nor of a second Cancel.
    fetch.Cancel();
    // Running the event loop for 300 ms lets any late reply or abort from the ended request
    // arrive; none of it may emit finished again.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(fetch.error(), QStringLiteral("cancelled"));
}

TEST_F(ReportsFetchTest, OnlyHttpAndHttpsAddressesAreFetched) {
    FetchRequest request = Request(QStringLiteral("normal"));
    // Only the scheme differs from an address that would be fetched.
    request.source = QUrl(QStringLiteral("file:///etc/passwd"));
    try {
        FetchReportsNow(request);
        ADD_FAILURE() << "a file address was fetched";
    } catch (const FetchError& error) {
        // The message shows the address with bbox and format already added, so the scheme is
        // refused after the query is built but before anything is sent.
        EXPECT_STREQ(error.what(),
                     "cannot fetch file:///etc/passwd?bbox=45.07,0.38,54.78,16.76&format=json: "
                     "only http and https addresses are fetched");
    }
    // The server logged nothing, so no request went out.
    EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
}  // namespace nimbrel::fetch

int main(int argc, char** argv) {
    // Qt's network and event-loop classes need a QCoreApplication, made before any test runs and
    // kept alive until RUN_ALL_TESTS returns.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
