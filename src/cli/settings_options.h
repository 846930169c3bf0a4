#pragma once

#include <QCommandLineParser>
#include <array>
#include <cstdint>
#include <optional>

#include "theme/theme_settings.h"

namespace nimbrel::cli {

// The window's sliders and check boxes as options of `generate`, over the settings file.
class SettingsOptions {
  public:
    // Adds an option for every slider and check box, with its range and default in the help.
    static void AddTo(QCommandLineParser& parser);

    // The settings options given on the parsed command line. Throws UsageError naming the
    // option and its range for a value the window's control cannot take, and for both options of
    // one check box.
    static SettingsOptions Read(const QCommandLineParser& parser);

    // Sets the values given on the command line; the others stay as `settings` has them.
    void ApplyTo(ThemeSettings& settings) const;

  private:
    std::array<std::optional<std::int32_t>, 7> sliders_;
    std::array<std::optional<std::int16_t>, 4> checks_;
};

}  // namespace nimbrel::cli
