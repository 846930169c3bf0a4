// "Real weather" in the window: a place and reports fetched from the weather service (a stand-in
// on 127.0.0.1) or read from a file (METAR text or the service's saved answer) fill the maps (one
// step back), the sliders, the boxes and the texts as `nimbrel-cli weather` makes them, and the
// random source takes a seed whose theme blows from the place's reported wind; an error is shown
// in the dialog and changes nothing; a fetch that never ends is cancelled.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <span>
#include <vector>

#include "theme/theme_reader.h"
#include "ui/map_preview.h"
#include "ui/real_weather_dialog.h"
#include "ui_harness.h"

namespace nimbrel::test {
namespace {

// Two stations: Frankfurt, the place, and Stuttgart 157 km to the south-south-east.
constexpr const char* kStations =
    "# code\tlatitude\tlongitude\tname\n"
    "EDDF\t50.033\t8.570\tFrankfurt/Main\n"
    "EDDS\t48.690\t9.222\tStuttgart\n";

// Frankfurt: a cumulonimbus among scattered clouds, gusts; Stuttgart: fog under an overcast.
constexpr const char* kMetarText =
    "EDDF 131250Z 24012G25KT 9999 FEW015 SCT030CB 08/04 Q1012\n"
    "EDDS 131220Z 03005KT 3000 BR OVC004 05/04 Q1015\n";

// The same reports as the weather service answers them (13 June 2024).
constexpr const char* kServiceAnswer =
    R"([{"icaoId":"EDDF","lat":50.033,"lon":8.570,"name":"Frankfurt/Main","obsTime":1718283000,)"
    R"("rawOb":"EDDF 131250Z 24012G25KT 9999 FEW015 SCT030CB 08/04 Q1012"},)"
    R"({"icaoId":"EDDS","lat":48.690,"lon":9.222,"name":"Stuttgart","obsTime":1718281200,)"
    R"("rawOb":"EDDS 131220Z 03005KT 3000 BR OVC004 05/04 Q1015"}])";

// The greys the two reports give their cells: stratus 6/8 (a CB among scattered clouds) as tall
// as clouds grow, 10 km or more; stratus 8/8 as low as it goes, 3000 m.
constexpr QRgb kFrankfurt[] = {qRgb(49, 49, 49), qRgb(255, 255, 255), qRgb(205, 205, 205)};
constexpr QRgb kStuttgart[] = {qRgb(66, 66, 66), qRgb(0, 0, 0), qRgb(241, 241, 241)};

class RealWeatherTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        WriteStationTable();
    }
    void WriteStationTable() { WriteAll(ProgramFile("stations.tsv"), kStations); }
    QString WriteReports(const char* name, const char* text) {
        const QString path = reports_.filePath(QString::fromLatin1(name));
        WriteAll(path, text);
        return path;
    }

    enum class Opening { Button, CtrlR };

