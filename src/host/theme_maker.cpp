#include "host/theme_maker.h"

#include "host/companion_files.h"
#include "host/file_system.h"
#include "theme/generation.h"
#include "theme/theme_run.h"

namespace nimbrel {

void MakeTheme(const MapSet& maps, const ThemeSettings& settings, const ThemeOrder& order,
               RandomSource& random, const std::function<void()>& writing_starts) {
    GenerationState state = BeginGeneration(settings, random);
    if (writing_starts) writing_starts();
    HostThemeFileOps files;
    WriteThemeFile(maps, settings, order.target, order.replace, state, random, files);
    if (order.companions) {
        WriteCompanionFiles(order.target, order.program_folder, order.title, order.description,
                            order.draw_thumbnail);
    }
}

}  // namespace nimbrel
