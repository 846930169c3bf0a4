// The main window's "Real weather": the reports around a place fill the three maps (one step
// back), the sliders, the boxes and the texts, and the random source takes the seed whose theme
// blows from the place's reported wind, so that the preview and GO give that theme.

#include "app/theme_start.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/real_weather_dialog.h"

namespace nimbrel {

namespace {

// Room between the main window and the dialog beside it.
constexpr int kBesideGap = 8;

}  // namespace

void Form1::OpenRealWeather() {
    if (!real_weather_) {
        real_weather_ = new RealWeatherDialog(
            source_folder_.empty() ? writable_folder_ : source_folder_, writable_folder_, this);
        connect(real_weather_, &RealWeatherDialog::used, this, &Form1::UseRealWeather);
        connect(real_weather_, &RealWeatherDialog::warned, this, &Form1::warned);
        // Its size is known once it is shown; left of the main window, as the theme preview
        // goes to the right.
        real_weather_->show();
        PlaceBeside(*real_weather_, *this, Side::Left, kBesideGap);
    }
    real_weather_->show();
    real_weather_->raise();
    real_weather_->activateWindow();
}

void Form1::UseRealWeather(const weather::AreaWeather& area) {
    const std::uint64_t seed = weather::ChooseSeed(area, ClockSeed());
    seeded_random_ = std::make_unique<SeededRandom>(seed);
    random_ = seeded_random_.get();
    seed_ = seed;
    document_.ChangeAll(area.maps, QStringLiteral("real weather"));
    ApplySettings(area.settings);
    FollowThemeInputs();
}

}  // namespace nimbrel
