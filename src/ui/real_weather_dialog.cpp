/*
 * Lets the user name a place, as a station code or a position, and turn reports around it into
 * area weather. The typed text is resolved against the station table on every edit; Fetch runs one
 * asynchronous fetch at a time, held in fetch_, while Open reports file reads a saved file, and
 * both end in ShowArea or ShowError. area_ holds the last good result, which Use emits before
 * closing; the typed place is written to a file in the writable folder and read back on the next
 * opening.
 */
#include "ui/real_weather_dialog.h"

#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "app/real_weather.h"
#include "fetch/reports_fetch.h"
#include "host/file_system.h"
#include "weather/report_words.h"

namespace nimbrel {

namespace {

// The place typed last, one line in the writable folder.
constexpr const char* kRememberedPlaceFile = "weather-place.txt";
// The completion offers codes; its list shows each with the station's name.
constexpr int kCodeRole = Qt::UserRole;

// Returns an empty string when the user cancels, which OpenReportsFile treats as doing nothing.
QString AskForReportsFile(QWidget* parent, const QString& folder) {
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("Open reports file"), folder,
        QStringLiteral("Reports (*.txt *.json *.metar);;All files (*)"));
}

// Signs become letters: -33.95 and 151.18 read 33.95° S, 151.18° E; zero counts as north or east.
QString PositionWords(const weather::Place& place) {
    return QStringLiteral("%1\u00B0 %2, %3\u00B0 %4")
        .arg(std::abs(place.latitude), 0, 'f', 2)
        .arg(place.latitude < 0 ? QLatin1Char('S') : QLatin1Char('N'))
        .arg(std::abs(place.longitude), 0, 'f', 2)
        .arg(place.longitude < 0 ? QLatin1Char('W') : QLatin1Char('E'));
}

}  // namespace