    RealWeatherDialog* OpenDialog(Opening opening = Opening::Button) {
        if (opening == Opening::Button) {
            QTest::mouseClick(Child<QPushButton>("Command3"), Qt::LeftButton);
        } else {
            PressOnForm(Qt::Key_R, Qt::ControlModifier);
        }
        RealWeatherDialog* dialog = form_->RealWeatherWindow();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(dialog->isVisible());
        }
        return dialog;
    }
    template <class T>
    static T* In(RealWeatherDialog* dialog, const char* name) {
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void TypePlace(RealWeatherDialog* dialog, const QString& place) {
        auto* line = In<QLineEdit>(dialog, "Place");
        line->clear();
        QTest::keyClicks(line, place);
        // The completion's list closes, as the pilot's next click or Escape closes it.
        if (QAbstractItemView* list = line->completer()->popup(); list->isVisible()) {
            QTest::keyClick(list, Qt::Key_Escape);
            EXPECT_FALSE(list->isVisible());
        }
    }
    static void OpenReports(RealWeatherDialog* dialog, const QString& path) {
        dialog->SetReportsFileChooser([path](const QString&) { return path; });
        QTest::mouseClick(In<QPushButton>(dialog, "OpenReportsFile"), Qt::LeftButton);
    }
    static QString Summary(RealWeatherDialog* dialog) {
        return In<QLabel>(dialog, "Summary")->text();
    }

    // The pilot's view of the window's settings: sliders, boxes, texts.
    void ExpectFrankfurtSettings() {
        const struct {
            const char* name;
            int value;
        } sliders[] = {{"Slider1", 100},  {"Slider2", 5},   {"Slider3", 0}, {"Slider4", 8},
                       {"Slider5", 1012}, {"Slider6", 100}, {"Slider7", 12}};
        for (const auto& slider : sliders) {
            EXPECT_EQ(Child<QSlider>(slider.name)->value(), slider.value) << slider.name;
        }
        EXPECT_FALSE(Child<QCheckBox>("Check1")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>("Check2")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>("Check3")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>("Check4")->isChecked()) << "gusts make it turbulent";
        EXPECT_EQ(Child<QLineEdit>("Text1")->text(), "EDDF-131250");
        EXPECT_EQ(Child<QLineEdit>("Text2")->text(), "EDDF Frankfurt/Main");
        EXPECT_EQ(Child<QLineEdit>("Text3")->text(),
                  "Real weather from 2 METAR reports, day 13 12:20 to 13 12:50 UTC");
    }
    // Each station's cell and the corner on its side take its report's greys.
    void ExpectFrankfurtMaps() {
        const struct {
            const char* what;
            int x, y;
            const QRgb* greys;
        } cells[] = {
            {"north-west corner", 0, 0, kFrankfurt},
            {"Frankfurt's cell", 31, 31, kFrankfurt},
            {"Stuttgart's cell", 34, 41, kStuttgart},
            {"south-east corner", 63, 63, kStuttgart},
        };
        const MapSet& maps = form_->Maps();
        for (const auto& c : cells) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(maps.clouds.At(c.x, c.y), c.greys[0] & 0xFFFFFFu);
            EXPECT_EQ(maps.cloud_height.At(c.x, c.y), c.greys[1] & 0xFFFFFFu);
            EXPECT_EQ(maps.visibility.At(c.x, c.y), c.greys[2] & 0xFFFFFFu);
        }
        // The previews show them.
        EXPECT_EQ(Child<MapPreview>("Picture20")->image().pixel(5, 5), kFrankfurt[0]);
        EXPECT_EQ(Child<MapPreview>("Picture22")->image().pixel(195, 195), kStuttgart[2]);
    }

    // Fetch, and wait (at most 30 s) until the fetch has ended.
    static void FetchAndWait(RealWeatherDialog* dialog) {
        QTest::mouseClick(In<QPushButton>(dialog, "Fetch"), Qt::LeftButton);
        auto* busy = In<QProgressBar>(dialog, "Busy");
        EXPECT_TRUE(QTest::qWaitFor([busy] { return !busy->isVisible(); }, 30000));
    }

    QTemporaryDir reports_;
};

// The weather service's address for the length of a test.
class WeatherSourceSetting {
  public:
    explicit WeatherSourceSetting(const QString& address) {
        qputenv("NIMBREL_WEATHER_SOURCE", address.toUtf8());
    }
    ~WeatherSourceSetting() { qunsetenv("NIMBREL_WEATHER_SOURCE"); }
};

