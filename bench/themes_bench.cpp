// "Themes" with 300 themes in the folder: how long listing them takes, how long until the window
// shows its grid, and how long until every picture is in (read and drawn on the window's thread of
// its own, the window usable meanwhile).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/theme_library.h"
#include "theme/generation.h"
#include "theme/random_source.h"
#include "theme/theme_run.h"
#include "ui/themes_window.h"

namespace nimbrel {
namespace {

constexpr int kThemes = 300;

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

// A folder of kThemes themes as GO leaves them: theme, descriptor and the template as picture.
class ThemeFolder300 {
  public:
    ThemeFolder300() {
        MapSet maps;
        for (int x = 0; x < 64; ++x) maps.clouds.Set(x, 7, 0x1E1E1Eu);
        const ThemeSettings settings;
        SeededRandom random(11);
        GenerationState state = BeginGeneration(settings, random);
        const std::string theme(BuildTheme(maps, settings, state, random).view());
        const std::string picture(std::string("BM") + std::string(52, '\0'));
        Write(Path("Muster.bmp"), picture);
        for (int i = 0; i < kThemes; ++i) {
            const std::string name = "theme " + std::to_string(i);
            Write(Path(name + ".wtb"), theme);
            Write(Path(name + ".wt"), "[Main]\r\nTitle = \"Theme " + std::to_string(i) +
                                          "\"\r\nDescription = \"made up\"\r\nVersion = 9.00\r\n");
            Write(Path(name + ".bmp"), picture);
        }
    }
    std::string Path(const std::string& name) const {
        return folder_.filePath(QString::fromStdString(name)).toStdString();
    }
    std::vector<ThemeFolder> Folders() const {
        return {{folder_.path().toStdString(), ThemeFolderKind::Fallback}};
    }
    std::string path() const { return folder_.path().toStdString(); }

  private:
    QTemporaryDir folder_;
};

const ThemeFolder300& Folder() {
    static const ThemeFolder300 folder;
    return folder;
}

void BM_ListThemes(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ListThemes(Folder().Folders()));
    }
}
BENCHMARK(BM_ListThemes)->Unit(benchmark::kMillisecond);

// From opening the window to its grid on screen, every theme with its title, pictures to come.
void BM_ShowThemesGrid(benchmark::State& state) {
    for (auto _ : state) {
        ThemesWindow window(
            Folder().Folders(), Folder().path(), [](const QString&) {},
            [](QMessageBox::Icon, const QString&) {});
        window.show();
        QCoreApplication::processEvents();
        if (window.ShownThemes().size() != kThemes) state.SkipWithError("not every theme shown");
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowThemesGrid)->Unit(benchmark::kMillisecond);

// Until the last picture is in.
void BM_FillThemePictures(benchmark::State& state) {
    for (auto _ : state) {
        ThemesWindow window(
            Folder().Folders(), Folder().path(), [](const QString&) {},
            [](QMessageBox::Icon, const QString&) {});
        window.show();
        while (!window.PicturesDone())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}
BENCHMARK(BM_FillThemePictures)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace nimbrel

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
