/*
 * Builds and runs the main window. A table of controls becomes widgets; the sliders, check boxes
 * and texts are written from and read back into ThemeSettings; and the three previews show the
 * maps that a MapDocument holds. Start opens the source pictures and sets the start maps. A click
 * on a preview then cuts a new piece, fills the map with one colour or starts a paint stroke, by
 * edit mode. GO finds where the theme goes, asks through Form2 before overwriting, and
 * GenerateTheme writes the theme and saves the settings. Any failure goes through Fail, which
 * reports it and ends the program with status 1.
 */
#include "ui/form1.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QWindow>
#include <limits>

#include "app/theme_request.h"
#include "host/file_system.h"
#include "host/settings_file.h"
#include "host/theme_location.h"
#include "host/theme_maker.h"
#include "host/virtual_store.h"
#include "pictures/bitmap_loader.h"
#include "pictures/source_folder.h"
#include "theme/file_error.h"
#include "theme/generation.h"
#include "ui/dialogs.h"
#include "ui/legends.h"
#include "ui/map_preview.h"
#include "ui/paint_tool.h"
#include "ui/slider_value_tip.h"
#include "version/version.h"

namespace nimbrel {

namespace {

// What MakeControl builds for a row of kControls; the widgets of Label, OptionButton, CheckBox and
// ThumbnailBox are the ones FitFont checks for overflowing text.
enum class Kind {
    Label,
    ScaleBar,
    Preview,
    LegendStrip,
    OptionButton,
    PushButton,
    CheckBox,
    ThumbnailBox,
    Slider,
    TextBox
};

// A row of the layout, in pixels of the fixed-size window. `slot` indexes the member array its
// kind fills (modes_, sliders_, checks_, texts_, the previews, the push-button pointers), and
// stays -1 for kinds kept in no array.
struct Control {
    const char* name;
    Kind kind;
    const char* text;
    int x, y, w, h;
    int slot =
        -1;  // place among the controls of its kind: Slider3 is slider 2, Picture21 preview 1
};

// The previews in the order of their slots.
constexpr MapKind kPreviewMaps[] = {MapKind::Clouds, MapKind::CloudHeight, MapKind::Visibility};

// Every visible control of the window, in focus order. Start values of sliders, check boxes and
// texts come from ThemeSettings; the edit mode starts at "Matrix", GO disabled.
constexpr Control kControls[] = {
    {"Label3", Kind::Label, "Clouds", 160, 16, 41, 17},
    {"Label4", Kind::Label, "Height of Clouds", 352, 16, 81, 17},
    {"Label2", Kind::Label, "Visibility", 592, 16, 41, 17},
    {"Picture4", Kind::ScaleBar, "", 52, 24, 25, 209},
    {"Picture20", Kind::Preview, "", 80, 32, 201, 201, 0},
    {"Picture21", Kind::Preview, "", 296, 32, 201, 201, 1},
    {"Picture22", Kind::Preview, "", 512, 32, 201, 201, 2},
    {"Picture5", Kind::LegendStrip, "", 71, 237, 649, 17},
    {"Option1", Kind::OptionButton, "Matrix", 72, 280, 81, 25, 0},
    {"Option2", Kind::OptionButton, "Global", 72, 304, 73, 33, 1},
    {"Option3", Kind::OptionButton, "Paint", 72, 336, 81, 25, 2},
    {"Command1", Kind::PushButton, "GO", 64, 376, 65, 161, 0},
    {"Label1", Kind::Label, "Minimal visibility", 240, 278, 81, 17},
    {"Check3", Kind::CheckBox, "unlimited", 345, 269, 81, 33, 2},
    {"Slider1", Kind::Slider, "", 168, 296, 249, 33, 0},
    {"Label5", Kind::Label, "Thunderstorm probability", 248, 336, 129, 17},
    {"Slider2", Kind::Slider, "", 168, 352, 249, 33, 1},
    {"Label6", Kind::Label, "Precipitation probability", 248, 392, 113, 15},
    {"Slider3", Kind::Slider, "", 168, 408, 249, 33, 2},
    {"Label7", Kind::Label, "Average temperature", 512, 280, 113, 17},
    {"Check1", Kind::CheckBox, "different", 640, 280, 81, 17, 0},
    {"Slider4", Kind::Slider, "", 456, 296, 249, 33, 3},
    {"Label8", Kind::Label, "Average barometric pressure", 496, 336, 145, 17},
    {"Check2", Kind::CheckBox, "different", 640, 336, 65, 17, 1},
    {"Slider5", Kind::Slider, "", 456, 352, 249, 33, 4},
    {"Label13", Kind::Label, "Wind", 519, 392, 41, 15},
    {"Check4", Kind::CheckBox, "turbulent", 576, 392, 81, 14, 3},
    {"Slider7", Kind::Slider, "", 456, 408, 249, 33, 6},
    {"Label9", Kind::Label, "Scale height of clouds", 560, 456, 113, 15},
    {"Slider6", Kind::Slider, "", 512, 472, 193, 33, 5},
    {"Text1", Kind::TextBox, "", 176, 472, 81, 19, 0},
    {"Label10", Kind::Label, ".WTB", 260, 475, 31, 15},
    {"Label11", Kind::Label, "Title", 320, 456, 41, 14},
    {"Text2", Kind::TextBox, "", 312, 472, 155, 19, 1},
    {"Label12", Kind::Label, "Description", 184, 504, 153, 14},
    {"Text3", Kind::TextBox, "", 176, 520, 521, 19, 2},
    // Below the texts GO writes into the theme's files, where the window has room.
    {"Check5", Kind::ThumbnailBox, "Thumbnail drawn from the clouds", 176, 552, 241, 17},
    // Below the description, clear of the other controls: opens "Theme preview".
    {"Command2", Kind::PushButton, "Preview", 616, 552, 81, 25, 1},
    // Beside "Preview": opens "Real weather".
    {"Command3", Kind::PushButton, "Real weather", 520, 552, 89, 25, 2},
    // Beside them: opens "Themes".
    {"Command4", Kind::PushButton, "Themes", 432, 552, 81, 25, 3},
};

// The window's title and every message box's title both carry the version.
const QString kTitle = QStringLiteral("FS Nimbrel ") + QLatin1String(kVersion);

void ShowMessageBox(QMessageBox::Icon icon, const QString& text) {
    // No parent: the main window may be disabled, and a child of it would be too.
    QMessageBox box(icon, kTitle, text, QMessageBox::Ok);
    // exec runs a local event loop, so the caller waits here until Ok is pressed.
    box.exec();
}

}  // namespace

Form1::Form1(std::string writable_folder, RandomSource& random, EndProgram end_program,
             ShowMessage show_message)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint |
                           // A fixed frame on Windows: no sizing border, so no resizing.
                           Qt::MSWindowsFixedSizeDialogHint),
      writable_folder_(std::move(writable_folder)),
      random_(&random),
      end_program_(std::move(end_program)),
      show_message_(show_message ? std::move(show_message) : ShowMessage(ShowMessageBox)) {
    setObjectName("Form1");
    setWindowTitle(kTitle);
    // Fixed size; keeping the window from being moved is up to the window manager.
    setFixedSize(764, 592);
    // BuildControls returns the widgets that show their own text, which FitFont measures starting
    // at 8 points.
    FitFont(*this, BuildControls(), 8.0);
    // Defaults first: RestoreSettings starts from the controls' current values, so any value the
    // settings file does not supply keeps these.
    ApplySettings(ThemeSettings{});
    SetUpMapEditing();
    SetUpThemePreview();
    SetUpThemeOpening();
    SetUpThemes();
    connect(real_weather_button_, &QPushButton::clicked, this, &Form1::OpenRealWeather);
    // Connected before RestoreSettings, so a restored file name other than the default already
    // enables GO; the defaults applied above do not.
    connect(file_name_, &QLineEdit::textChanged, go_, [this] { go_->setEnabled(true); });
    connect(go_, &QPushButton::clicked, this, &Form1::OnGo);
    RestoreSettings();
    CentreOnScreen(*this);
}