// However the dialog opens and whichever form the reports come in, "Use" fills the maps and the
// settings; one Ctrl+Z brings the three earlier maps back.
TEST_F(RealWeatherTest, ReportsFileFillsMapsAndSettingsAndOneUndoTakesThemBack) {
    const struct {
        const char* what;
        const char* file;
        const char* text;
        Opening opening;
    } cases[] = {
        {"METAR text, by the button", "today.txt", kMetarText, Opening::Button},
        {"the service's answer, by Ctrl+R", "reports.json", kServiceAnswer, Opening::CtrlR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString reports = WriteReports(c.file, c.text);
        StartForm();
        const MapSet before = form_->Maps();
        RealWeatherDialog* dialog = OpenDialog(c.opening);
        ASSERT_NE(dialog, nullptr);
        TypePlace(dialog, "eddf");
        EXPECT_EQ(In<QLabel>(dialog, "PlaceName")->text(), "Frankfurt/Main");
        OpenReports(dialog, reports);

        // What came, before anything changes.
        const QString summary = Summary(dialog);
        EXPECT_TRUE(
            summary.startsWith("2 reports used, from day 13 12:20 to day 13 12:50 UTC, "
                               "the newest "))
            << summary.toStdString();
        EXPECT_TRUE(
            summary.contains(QString::fromUtf8("EDDF Frankfurt/Main, day 13 12:50 UTC:\n"
                                               "Wind from 240° at 12 kt, gusting 25 kt\n"
                                               "Visibility 10 km or more\n"
                                               "Clouds: few at 1500 ft, scattered "
                                               "cumulonimbus at 3000 ft\n"
                                               "Temperature 8 °C, dew point 4 °C\n"
                                               "QNH 1012 hPa")))
            << summary.toStdString();
        EXPECT_EQ(form_->Maps(), before);
        EXPECT_EQ(form_->UndoStack().count(), 0);

        QTest::mouseClick(In<QPushButton>(dialog, "Use"), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(messages_.empty());
        ExpectFrankfurtMaps();
        ExpectFrankfurtSettings();
        EXPECT_TRUE(Child<QPushButton>("Command1")->isEnabled()) << "the name enables GO";

        ASSERT_EQ(form_->UndoStack().count(), 1);
        PressOnForm(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(form_->Maps(), before);
    }
}

// GO after "Use" writes the theme of the chosen seed: every cell's wind comes from the reported
// 240 degrees, and the seed is told with the result.
TEST_F(RealWeatherTest, ThemeOfTheChosenSeedBlowsFromTheReportedDirection) {
    const QString reports = WriteReports("today.txt", kMetarText);
    StartForm();
    RealWeatherDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    TypePlace(dialog, "EDDF");
    OpenReports(dialog, reports);
    QTest::mouseClick(In<QPushButton>(dialog, "Use"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
    ASSERT_EQ(end_statuses_, std::vector<int>{0});
    ASSERT_EQ(seeds_.size(), 1u);
    EXPECT_TRUE(seeds_[0].has_value());

    const QByteArray bytes = ReadAll(ProgramFile("EDDF-131250.wtb"));
    const ThemeContents theme =
        ReadTheme(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                            static_cast<std::size_t>(bytes.size())));
    ASSERT_EQ(theme.cells.size(), 4096u);
    for (const ThemeCell& cell : theme.cells) {
        ASSERT_EQ(cell.block.winds[0].direction, 240) << cell.x << "," << cell.y;
        ASSERT_EQ(cell.block.winds[1].direction, 240) << cell.x << "," << cell.y;
    }
}

// A start without "Real weather" tells no seed of its own.
TEST_F(RealWeatherTest, StartWithoutRealWeatherKeepsItsRandomSource) {
    StartForm();
    auto* name = Child<QLineEdit>("Text1");
    QTest::keyClicks(name, "plain");
    QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
    ASSERT_EQ(end_statuses_, std::vector<int>{0});
    ASSERT_EQ(seeds_.size(), 1u);
    EXPECT_FALSE(seeds_[0].has_value());
}

// A file that cannot be read, an answer that is not JSON and reports of no station on the map are
// shown in the dialog with the reason; "Use" stays off and the window is as it was.
TEST_F(RealWeatherTest, ErrorIsShownInTheDialogAndChangesNothing) {
    const QString missing = reports_.filePath("missing.txt");
    const struct {
        const char* what;
        QString path;
        std::string told;
    } cases[] = {
        {"a missing file", missing,
         "cannot read reports file \"" + QDir::toNativeSeparators(missing).toStdString() + "\""},
        {"an answer that is not JSON", WriteReports("cut.json", R"([{"icaoId":"EDDF","lat":5)"),
         "cut.json"},
        {"reports of far stations",
         WriteReports("far.txt", "KJFK 131251Z 31010KT 10SM FEW250 22/10 A3002\n"),
         "no usable report in " +
             QDir::toNativeSeparators(reports_.filePath("far.txt")).toStdString() +
             " around EDDF: no report of a station on the map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartForm();
        Child<QSlider>("Slider4")->setValue(-12);
        const MapSet before = form_->Maps();
        const ThemeSettings settings = form_->Settings();
        RealWeatherDialog* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        TypePlace(dialog, "EDDF");
        // Reports that came first are replaced by the error.
        OpenReports(dialog, WriteReports("today.txt", kMetarText));
        ASSERT_TRUE(In<QPushButton>(dialog, "Use")->isEnabled());
        OpenReports(dialog, c.path);

        const std::string shown = Summary(dialog).toStdString();
        EXPECT_NE(shown.find(c.told), std::string::npos) << shown;
        EXPECT_FALSE(In<QPushButton>(dialog, "Use")->isEnabled());
        EXPECT_FALSE(dialog->Area().has_value());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(form_->Maps(), before);
        EXPECT_EQ(form_->Settings(), settings);
        EXPECT_EQ(form_->UndoStack().count(), 0);
    }
}

// The place box: a station's name or the position shown as typed, codes completed from the
// table, and nothing to open for a place it does not know.
TEST_F(RealWeatherTest, PlaceShowsTheStationOrPositionAndCompletesCodes) {
    StartForm();
    RealWeatherDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    const struct {
        const char* typed;
        QString shown;
        bool known;
    } cases[] = {
        {"EDDS", "Stuttgart", true},
        {"edds", "Stuttgart", true},
        {"50.03,8.57", QString::fromUtf8("50.03° N, 8.57° E"), true},
        {"-33.95, -151.18", QString::fromUtf8("33.95° S, 151.18° W"), true},
        {"ZZZZ", "No station of that code, and no LAT,LON", false},
        {"91,0", "No station of that code, and no LAT,LON", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypePlace(dialog, c.typed);
        EXPECT_EQ(In<QLabel>(dialog, "PlaceName")->text(), c.shown);
        EXPECT_EQ(In<QPushButton>(dialog, "OpenReportsFile")->isEnabled(), c.known);
    }
    auto* place = In<QLineEdit>(dialog, "Place");
    ASSERT_NE(place->completer(), nullptr);
    TypePlace(dialog, "edd");
    EXPECT_EQ(place->completer()->completionCount(), 2);
    EXPECT_EQ(place->completer()->currentCompletion(), "EDDF");
    TypePlace(dialog, "EDDS");
    EXPECT_EQ(place->completer()->completionCount(), 1);
}

// The place a pilot took reports for comes back in the dialog at the next start.
TEST_F(RealWeatherTest, PlaceTypedLastComesBackAtTheNextStart) {
    const QString reports = WriteReports("today.txt", kMetarText);
    StartForm();
    RealWeatherDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(In<QLineEdit>(dialog, "Place")->text(), "");
    TypePlace(dialog, "EDDS");
    OpenReports(dialog, reports);

    StartForm();
    dialog = OpenDialog(Opening::CtrlR);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(In<QLineEdit>(dialog, "Place")->text(), "EDDS");
    EXPECT_EQ(In<QLabel>(dialog, "PlaceName")->text(), "Stuttgart");
}

// The weather service as the window meets it, in the test itself so that it answers under Wine
// too: on 127.0.0.1, one answer a connection, by the path asked — "/normal" the recorded answer
// around Frankfurt, "/status/404" an HTTP error, "/not-json" a web page — and every request
// kept with its path and User-Agent.
class StandInService {
  public:
    struct Request {
        QString path;
        QString user_agent;
    };

    StandInService() {
        QFile answer(QDir(QStringLiteral(NIMBREL_FETCH_ANSWERS)).filePath("normal.json"));
        if (answer.open(QIODevice::ReadOnly)) normal_ = answer.readAll();
        EXPECT_FALSE(normal_.isEmpty())
            << "the recorded answer: " << answer.fileName().toStdString();
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { Answer(*socket); });
            }
        });
    }

    QString Address(const QString& scenario) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(scenario);
    }

    const std::vector<Request>& Requests() const { return requests_; }

  private:
    void Answer(QTcpSocket& socket) {
        QByteArray& asked = asked_[&socket];
        asked += socket.readAll();
        if (!asked.contains("\r\n\r\n")) return;  // the request's head is not all in yet
        const QList<QByteArray> lines = asked.left(asked.indexOf("\r\n\r\n")).split('\n');
        Request request;
        request.path = QUrl(QString::fromLatin1(lines[0].split(' ').value(1))).path();
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("user-agent:")) {
                request.user_agent = QString::fromLatin1(line.mid(11).trimmed());
            }
        }
        requests_.push_back(request);
        QByteArray status = "200 OK", type = "application/json", body = normal_;
        if (request.path == QLatin1String("/status/404")) {
            status = "404 Not Found", type = "text/plain", body = "no such page";
        } else if (request.path == QLatin1String("/not-json")) {
            type = "text/html", body = "<html><body>Weather</body></html>";
        } else if (request.path != QLatin1String("/normal")) {
            status = "500 Internal Server Error", type = "text/plain", body = "unknown";
        }
        socket.write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket.disconnectFromHost();
        asked_.remove(&socket);
    }

    QTcpServer server_;
    QByteArray normal_;
    QHash<QTcpSocket*, QByteArray> asked_;
    std::vector<Request> requests_;
};

