/*
 * Turns the settings options of `generate` into values laid over a ThemeSettings. Two tables, the
 * sliders and the check boxes, drive all three steps: AddTo registers each option with help that
 * shows its range and default, Read parses and checks the given ones into optional values, and
 * ApplyTo writes only those into the settings. Entry i of each table is paired with entry i of
 * Sliders() or Checks() and of kSliderRanges, so the order of the tables matters. AddTo must come
 * before the parse and Read after it. ApplyTo runs after the settings file has been loaded, so the
 * options win over it.
 */
#include "settings_options.h"

#include <string>

#include "command_line.h"
#include "commands.h"

namespace nimbrel::cli {
namespace {

// Every UsageError raised here points the user at generate's help.
const QString kCommand = QStringLiteral("generate");

// Slider1..Slider7 in order; the ranges are the sliders' own (kSliderRanges).
struct SliderOption {
    const char* name;
    const char* meaning;
    // Each note ends with "; " because it is put in front of "default" inside the parentheses.
    const char* note;  // said before the default, when the values need it
};
// The order must match Sliders() and kSliderRanges, since all three are looked up by the same
// index.
constexpr std::array<SliderOption, 7> kSliderOptions = {{
    {"min-visibility", "Minimal visibility", ""},
    {"thunderstorms", "Thunderstorm probability", "0 never, 10 always; "},
    {"precipitation", "Precipitation probability", "0 none; "},
    {"temperature", "Average temperature in \u00b0C", ""},
    {"pressure", "Average barometric pressure in hPa", ""},
    {"cloud-scale", "Scale height of clouds", "percent of the cloud-height map; "},
    {"wind", "Wind", ""},
}};

// Check1..Check4 in order: the option that checks the box and the one that clears it.
struct CheckOption {
    const char* checked;
    const char* cleared;
    const char* meaning;
};
// The order must match Checks(); each row gives two options that set the same box, one to 1 and
// the other to 0.
constexpr std::array<CheckOption, 4> kCheckOptions = {{
    {"vary-temperature", "same-temperature", "the temperature of each cell follows its height"},
    {"vary-pressure", "same-pressure", "the pressure of each cell follows its visibility"},
    {"unlimited-visibility", "limited-visibility", "the visibility is written as unlimited"},
    {"turbulent", "calm", "the clouds are turbulent"},
}};

// A range with minimum 0 and maximum 10 gives "0..10".
QString RangeText(const SliderRange& range) {
    return QString::number(range.minimum) + QStringLiteral("..") + QString::number(range.maximum);
}

std::int32_t ParseSliderValue(const char* name, const SliderRange& range, const QString& text) {
    const std::string digits = Utf8(text);
    const std::optional<std::int32_t> value = ParseWholeNumber<std::int32_t>(digits);
    // A value that does not parse and one outside the range get the same message, which quotes the
    // option's name, its range and the text that was given.
    if (!value || *value < range.minimum || *value > range.maximum) {
        throw UsageError(std::string("--") + name + " takes a whole number from " +
                             std::to_string(range.minimum) + " to " +
                             std::to_string(range.maximum) + ", not \"" + digits + "\"",
                         kCommand);
    }
    return *value;
}

}  // namespace

void SettingsOptions::AddTo(QCommandLineParser& parser) {
    ThemeSettings defaults;
    const auto default_sliders = Sliders(defaults);
    for (std::size_t i = 0; i < kSliderOptions.size(); ++i) {
        // The help is built as "meaning, MIN..MAX (note default D).", where D is read from a
        // ThemeSettings built by default through Sliders().
        parser.addOption({QLatin1String(kSliderOptions[i].name),
                          QString::fromUtf8(kSliderOptions[i].meaning) + QStringLiteral(", ") +
                              RangeText(kSliderRanges[i]) + QStringLiteral(" (") +
                              QString::fromUtf8(kSliderOptions[i].note) +
                              QStringLiteral("default ") + QString::number(*default_sliders[i]) +
                              QStringLiteral(")."),
                          QStringLiteral("N")});
    }
    const auto default_checks = Checks(defaults);
    for (std::size_t i = 0; i < kCheckOptions.size(); ++i) {
        const CheckOption& option = kCheckOptions[i];
        // Whichever of the pair matches the default box is the one whose help says "(default)".
        const bool checked = IsChecked(*default_checks[i]);
        parser.addOption({QLatin1String(option.checked),
                          QStringLiteral("Yes: ") + QLatin1String(option.meaning) +
                              (checked ? QStringLiteral(" (default).") : QStringLiteral("."))});
        parser.addOption({QLatin1String(option.cleared),
                          QStringLiteral("No: the opposite of --") + QLatin1String(option.checked) +
                              (checked ? QStringLiteral(".") : QStringLiteral(" (default)."))});
    }
}

SettingsOptions SettingsOptions::Read(const QCommandLineParser& parser) {
    SettingsOptions options;
    for (std::size_t i = 0; i < kSliderOptions.size(); ++i) {
        const QString name = QLatin1String(kSliderOptions[i].name);
        // A slider whose option was not given keeps an empty value, which ApplyTo then passes
        // over.
        if (!parser.isSet(name)) continue;
        options.sliders_[i] =
            ParseSliderValue(kSliderOptions[i].name, kSliderRanges[i], parser.value(name));
    }
    for (std::size_t i = 0; i < kCheckOptions.size(); ++i) {
        const bool checked = parser.isSet(QLatin1String(kCheckOptions[i].checked));
        const bool cleared = parser.isSet(QLatin1String(kCheckOptions[i].cleared));
        // Giving both options of a pair is an error: neither of them is allowed to override the
        // other.
        if (checked && cleared) {
            throw UsageError(std::string("give --") + kCheckOptions[i].checked + " or --" +
                                 kCheckOptions[i].cleared + ", not both",
                             kCommand);
        }
        // When neither option is given, the entry stays empty and the box keeps whatever the
        // settings file or the defaults set.
        if (checked || cleared) options.checks_[i] = checked ? 1 : 0;
    }
    return options;
}

void SettingsOptions::ApplyTo(ThemeSettings& settings) const {
    const auto sliders = Sliders(settings);
    for (std::size_t i = 0; i < sliders_.size(); ++i) {
        // Only the given values are written, through the pointers that Sliders(settings) returns
        // into `settings` itself.
        if (sliders_[i]) *sliders[i] = *sliders_[i];
    }
    const auto checks = Checks(settings);
    for (std::size_t i = 0; i < checks_.size(); ++i) {
        // The check boxes are handled in the same way: only the entries that Read filled change
        // the settings.
        if (checks_[i]) *checks[i] = *checks_[i];
    }
}

}  // namespace nimbrel::cli
