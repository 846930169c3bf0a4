#pragma once

#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QUndoStack>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/theme_start.h"
#include "host/virtual_store.h"
#include "theme/map_cut.h"
#include "theme/random_source.h"
#include "theme/theme_settings.h"
#include "theme/weather_map.h"
#include "ui/map_document.h"
#include "weather/area_weather.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace nimbrel {

class Form2;
class Form3;
class LegendPicture;
class RealWeatherDialog;
class MapPreview;
class ThemePreview;
class ThemesWindow;

// The main window: three map previews with their legends, the edit mode, the sliders, check
// boxes and text boxes of the theme's settings, and GO. Each start makes at most one theme: a
// run ends the program through `end_program`.
class Form1 : public QWidget {
    Q_OBJECT
  public:
    // What the window did, for its caller to tell: the exit status, and where the theme went
    // (an empty target when none was written).
    struct Outcome {
        int exit_status = 0;
        ThemePlace place;
        // The seed the window set its random source to ("Real weather"); nothing when the source
        // is still the one it was given.
        std::optional<std::uint64_t> seed;
    };
    // Ends the program with the outcome; called once, after which the window does nothing.
    using EndProgram = std::function<void(const Outcome& outcome)>;
    // Shows a message to the user and returns when it is acknowledged.
    using ShowMessage = std::function<void(QMessageBox::Icon icon, const QString& text)>;
    // Asks where to save a file, suggesting a name; empty when the pilot cancels.
    using ChooseSaveFile = std::function<QString(const QString& suggested)>;
    // Asks which file to open, starting in a folder; empty when the pilot cancels.
    using ChooseOpenFile = std::function<QString(const QString& folder)>;

    // Builds the window with its start values, then restores the settings saved in
    // `writable_folder` (the load step): WritableProgramFolder, the folder that also takes the
    // template and the themes made without a simulator. The platform's parts come in from outside
    // so tests can supply their own; `random` must outlive the window.
    Form1(std::string writable_folder, RandomSource& random, EndProgram end_program,
          ShowMessage show_message = {});
    ~Form1() override;

    // The rest of the start-up: shows the window, reads the source bitmaps from the current
    // folder when it holds all three, else from the source folder, cuts the three maps and draws
    // them. False when the program cannot go on; the user has then been told why and the end has
    // been requested with a non-zero status.
    bool Start();

    // The values of the fourteen controls; checks as 0 or 1, texts as UTF-8.
    ThemeSettings Settings() const;
    // The maps, their history and the brush; every map change goes through it.
    MapDocument& Document() { return document_; }
    const MapSet& Maps() const { return document_.Maps(); }

    // The map boxes of the clouds, cloud-height and visibility maps as their previews draw them:
    // 65 x 65, the map top-left.
    const QImage& MapBox(MapKind kind) const;

    // The folder the source bitmaps are read from when the current folder lacks them: the
    // program folder itself (ProgramFolder), which holds them also where the program writes into
    // a folder of the user's own. Without it, the writable folder given.
    void SetSourceFolder(std::string folder) { source_folder_ = std::move(folder); }

    // Replaces the dialog that asks where Ctrl+S saves a map.
    void SetSaveFileChooser(ChooseSaveFile choose) { choose_save_file_ = std::move(choose); }
    // Replaces the dialog that asks which theme Ctrl+O opens.
    void SetOpenFileChooser(ChooseOpenFile choose) { choose_open_file_ = std::move(choose); }
    // Every map change, for undo and redo.
    QUndoStack& UndoStack() { return document_.UndoStack(); }
    // "Theme preview", opened by F5 or "Preview"; null until then.
    ThemePreview* ThemePreviewWindow() const { return theme_preview_; }
    // "Real weather", opened by Ctrl+R or its button; null until then.
    RealWeatherDialog* RealWeatherWindow() const { return real_weather_; }
    // "Themes", opened by Ctrl+T or its button; null until then.
    ThemesWindow* ThemeLibraryWindow() const { return themes_; }

  signals:
    // Something the pilot should know that needs no answer, such as why the simulator was not
    // found; the run goes on.
    void warned(const QString& text);