// Fetch brings the reports of the address NIMBREL_WEATHER_SOURCE names, with one request, while
// the main window stays usable; "Use" then fills exactly what the same answer saved as
// reports.json fills, and one Ctrl+Z takes the maps back.
TEST_F(RealWeatherTest, FetchFillsWhatTheSavedAnswerFills) {
    StandInService server;
    const WeatherSourceSetting source(server.Address("normal"));
    StartForm();
    const MapSet before = form_->Maps();
    RealWeatherDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    TypePlace(dialog, "EDDF");
    QTest::mouseClick(In<QPushButton>(dialog, "Fetch"), Qt::LeftButton);
    // Under way: the busy bar and Cancel, nothing to use yet, the main window at the pilot's hand.
    EXPECT_TRUE(In<QProgressBar>(dialog, "Busy")->isVisible());
    EXPECT_TRUE(In<QPushButton>(dialog, "Cancel")->isVisible());
    EXPECT_FALSE(In<QPushButton>(dialog, "Use")->isEnabled());
    EXPECT_FALSE(In<QPushButton>(dialog, "Fetch")->isEnabled());
    EXPECT_TRUE(form_->isEnabled());
    auto* busy = In<QProgressBar>(dialog, "Busy");
    ASSERT_TRUE(QTest::qWaitFor([busy] { return !busy->isVisible(); }, 30000));
    EXPECT_FALSE(In<QPushButton>(dialog, "Cancel")->isVisible());

    const std::string summary = Summary(dialog).toStdString();
    EXPECT_EQ(
        summary.rfind("6 reports used, from day 13 12:50 to day 13 12:50 UTC, the newest ", 0), 0u)
        << summary;
    EXPECT_NE(summary.find("EDDF Frankfurt/Main Intl, HE, DE, day 13 12:50 UTC:\n"
                           "Wind from 240\xC2\xB0 at 12 kt\n"),
              std::string::npos)
        << summary;
    const std::vector<StandInService::Request>& requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/normal");
    EXPECT_TRUE(requests[0].user_agent.startsWith("Nimbrel/"))
        << requests[0].user_agent.toStdString();

    QTest::mouseClick(In<QPushButton>(dialog, "Use"), Qt::LeftButton);
    const MapSet fetched = form_->Maps();
    const ThemeSettings settings = form_->Settings();
    EXPECT_EQ(fetched.clouds.At(32, 32), 0x7B7B7Bu) << "EDDF's few clouds: cumulus 2/8";
    EXPECT_EQ(settings.title, "EDDF Frankfurt/Main");
    EXPECT_EQ(settings.file_name, "EDDF-131250");
    EXPECT_EQ(settings.wind, 12);
    EXPECT_EQ(settings.average_pressure, 1012);
    EXPECT_EQ(form_->UndoStack().count(), 1);
    PressOnForm(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form_->Maps(), before);

    StartForm();
    dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(In<QLineEdit>(dialog, "Place")->text(), "EDDF");
    OpenReports(dialog, QDir(QStringLiteral(NIMBREL_FETCH_ANSWERS)).filePath("normal.json"));
    QTest::mouseClick(In<QPushButton>(dialog, "Use"), Qt::LeftButton);
    EXPECT_EQ(form_->Maps(), fetched);
    EXPECT_EQ(form_->Settings(), settings);
}