RealWeatherDialog::RealWeatherDialog(std::string program_folder, std::string writable_folder,
                                     QWidget* parent)
    // A window rather than a QDialog: a dialog's first picture does not reach the screen under
    // some window managers (openbox on Xvfb) until it is moved.
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      writable_folder_(std::move(writable_folder)),
      table_path_(weather::StationTablePath(program_folder)) {
    setObjectName("RealWeather");
    setWindowTitle(QStringLiteral("Real weather"));

    place_ = new QLineEdit(this);
    place_->setObjectName("Place");
    place_->setPlaceholderText(QStringLiteral("EDDF or 50.03,8.57"));
    place_->setToolTip(
        QStringLiteral("A station code, or a position as LAT,LON in decimal degrees (north and "
                       "east positive)"));
    place_name_ = new QLabel(this);
    place_name_->setObjectName("PlaceName");
    place_name_->setWordWrap(true);
    fetch_button_ = new QPushButton(QStringLiteral("Fetch"), this);
    fetch_button_->setObjectName("Fetch");
    fetch_button_->setToolTip(QStringLiteral("Fetch the current reports around the place from %1")
                                  .arg(fetch::WeatherSource().toDisplayString()));
    busy_ = new QProgressBar(this);
    busy_->setObjectName("Busy");
    busy_->setRange(0, 0);  // no end known: it moves to and fro
    busy_->setTextVisible(false);
    busy_->hide();
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName("Cancel");
    cancel_->hide();
    open_file_ = new QPushButton(QStringLiteral("Open reports file\u2026"), this);
    open_file_->setObjectName("OpenReportsFile");
    open_file_->setToolTip(
        QStringLiteral("METAR text, one report a line, or the weather service's answer as saved "
                       "(reports.json)"));
    summary_ = new QLabel(this);
    summary_->setObjectName("Summary");
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    summary_->setMinimumSize(420, 160);
    use_ = new QPushButton(QStringLiteral("Use"), this);
    use_->setObjectName("Use");
    use_->setToolTip(QStringLiteral(
        "Fill the maps, the sliders, the boxes and the texts with these reports (Ctrl+Z takes the "
        "maps back)"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName("Close");

    auto* place_row = new QGridLayout;
    place_row->addWidget(new QLabel(QStringLiteral("Place:"), this), 0, 0);
    place_row->addWidget(place_, 0, 1);
    place_row->addWidget(place_name_, 1, 1);
    place_row->setColumnStretch(1, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(fetch_button_);
    actions->addWidget(open_file_);
    actions->addWidget(busy_, 1);
    actions->addWidget(cancel_);
    actions->addStretch(1);
    auto* answers = new QHBoxLayout;
    answers->addStretch(1);
    answers->addWidget(use_);
    answers->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(place_row);
    layout->addLayout(actions);
    layout->addWidget(summary_, 1);
    layout->addLayout(answers);

    // Connected before RestorePlace, so the remembered text it sets updates the place label
    // through this signal.
    connect(place_, &QLineEdit::textChanged, this, &RealWeatherDialog::ShowPlace);
    connect(fetch_button_, &QPushButton::clicked, this, &RealWeatherDialog::Fetch);
    connect(cancel_, &QPushButton::clicked, this, &RealWeatherDialog::CancelFetch);
    connect(open_file_, &QPushButton::clicked, this, &RealWeatherDialog::OpenReportsFile);
    connect(use_, &QPushButton::clicked, this, &RealWeatherDialog::Use);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // Stations are read first so the restored place can resolve to a station; ShowPlace runs again
    // for the case where no text was restored and no signal fired.
    ReadStations();
    RestorePlace();
    ShowPlace();
    // Use stays off until a fetch or a file yields an area.
    use_->setEnabled(false);
}

void RealWeatherDialog::ReadStations() {
    try {
        stations_ = weather::ReadStationTable(table_path_);
    } catch (const std::exception& error) {
        table_problem_ = QString::fromStdString(error.what());
        return;
    }
    auto* codes = new QStandardItemModel(this);
    for (const weather::Station& station : stations_.stations()) {
        // The list shows code and name, but completion inserts only the code stored under
        // kCodeRole.
        auto* item = new QStandardItem(QString::fromStdString(station.code + "  " + station.name));
        item->setData(QString::fromStdString(station.code), kCodeRole);
        codes->appendRow(item);
    }
    auto* completer = new QCompleter(codes, this);
    completer->setCompletionRole(kCodeRole);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Codes are upper-case letters and digits, in the same order either way.
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    place_->setCompleter(completer);
}

void RealWeatherDialog::RestorePlace() {
    const std::string path = writable_folder_ + std::string(kPathSeparator) + kRememberedPlaceFile;
    // Nothing remembered yet is not an error.
    if (!FileExists(path)) return;
    try {
        const std::string text = ReadFileBytes(path, "cannot read the place typed last from", 256);
        place_->setText(QString::fromUtf8(text).trimmed());
    } catch (const std::exception& error) {
        // A failed read shows in the summary; the place stays empty.
        ShowError(QString::fromStdString(error.what()));
    }
}

void RealWeatherDialog::RememberPlace() {
    const std::string path = writable_folder_ + std::string(kPathSeparator) + kRememberedPlaceFile;
    try {
        // The trailing newline is removed again by the trimming in RestorePlace.
        WriteFileReplacing(path, place_->text().trimmed().toStdString() + "\n",
                           "cannot remember the place in");
    } catch (const std::exception& error) {
        // Failing to remember only warns; the fetch or file reading still goes ahead.
        emit warned(QString::fromStdString(error.what()));
    }
}

std::optional<weather::AreaCentre> RealWeatherDialog::Centre() const {
    // Empty when the text is neither a known code nor a position; ShowPlace treats a centre with
    // an empty code as a typed position.
    return weather::FindAreaCentre(place_->text().trimmed().toStdString(), stations_);
}

void RealWeatherDialog::ShowPlace() {
    const std::optional<weather::AreaCentre> centre = Centre();
    // A station shows its name, a bare position its coordinates; with no centre, an empty field
    // shows only the table problem, which is blank when the table was read.
    if (centre && !centre->code.empty()) {
        place_name_->setText(QString::fromStdString(centre->name));
    } else if (centre) {
        place_name_->setText(PositionWords(centre->position));
    } else if (place_->text().trimmed().isEmpty()) {
        place_name_->setText(table_problem_);
    } else {
        place_name_->setText(table_problem_.isEmpty()
                                 ? QStringLiteral("No station of that code, and no LAT,LON")
                                 : table_problem_);
    }
    // Both sources need a centre, so they stay off until the text resolves.
    fetch_button_->setEnabled(centre.has_value());
    open_file_->setEnabled(centre.has_value());
}

void RealWeatherDialog::OpenReportsFile() {
    const std::optional<weather::AreaCentre> centre = Centre();
    if (!centre) return;
    const QString folder = QString::fromStdString(writable_folder_);
    // choose_reports_file_, when set, replaces the file dialog and gets the same folder.
    const QString path =
        choose_reports_file_ ? choose_reports_file_(folder) : AskForReportsFile(this, folder);
    if (path.isEmpty()) return;
    RememberPlace();
    try {
        const std::string file = path.toStdString();
        // The path with native separators becomes the area's source name; any error from reading
        // or building lands in the summary and drops the previous area.
        ShowArea(MakeAreaFromReports(*centre, ReadReportsFile(file), stations_,
                                     QDir::toNativeSeparators(path).toStdString(),
                                     place_->text().trimmed().toStdString()));
    } catch (const std::exception& error) {
        ShowError(QString::fromStdString(error.what()));
    }
}

void RealWeatherDialog::Fetch() {
    const std::optional<weather::AreaCentre> centre = Centre();
    // Only one fetch at a time: a second click while fetch_ is set does nothing.
    if (!centre || fetch_) return;
    RememberPlace();
    const QUrl source = fetch::WeatherSource();
    fetch::FetchRequest request;
    request.source = source;
    request.centre = centre->position;
    fetch_ = new fetch::ReportsFetch(std::move(request), this);
    ShowFetching(true);
    summary_->setText(QStringLiteral("Fetching the reports around %1 from %2\u2026")
                          .arg(place_->text().trimmed(), source.toDisplayString()));
    // The centre, typed text and source are captured as they are now, so Fetched builds the area
    // from the request that was sent.
    connect(fetch_, &fetch::ReportsFetch::finished, this,
            [this, centre = *centre, around = place_->text().trimmed().toStdString(),
             source = source.toDisplayString().toStdString()] { Fetched(centre, around, source); });
    // Connected before Start, so a finished signal sent even during Start reaches Fetched.
    fetch_->Start();
}

void RealWeatherDialog::CancelFetch() {
    if (fetch_) fetch_->Cancel();
}

void RealWeatherDialog::Fetched(const weather::AreaCentre& centre, const std::string& around,
                                const std::string& source) {
    fetch::ReportsFetch* fetch = fetch_;
    // Clearing fetch_ first lets a new Fetch start; the object is deleted later because its own
    // signal is still being delivered.
    fetch_ = nullptr;
    fetch->deleteLater();
    ShowFetching(false);
    if (!fetch->Succeeded()) {
        // The error text "cancelled" is replaced by a sentence saying nothing changed; other
        // errors are shown as they are.
        ShowError(fetch->error() == QLatin1String("cancelled")
                      ? QStringLiteral("Fetch cancelled; nothing has changed.")
                      : fetch->error());
        return;
    }
    try {
        ShowArea(MakeAreaFromReports(centre, fetch->result().reports, stations_, source, around));
    } catch (const std::exception& error) {
        ShowError(QString::fromStdString(error.what()));
    }
}

void RealWeatherDialog::ShowFetching(bool fetching) {
    busy_->setVisible(fetching);
    cancel_->setVisible(fetching);
    place_->setEnabled(!fetching);
    fetch_button_->setEnabled(!fetching && Centre().has_value());
    open_file_->setEnabled(!fetching && Centre().has_value());
    // Use is only switched off here; it comes back on through ShowArea, never when fetching ends.
    if (fetching) use_->setEnabled(false);
}

void RealWeatherDialog::closeEvent(QCloseEvent* event) {
    // A fetch nobody sees the end of is not left running.
    CancelFetch();
    QWidget::closeEvent(event);
}

void RealWeatherDialog::ShowArea(weather::AreaWeather area) {
    // The summary is made from area before it is moved into area_.
    summary_->setText(
        QString::fromStdString(weather::AreaInWords(area, QDateTime::currentSecsSinceEpoch())));
    area_ = std::move(area);
    use_->setEnabled(true);
}

void RealWeatherDialog::ShowError(const QString& text) {
    // Dropping the last area means Use cannot apply earlier reports after a failure.
    area_.reset();
    summary_->setText(text);
    use_->setEnabled(false);
}

void RealWeatherDialog::Use() {
    // Nothing is sent without an area; after sending, the window closes as Close does.
    if (!area_) return;
    emit used(*area_);
    close();
}

void RealWeatherDialog::keyPressEvent(QKeyEvent* event) {
    // As a plain window, not a QDialog, it gets no Escape handling of its own, so Escape closes it
    // here.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace nimbrel
