#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "weather/area_weather.h"
#include "weather/station_table.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace nimbrel::fetch {
class ReportsFetch;
}

namespace nimbrel {

// "Real weather": the pilot names a place (a station code, completed from the stations' table, or
// LAT,LON) and fetches the reports around it from the weather service (or the address
// NIMBREL_WEATHER_SOURCE names), or opens a reports file; the dialog tells what came, and
// "Use" hands the area's maps and settings to the main window. It is a window of its own, not a
// modal dialog: the main window works on while it is open. An error is shown in it with its
// reason, and nothing else changes. A fetch runs on the event loop, with a busy bar and Cancel;
// closing the window cancels it. Escape closes it.
class RealWeatherDialog : public QWidget {
    Q_OBJECT
  public:
    // Asks which file to open, starting in a folder; empty when the pilot cancels.
    using ChooseOpenFile = std::function<QString(const QString& folder)>;

    // The stations' table is read from `program_folder`; the place typed last is kept in
    // `writable_folder` and shown again.
    RealWeatherDialog(std::string program_folder, std::string writable_folder,
                      QWidget* parent = nullptr);

    // Replaces the dialog that asks which reports file "Open reports file…" reads.
    void SetReportsFileChooser(ChooseOpenFile choose) { choose_reports_file_ = std::move(choose); }

    // The area the reports shown make; nothing before reports came or after an error.
    const std::optional<weather::AreaWeather>& Area() const { return area_; }

  signals:
    // "Use" was pressed for this area.
    void used(const nimbrel::weather::AreaWeather& area);
    // Something the pilot should know that needs no answer: the place could not be remembered.
    void warned(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void ReadStations();
    void RestorePlace();
    void RememberPlace();
    void ShowPlace();
    // The place typed, when it names one.
    std::optional<weather::AreaCentre> Centre() const;
    void OpenReportsFile();
    void Fetch();
    void CancelFetch();
    // The fetch for `centre` ended; `around` is the place as typed, `source` the address asked.
    void Fetched(const weather::AreaCentre& centre, const std::string& around,
                 const std::string& source);
    void ShowFetching(bool fetching);
    void ShowArea(weather::AreaWeather area);
    void ShowError(const QString& text);
    void Use();

    std::string writable_folder_;
    std::string table_path_;
    weather::StationTable stations_;
    // Why the table could not be read; empty when it was.
    QString table_problem_;
    std::optional<weather::AreaWeather> area_;
    ChooseOpenFile choose_reports_file_;
    // The fetch under way; null when none is.
    fetch::ReportsFetch* fetch_ = nullptr;

    QLineEdit* place_ = nullptr;
    QLabel* place_name_ = nullptr;
    QPushButton* fetch_button_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* open_file_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* use_ = nullptr;
};

}  // namespace nimbrel