// An HTTP error and an answer that is not JSON are shown with the address and the reason; "Use"
// stays off and the window is as it was.
TEST_F(RealWeatherTest, FailedFetchIsShownAndChangesNothing) {
    StandInService server;
    const struct {
        const char* scenario;
        const char* reason;
    } cases[] = {
        {"status/404", ": HTTP 404"},
        {"not-json", ": the answer is not JSON ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const WeatherSourceSetting source(server.Address(c.scenario));
        StartForm();
        Child<QSlider>("Slider7")->setValue(40);
        const MapSet before = form_->Maps();
        const ThemeSettings settings = form_->Settings();
        RealWeatherDialog* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        TypePlace(dialog, "EDDF");
        FetchAndWait(dialog);

        const std::string shown = Summary(dialog).toStdString();
        const std::string address =
            "cannot fetch " + server.Address(c.scenario).toStdString() + "?";
        EXPECT_EQ(shown.rfind(address, 0), 0u) << shown;
        EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
        EXPECT_FALSE(In<QPushButton>(dialog, "Use")->isEnabled());
        EXPECT_TRUE(In<QPushButton>(dialog, "Fetch")->isEnabled()) << "the pilot may try again";
        EXPECT_EQ(form_->Maps(), before);
        EXPECT_EQ(form_->Settings(), settings);
        EXPECT_EQ(form_->UndoStack().count(), 0);
    }
}

// A service that takes the request and never answers: Cancel ends the fetch at once, and so does
// closing the dialog; nothing changes, and Fetch is ready again.
TEST_F(RealWeatherTest, CancelEndsAFetchThatNeverAnswers) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> held;  // kept open, never answered
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection()) held.push_back(socket);
    });
    const WeatherSourceSetting source(
        QStringLiteral("http://127.0.0.1:%1/metar").arg(silent.serverPort()));
    StartForm();
    const MapSet before = form_->Maps();
    const ThemeSettings settings = form_->Settings();
    RealWeatherDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    TypePlace(dialog, "EDDF");

    for (const bool by_closing : {false, true}) {
        SCOPED_TRACE(by_closing ? "closing the dialog" : "Cancel");
        const std::size_t asked = held.size();
        QTest::mouseClick(In<QPushButton>(dialog, "Fetch"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.size() > asked; }, 30000))
            << "the request reached the service";
        EXPECT_TRUE(In<QProgressBar>(dialog, "Busy")->isVisible());
        if (by_closing) {
            dialog->close();
            EXPECT_FALSE(dialog->isVisible());
            dialog = OpenDialog();
            ASSERT_NE(dialog, nullptr);
        } else {
            QTest::mouseClick(In<QPushButton>(dialog, "Cancel"), Qt::LeftButton);
        }
        EXPECT_FALSE(In<QProgressBar>(dialog, "Busy")->isVisible());
        EXPECT_FALSE(In<QPushButton>(dialog, "Cancel")->isVisible());
        EXPECT_EQ(Summary(dialog), "Fetch cancelled; nothing has changed.");
        EXPECT_TRUE(In<QPushButton>(dialog, "Fetch")->isEnabled());
        EXPECT_FALSE(In<QPushButton>(dialog, "Use")->isEnabled());
        EXPECT_EQ(form_->Maps(), before);
        EXPECT_EQ(form_->Settings(), settings);
    }
}

}  // namespace
}  // namespace nimbrel::test
