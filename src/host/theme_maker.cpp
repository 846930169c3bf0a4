/*
 * Runs one GO press in order: it draws the start values from the settings and random source, tells
 * the caller, writes the theme file with the host file operations, and then optionally writes the
 * companion files.
 */
#include "host/theme_maker.h"

#include "host/companion_files.h"
#include "host/file_system.h"
#include "theme/generation.h"
#include "theme/theme_run.h"

namespace nimbrel {

void MakeTheme(const MapSet& maps, const ThemeSettings& settings, const ThemeRequest& request,
               RandomSource& random, const std::function<void()>& writing_starts) {
    GenerationState state = BeginGeneration(settings, random);
    if (writing_starts) writing_starts();
    HostThemeFileOps files;
    WriteThemeFile(maps, settings, request.target, request.replace, state, random, files);
    // An exception from WriteThemeFile leaves the companion files unwritten.
    if (request.companions) {
        WriteCompanionFiles(request.target, request.program_folder, request.title,
                            request.description, request.draw_thumbnail);
    }
}

}  // namespace nimbrel