  protected:
    // While the overwrite question is open, a close request (from the window manager or the
    // task bar, which can still reach the disabled window) is refused: the question is answered
    // first.
    void closeEvent(QCloseEvent* event) override;
    // A theme file dropped anywhere on the window is opened.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Returns the controls that show a text of their own, for fitting the font to them.
    QList<QWidget*> BuildControls();
    // One control of the window's table, made and remembered where the window reaches it.
    QWidget* MakeControl(std::size_t index, QButtonGroup& mode);
    void ConnectPreviews();
    void ApplySettings(const ThemeSettings& settings);
    void RestoreSettings();
    void OnPreviewPressed(MapKind kind, QPoint position, Qt::MouseButton button);
    // Map editing beyond the click of "Matrix" and "Global": paint_tool and map_document.
    void SetUpMapEditing();
    // Undo and redo, the brush size, Ctrl+S, Ctrl+O and F5 on a window of the program.
    void AddShortcuts(QWidget& window);
    void OnLegendClicked(QPoint position);
    void ShowBrush();
    void OnFileDropped(MapKind kind, const QString& path);
    // Opening a theme: form1_theme_opening.
    void SetUpThemeOpening();
    // Takes a drag that brings a theme file, and opens it on the drop; false for any other.
    bool TakeThemeDrag(QDropEvent& event);
    void AskForTheme();
    void OpenTheme(const QString& path);
    // "Theme preview": form1_theme_preview.
    void SetUpThemePreview();
    void OpenThemePreview();
    void PlaceThemePreview();
    void CloseThemePreview();
    void FollowThemeInputs();
    // "Themes": form1_themes.
    void SetUpThemes();
    void OpenThemes();
    // "Real weather": form1_real_weather.
    void OpenRealWeather();
    void UseRealWeather(const weather::AreaWeather& area);
    void SavePointedMap();
    void OnGo();
    void OnOverwriteAccepted();
    void OnOverwriteRefused();
    void GenerateTheme();
    void Fail(const std::exception& error);
    std::string SettingsFile() const;

    // The settings file, the template, Ctrl+S and Ctrl+O start here, and themes go here without a
    // simulator.
    std::string writable_folder_;
    std::string source_folder_;
    // The source every draw comes from: the one given, until "Real weather" sets a seed of its own.
    RandomSource* random_;
    std::unique_ptr<SeededRandom> seeded_random_;
    std::optional<std::uint64_t> seed_;
    EndProgram end_program_;
    ShowMessage show_message_;

    // The simulator's folder as the registry lookup last left it, kept for the program's life.
    std::string simulator_folder_;
    // Where the theme of the GO press being answered goes.
    ThemePlace place_;
    std::optional<std::string> settings_problem_;

    // Picture1 (clouds.bmp), Picture3 (cloudshgt.bmp), Picture2 (view.bmp). A BMP stays on disk
    // and each cut reads its piece from the file.
    PerMap<SourcePicture> sources_;
    // The maps; the map boxes Picture10, Picture11, Picture12 are drawn from them by the previews
    // Picture20, Picture21, Picture22.
    MapDocument document_;
    PerMap<MapPreview*> previews_{};

    // The controls, filled as they are built: Slider1..7, Check1..4, Text1..3, Option1..3.
    std::array<QSlider*, 7> sliders_{};
    std::array<QCheckBox*, 4> checks_{};
    std::array<QLineEdit*, 3> texts_{};
    std::array<QRadioButton*, 3> modes_{};  // "Matrix", "Global", "Paint"
    LegendPicture* legend_strip_ = nullptr;
    QPushButton* go_ = nullptr;
    QPushButton* preview_button_ = nullptr;
    QPushButton* real_weather_button_ = nullptr;
    QPushButton* themes_button_ = nullptr;
    ThemePreview* theme_preview_ = nullptr;
    RealWeatherDialog* real_weather_ = nullptr;
    ThemesWindow* themes_ = nullptr;
    // Check5: GO draws the thumbnail from the theme instead of copying the template.
    QCheckBox* thumbnail_ = nullptr;
    QLineEdit* file_name_ = nullptr;

    ChooseSaveFile choose_save_file_;
    ChooseOpenFile choose_open_file_;
    QPointer<Form2> form2_;
    std::unique_ptr<Form3> form3_;
};

}  // namespace nimbrel