Form1::~Form1() {
    delete form2_;
}

// Widgets are created in kControls order, which Qt also takes as the tab order. The returned list
// holds only those that show text.
QList<QWidget*> Form1::BuildControls() {
    auto* mode = new QButtonGroup(this);
    QList<QWidget*> texts;
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        const Control& c = kControls[i];
        QWidget* widget = MakeControl(i, *mode);
        widget->setObjectName(QString::fromLatin1(c.name));
        widget->setGeometry(c.x, c.y, c.w, c.h);
        const bool shows_text = c.kind == Kind::Label || c.kind == Kind::OptionButton ||
                                c.kind == Kind::CheckBox || c.kind == Kind::ThumbnailBox;
        if (shows_text) texts.append(widget);
    }
    // Matrix is the starting edit mode, and GO stays off until the file name is edited.
    modes_[0]->setChecked(true);
    go_->setEnabled(false);
    file_name_ = texts_[0];
    ConnectPreviews();
    return texts;
}

// Builds one control and records it in the member its kind uses; BuildControls then names and
// places it. Every Kind has a case, so the final nullptr is reached only for a value outside the
// enum.
QWidget* Form1::MakeControl(std::size_t index, QButtonGroup& mode) {
    const Control& c = kControls[index];
    const QString text = QString::fromLatin1(c.text);
    switch (c.kind) {
        case Kind::Label: {
            auto* label = new QLabel(text, this);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case Kind::ScaleBar:
            return new LegendPicture(LegendPicture::Kind::ScaleBar, {c.w, c.h}, this);
        case Kind::LegendStrip:
            legend_strip_ = new LegendPicture(LegendPicture::Kind::LegendStrip, {c.w, c.h}, this);
            return legend_strip_;
        case Kind::Preview: {
            const MapKind map = kPreviewMaps[c.slot];
            previews_[map] = new MapPreview(this);
            return previews_[map];
        }
        case Kind::OptionButton:
            modes_[c.slot] = new QRadioButton(text, this);
            mode.addButton(modes_[c.slot]);
            return modes_[c.slot];
        case Kind::PushButton: {
            // Push-button slots 0..3 are GO, Preview, Real weather and Themes, as kControls
            // numbers them.
            QPushButton** const buttons[] = {&go_, &preview_button_, &real_weather_button_,
                                             &themes_button_};
            return *buttons[c.slot] = new QPushButton(text, this);
        }
        case Kind::CheckBox:
            checks_[c.slot] = new QCheckBox(text, this);
            return checks_[c.slot];
        case Kind::ThumbnailBox:
            thumbnail_ = new QCheckBox(text, this);
            thumbnail_->setToolTip(
                QStringLiteral("GO writes the theme's thumbnail as a picture of its clouds instead "
                               "of a copy of Muster.bmp"));
            return thumbnail_;
        case Kind::Slider: {
            auto* slider = new QSlider(Qt::Horizontal, this);
            // A slider's slot is its name's number less one (Slider6 is slot 5); it indexes
            // kSliderRanges and kSliderUnits, so both must keep that order.
            slider->setRange(kSliderRanges[c.slot].minimum, kSliderRanges[c.slot].maximum);
            slider->setSingleStep(1);
            slider->setPageStep(5);
            AddValueTip(*slider, kSliderUnits[c.slot]);
            sliders_[c.slot] = slider;
            return slider;
        }
        case Kind::TextBox: {
            auto* line = new QLineEdit(this);
            line->setMaxLength(std::numeric_limits<int>::max());  // text of any length
            texts_[c.slot] = line;
            return line;
        }
    }
    return nullptr;
}

// Each preview reports its clicks tagged with its map kind; the mapChanged connection is the only
// path by which a map change reaches the screen.
void Form1::ConnectPreviews() {
    for (const MapKind map : kMapKinds) {
        connect(previews_[map], &MapPreview::pressed, this,
                [this, map](QPoint position, Qt::MouseButton button) {
                    OnPreviewPressed(map, position, button);
                });
    }
    // The previews only draw what the document holds.
    connect(&document_, &MapDocument::mapChanged, this,
            [this](MapKind map) { previews_[map]->Redraw(document_.Map(map)); });
}

// Works on a copy because Sliders and Checks hand out pointers into a non-const ThemeSettings.
// Sliders and check boxes are indexed by slot, so these helpers must return their fields in slot
// order.
void Form1::ApplySettings(const ThemeSettings& settings) {
    ThemeSettings values = settings;
    const auto sliders = Sliders(values);
    for (int i = 0; i < 7; ++i) sliders_[i]->setValue(*sliders[i]);
    // A value other than 0 and 1 leaves the box unchecked, as a run would count it.
    const auto checks = Checks(values);
    for (int i = 0; i < 4; ++i) checks_[i]->setChecked(IsChecked(*checks[i]));
    const std::string* texts[] = {&values.file_name, &values.title, &values.description};
    for (int i = 0; i < 3; ++i) texts_[i]->setText(QString::fromStdString(*texts[i]));
}

// The reverse of ApplySettings: each check box is stored as 1 or 0, and the three texts are read
// back as std::string.
ThemeSettings Form1::Settings() const {
    ThemeSettings settings;
    const auto sliders = Sliders(settings);
    for (int i = 0; i < 7; ++i) *sliders[i] = sliders_[i]->value();
    const auto checks = Checks(settings);
    for (int i = 0; i < 4; ++i) *checks[i] = checks_[i]->isChecked() ? 1 : 0;
    std::string* texts[] = {&settings.file_name, &settings.title, &settings.description};
    for (int i = 0; i < 3; ++i) *texts[i] = texts_[i]->text().toStdString();
    return settings;
}

const QImage& Form1::MapBox(MapKind kind) const {
    return previews_[kind]->box();
}

std::string Form1::SettingsFile() const {
    return writable_folder_ + std::string(kPathSeparator) + kSettingsFile;
}

// A problem LoadSettings reports and an exception it throws both end up in settings_problem_,
// which Start shows once the window is up. `settings` is applied after the catch as well, so
// whatever was loaded before a throw still takes effect.
void Form1::RestoreSettings() {
    ThemeSettings settings = Settings();
    try {
        Thumbnail thumbnail = Thumbnail::Template;
        settings_problem_ = LoadSettings(SettingsFile(), settings, &thumbnail);
        thumbnail_->setChecked(thumbnail == Thumbnail::Drawn);
    } catch (const std::exception& error) {
        settings_problem_ = error.what();
    }
    ApplySettings(settings);
}

// Returns false once it has asked end_program_ for status 1. Source pictures are looked for in
// source_folder_, or in the writable folder when that is empty.
bool Form1::Start() {
    show();
    // A damaged settings file costs the pilot some settings, not the program.
    if (settings_problem_)
        show_message_(QMessageBox::Warning, QString::fromStdString(*settings_problem_));
    const MapSources sources{
        {}, QString::fromStdString(source_folder_.empty() ? writable_folder_ : source_folder_), {}};
    try {
        sources_.items = OpenSourcePictures(sources);
    } catch (const FileError& error) {
        show_message_(QMessageBox::Critical,
                      QString::fromStdString(error.what()) +
                          QStringLiteral("\n\nThe program looks for it in the folder %1.")
                              .arg(QDir::toNativeSeparators(QDir::currentPath())));
        end_program_({1, {}, {}});
        return false;
    }
    try {
        document_.SetStartMaps(StartMaps(sources_.items, sources, *random_));
    } catch (const FileError& error) {
        // A source bitmap cut short since it was opened.
        Fail(error);
        return false;
    }
    return true;
}

// The mode decides. Matrix replaces the map with a new random cut from its source, for any mouse
// button. Global fills the map with the colour under the pointer. Paint starts a stroke, for the
// left button only. Every change goes through document_, which redraws the preview.
void Form1::OnPreviewPressed(MapKind kind, QPoint position, Qt::MouseButton button) {
    if (modes_[0]->isChecked()) {
        WeatherMap piece;
        try {
            piece = CutRandomMap(sources_[kind], kClickCutLimit, *random_);
        } catch (const FileError& error) {
            // The source bitmap was changed on disk since the start and no longer holds the piece.
            Fail(error);
            return;
        }
        document_.Change(kind, piece, QStringLiteral("new piece"));
    } else if (modes_[1]->isChecked()) {
        // The colour the pilot sees there, crosshair included. The rectangle is filled, so the
        // whole map takes the colour.
        WeatherMap filled;
        filled.Fill(ToMapColour(previews_[kind]->image().pixel(position)));
        document_.Change(kind, filled, QStringLiteral("one colour"));
    } else if (button == Qt::LeftButton) {
        document_.StartStroke(kind, CellUnder(position));
    }
}

// When the theme already exists, the window disables itself and returns; Form2's answer then
// arrives as a signal, in OnOverwriteAccepted or OnOverwriteRefused. Otherwise generation starts
// at once. Warnings from preparing the place are emitted as warned and do not stop GO.
void Form1::OnGo() {
    try {
        place_ = PrepareThemePlace(
            file_name_->text().toStdString(), simulator_folder_, writable_folder_,
            [this](const std::string& warning) { emit warned(QString::fromStdString(warning)); });
        if (ThemeExists(place_)) {
            setEnabled(false);
            form2_ = new Form2();
            connect(form2_, &Form2::overwriteAccepted, this, &Form1::OnOverwriteAccepted);
            connect(form2_, &Form2::overwriteRefused, this, &Form1::OnOverwriteRefused);
            form2_->show();
            return;
        }
    } catch (const std::exception& error) {
        Fail(error);
        return;
    }
    GenerateTheme();
}

// While the overwrite question is open, closing is refused and the question is brought forward, so
// the main window never closes while Form2 still waits for an answer.
void Form1::closeEvent(QCloseEvent* event) {
    if (form2_) {
        event->ignore();
        form2_->raise();
        form2_->activateWindow();
        return;
    }
    QWidget::closeEvent(event);
    CloseThemePreview();
}

void Form1::OnOverwriteAccepted() {
    setEnabled(true);
    go_->setFocus();
    GenerateTheme();
}

// Clears place_ so that no later run uses the refused location, and puts the focus on the file
// name so that another can be typed.
void Form1::OnOverwriteRefused() {
    setEnabled(true);
    file_name_->setFocus();
    place_ = {};
}

// Ends the program either way: with status 0, place_ and seed_ once the theme is written and the
// settings saved, or with status 1 through Fail. The wait window is created only when MakeTheme
// calls back.
void Form1::GenerateTheme() {
    // One snapshot: the window is disabled for the whole run, so nothing could change anyway.
    const ThemeSettings settings = Settings();
    const MapSet maps = Maps();
    const Thumbnail thumbnail = thumbnail_->isChecked() ? Thumbnail::Drawn : Thumbnail::Template;
    try {
        ThemeChoices choices;
        choices.thumbnail = thumbnail;
        const ThemeRequest request = BuildThemeRequest(place_, writable_folder_, settings, choices);
        MakeTheme(maps, settings, request, *random_, [this] {
            // The run keeps the thread until the program ends, so the wait window is drawn now.
            form3_ = std::make_unique<Form3>();
            form3_->ShowNow();
            repaint();
            setEnabled(false);
        });
        // Saved only after MakeTheme returns, so a failed run leaves the settings file as it was.
        SaveSettings(SettingsFile(), settings, thumbnail);
    } catch (const std::exception& error) {
        Fail(error);
        return;
    }
    end_program_({0, place_, seed_});
}

// Hides the wait window first so that it does not cover the error. With the default reporter, the
// box waits for Ok before end_program_ runs.
void Form1::Fail(const std::exception& error) {
    if (form3_) form3_->hide();
    show_message_(QMessageBox::Critical, QString::fromStdString(error.what()));
    end_program_({1, {}, {}});
}

}  // namespace nimbrel
