// nimbrel-cli run as a program, as a user or a script runs it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "host/file_system.h"
#include "pictures/bitmap_loader.h"
#include "pictures/map_picture.h"
#include "pictures/theme_picture.h"
#include "theme/format.h"
#include "theme/generation.h"
#include "theme/map_cut.h"
#include "theme/random_source.h"
#include "theme/theme_reader.h"
#include "theme/theme_run.h"
#include "theme/theme_settings.h"

// Makes gtest print a QString in a failure message as quoted text instead of as raw bytes. The
// conversion goes through toStdString, so the text shows as UTF-8.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// Prints only the size of a QByteArray. A failed comparison of two whole theme files then reports
// "N bytes" instead of dumping hundreds of kilobytes. Two different files of equal size print the
// same, so the message alone does not show where they differ.
void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << bytes.size() << " bytes";
}

namespace nimbrel {
namespace {

// The program under test, with its path fixed at build time by the NIMBREL_CLI_PATH definition.
// ProgramFolderFile looks beside this path for the installed template, and several tests copy this
// file into a folder of their own.
const QString kCli = QStringLiteral(NIMBREL_CLI_PATH);

QString Path(const QString& folder, const QString& name) {
    // Joins a folder and a name with forward slashes. Where the program prints a path, the
    // expected text is passed through QDir::toNativeSeparators so that the comparison also holds
    // on Windows.
    return QDir(folder).filePath(name);
}

// Reads a whole file for byte comparisons between themes, pictures and descriptors.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE records a non-fatal failure, and the empty array returned makes the caller's
        // comparison fail as well. The test therefore goes on and reports every difference instead
        // of stopping at the first unreadable file.
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

// A fatal ASSERT inside this void helper ends only the helper, not the calling test. A caller that
// goes on after a failed write then fails its own checks on the missing or short file.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    // Checks that every byte was written, so that a short write shows here and not later as a
    // puzzling difference in the program's output.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Lists the plain files of a folder so that tests can prove nothing extra was left behind, such as
// a temporary file or a half-written theme.
QStringList FilesIn(const QString& folder) {
    // Hidden and system entries are listed too, so a leftover temporary file whose name starts
    // with a dot still counts. Sorting by name lets the result be compared with an alphabetical
    // expected list, as in storm.bmp, storm.wt, storm.wtb.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// What one run of the program left behind. When crashed is true (a signal, or a kill after the
// time bound), exit_code does not come from the program and should not be trusted. Both streams
// are decoded as UTF-8 text, so binary output such as a PNG must not go through this struct.
struct Result {
    int exit_code = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// How a run differs from a plain run of kCli. An empty work_dir keeps the test's own current
// folder, and the environment entries are added over a copy of the test's environment.
struct RunSetup {
    QString program = kCli;
    QString work_dir;
    QStringList environment;         // NAME=VALUE, on top of ours
    // Used for setrlimit and for dropping to another user before the program starts. It is ignored
    // on Windows, where RunCli never installs it.
    std::function<void()> in_child;  // runs in the child before the program starts
};

// Under Wine a busy machine now and then fails to create a process at all: the program never
// ran, so starting it again tests the same thing. Any other fault is the program's.
void Start(QProcess& process) {
    // Retries only a start that failed outright, and at most three times. It returns as soon as
    // the process has started, has failed for any other reason, or has failed on the third
    // attempt. A process that never started then makes RunCli's waitForFinished fail, so the fault
    // still surfaces.
    for (int attempt = 1;; ++attempt) {
        process.start();
        // Each attempt waits up to 60 seconds, because a process started under Wine on a loaded
        // machine can be slow to come up.
        if (process.waitForStarted(60000) || process.error() != QProcess::FailedToStart ||
            attempt == 3) {
            return;
        }
    }
}

// Runs the program with the given arguments and blocks until it ends or the time bound runs out.
// Standard output and error are collected only after the end, so everything the program prints is
// held in memory until then.
Result RunCli(const QStringList& arguments, const RunSetup& setup = {}) {
    QProcess process;
    process.setProgram(setup.program);
    process.setArguments(arguments);
    if (!setup.work_dir.isEmpty()) process.setWorkingDirectory(setup.work_dir);
    // Starts from the test's own environment, so PATH, HOME and the display variables reach the
    // program unless an entry overrides them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : setup.environment) {
        // Each entry is split at its first '=' only. "A=b=c" sets A to "b=c", and "DISPLAY=" sets
        // DISPLAY to an empty value instead of removing the variable.
        environment.insert(entry.section(QLatin1Char('='), 0, 0),
                           entry.section(QLatin1Char('='), 1));
    }
    process.setProcessEnvironment(environment);
#ifndef _WIN32
    // The modifier runs in the forked child after fork and before exec. Limits and user changes
    // made there therefore apply to the program only and not to the test process.
    if (setup.in_child) process.setChildProcessModifier(setup.in_child);
#endif
    Start(process);
    Result result;
    // A generous bound, only so that a hanging program fails the test instead of the whole run.
    if (!process.waitForFinished(300000)) {
        const QString why = process.errorString();
        // The process is killed and waited for, so it cannot outlive the QProcess object. The
        // result is still filled in and then reports the run as crashed, because a kill is no
        // normal exit.
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "nimbrel-cli did not end (" << why.toStdString()
                      << "): " << arguments.join(QLatin1Char(' ')).toStdString();
    }
    // The exit status is read before the exit code, because exitCode() carries the program's own
    // value only after a normal exit.
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exit_code = process.exitCode();
    // Decoded as UTF-8 to match the program's messages. Paths with non-ASCII letters, as in the
    // extract tests, compare correctly only because both sides use the same encoding.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
#ifdef _WIN32
    // Text written to standard output and error on Windows ends its lines with CR LF.
    result.out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.err.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    return result;
}

// A one-line summary for failure messages: the exit code, whether the process crashed, and
// everything written to standard error.
std::string Describe(const Result& result) {
    return "exit " + std::to_string(result.exit_code) + (result.crashed ? " (crashed)" : "") +
           ", stderr: " + result.err.toStdString();
}

// The global block first, then the cells, as `inspect` prints them.
std::vector<QJsonObject> Blocks(const QJsonObject& theme) {
    // Index 0 holds the global block and index i holds cell i - 1. A full theme from inspect
    // therefore gives 4097 entries, and index 4096 is the last cell. Without a "cells" array only
    // the global block comes back.
    std::vector<QJsonObject> blocks{theme[QStringLiteral("global")].toObject()};
    for (const QJsonValue cell : theme[QStringLiteral("cells")].toArray()) {
        blocks.push_back(cell.toObject());
    }
    return blocks;
}

// A greyscale source bitmap with patches of every level and black patches between them; `shift`
// makes the three bitmaps differ.
QImage SourcePattern(int shift) {
    // Each patch is 23 pixels wide and 19 high, giving about 57 columns by 69 rows of patches
    // across the 1300-pixel image. Pixel (50, 40) lies in patch (2, 2); with shift 0 its grey is
    // (74 + 106) % 256 = 180, and since (2 + 2 + 0) % 5 is 4 it is not blacked out.
    QImage image(1300, 1300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int patch_x = x / 23;
            const int patch_y = y / 19;
            int grey = (patch_x * 37 + patch_y * 53 + shift * 71) % 256;
            // Every fifth diagonal of patches is forced to black, so every bitmap also holds the
            // lowest level. The shift moves both the greys and these black diagonals, which makes
            // the three bitmaps differ from one another.
            if ((patch_x + patch_y + shift) % 5 == 0) grey = 0;
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return image;
}

class CliTest : public ::testing::Test {
  protected:
    // Built once for the whole suite, because the three bitmaps are the same for every test and
    // each is 1300 by 1300 pixels. The names are taken in a fixed order, so the clouds,
    // cloud-height and visibility bitmaps get shifts 0, 1 and 2.
    static void SetUpTestSuite() {
        sources_ = new QTemporaryDir;
        ASSERT_TRUE(sources_->isValid());
        int shift = 0;
        for (const char* name : {kCloudsBitmap, kCloudHeightBitmap, kVisibilityBitmap}) {
            // A fatal failure here ends only the suite's set-up. The tests would then run against
            // a folder with missing bitmaps, and their runs would fail naming the missing file.
            ASSERT_TRUE(SourcePattern(shift++).save(Sources(QLatin1String(name)), "BMP"));
        }
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir removes the folder and the bitmaps in it.
        delete sources_;
        sources_ = nullptr;
    }

    // With no name it returns the folder itself, which is what --sources takes. With a name it
    // returns the path of one bitmap inside that folder.
    static QString Sources(const QString& name = {}) {
        return name.isEmpty() ? sources_->path() : Path(sources_->path(), name);
    }
    // Each test gets a fresh out_ folder, so listings such as FilesIn(out_.path()) see only the
    // files that test's runs made.
    QString Out(const QString& name) const { return Path(out_.path(), name); }
    static QString ProgramFolderFile(const QString& name) {
        // The folder that holds the built program, where the installed template bitmap is expected
        // to sit.
        return Path(QFileInfo(kCli).absolutePath(), name);
    }

    // A theme from the test bitmaps with the given seed, without companions.
    Result Generate(const QString& target, const QString& seed, QStringList more = {}) {
        // The seed is always given, so every theme made here can be remade byte for byte by
        // another run or by the library.
        QStringList arguments = {QStringLiteral("generate"),
                                 QStringLiteral("--seed"),
                                 seed,
                                 QStringLiteral("--sources"),
                                 Sources(),
                                 QStringLiteral("--out"),
                                 target};
        // --companions is no option of the program: it is a marker that only this helper
        // understands. Without the marker, --no-companions is added so that only the .wtb file is
        // written.
        if (!more.contains(QStringLiteral("--companions"))) {
            arguments << QStringLiteral("--no-companions");
        }
        // The marker is removed before the run, so the program never sees it; any other entries in
        // `more` are passed on unchanged.
        more.removeAll(QStringLiteral("--companions"));
        return RunCli(arguments + more);
    }

    // The theme the library itself writes from these maps and settings, as GO does: the run's
    // first draws come after the cuts already made with `random`.
    QString LibraryTheme(const MapSet& maps, const ThemeSettings& settings, RandomSource& random,
                         const QString& name) {
        // The order matters. BeginGeneration must see the RandomSource after the map cuts have
        // already drawn from it, or the theme's draws start at another place in the sequence and
        // the bytes differ from the program's.
        GenerationState state = BeginGeneration(settings, random);
        HostThemeFileOps files;
        const QString theme = Out(name + QStringLiteral(".wtb"));
        // Replace::Allowed lets the library overwrite an earlier file of the same name in out_.
        // The returned path is then compared byte for byte with the file the program wrote.
        WriteThemeFile(maps, settings, theme.toStdString(), Replace::Allowed, state, random, files);
        return theme;
    }

    QJsonObject Inspect(const QString& theme) {
        // A failed inspect is recorded but not fatal. The output is still parsed, so the caller
        // sees an empty object and its own checks fail as well.
        const Result result = RunCli({QStringLiteral("inspect"), theme});
        EXPECT_EQ(result.exit_code, 0) << Describe(result);
        QJsonParseError error;
        // A parse error leaves document.object() empty. Every later lookup then gives undefined
        // values, which read as 0 or as empty arrays.
        const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return document.object();
    }

    static QTemporaryDir* sources_;
    QTemporaryDir out_;
};

// The shared sources folder exists only between SetUpTestSuite and TearDownTestSuite; outside that
// span this pointer is null.
QTemporaryDir* CliTest::sources_ = nullptr;

TEST_F(CliTest, GenerateWritesATheme_AndInspectReadsItBack) {
    const QString target = Out(QStringLiteral("storm.wtb"));
    const Result result = Generate(
        target, QStringLiteral("42"),
        {QStringLiteral("--companions"), QStringLiteral("--title"), QStringLiteral("Storm"),
         QStringLiteral("--description"), QStringLiteral("Rain all day")});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    // On success the program prints exactly one line naming the theme, with native separators.
    EXPECT_EQ(result.out,
              QStringLiteral("wrote ") + QDir::toNativeSeparators(target) + QLatin1Char('\n'));
    EXPECT_EQ(result.err, QString());

    // The theme, its descriptor and its thumbnail, and no temporary file left behind.
    EXPECT_EQ(FilesIn(out_.path()),
              QStringList({QStringLiteral("storm.bmp"), QStringLiteral("storm.wt"),
                           QStringLiteral("storm.wtb")}));
    // The descriptor lines end in CR LF, and its Version line is fixed text; the title and
    // description come from the options given.
    EXPECT_EQ(ReadAll(Out(QStringLiteral("storm.wt"))),
              QByteArray("[Main]\r\nTitle = \"Storm\"\r\nDescription = \"Rain all day\"\r\n"
                         "Version = 9.00\r\n"));
    // With companions and no drawn thumbnail, the .bmp beside the theme is a byte-for-byte copy of
    // the template found beside the program.
    EXPECT_EQ(ReadAll(Out(QStringLiteral("storm.bmp"))),
              ReadAll(ProgramFolderFile(QLatin1String(kTemplateBitmap))));

    const QJsonObject theme = Inspect(target);
    EXPECT_EQ(theme[QStringLiteral("file")].toString(), target);
    EXPECT_EQ(theme[QStringLiteral("size")].toInteger(), QFileInfo(target).size());
    const QJsonArray cells = theme[QStringLiteral("cells")].toArray();
    // The grid is 64 by 64, so 4096 cells follow the global block.
    ASSERT_EQ(cells.size(), 4096);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QJsonObject cell = cells[i].toObject();
        // Cells are listed row by row: entry i is cell (i % 64, i / 64). Entry 65, for example, is
        // cell (1, 1).
        ASSERT_EQ(cell[QStringLiteral("x")].toInt(), i % 64) << i;
        ASSERT_EQ(cell[QStringLiteral("y")].toInt(), i / 64) << i;
    }

    // Every block as printed: its fixed fields, its clouds with the cirrus layer last, and cloud
    // counts that add up to the file's size.
    qint64 cloud_records = 0;
    for (const QJsonObject& block : Blocks(theme)) {
        const QJsonArray clouds = block[QStringLiteral("clouds")].toArray();
        ASSERT_EQ(block[QStringLiteral("count_clouds")].toInt(), clouds.size());
        ASSERT_GE(clouds.size(), 1);
        // Type 1 is the cirrus layer, and it is always the last layer of a block.
        ASSERT_EQ(clouds.last()[QStringLiteral("type")].toInt(), 1);
        cloud_records += clouds.size();
        const QJsonArray winds = block[QStringLiteral("winds")].toArray();
        ASSERT_EQ(winds.size(), 2);
        ASSERT_EQ(winds[0][QStringLiteral("altitude")].toDouble(), 1000.0);
        ASSERT_EQ(winds[1][QStringLiteral("altitude")].toDouble(), 2000.0);
        ASSERT_EQ(block[QStringLiteral("visibility")][QStringLiteral("base")].toDouble(), 15000.0);
        ASSERT_EQ(block[QStringLiteral("dew_point")].toDouble(), 12.0);
    }
    // The expected size is 24 fixed bytes, plus 124 bytes for each of the 4097 blocks, plus 44
    // bytes for each cloud record. If every block held only its cirrus layer, that would be 24 +
    // 508028 + 180268 = 688320 bytes.
    EXPECT_EQ(24 + 4097 * 124 + 44 * cloud_records, QFileInfo(target).size());
}

// The command line does what the window does between its start and GO: seed, cut the three
// maps, start the run, write. "turbulent" is checked, so starting the run draws too, and the
// thunderstorm and precipitation triggers draw in every block.
TEST_F(CliTest, MakesTheThemeAStartFollowedByGoMakes) {
    // Only three fields differ from ThemeSettings' defaults. The file below must hold those
    // defaults on its other lines, or the library's theme and the program's theme cannot match.
    ThemeSettings settings;
    settings.thunderstorm_probability = 5;
    settings.precipitation_probability = 7;
    settings.turbulent = 1;
    const QString settings_file = Out(QStringLiteral("nb.ini"));
    // Eleven numbers in the settings file's order (visibility, storms, rain, temperature,
    // pressure, scale, wind, then the four boxes), followed by three empty text lines.
    WriteAll(settings_file,
             " 10000\r\n 5\r\n 7\r\n 20\r\n 1025\r\n 50\r\n 10\r\n"
             " 1\r\n 1\r\n 0\r\n 1\r\n\r\n\r\n\r\n");
    // A seed above 2^32, so the whole 64-bit value has to reach the random source; a seed cut to
    // 32 bits would give other bytes.
    const std::uint64_t seed = 987654321987654321u;
    const QString target = Out(QStringLiteral("cli.wtb"));
    const Result result =
        Generate(target, QString::number(seed), {QStringLiteral("--settings"), settings_file});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);

    // Rebuilds by hand what the program does: seed the source, cut the three maps in the order
    // clouds, height, visibility, and then generate from the same source.
    SeededRandom random(seed);
    const WholePicture clouds = LoadWholePicture(Sources(QLatin1String(kCloudsBitmap)));
    const WholePicture height = LoadWholePicture(Sources(QLatin1String(kCloudHeightBitmap)));
    const WholePicture visibility = LoadWholePicture(Sources(QLatin1String(kVisibilityBitmap)));
    const MapSet maps = CutStartupMaps<WholePicture>({&clouds, &height, &visibility}, random);
    const QString expected = LibraryTheme(maps, settings, random, QStringLiteral("window"));
    EXPECT_TRUE(ReadAll(target) == ReadAll(expected));
}

TEST_F(CliTest, SameSeedGivesTheSameBytes_AnotherSeedOthers) {
    // 2^64 - 1, the largest seed the program accepts; one more is rejected as a usage error in
    // UsageErrorsExitWithTwoAndAHint.
    const QString largest = QStringLiteral("18446744073709551615");
    const QString first = Out(QStringLiteral("first.wtb"));
    const QString again = Out(QStringLiteral("again.wtb"));
    const QString other = Out(QStringLiteral("other.wtb"));
    // The first two runs use the same seed and the third uses seed 0. Only the pair with the same
    // seed must give the same bytes.
    for (const auto& [target, seed] : {std::pair{first, largest}, std::pair{again, largest},
                                       std::pair{other, QStringLiteral("0")}}) {
        const Result result = Generate(target, seed);
        ASSERT_EQ(result.exit_code, 0) << Describe(result);
    }
    EXPECT_TRUE(ReadAll(first) == ReadAll(again));
    EXPECT_FALSE(ReadAll(first) == ReadAll(other));
}

// The temporary file beside the target must not need a longer name than the target itself.
TEST_F(CliTest, TargetNameNearTheFileSystemLimitIsWritten) {
    // 251 letters plus ".wtb" make a 255-character name, the usual limit for one name on common
    // file systems.
    const QString target = Out(QString(251, QLatin1Char('a')) + QStringLiteral(".wtb"));
    const Result result = Generate(target, QStringLiteral("5"));
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    // Only the theme is listed, so no temporary file is left beside it once the rename is done.
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(target).fileName()});
}

TEST_F(CliTest, ClockSeedIsPrintedSoTheThemeCanBeMadeAgain) {
    const QString target = Out(QStringLiteral("clock.wtb"));
    // Without --seed the program takes its seed from the clock and prints it first, so that the
    // run can be repeated.
    const Result result =
        RunCli({QStringLiteral("generate"), QStringLiteral("--sources"), Sources(),
                QStringLiteral("--out"), target, QStringLiteral("--no-companions")});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    // Exactly two lines: the seed, then the path written.
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << result.out.toStdString();
    ASSERT_TRUE(lines[0].startsWith(QStringLiteral("seed: "))) << result.out.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("wrote ") + QDir::toNativeSeparators(target));

    const QString again = Out(QStringLiteral("again.wtb"));
    // mid(6) drops the six characters of "seed: ", leaving the number to pass back as --seed.
    const Result repeat = Generate(again, lines[0].mid(6));
    ASSERT_EQ(repeat.exit_code, 0) << Describe(repeat);
    EXPECT_TRUE(ReadAll(target) == ReadAll(again));
}

// A map given as a picture replaces its cut: its source bitmap is not read and no draws are made
// for it, so the other two maps are cut with the first draws of the run.
TEST_F(CliTest, GivenCloudsMapReplacesItsCut) {
    // The clouds bitmap is left out of this folder. The run can succeed only if the given clouds
    // map means that bitmap is never read.
    QTemporaryDir partial;
    for (const char* name : {kCloudHeightBitmap, kVisibilityBitmap}) {
        ASSERT_TRUE(
            QFile::copy(Sources(QLatin1String(name)), Path(partial.path(), QLatin1String(name))));
    }
    // A black clouds map means clear sky in every cell, so each block should hold only its cirrus
    // layer.
    QImage black(64, 64, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QString black_map = Out(QStringLiteral("black.png"));
    ASSERT_TRUE(black.save(black_map));

    const QString target = Out(QStringLiteral("clear.wtb"));
    const Result result =
        RunCli({QStringLiteral("generate"), QStringLiteral("--seed"), QStringLiteral("3"),
                QStringLiteral("--sources"), partial.path(), QStringLiteral("--clouds-map"),
                black_map, QStringLiteral("--out"), target, QStringLiteral("--no-companions")});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);

    for (const QJsonObject& block : Blocks(Inspect(target))) {
        const QJsonArray clouds = block[QStringLiteral("clouds")].toArray();
        ASSERT_EQ(block[QStringLiteral("count_clouds")].toInt(), 1);
        ASSERT_EQ(clouds[0][QStringLiteral("type")].toInt(), 1);
    }

    // Without a clouds cut, the height cut takes the run's first draws and the visibility cut the
    // next, before the theme's own draws begin.
    SeededRandom random(3);
    MapSet maps;
    maps.clouds = LoadMapImage(black_map);
    maps.cloud_height = CutRandomMap(LoadWholePicture(Sources(QLatin1String(kCloudHeightBitmap))),
                                     kStartupCutLimit, random);
    maps.visibility = CutRandomMap(LoadWholePicture(Sources(QLatin1String(kVisibilityBitmap))),
                                   kStartupCutLimit, random);
    // A run without --settings uses ThemeSettings' defaults moved into the controls' ranges, so
    // the library is given the same values.
    const ThemeSettings settings = ClampToControls(ThemeSettings{});
    const QString expected = LibraryTheme(maps, settings, random, QStringLiteral("expected"));
    EXPECT_TRUE(ReadAll(target) == ReadAll(expected));
}

TEST_F(CliTest, SettingsFileSetsTheRunAndTheDescriptorTexts) {
    // Slider7 (wind) beyond its range is moved into it, as the slider does; Check1 off keeps every
    // cell at the average temperature; Check3 makes every visibility unlimited.
    const QByteArray settings_text =
        " 10000\r\n 0\r\n 0\r\n-5\r\n 1025\r\n 50\r\n 500\r\n 0\r\n 1\r\n 1\r\n 0\r\n"
        "ignored\r\nSettings title\r\nSettings description\r\n";
    // The settings file is written, and later read back, as raw bytes, so its CR LF endings and
    // texts stay exactly as given.
    const QString settings = Out(QStringLiteral("nb.ini"));
    WriteAll(settings, settings_text);
    const QString target = Out(QStringLiteral("set.wtb"));
    const Result result =
        Generate(target, QStringLiteral("9"),
                 {QStringLiteral("--companions"), QStringLiteral("--settings"), settings,
                  QStringLiteral("--title"), QStringLiteral("Given title")});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(result.err, QString());

    // Every block, the global one and each cell, must show the file's values: -1 for unlimited
    // visibility, -5 degrees, and both winds at 75, the top of the wind range reached from 500.
    for (const QJsonObject& block : Blocks(Inspect(target))) {
        ASSERT_EQ(block[QStringLiteral("visibility")][QStringLiteral("visibility")].toDouble(),
                  -1.0);
        ASSERT_EQ(block[QStringLiteral("temperature")].toDouble(), -5.0);
        for (const QJsonValue wind : block[QStringLiteral("winds")].toArray()) {
            ASSERT_EQ(wind[QStringLiteral("speed")].toDouble(), 75.0);
        }
    }
    // --title overrides the settings file's title line, while the description still comes from the
    // file.
    EXPECT_EQ(ReadAll(Out(QStringLiteral("set.wt"))),
              QByteArray("[Main]\r\nTitle = \"Given title\"\r\nDescription = \"Settings "
                         "description\"\r\nVersion = 9.00\r\n"));
    // The program only reads the settings file: its bytes are the same after the run.
    EXPECT_EQ(ReadAll(settings), settings_text);
}

// The user named the settings file, so one that cannot be used whole stops the run: exit 1 with
// the file, the line and the reason, and no theme.
TEST_F(CliTest, DamagedSettingsFileFailsNamingTheLine) {
    // Only two of the eleven number lines are present, so the third line is the first one missing.
    const QString settings = Out(QStringLiteral("short.ini"));
    WriteAll(settings, " 20000\r\n 3\r\n");
    const QString target = Out(QStringLiteral("short.wtb"));
    const Result result =
        Generate(target, QStringLiteral("4"), {QStringLiteral("--settings"), settings});
    EXPECT_EQ(result.exit_code, 1) << Describe(result);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("nimbrel-cli: settings file \"") + settings +
                                      QStringLiteral("\", line 3: file ends before this line")))
        << Describe(result);
    // The whole message fits on one line.
    EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << Describe(result);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(CliTest, MissingInputFailsNamingIt_AndLeavesNoFile) {
    // This time only the visibility bitmap is missing from the sources folder.
    QTemporaryDir partial;
    for (const char* name : {kCloudsBitmap, kCloudHeightBitmap}) {
        ASSERT_TRUE(
            QFile::copy(Sources(QLatin1String(name)), Path(partial.path(), QLatin1String(name))));
    }
    const QString target = Out(QStringLiteral("t.wtb"));
    struct Case {
        const char* label;
        QStringList arguments;
        QString named;
    };
    // Each case names what must appear in the message. The last case repeats --out; its expected
    // message names the absent folder, so the later --out is the one that takes effect.
    const Case cases[] = {
        {"source bitmap",
         {QStringLiteral("--sources"), partial.path()},
         QStringLiteral("view.bmp")},
        {"settings file",
         {QStringLiteral("--sources"), Sources(), QStringLiteral("--settings"),
          Out(QStringLiteral("absent.ini"))},
         QDir::toNativeSeparators(Out(QStringLiteral("absent.ini")))},
        {"map picture",
         {QStringLiteral("--sources"), Sources(), QStringLiteral("--height-map"),
          Out(QStringLiteral("absent.png"))},
         QDir::toNativeSeparators(Out(QStringLiteral("absent.png")))},
        {"theme folder",
         {QStringLiteral("--sources"), Sources(), QStringLiteral("--out"),
          Out(QStringLiteral("absent/t.wtb"))},
         QDir::toNativeSeparators(Out(QStringLiteral("absent/")))},
    };
    // SCOPED_TRACE adds the case's label to every failure inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result result =
            RunCli(QStringList{QStringLiteral("generate"), QStringLiteral("--seed"),
                               QStringLiteral("1"), QStringLiteral("--out"), target} +
                   c.arguments);
        EXPECT_EQ(result.exit_code, 1) << Describe(result);
        // A missing input is an error the program reports itself, not a crash.
        EXPECT_FALSE(result.crashed);
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("nimbrel-cli: "))) << Describe(result);
        EXPECT_TRUE(result.err.contains(c.named)) << Describe(result);
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << Describe(result);
        // No case may leave anything in out_, not even a temporary file.
        EXPECT_EQ(FilesIn(out_.path()), QStringList()) << "left behind";
    }
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndAHint) {
    const QString target = Out(QStringLiteral("t.wtb"));
    const QString seed = QStringLiteral("--seed");
    const QString out = QStringLiteral("--out");
    const QString generate = QStringLiteral("generate");
    struct Case {
        QStringList arguments;
        QString told;
    };
    // Each case is one usage mistake, checked for exit status 2. The seeds cover a non-number, a
    // negative value, 2^64 (one above the largest accepted), and an empty value.
    const Case cases[] = {
        {{}, QStringLiteral("no command")},
        {{QStringLiteral("frobnicate")}, QStringLiteral("unknown command \"frobnicate\"")},
        {{generate, seed, QStringLiteral("1")}, QStringLiteral("--out FILE.wtb or --name NAME")},
        {{generate, seed, QStringLiteral("1"), out, target, QStringLiteral("--name"),
          QStringLiteral("n")},
         QStringLiteral("not both")},
        {{generate, seed, QStringLiteral("abc"), out, target}, QStringLiteral("\"abc\"")},
        {{generate, seed, QStringLiteral("-1"), out, target}, QStringLiteral("\"-1\"")},
        {{generate, seed, QStringLiteral("18446744073709551616"), out, target},
         QStringLiteral("\"18446744073709551616\"")},
        {{generate, seed, QStringLiteral(""), out, target}, QStringLiteral("--seed takes")},
        {{generate, QStringLiteral("--bogus"), out, target}, QStringLiteral("bogus")},
        {{generate, seed, QStringLiteral("1"), out}, QStringLiteral("out")},
        {{generate, seed, QStringLiteral("1"), out, Out(QStringLiteral("t.bin"))},
         QStringLiteral(".wtb")},
        {{generate, seed, QStringLiteral("1"), out, target, QStringLiteral("stray")},
         QStringLiteral("\"stray\"")},
        {{QStringLiteral("inspect")}, QStringLiteral("one theme file")},
        {{QStringLiteral("inspect"), target, target}, QStringLiteral("one theme file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Result result = RunCli(c.arguments);
        EXPECT_EQ(result.exit_code, 2) << Describe(result);
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("nimbrel-cli: "))) << Describe(result);
        EXPECT_TRUE(result.err.contains(c.told)) << Describe(result);
        EXPECT_TRUE(result.err.contains(QStringLiteral("Try 'nimbrel-cli"))) << Describe(result);
        // A usage error writes nothing to standard output, so a script reading the output sees
        // nothing from a failed call.
        EXPECT_EQ(result.out, QString());
    }
    // Usage errors stop the program before any file is written.
    EXPECT_EQ(FilesIn(out_.path()), QStringList());
}

TEST_F(CliTest, HelpListsTheCommandsAndOptions) {
    struct Case {
        QStringList arguments;
        QStringList shown;
    };
    // The program's help, and help for one command asked for in two forms: --help and -h.
    const Case cases[] = {
        {{QStringLiteral("--help")}, {QStringLiteral("generate"), QStringLiteral("inspect")}},
        {{QStringLiteral("generate"), QStringLiteral("--help")},
         {QStringLiteral("Usage: nimbrel-cli generate"), QStringLiteral("--seed"),
          QStringLiteral("--clouds-map"), QStringLiteral("--no-companions")}},
        {{QStringLiteral("inspect"), QStringLiteral("-h")},
         {QStringLiteral("Usage: nimbrel-cli inspect")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Result result = RunCli(c.arguments);
        EXPECT_EQ(result.exit_code, 0) << Describe(result);
        // The help goes to standard output, where each listed text must appear.
        for (const QString& text : c.shown)
            EXPECT_TRUE(result.out.contains(text)) << result.out.toStdString();
    }
}

TEST_F(CliTest, InspectNamesTheOffsetWhereADamagedFileGoesWrong) {
    // Damaged files are made from a good theme, so each damage is a single known change.
    const QString good = Out(QStringLiteral("good.wtb"));
    ASSERT_EQ(Generate(good, QStringLiteral("8")).exit_code, 0);
    const QByteArray bytes = ReadAll(good);

    struct Case {
        const char* name;
        QByteArray bytes;
        QString problem;
    };
    // short.wtb keeps 100 bytes. The visibility record expected at offset 90 needs 12 bytes, and
    // only 100 - 90 = 10 remain, which is what the message states.
    const Case cases[] = {
        {"short.wtb", bytes.left(100),
         QStringLiteral("offset 90: expected visibility record (12 bytes), found the end of the "
                        "file after 10 bytes in the global block")},
        {"header.wtb", QByteArray(bytes).replace(0, 1, "\x08"),
         QStringLiteral("offset 0: expected first header byte 0x09, found 0x08")},
        {"long.wtb", bytes + QByteArray(1, '\0'),
         QStringLiteral("offset %1: expected the end of the file, found 1 more bytes")
             .arg(bytes.size())},
        {"empty.wtb", QByteArray(),
         QStringLiteral("offset 0: expected first header (6 bytes), found the end of the file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Out(QLatin1String(c.name));
        WriteAll(path, c.bytes);
        const Result result = RunCli({QStringLiteral("inspect"), path});
        EXPECT_EQ(result.exit_code, 1) << Describe(result);
        // The message names the path exactly as it was given, with no native separators applied,
        // followed by the offset and the problem.
        EXPECT_EQ(result.err, QStringLiteral("nimbrel-cli: ") + path + QStringLiteral(": ") +
                                  c.problem + QLatin1Char('\n'));
        EXPECT_EQ(result.out, QString());
    }

    // A file that cannot be opened at all is reported as unreadable, naming the path with native
    // separators.
    const QString absent = Out(QStringLiteral("absent.wtb"));
    const Result missing = RunCli({QStringLiteral("inspect"), absent});
    EXPECT_EQ(missing.exit_code, 1) << Describe(missing);
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("nimbrel-cli: cannot read theme file \"") +
                                       QDir::toNativeSeparators(absent) + QStringLiteral("\": ")))
        << Describe(missing);
}

// Without --title and --description the descriptor takes both texts from the settings file.
TEST_F(CliTest, DescriptorTextsComeFromTheSettingsFile) {
    const QString settings = Out(QStringLiteral("texts.ini"));
    WriteAll(settings,
             " 10000\r\n 0\r\n 0\r\n 20\r\n 1025\r\n 50\r\n 10\r\n 1\r\n 1\r\n 0\r\n 0\r\n"
             "name\r\nFog bank\r\nLow and grey\r\n");
    const QString target = Out(QStringLiteral("texts.wtb"));
    const Result result =
        Generate(target, QStringLiteral("6"),
                 {QStringLiteral("--companions"), QStringLiteral("--settings"), settings});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(ReadAll(Out(QStringLiteral("texts.wt"))),
              QByteArray("[Main]\r\nTitle = \"Fog bank\"\r\nDescription = \"Low and grey\"\r\n"
                         "Version = 9.00\r\n"));
}

// A map saved by the window (Ctrl+S) and given back with --clouds-map makes the same theme as the
// map itself: every colour survives the picture, not only the greys.
TEST_F(CliTest, SavedMapPictureGivesTheSameThemeAsTheMap) {
    // A map whose cells each carry a different colour, so that the map picture must keep all three
    // channels exactly.
    WeatherMap map;
    for (int y = 0; y < WeatherMap::kSize; ++y) {
        for (int x = 0; x < WeatherMap::kSize; ++x) {
            // The low byte is x * 4, the next y * 4, and the highest used (x * y) mod 256. Cell
            // (3, 5), for example, holds 0x0F140C.
            map.Set(x, y,
                    static_cast<std::uint32_t>((x * 4) | (y * 4) << 8 | ((x * y) & 255) << 16));
        }
    }
    const QString picture = Out(QStringLiteral("clouds-map.png"));
    SaveMapImage(map, picture);
    // The picture is saved and loaded back before the theme is made, so a lossy save shows up here
    // and not only as a theme difference.
    EXPECT_EQ(LoadMapImage(picture), map);

    const QString target = Out(QStringLiteral("saved.wtb"));
    const Result result =
        Generate(target, QStringLiteral("77"), {QStringLiteral("--clouds-map"), picture});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);

    // Built like the program's run with a given clouds map: the height cut and then the visibility
    // cut take the first draws.
    SeededRandom random(77);
    MapSet maps;
    maps.clouds = map;
    maps.cloud_height = CutRandomMap(LoadWholePicture(Sources(QLatin1String(kCloudHeightBitmap))),
                                     kStartupCutLimit, random);
    maps.visibility = CutRandomMap(LoadWholePicture(Sources(QLatin1String(kVisibilityBitmap))),
                                   kStartupCutLimit, random);
    const QString expected =
        LibraryTheme(maps, ClampToControls(ThemeSettings{}), random, QStringLiteral("expected"));
    EXPECT_TRUE(ReadAll(target) == ReadAll(expected));
}

// A block whose every field holds a value of its own: two stratus-group layers (the first with
// rain, the second a thunderstorm) under the cirrus.
WeatherBlock DistinctBlock() {
    // Every field holds a value no other field holds, so a field read from the wrong place shows
    // up as a wrong number.
    WeatherBlock block;
    block.winds[0] = {11, 12, 13, 14};
    block.winds[1] = {21, 22, 23, 24};
    block.visibility = 3500;
    block.clouds.push_back({CLOUDS_STRATUS, 1500, 2600, 6, TURBULENCE_MODERATE, PRECIPITATION_RAIN,
                            PRECIPITATION_RATE_HEAVY});
    block.clouds.push_back({CLOUDS_THUNDERSTORM, 3100, 9700, 7, TURBULENCE_LIGHT,
                            PRECIPITATION_SNOW, PRECIPITATION_RATE_VERY_HEAVY});
    block.clouds.push_back({CLOUDS_CIRRUS, 11000, 12000, 5, TURBULENCE_SEVERE, PRECIPITATION_NONE,
                            PRECIPITATION_RATE_MODERATE});
    block.temperature = -17;
    block.pressure = 1013;
    return block;
}

// A whole theme of that block, as global block and as every cell.
QByteArray DistinctTheme() {
    // Builds the file by hand, without the weather model: the first header, the global block, the
    // grid header, then the same block for every cell.
    ByteStream stream;
    const WeatherBlock block = DistinctBlock();
    WriteFirstHeader(stream);
    WriteWeatherBlock(stream, block);
    WriteGridHeader(stream);
    // kCellBlockCount blocks follow the grid header, one for each cell.
    for (int i = 0; i < kCellBlockCount; ++i) WriteWeatherBlock(stream, block);
    // Copies the stream's bytes into a QByteArray for WriteAll.
    return QByteArray(reinterpret_cast<const char*>(stream.data()),
                      static_cast<qsizetype>(stream.size()));
}

// `inspect` prints and `render` draws each field from its own place, so a field read from
// another's place shows.
TEST_F(CliTest, InspectAndRenderReadEveryFieldFromItsOwnPlace) {
    const QString theme = Out(QStringLiteral("distinct.wtb"));
    WriteAll(theme, DistinctTheme());

    // The theme is hand-made but complete, so inspect has to accept it before its fields can be
    // checked.
    const QJsonObject json = Inspect(theme);
    const WeatherBlock block = DistinctBlock();
    // Checks the global block and the last cell (entry 4095), so both the first and the last block
    // of the file are read from their proper places.
    for (const QJsonObject& printed : {json[QStringLiteral("global")].toObject(),
                                       json[QStringLiteral("cells")].toArray()[4095].toObject()}) {
        const QJsonArray winds = printed[QStringLiteral("winds")].toArray();
        for (qsizetype i = 0; i < 2; ++i) {
            const WindLayer& wind = block.winds[static_cast<std::size_t>(i)];
            EXPECT_EQ(winds[i][QStringLiteral("speed")].toDouble(), wind.speed);
            EXPECT_EQ(winds[i][QStringLiteral("gusts")].toDouble(), wind.gusts);
            EXPECT_EQ(winds[i][QStringLiteral("direction")].toDouble(), wind.direction);
            EXPECT_EQ(winds[i][QStringLiteral("direction_variation")].toDouble(),
                      wind.direction_variation);
        }
        EXPECT_EQ(printed[QStringLiteral("visibility")][QStringLiteral("visibility")].toDouble(),
                  3500.0);
        const QJsonArray clouds = printed[QStringLiteral("clouds")].toArray();
        ASSERT_EQ(clouds.size(), 3);
        for (qsizetype i = 0; i < 3; ++i) {
            const CloudLayer& layer = block.clouds[static_cast<std::size_t>(i)];
            const QJsonValue cloud = clouds[i];
            EXPECT_EQ(cloud[QStringLiteral("type")].toInt(), layer.type) << i;
            // The format's field `tops` holds the layer's lower altitude, `base` its upper.
            EXPECT_EQ(cloud[QStringLiteral("tops")].toDouble(), layer.lower) << i;
            EXPECT_EQ(cloud[QStringLiteral("base")].toDouble(), layer.upper) << i;
            EXPECT_EQ(cloud[QStringLiteral("coverage")].toInt(), layer.coverage) << i;
            EXPECT_EQ(cloud[QStringLiteral("turbulence")].toInt(), layer.turbulence) << i;
            EXPECT_EQ(cloud[QStringLiteral("precip")].toInt(), layer.precip) << i;
            EXPECT_EQ(cloud[QStringLiteral("precip_rate")].toInt(), layer.precip_rate) << i;
        }
        EXPECT_EQ(printed[QStringLiteral("temperature")].toDouble(), -17.0);
        EXPECT_EQ(printed[QStringLiteral("pressure")].toDouble(), 1013.0);
    }

    const QString picture_file = Out(QStringLiteral("distinct.png"));
    // With --size 6 each cell is 6 by 6 pixels, which leaves room to check different corners of
    // the same cell.
    const Result result = RunCli({QStringLiteral("render"), theme, QStringLiteral("--out"),
                                  picture_file, QStringLiteral("--size"), QStringLiteral("6")});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    const QImage picture(picture_file);
    ASSERT_FALSE(picture.isNull());
    constexpr int kSize = 6;
    // Returns the pixel at an offset within cell (x, y) of the given panel, measured from the
    // cell's top-left corner.
    const auto at = [&picture](ThemePanel panel, int x, int y, QPoint within) {
        return picture.pixel(PanelCell(panel, x, y, kSize).topLeft() + within);
    };
    // Three cells spread over the grid, including the first and the last column and the last row.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{17, 63}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        // The top-left pixel carries the cloud colour, which must differ from clear sky for the
        // check to mean anything.
        EXPECT_EQ(at(ThemePanel::Clouds, x, y, {0, 0}), CloudColour(block));
        EXPECT_NE(CloudColour(block), kClearSky);
        // Rain is marked at the bottom-left corner and a thunderstorm at the top-right, taken here
        // from the first and second layers.
        EXPECT_EQ(at(ThemePanel::Clouds, x, y, {0, kSize - 1}), kRainMark);
        EXPECT_EQ(at(ThemePanel::Clouds, x, y, {kSize - 1, 0}), kThunderstormMark);
        // Top above: the thunderstorm's upper altitude; base below: the stratus's lower one.
        EXPECT_EQ(at(ThemePanel::Heights, x, y, {0, 0}), AltitudeColour(9700));
        EXPECT_EQ(at(ThemePanel::Heights, x, y, {0, kSize - 1}), AltitudeColour(1500));
        // (1, 1) lies inside the cell away from the edges, where only the visibility colour is
        // drawn.
        EXPECT_EQ(at(ThemePanel::Visibility, x, y, {1, 1}), VisibilityColour(3500));
        // The bottom-right pixel carries the temperature.
        EXPECT_EQ(at(ThemePanel::Temperature, x, y, {kSize - 1, kSize - 1}),
                  TemperatureColour(-17));
    }
}

// Two halves of the clouds map, clear and heavy cumulus, show as two halves of the clouds panel;
// the picture goes to a file or standard output at the size asked for; a damaged theme is
// reported with its offset as `inspect` reports it, and nothing is written.
// A picture is written as every file of the program is: before the first write into its folder,
// the temporary files an ended run left there are swept away (a day-old one whatever its writer).
TEST_F(CliTest, RenderedPictureIsWrittenAsEveryFileIs) {
    // The theme is written first, so its own write cannot be the one that sweeps the pictures
    // folder.
    const QString theme = Out(QStringLiteral("sweep.wtb"));
    ASSERT_EQ(Generate(theme, QStringLiteral("5")).exit_code, 0);
    ASSERT_TRUE(QDir(out_.path()).mkdir(QStringLiteral("pictures")));
    // A name shaped like one of the program's temporary files, placed in the folder the picture
    // will be written to.
    const QString leftover = Out(QStringLiteral("pictures/.nimbrel-1-0123456789abcdef.tmp"));
    WriteAll(leftover, "half a picture");
    QFile old(leftover);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // The file's modification time is set two days back, older than the one day after which a
    // temporary file is swept whatever its writer.
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                QFileDevice::FileModificationTime));
    old.close();

    const QString picture = Out(QStringLiteral("pictures/sweep.png"));
    const Result result =
        RunCli({QStringLiteral("render"), theme, QStringLiteral("--out"), picture});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_FALSE(QImage(picture).isNull());
    // The picture's write swept the old temporary file away.
    EXPECT_FALSE(QFileInfo::exists(leftover));
    // The sweep and the write together leave only the picture, with no temporary file of their
    // own.
    EXPECT_EQ(QDir(Out(QStringLiteral("pictures"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("sweep.png")});
}

TEST_F(CliTest, RenderDrawsTheThemeAndRefusesADamagedOne) {
    // The left half (x < 32) is black for clear sky, and the right half grey 214 for heavy
    // cumulus.
    QImage halves(64, 64, QImage::Format_RGB32);
    halves.fill(Qt::black);
    for (int y = 0; y < 64; ++y) {
        for (int x = 32; x < 64; ++x) halves.setPixel(x, y, qRgb(214, 214, 214));
    }
    const QString map = Out(QStringLiteral("halves.png"));
    ASSERT_TRUE(halves.save(map));
    const QString theme = Out(QStringLiteral("halves.wtb"));
    ASSERT_EQ(
        Generate(theme, QStringLiteral("12"), {QStringLiteral("--clouds-map"), map}).exit_code, 0);

    const QString picture_file = Out(QStringLiteral("halves.png"));
    const Result result =
        RunCli({QStringLiteral("render"), theme, QStringLiteral("--out"), picture_file});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(result.out, QString());
    const QImage picture(picture_file);
    WeatherBlock heavy_cumulus;
    // The layer is built only to ask CloudColour for the colour a heavy cumulus deck is drawn in.
    heavy_cumulus.clouds.push_back({CLOUDS_CUMULUS, 3000, 8000, 8, 0, 0, 2});
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Without --size the render uses 4-pixel cells, so PanelCell is asked with 4 to find
            // each cell's top-left pixel.
            ASSERT_EQ(picture.pixel(PanelCell(ThemePanel::Clouds, x, y, 4).topLeft()),
                      x < 32 ? kClearSky : CloudColour(heavy_cumulus))
                << x << "," << y;
        }
    }

    // Run with its own QProcess instead of RunCli, because RunCli decodes standard output as UTF-8
    // text, which would damage the PNG bytes.
    QProcess to_stdout;
    to_stdout.setProgram(kCli);
    to_stdout.setArguments({QStringLiteral("render"), theme, QStringLiteral("--out"),
                            QStringLiteral("-"), QStringLiteral("--size"), QStringLiteral("9")});
    Start(to_stdout);
    // Waits at most 60 seconds, since an ASSERT here must not leave the test waiting forever.
    ASSERT_TRUE(to_stdout.waitForFinished(60000));
    EXPECT_EQ(to_stdout.exitCode(), 0);
    const QImage piped = QImage::fromData(to_stdout.readAllStandardOutput(), "PNG");
    ASSERT_FALSE(piped.isNull());
    // Cells of 9 pixels against 4 make the picture more than twice as wide, so --size reached the
    // piped picture.
    EXPECT_GT(piped.width(), picture.width() * 2);
    // The centre of cell (40, 3) lies in the right half of the map, so it must show heavy cumulus.
    EXPECT_EQ(piped.pixel(PanelCell(ThemePanel::Clouds, 40, 3, 9).center()),
              CloudColour(heavy_cumulus));

    QByteArray damaged = ReadAll(theme);
    damaged[6] = '\x07';  // the global block's index record
    const QString damaged_theme = Out(QStringLiteral("damaged.wtb"));
    WriteAll(damaged_theme, damaged);
    const QString unwritten = Out(QStringLiteral("unwritten.png"));
    const Result refused =
        RunCli({QStringLiteral("render"), damaged_theme, QStringLiteral("--out"), unwritten});
    EXPECT_EQ(refused.exit_code, 1) << Describe(refused);
    const Result inspected = RunCli({QStringLiteral("inspect"), damaged_theme});
    // A damaged theme is refused with the same offset message inspect gives, and with exit 1.
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("nimbrel-cli: ") + damaged_theme +
                                       QStringLiteral(": offset 6: ")))
        << Describe(refused);
    EXPECT_EQ(refused.err, inspected.err);
    // A theme that fails to read never leads to a picture file.
    EXPECT_FALSE(QFileInfo::exists(unwritten));

    // Three usage mistakes, each with exit 2 and a hint to render's help: no --out, a size of 3,
    // and no theme.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("render"), theme},
          QStringList{QStringLiteral("render"), theme, QStringLiteral("--out"), unwritten,
                      QStringLiteral("--size"), QStringLiteral("3")},
          QStringList{QStringLiteral("render"), QStringLiteral("--out"), unwritten}}) {
        const Result usage = RunCli(arguments);
        EXPECT_EQ(usage.exit_code, 2) << Describe(usage);
        EXPECT_TRUE(usage.err.contains(QStringLiteral("nimbrel-cli render --help")))
            << Describe(usage);
    }
    // The usage errors wrote no picture either.
    EXPECT_FALSE(QFileInfo::exists(unwritten));
}

#ifndef _WIN32
// Beyond the file-size limit a write fails with EFBIG; the program reports it like any write
// error instead of being ended by SIGXFSZ, and removes its temporary file.
// A 64 x 64 clouds map for --clouds-map: `grey_at(x)` gives the grey of each column.
QString WriteCloudsMap(const QString& path, const std::function<int(int x)>& grey_at) {
    // Every row repeats the same column greys, so a map varies only from left to right.
    QImage map(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int grey = grey_at(x);
            map.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    // EXPECT instead of ASSERT, so the path is still returned, and a failed save then shows as a
    // failed run.
    EXPECT_TRUE(map.save(path));
    return path;
}

// Reads four bytes at offset as a little-endian unsigned value. The loop starts with the highest
// byte and shifts it up each step, so the bytes 28 00 00 00 give 40.
std::uint32_t LittleEndian32(const QByteArray& bytes, int offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// The drawn thumbnail is the clouds panel of `render` in the template's size and BMP form:
// a clear sky and a cumulus deck give different pictures in the panel's colours.
TEST_F(CliTest, DrawnThumbnailShowsTheCloudsInTheTemplatesForm) {
    // The template installed beside the program gives the size and form a drawn thumbnail must
    // have.
    const QByteArray templ = ReadAll(ProgramFolderFile(QStringLiteral("Muster.bmp")));
    ASSERT_GE(templ.size(), 54);
    // The template's form: a 14-byte file header, a 40-byte info header, 24 bits, no compression.
    ASSERT_EQ(LittleEndian32(templ, 14), 40u);
    ASSERT_EQ(static_cast<unsigned char>(templ[28]), 24);
    ASSERT_EQ(LittleEndian32(templ, 30), 0u);
    // Width and height are read as signed values from the info header. A bottom-up BMP has a
    // positive height, which this test expects.
    const int width = static_cast<int>(LittleEndian32(templ, 18));
    const int height = static_cast<int>(LittleEndian32(templ, 22));

    const struct {
        const char* name;
        int grey;
        QStringList options;
        QRgb upper_left, upper_right, lower_left;  // of the cell in the picture's top-left corner
    } cases[] = {
        {"clear", 0, {}, qRgb(168, 204, 236), qRgb(168, 204, 236), qRgb(168, 204, 236)},
        {"cumulus", 214, {}, qRgb(152, 144, 104), qRgb(152, 144, 104), qRgb(152, 144, 104)},
        // Every stratus cell has a thunderstorm above it; snow falls at -20 degrees from the
        // first cell on, as the global block brings it (the global block always does at 10).
        {"stratus",
         90,
         {QStringLiteral("--thunderstorms"), QStringLiteral("10"),
          QStringLiteral("--precipitation"), QStringLiteral("10"), QStringLiteral("--temperature"),
          QStringLiteral("-20"), QStringLiteral("--same-temperature")},
         qRgb(104, 110, 128),
         qRgb(235, 40, 40),
         qRgb(255, 255, 255)},
    };
    std::vector<QByteArray> pictures;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        // The whole map has one grey, so every cell of a case has the same clouds.
        const QString map =
            WriteCloudsMap(Out(name + QStringLiteral("-map.png")), [&c](int) { return c.grey; });
        const Result result =
            Generate(Out(name + QStringLiteral(".wtb")), QStringLiteral("5"),
                     QStringList{QStringLiteral("--companions"), QStringLiteral("--thumbnail"),
                                 QStringLiteral("drawn"), QStringLiteral("--clouds-map"), map} +
                         c.options);
        ASSERT_EQ(result.exit_code, 0) << Describe(result);
        const QByteArray thumbnail = ReadAll(Out(name + QStringLiteral(".bmp")));
        // Header for header the template's: same size, same form, same resolution.
        EXPECT_EQ(thumbnail.size(), templ.size());
        EXPECT_EQ(thumbnail.left(54), templ.left(54));

        const QImage picture = QImage::fromData(thumbnail, "BMP");
        ASSERT_EQ(picture.size(), QSize(width, height));
        EXPECT_EQ(picture.pixel(0, 0), c.upper_left);
        // The last pixel of the top-left cell. With a 256-pixel-wide template each cell is 4
        // pixels wide, and this is pixel 3.
        EXPECT_EQ(picture.pixel(width / 64 - 1, height / 64 - 1), c.upper_left);
        EXPECT_EQ(picture.pixel(width / 64 - 1, 0), c.upper_right);
        EXPECT_EQ(picture.pixel(0, height / 64 - 1), c.lower_left);
        // Because every cell of a case is alike, the bottom-right corner of the picture shows the
        // same colour as the top-left.
        EXPECT_EQ(picture.pixel(width - 1, height - 1), c.upper_left) << "bottom-right corner";
        pictures.push_back(thumbnail);
    }
    // A clear sky and a cumulus deck give different thumbnails.
    EXPECT_NE(pictures[0], pictures[1]);
}

// Quarter by quarter, each cell of the drawn thumbnail has the colours of the same cell in the
// clouds panel of `render`: cloud colour, precipitation and thunderstorm marks.
TEST_F(CliTest, DrawnThumbnailHasTheColoursOfTheRenderedCloudsPanel) {
    const QString map = WriteCloudsMap(Out(QStringLiteral("bands.png")), [](int x) {
        // The band x / 8 picks one of eight greys, so each 8-column band of the map has one cloud
        // class.
        const int greys[] = {0, 40, 60, 90, 110, 140, 170, 214};  // none, stratus, cumulus
        return greys[x / 8];
    });
    const QString theme = Out(QStringLiteral("bands.wtb"));
    const Result result = Generate(
        theme, QStringLiteral("21"),
        {QStringLiteral("--companions"), QStringLiteral("--thumbnail"), QStringLiteral("drawn"),
         QStringLiteral("--clouds-map"), map, QStringLiteral("--thunderstorms"),
         QStringLiteral("4"), QStringLiteral("--precipitation"), QStringLiteral("3")});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    const QString rendered = Out(QStringLiteral("bands-render.png"));
    ASSERT_EQ(
        RunCli({QStringLiteral("render"), theme, QStringLiteral("--out"), rendered}).exit_code, 0);
    const QImage panel(rendered);
    const QImage thumbnail = QImage::fromData(ReadAll(Out(QStringLiteral("bands.bmp"))), "BMP");
    ASSERT_FALSE(thumbnail.isNull());
    // The thumbnail's cell size comes from its width and height divided by the 64 cells. Any
    // remainder is left over at the right and bottom edges.
    const int cell_width = thumbnail.width() / 64;
    const int cell_height = thumbnail.height() / 64;
    // With cells under 2 pixels the four quarter corners would fall on the same pixel.
    ASSERT_GE(cell_width, 2) << "the template is too small for the marks";
    ASSERT_GE(cell_height, 2);

    std::set<QRgb> colours;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QRect cell = PanelCell(ThemePanel::Clouds, x, y, 4);
            // Compares the four corner pixels of each cell: top-left, top-right, bottom-left and
            // bottom-right.
            for (const auto& [right, lower] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                const QRgb drawn = thumbnail.pixel(x * cell_width + right * (cell_width - 1),
                                                   y * cell_height + lower * (cell_height - 1));
                // The render's default cells are 4 pixels, so the opposite corner lies at offset 3
                // in the panel and at offset cell_width - 1 in the thumbnail.
                ASSERT_EQ(drawn, panel.pixel(cell.x() + right * 3, cell.y() + lower * 3))
                    << "cell " << x << "," << y << " quarter " << right << "," << lower;
                colours.insert(drawn);
            }
        }
    }
    // Clear sky, stratus 6 and 8 eighths, the four cumulus shades, rain and thunderstorms.
    for (const QRgb colour : {qRgb(168, 204, 236), qRgb(150, 156, 168), qRgb(104, 110, 128),
                              qRgb(242, 240, 226), qRgb(218, 214, 188), qRgb(188, 182, 150),
                              qRgb(152, 144, 104), qRgb(30, 80, 220), qRgb(235, 40, 40)}) {
        // Each of the nine colours appears somewhere in the thumbnail, so the bands together
        // exercise every shade and both marks.
        EXPECT_EQ(colours.count(colour), 1u) << std::hex << colour;
    }
}

// The template stays the thumbnail unless a drawn one is asked for, on the command line or by
// the settings file the window wrote.
TEST_F(CliTest, ThumbnailIsTheTemplateUnlessDrawnIsChosen) {
    const QByteArray templ = ReadAll(ProgramFolderFile(QStringLiteral("Muster.bmp")));
    const QString drawn_settings = Out(QStringLiteral("drawn.ini"));
    // The fifteenth line, "drawn", after the three texts, chooses a drawn thumbnail the way the
    // window's settings file does.
    WriteAll(drawn_settings,
             " 10000\r\n 0\r\n 0\r\n 20\r\n 1025\r\n 50\r\n 10\r\n"
             " 1\r\n 1\r\n 0\r\n 0\r\nstorm\r\n\r\n\r\ndrawn\r\n");
    const struct {
        QStringList options;
        bool drawn;
    } cases[] = {
        {{}, false},
        {{QStringLiteral("--thumbnail"), QStringLiteral("template")}, false},
        {{QStringLiteral("--settings"), drawn_settings}, true},
        {{QStringLiteral("--settings"), drawn_settings, QStringLiteral("--thumbnail"),
          QStringLiteral("template")},
         false},
    };
    // Numbers the runs theme0 to theme3, so each case writes files of its own.
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const QString name = QStringLiteral("theme%1").arg(run++);
        const Result result = Generate(Out(name + QStringLiteral(".wtb")), QStringLiteral("8"),
                                       QStringList{QStringLiteral("--companions")} + c.options);
        ASSERT_EQ(result.exit_code, 0) << Describe(result);
        const QByteArray thumbnail = ReadAll(Out(name + QStringLiteral(".bmp")));
        if (c.drawn) {
            EXPECT_NE(thumbnail, templ);
            // A drawn thumbnail keeps the template's size, even though its bytes differ.
            EXPECT_EQ(thumbnail.size(), templ.size());
        } else {
            // --thumbnail template on the command line wins over the settings file's "drawn".
            EXPECT_EQ(thumbnail, templ);
        }
    }
    // Drawing a thumbnail leaves the template file itself unchanged.
    EXPECT_EQ(ReadAll(ProgramFolderFile(QStringLiteral("Muster.bmp"))), templ);

    // A --thumbnail value that is neither template nor drawn is a usage error, and no theme is
    // written.
    const Result usage = Generate(Out(QStringLiteral("x.wtb")), QStringLiteral("8"),
                                  {QStringLiteral("--thumbnail"), QStringLiteral("painted")});
    EXPECT_EQ(usage.exit_code, 2);
    EXPECT_TRUE(usage.err.contains(QStringLiteral("--thumbnail"))) << usage.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("x.wtb"))));
}

TEST_F(CliTest, FileSizeLimitIsReportedAndLeavesNothingBehind) {
    RunSetup setup;
    // Runs in the child before the program starts, so the limit applies to the program only and
    // not to the test process.
    setup.in_child = [] {
        // Soft and hard limit are both 64 KiB, far below the size of a theme, so writing the theme
        // must fail.
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    const QString target = Out(QStringLiteral("big.wtb"));
    const Result result =
        RunCli({QStringLiteral("generate"), QStringLiteral("--seed"), QStringLiteral("2"),
                QStringLiteral("--sources"), Sources(), QStringLiteral("--out"), target,
                QStringLiteral("--no-companions")},
               setup);
    // A write beyond the limit must end in a reported error, not in a kill by a signal.
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.exit_code, 1) << Describe(result);
    EXPECT_TRUE(result.err.contains(QStringLiteral("big.wtb"))) << Describe(result);
    EXPECT_TRUE(result.err.contains(QStringLiteral("File too large"))) << Describe(result);
    // Neither the theme nor its temporary file is left behind.
    EXPECT_EQ(FilesIn(out_.path()), QStringList());
}
#endif

#ifndef _WIN32
// An install for all users, whose program folder the user cannot write: --out takes the template
// from the user's folder, as GO and --name do, and not from the program folder.
TEST_F(CliTest, OutTakesTheTemplateFromTheUsersFolderWhenTheProgramFolderIsClosed) {
    QTemporaryDir program_dir;
    QTemporaryDir config_dir;
    // A copy of the program in a folder of its own, so that closing that folder's permissions
    // affects no other test.
    const QString program = Path(program_dir.path(), QFileInfo(kCli).fileName());
    ASSERT_TRUE(QFile::copy(kCli, program));
    ASSERT_TRUE(QFile::copy(ProgramFolderFile(QLatin1String(kTemplateBitmap)),
                            Path(program_dir.path(), QLatin1String(kTemplateBitmap))));
    // The user's own template, which differs from the installed one.
    const QString user_folder = Path(config_dir.path(), QStringLiteral("nimbrel"));
    ASSERT_TRUE(QDir().mkpath(user_folder));
    // A red 32 by 16 picture, which differs from the installed template, so the copy's origin can
    // be told from its bytes.
    QImage own(32, 16, QImage::Format_RGB32);
    own.fill(qRgb(200, 40, 40));
    ASSERT_TRUE(own.save(Path(user_folder, QLatin1String(kTemplateBitmap)), "BMP"));

    // Root writes anywhere: the run drops to "nobody", who may read the sources and write only
    // the user's folder and the output folder.
    const auto open_to_all = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                             QFileDevice::WriteOther | QFileDevice::ExeOther;
    const auto closed = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                        QFileDevice::ExeOther;
    // These folders are opened to everyone, so the user dropped to below can read the sources and
    // write the config and output folders.
    for (const QString& folder : {config_dir.path(), out_.path(), Sources()}) {
        ASSERT_TRUE(QFile::setPermissions(folder, open_to_all));
    }
    // The user's folder is the user's own: each run sets the template's times.
    if (geteuid() == 0) {
        for (const QString& path :
             {user_folder, Path(user_folder, QLatin1String(kTemplateBitmap))}) {
            ASSERT_EQ(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
    }
    // The program's folder is closed only after both files have been copied into it.
    ASSERT_TRUE(QFile::setPermissions(program_dir.path(), closed));

    RunSetup setup;
    setup.program = program;
    setup.environment = {QStringLiteral("XDG_CONFIG_HOME=") + config_dir.path()};
    // Exit status 125 marks a failed drop of privileges, so such a run fails the assert instead of
    // running as root.
    setup.in_child = [] {
        // The group is dropped first, because after setuid the process could no longer change its
        // group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
    };
    const QString target = Out(QStringLiteral("storm.wtb"));
    const Result result =
        RunCli({QStringLiteral("generate"), QStringLiteral("--seed"), QStringLiteral("4"),
                QStringLiteral("--sources"), Sources(), QStringLiteral("--out"), target},
               setup);
    // Permissions are restored before the ASSERT, so a failure still lets the QTemporaryDir remove
    // the folder.
    QFile::setPermissions(program_dir.path(), open_to_all);
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(ReadAll(Out(QStringLiteral("storm.bmp"))),
              ReadAll(Path(user_folder, QLatin1String(kTemplateBitmap))));
    // The closed folder holds only what was copied into it: nothing was written there.
    EXPECT_EQ(FilesIn(program_dir.path()),
              QStringList({QLatin1String(kTemplateBitmap), QFileInfo(kCli).fileName()}));
}
#endif

// --name resolves the place as GO does; with no simulator in the registry that is the program
// folder, with the temporary file beside the theme. The settings file is never written. The
// source bitmaps come from the current folder.
TEST_F(CliTest, NameWithoutSimulatorWritesIntoTheProgramFolder) {
    QTemporaryDir program_dir;
    QTemporaryDir wine_prefix;
    // The canonical path, so the path the program prints matches even when the temporary folder's
    // path goes through a symbolic link.
    const QString program_folder = QFileInfo(program_dir.path()).canonicalFilePath();
    const QString program_name = QFileInfo(kCli).fileName();
    const QString program = Path(program_folder, program_name);
    ASSERT_TRUE(QFile::copy(kCli, program));
    ASSERT_TRUE(QFile::copy(ProgramFolderFile(QLatin1String(kTemplateBitmap)),
                            Path(program_folder, QLatin1String(kTemplateBitmap))));

    RunSetup setup;
    setup.program = program;
    // The current folder holds the three source bitmaps, and --sources is not given.
    setup.work_dir = Sources();
    // An empty folder as WINEPREFIX, so no simulator can be found and the program folder is used.
    setup.environment = {QStringLiteral("WINEPREFIX=") + wine_prefix.path()};
    const Result result =
        RunCli({QStringLiteral("generate"), QStringLiteral("--seed"), QStringLiteral("11"),
                QStringLiteral("--name"), QStringLiteral("storm")},
               setup);
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    const QString target = Path(program_folder, QStringLiteral("storm.wtb"));
    EXPECT_EQ(result.out,
              QStringLiteral("wrote ") + QDir::toNativeSeparators(target) + QLatin1Char('\n'));
    // The theme and both companions sit beside the program, and nothing else was written there.
    EXPECT_EQ(FilesIn(program_folder),
              QStringList({QStringLiteral("Muster.bmp"), program_name, QStringLiteral("storm.bmp"),
                           QStringLiteral("storm.wt"), QStringLiteral("storm.wtb")}));

    const QString same = Out(QStringLiteral("same.wtb"));
    // The same seed with the same bitmaps given through --sources gives the same bytes, so the
    // bitmaps were taken from the current folder.
    ASSERT_EQ(Generate(same, QStringLiteral("11")).exit_code, 0);
    EXPECT_TRUE(ReadAll(target) == ReadAll(same));
}

// --- extract: a theme opened again, and made again from what it gives.

// A 64 x 64 grey map picture from `levels` (random, with `clear_tenths` tenths of the cells at 0).
void WriteMapPicture(const QString& path, std::mt19937& levels, int clear_tenths) {
    // The clear or not choice and the grey are drawn one after another from the same generator, so
    // the pixels depend on the order in which the three pictures are made.
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // A cell is clear when a draw modulo 10 falls below clear_tenths. A clear_tenths of 10
            // makes every cell 0, and 0 forces none, though a grey may still come out 0 by chance.
            const bool clear = static_cast<int>(levels() % 10) < clear_tenths;
            // Only cells that are not clear take a second draw, so the number of draws per picture
            // varies with the map.
            const int grey = clear ? 0 : static_cast<int>(levels() % 256);
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

QStringList MapOptions(const QString& folder) {
    // Gives the three pictures from a folder under the fixed names extract writes, so the result
    // of extract can be passed back to generate directly.
    return {QStringLiteral("--clouds-map"),     Path(folder, QStringLiteral("clouds.png")),
            QStringLiteral("--height-map"),     Path(folder, QStringLiteral("height.png")),
            QStringLiteral("--visibility-map"), Path(folder, QStringLiteral("visibility.png"))};
}

// One random theme case: the generator seed for the three pictures, the share of clear cells in
// the clouds map, the settings options, and the theme's seed.
struct ExtractCase {
    const char* name;
    std::uint32_t maps_seed;
    int clear_tenths;  // of the clouds map
    QStringList settings;
    QString seed;
};

// Names the case in gtest's messages by its name field.
void PrintTo(const ExtractCase& c, std::ostream* os) {
    *os << c.name;
}

// A parameterised fixture; it inherits CliTest's shared source bitmaps and its out_ folder.
class ExtractRemake : public CliTest, public ::testing::WithParamInterface<ExtractCase> {
  protected:
    // `generate --seed` from the three pictures in `maps` and `more`, without companions.
    QByteArray Make(const QString& maps, const QString& seed, const QString& name,
                    const QStringList& more) {
        // The theme is read back and returned. A failed run is only recorded, so the caller's
        // comparison then fails on empty bytes.
        const QString target = Out(name);
        const Result result =
            RunCli(QStringList{QStringLiteral("generate"), QStringLiteral("--seed"), seed,
                               QStringLiteral("--out"), target, QStringLiteral("--no-companions")} +
                   MapOptions(maps) + more);
        EXPECT_EQ(result.exit_code, 0) << Describe(result);
        return ReadAll(target);
    }

    // Every case here is expected to extract without a warning, so standard error must be empty.
    QString Extract(const QString& theme, const QString& folder, const QStringList& more = {}) {
        const QString out_dir = Out(folder);
        const Result result = RunCli(
            QStringList{QStringLiteral("extract"), theme, QStringLiteral("--out-dir"), out_dir} +
            more);
        EXPECT_EQ(result.exit_code, 0) << Describe(result);
        EXPECT_EQ(result.err, QString()) << Describe(result);
        return out_dir;
    }
};

TEST_P(ExtractRemake, TheSeedRemakesTheThemeAndWithoutItEveryBlockComesBack) {
    const ExtractCase& c = GetParam();
    const QString maps = Out(QStringLiteral("maps"));
    ASSERT_TRUE(QDir().mkpath(maps));
    // The pictures are made from one generator in the order clouds, height, visibility, so the
    // maps of a case are fixed by maps_seed alone.
    std::mt19937 levels(c.maps_seed);
    WriteMapPicture(Path(maps, QStringLiteral("clouds.png")), levels, c.clear_tenths);
    WriteMapPicture(Path(maps, QStringLiteral("height.png")), levels, 0);
    WriteMapPicture(Path(maps, QStringLiteral("visibility.png")), levels, 0);
    // The original theme is written without a settings file, from the options in the case.
    const QByteArray original = Make(maps, c.seed, QStringLiteral("original.wtb"), c.settings);
    const QString theme = Out(QStringLiteral("original.wtb"));

    // With the seed: the files extract writes make the same bytes.
    const QString seeded =
        Extract(theme, QStringLiteral("seeded"), {QStringLiteral("--seed"), c.seed});
    // The remade theme uses the folder extract wrote with the seed given: its three pictures and
    // its nb.ini, and the same seed.
    const QByteArray remade =
        Make(seeded, c.seed, QStringLiteral("remade.wtb"),
             {QStringLiteral("--settings"), Path(seeded, QStringLiteral("nb.ini"))});
    EXPECT_TRUE(remade == original) << "the theme is not remade byte for byte";

    // Without it: another seed makes blocks of the same kind and the same values.
    const QString estimated = Extract(theme, QStringLiteral("estimated"));
    // The bytes are not compared, since another seed gives other draws; the theme is judged block
    // by block below.
    Make(estimated, QStringLiteral("987654321"), QStringLiteral("other.wtb"),
         {QStringLiteral("--settings"), Path(estimated, QStringLiteral("nb.ini"))});
    const std::vector<QJsonObject> before = Blocks(Inspect(theme));
    const std::vector<QJsonObject> after = Blocks(Inspect(Out(QStringLiteral("other.wtb"))));
    ASSERT_EQ(after.size(), before.size());
    // What a block must keep under another seed: the number of layers, the first layer's type, its
    // coverage when there is more than one layer, the visibility, the temperature, the pressure,
    // the lower wind's speed and the upper wind's gusts.
    const auto kind = [](const QJsonObject& block) {
        const QJsonArray clouds = block[QStringLiteral("clouds")].toArray();
        const QJsonObject first = clouds[0].toObject();
        // The first layer's type tells the group (1 cirrus only, 8 stratus, 9 cumulus), its
        // coverage the class.
        return QStringList{
            QString::number(clouds.size()),
            QString::number(first[QStringLiteral("type")].toInt()),
            clouds.size() > 1 ? QString::number(first[QStringLiteral("coverage")].toInt())
                              : QString(),
            QString::number(
                block[QStringLiteral("visibility")][QStringLiteral("visibility")].toDouble()),
            QString::number(block[QStringLiteral("temperature")].toDouble()),
            QString::number(block[QStringLiteral("pressure")].toDouble()),
            QString::number(block[QStringLiteral("winds")][0][QStringLiteral("speed")].toDouble()),
            QString::number(block[QStringLiteral("winds")][1][QStringLiteral("gusts")].toDouble()),
        };
    };
    // Compares every block in order, the global one first.
    for (std::size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(kind(after[i]), kind(before[i])) << "block " << i << " (0 is the global block)";
    }
}

// Seeds 1, 11, 12 and 23 draw the turbulence code 0 first.
INSTANTIATE_TEST_SUITE_P(
    RandomMapsSettingsAndSeeds, ExtractRemake,
    ::testing::Values(
        ExtractCase{"start_values", 1, 3, {}, QStringLiteral("7")},
        ExtractCase{"mixed",
                    2,
                    2,
                    {QStringLiteral("--min-visibility=4321"), QStringLiteral("--thunderstorms=5"),
                     QStringLiteral("--precipitation=5"), QStringLiteral("--temperature=12"),
                     QStringLiteral("--pressure=1013"), QStringLiteral("--cloud-scale=37"),
                     QStringLiteral("--wind=33"), QStringLiteral("--turbulent")},
                    QStringLiteral("99")},
        ExtractCase{"both_boxes_off",
                    3,
                    2,
                    {QStringLiteral("--min-visibility=100"), QStringLiteral("--thunderstorms=3"),
                     QStringLiteral("--precipitation=7"), QStringLiteral("--temperature=-7"),
                     QStringLiteral("--same-temperature"), QStringLiteral("--same-pressure")},
                    QStringLiteral("5")},
        ExtractCase{"unlimited_turbulent_code_0",
                    4,
                    2,
                    {QStringLiteral("--unlimited-visibility"), QStringLiteral("--thunderstorms=8"),
                     QStringLiteral("--precipitation=2"), QStringLiteral("--turbulent")},
                    QStringLiteral("11")},
        ExtractCase{"unlimited_boxes_off",
                    5,
                    5,
                    {QStringLiteral("--unlimited-visibility"), QStringLiteral("--same-temperature"),
                     QStringLiteral("--same-pressure"), QStringLiteral("--wind=0"),
                     QStringLiteral("--precipitation=9")},
                    QStringLiteral("12")},
        ExtractCase{"lowest_ends",
                    6,
                    2,
                    {QStringLiteral("--min-visibility=100"), QStringLiteral("--thunderstorms=10"),
                     QStringLiteral("--precipitation=10"), QStringLiteral("--temperature=-30"),
                     QStringLiteral("--pressure=950"), QStringLiteral("--cloud-scale=1"),
                     QStringLiteral("--wind=0"), QStringLiteral("--turbulent")},
                    QStringLiteral("21")},
        ExtractCase{"highest_ends",
                    7,
                    2,
                    {QStringLiteral("--min-visibility=70000"), QStringLiteral("--temperature=30"),
                     QStringLiteral("--pressure=1100"), QStringLiteral("--cloud-scale=100"),
                     QStringLiteral("--wind=75")},
                    QStringLiteral("22")},
        ExtractCase{"all_clear_turbulent_code_0",
                    8,
                    10,
                    {QStringLiteral("--thunderstorms=4"), QStringLiteral("--precipitation=4"),
                     QStringLiteral("--turbulent")},
                    QStringLiteral("23")},
        ExtractCase{"turbulent_code_0_pressure_same",
                    9,
                    1,
                    {QStringLiteral("--min-visibility=8000"), QStringLiteral("--thunderstorms=6"),
                     QStringLiteral("--precipitation=6"), QStringLiteral("--same-pressure"),
                     QStringLiteral("--turbulent")},
                    QStringLiteral("1")}));

TEST_F(CliTest, ExtractWritesTheSettingsWithTheNameAndTheDescriptorsTexts) {
    // A theme name with a non-ASCII letter, so both the path and the settings file's name line
    // must carry it.
    const QString theme = Out(QStringLiteral("F\u00F6hn.wtb"));
    ASSERT_EQ(Generate(theme, QStringLiteral("3"), {QStringLiteral("--wind=40")}).exit_code, 0);
    // Windows-1252, as the window writes it: ö, é and the euro sign.
    WriteAll(Out(QStringLiteral("F\u00F6hn.wt")),
             QByteArray("[Main]\r\nTitle = \"F\xF6hn \x80\"\r\nDescription = \"Caf\xE9\"\r\n"
                        "Version = 9.00\r\n"));
    // The folder is made, and a file of the same name in it replaced.
    const QString folder = Out(QStringLiteral("edit/again"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A file named like the settings file is already there; extract must replace it.
    WriteAll(Path(folder, QStringLiteral("nb.ini")), "old");

    const Result result =
        RunCli({QStringLiteral("extract"), theme, QStringLiteral("--out-dir"), folder});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(result.err, QString());
    // Extract writes exactly the three map pictures and the settings file.
    EXPECT_EQ(FilesIn(folder),
              QStringList({QStringLiteral("clouds.png"), QStringLiteral("height.png"),
                           QStringLiteral("nb.ini"), QStringLiteral("visibility.png")}));
    const QByteArray settings = ReadAll(Path(folder, QStringLiteral("nb.ini")));
    // The file ends with the wind at 40, the four boxes, the theme's name, and the descriptor's
    // title and description, kept as Windows-1252 bytes.
    EXPECT_TRUE(
        settings.endsWith(QByteArray(" 40\r\n 1\r\n 1\r\n 0\r\n 0\r\nF\xF6hn\r\nF\xF6hn \x80\r\n"
                                     "Caf\xE9\r\n")))
        << settings.toStdString();
    // Each map picture has the grid's size, one pixel per cell.
    EXPECT_EQ(QImage(Path(folder, QStringLiteral("height.png"))).size(), QSize(64, 64));

    // A folder missing with the folders above it is made whole.
    const QString deep = Out(QStringLiteral("deep/er/still"));
    const Result made =
        RunCli({QStringLiteral("extract"), theme, QStringLiteral("--out-dir"), deep});
    ASSERT_EQ(made.exit_code, 0) << Describe(made);
    // The message names the folder, then the files in the order clouds, height, visibility, then
    // nb.ini.
    EXPECT_EQ(made.out, QStringLiteral("wrote ") + QDir::toNativeSeparators(deep) +
                            QStringLiteral(": clouds.png height.png visibility.png nb.ini\n"));
    EXPECT_EQ(FilesIn(deep), FilesIn(folder));

    // A folder that cannot be made is named, and nothing is written.
    const QString below_file = Path(folder, QStringLiteral("nb.ini/maps"));
    // The path goes below nb.ini, which is a file, so the folder cannot be made.
    const Result refused =
        RunCli({QStringLiteral("extract"), theme, QStringLiteral("--out-dir"), below_file});
    EXPECT_EQ(refused.exit_code, 1) << Describe(refused);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("nimbrel-cli: cannot make folder \"") +
                                       QDir::toNativeSeparators(below_file) +
                                       QStringLiteral("\": ")))
        << Describe(refused);
}

TEST_F(CliTest, ExtractOfADamagedThemeWritesNothingAndSaysWhatInspectSays) {
    const QString good = Out(QStringLiteral("good.wtb"));
    ASSERT_EQ(Generate(good, QStringLiteral("8")).exit_code, 0);
    const QString damaged = Out(QStringLiteral("damaged.wtb"));
    // Only the first header byte is changed, giving the same damage as in the inspect test.
    WriteAll(damaged, ReadAll(good).replace(0, 1, "\x08"));

    const QString folder = Out(QStringLiteral("never"));
    const Result result =
        RunCli({QStringLiteral("extract"), damaged, QStringLiteral("--out-dir"), folder});
    EXPECT_EQ(result.exit_code, 1) << Describe(result);
    EXPECT_EQ(result.err, QStringLiteral("nimbrel-cli: ") + damaged +
                              QStringLiteral(": offset 0: expected first header byte 0x09, found "
                                             "0x08\n"));
    EXPECT_EQ(RunCli({QStringLiteral("inspect"), damaged}).err, result.err);
    // A theme that cannot be read leads to no folder at all.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(CliTest, ExtractWithASeedThatRemakesNothingSaysSoAndKeepsTheEstimates) {
    // Maps cut from the source bitmaps take the seed's first draws: the seed alone cannot remake
    // the theme from the maps.
    const QString theme = Out(QStringLiteral("cut.wtb"));
    // A theme cut from the source bitmaps with thunderstorms at 7.
    ASSERT_EQ(Generate(theme, QStringLiteral("8"), {QStringLiteral("--thunderstorms=7")}).exit_code,
              0);
    const Result seeded = RunCli({QStringLiteral("extract"), theme, QStringLiteral("--out-dir"),
                                  Out(QStringLiteral("seeded")), QStringLiteral("--seed=8")});
    EXPECT_EQ(seeded.exit_code, 0) << Describe(seeded);
    // The warning goes to standard error while the run still succeeds with exit 0.
    EXPECT_EQ(seeded.err, QStringLiteral("nimbrel-cli: warning: with seed 8 no thunderstorm and "
                                         "precipitation probabilities remake ") +
                              theme +
                              QStringLiteral(" (another seed, or maps cut from the source "
                                             "bitmaps); the estimates are written\n"));
    const Result estimated = RunCli({QStringLiteral("extract"), theme, QStringLiteral("--out-dir"),
                                     Out(QStringLiteral("estimated"))});
    EXPECT_EQ(estimated.exit_code, 0) << Describe(estimated);
    // With the warning, the seeded extract writes the same settings as an extract without a seed.
    EXPECT_EQ(ReadAll(Out(QStringLiteral("seeded/nb.ini"))),
              ReadAll(Out(QStringLiteral("estimated/nb.ini"))));
}

// A theme no run makes (changed by hand: every cell at 45 degrees, beyond any average temperature
// and its variation) gives the nearest maps and settings, with a warning that says so.
TEST_F(CliTest, ExtractOfAThemeChangedByHandWarnsAndWritesTheNearest) {
    const QString made = Out(QStringLiteral("made.wtb"));
    ASSERT_EQ(Generate(made, QStringLiteral("5")).exit_code, 0);
    const QByteArray made_bytes = ReadAll(made);
    // The theme is read with the library's reader, so it can be changed block by block.
    ThemeContents theme =
        ReadTheme(std::span(reinterpret_cast<const std::uint8_t*>(made_bytes.constData()),
                            static_cast<std::size_t>(made_bytes.size())));
    // The buffer is made large enough for the largest theme, and the encoders write into it in
    // turn.
    std::vector<std::uint8_t> bytes(kMaxThemeFileSize);
    // Each encoder returns the position after what it wrote, so the chain writes the first header,
    // the global block, the grid header and then the cells, one after another.
    std::uint8_t* end = EncodeWeatherBlock(EncodeFirstHeader(bytes.data()), theme.global);
    end = EncodeGridHeader(end);
    for (ThemeCell& cell : theme.cells) {
        // 45 degrees in every cell, beyond any average temperature and its variation.
        cell.block.temperature = 45;
        end = EncodeWeatherBlock(end, cell.block);
    }
    const QString changed = Out(QStringLiteral("changed.wtb"));
    // The file's length is the distance from the start of the buffer to the last position
    // returned.
    WriteAll(changed, QByteArray(reinterpret_cast<const char*>(bytes.data()), end - bytes.data()));

    const QString folder = Out(QStringLiteral("nearest"));
    const Result result =
        RunCli({QStringLiteral("extract"), changed, QStringLiteral("--out-dir"), folder});
    EXPECT_EQ(result.exit_code, 0) << Describe(result);
    // An unmakeable theme is still extracted, with exit 0 and a one-line warning.
    EXPECT_EQ(result.err, QStringLiteral("nimbrel-cli: warning: ") + changed +
                              QStringLiteral(" holds blocks the weather model does not make from "
                                             "any maps and settings (another program's theme, or "
                                             "one changed by hand); the nearest maps and settings "
                                             "come back instead\n"));
    // The nearest maps and settings are written as in a normal extract.
    EXPECT_EQ(FilesIn(folder),
              QStringList({QStringLiteral("clouds.png"), QStringLiteral("height.png"),
                           QStringLiteral("nb.ini"), QStringLiteral("visibility.png")}));
}

TEST_F(CliTest, ExtractHelpAndUsageErrors) {
    // "help extract" shows the command's own help.
    const Result help = RunCli({QStringLiteral("help"), QStringLiteral("extract")});
    EXPECT_EQ(help.exit_code, 0) << Describe(help);
    for (const char* text : {"Usage: nimbrel-cli extract", "--out-dir", "--seed"}) {
        EXPECT_TRUE(help.out.contains(QLatin1String(text))) << help.out.toStdString();
    }
    // The program's general help lists the extract command.
    EXPECT_TRUE(RunCli({QStringLiteral("--help")}).out.contains(QStringLiteral("extract")));

    const QString theme = Out(QStringLiteral("t.wtb"));
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{QStringLiteral("extract"), theme},
         QStringLiteral("give the folder to write into with --out-dir DIR")},
        {{QStringLiteral("extract"), QStringLiteral("--out-dir"), Out(QStringLiteral("d"))},
         QStringLiteral("give exactly one theme file")},
        {{QStringLiteral("extract"), theme, QStringLiteral("--out-dir=d"),
          QStringLiteral("--seed=-1")},
         QStringLiteral("--seed takes a whole number from 0 to 18446744073709551615, not \"-1\"")},
    };
    // Each case is a usage error with exit 2, and the message is followed by the hint to extract's
    // help.
    for (const auto& c : cases) {
        const Result result = RunCli(c.arguments);
        EXPECT_EQ(result.exit_code, 2) << Describe(result);
        EXPECT_EQ(result.err, QStringLiteral("nimbrel-cli: ") + c.message +
                                  QStringLiteral("\nTry 'nimbrel-cli extract --help'.\n"));
    }
}

// --- weather: METAR reports around a place made into the maps and settings, or a theme.

struct StationCell {
    // The station code of the report expected to decide this cell.
    const char* station;
    int x, y;
    // A grey that is the same in all three channels, so the clouds map stores it as the grey times
    // 0x010101.
    int clouds;  // the legend's grey of the class the report gives
};

// One area: the place, the report text, the cells expected from chosen stations, the settings
// expected in nb.ini, the wind direction every cell must take, and the place's own line in
// weather.txt.
struct WeatherArea {
    const char* name;
    const char* place;
    const char* reports;
    std::vector<StationCell> cells;
    // nb.ini's first eleven lines: visibility, storms, rain, temperature, pressure, scale, wind,
    // the four boxes.
    std::vector<int> settings;
    // The direction in degrees the lower wind of each checked block must come from.
    int wind_from;
    // The place's own line of weather.txt: what was read from its report and the class it gave.
    const char* place_line;
};

// Names the area in gtest's messages by its name field.
void PrintTo(const WeatherArea& area, std::ostream* out) {
    *out << area.name;
}

// Three areas of real stations (positions from the stations' table), cells worked out from the
// great-circle distance and bearing from the place, 16 km a cell.
const WeatherArea kWeatherAreas[] = {
    {"Europe",
     "EDDF",
     "2026/12/13 12:50\n"
     "EDDF 131250Z 24012G25KT 9999 -SHRA FEW015 SCT030CB 08/04 Q1012 TEMPO 4000 TSRA\n"
     "EDDS 131250Z 23008KT 6000 -RA BKN012 OVC025 07/05 Q1013 NOSIG\n"
     "EDDM 131250Z 25015KT CAVOK 05/M02 Q1015 NOSIG\n"
     "ETAR 131255Z 22010KT 0800 FG VV002 03/03 Q1011\n"
     "EDFH 131250Z 24010KT 9999 BKN040TCU 06/02 Q1012\n"
     "EDDL 131220Z 27014KT 9999 SCT045 07/01 Q1010\n",
     {{"EDDF", 32, 32, 49},
      {"EDDF", 31, 31, 49},
      {"EDFH", 26, 32, 181},
      {"ETAR", 27, 36, 66},
      {"EDDS", 34, 41, 66},
      {"EDDL", 24, 23, 156},
      {"EDDM", 46, 43, 0}},
     // A CB in one report of six, rain in two.
     {100, 2, 3, 8, 1012, 100, 12, 0, 0, 0, 1},
     240,
     "EDDF 13 12:50, 0 km, 000 deg, cell (32, 32): Frankfurt / M-Flughafen, Germany: wind "
     "240/12G25 kt, visibility 10000 m or more, weather -SHRA, clouds FEW015 SCT030CB, 8 C, QNH "
     "1012.0 hPa -> stratus 6/8\n"},
    {"United States",
     "KJFK",
     "KJFK 131251Z 31015G22KT 10SM FEW050 BKN250 M02/M13 A3012 RMK AO2 SLP200 T10221133\n"
     "KLGA 131251Z 30012KT 10SM SCT040 BKN070 M01/M12 A3011 RMK AO2\n"
     "KEWR 131251Z 29010KT 3SM -SN BR OVC008 M03/M05 A3009 RMK AO2\n"
     "KISP 131256Z 32008KT 1 1/2SM SN OVC005 M04/M05 A3010 RMK AO2\n"
     "KPHL 131254Z 28009KT 10SM CLR 01/M10 A3015 RMK AO2\n"
     "KBOS 131254Z 34020G30KT 1/2SM +SN FZFG VV003 M06/M07 A2998 RMK AO2\n",
     {{"KJFK", 32, 32, 123},  // BKN250 is the model's cirrus
      {"KLGA", 31, 30, 49},
      {"KEWR", 29, 31, 66},
      {"KISP", 35, 30, 66},
      {"KPHL", 24, 37, 0},
      {"KBOS", 46, 19, 66}},
     // 30.12 inHg = 1019.98 hPa; snow in three reports of six.
     {100, 0, 5, -2, 1020, 100, 15, 0, 0, 0, 1},
     310,
     "KJFK 13 12:51, 0 km, 000 deg, cell (32, 32): Kennedy International Airport, NY, United "
     "States: wind 310/15G22 kt, visibility 16093 m or more, clouds FEW050 BKN250, -2 C, QNH "
     "1020.0 hPa -> cumulus 2/8\n"},
    {"Metres per second",
     "UUEE",
     "UUEE 131230Z 18005MPS 1500 R24L/290050 -SN BR OVC004 M03/M04 Q0998 R24L/290050 NOSIG\n"
     "UUDD 131230Z 20004MPS 9999 BKN020 M02/M05 Q0999 NOSIG\n"
     "UUWW 131230Z 19006G12MPS 4000 -SHSN SCT015CB M02/M04 Q0997 NOSIG\n",
     {{"UUEE", 32, 32, 66}, {"UUDD", 33, 36, 49}, {"UUWW", 31, 34, 49}},
     // 5 m/s = 9.7 kt; a CB in one report of three, snow in two.
     {100, 3, 7, -3, 998, 100, 10, 0, 0, 0, 0},
     180,
     "UUEE 13 12:30, 0 km, 000 deg, cell (32, 32): Moscow / Sheremet'Ye, Russia: wind 180/10 kt, "
     "visibility 1500 m, weather -SN BR, clouds OVC004, -3 C, QNH 998.0 hPa -> stratus 8/8\n"},
};

// A parameterised fixture over the three areas below; it uses CliTest's out_ folder.
class WeatherCommand : public CliTest, public ::testing::WithParamInterface<WeatherArea> {};

TEST_P(WeatherCommand, ReportsBecomeMapsSettingsAndAThemeBlowingFromThePlacesWind) {
    const WeatherArea& area = GetParam();
    const QString reports = Out(QStringLiteral("reports.txt"));
    WriteAll(reports, area.reports);
    const QString folder = Out(QStringLiteral("area"));
    // The first run writes the maps and settings into a folder; a second run below writes a theme.
    const Result made =
        RunCli({QStringLiteral("weather"), QStringLiteral("--around"), QLatin1String(area.place),
                QStringLiteral("--reports"), reports, QStringLiteral("--out-dir"), folder,
                QStringLiteral("--seed"), QStringLiteral("20")});
    ASSERT_EQ(made.exit_code, 0) << Describe(made);
    ASSERT_TRUE(made.out.startsWith(QStringLiteral("seed: "))) << made.out.toStdString();
    // The first line of output is "seed: N"; mid(6) keeps N.
    const QString seed = made.out.section(QLatin1Char('\n'), 0, 0).mid(6);
    // The seed printed may be higher than the 20 asked for, but never lower.
    EXPECT_GE(seed.toULongLong(), 20u);

    const MapSet maps = {LoadMapImage(Path(folder, QStringLiteral("clouds.png"))),
                         LoadMapImage(Path(folder, QStringLiteral("height.png"))),
                         LoadMapImage(Path(folder, QStringLiteral("visibility.png")))};
    for (const StationCell& cell : area.cells) {
        // For example, a grey of 49 gives 0x313131 in the clouds map.
        EXPECT_EQ(maps.clouds.At(cell.x, cell.y),
                  static_cast<std::uint32_t>(cell.clouds) * 0x010101u)
            << cell.station;
    }
    // nb.ini is read as Latin-1 and split at CR LF, the file's own line ending.
    const QStringList lines = QString::fromLatin1(ReadAll(Path(folder, QStringLiteral("nb.ini"))))
                                  .split(QStringLiteral("\r\n"));
    // At least 14 lines: the eleven numbers and the three texts.
    ASSERT_GE(lines.size(), 14);
    for (std::size_t i = 0; i < area.settings.size(); ++i) {
        EXPECT_EQ(lines[static_cast<int>(i)].trimmed().toInt(), area.settings[i])
            << "line " << i + 1;
    }
    // The thirteenth line, the title, begins with the place's code.
    EXPECT_TRUE(lines[12].startsWith(QLatin1String(area.place))) << lines[12].toStdString();
    const QString report = QString::fromUtf8(ReadAll(Path(folder, QStringLiteral("weather.txt"))));
    EXPECT_TRUE(report.contains(QLatin1String(area.place_line))) << report.toStdString();
    for (const StationCell& cell : area.cells) {
        // Each station's line in weather.txt starts on a new line with its code and its day and
        // hour.
        EXPECT_TRUE(report.contains(QStringLiteral("\n") + QLatin1String(cell.station) +
                                    QStringLiteral(" 13 12:")))
            << cell.station;
    }

    // The theme itself, and the same theme made again by generate from the written files.
    const QString theme = Out(QStringLiteral("area.wtb"));
    // The same reports and seed, with --out, give a theme directly.
    const Result written =
        RunCli({QStringLiteral("weather"), QStringLiteral("--around"), QLatin1String(area.place),
                QStringLiteral("--reports"), reports, QStringLiteral("--out"), theme,
                QStringLiteral("--seed"), QStringLiteral("20")});
    ASSERT_EQ(written.exit_code, 0) << Describe(written);
    // The theme run prints the same seed as the folder run.
    EXPECT_TRUE(written.out.startsWith(QStringLiteral("seed: ") + seed + QLatin1Char('\n')));
    const QString again = Out(QStringLiteral("again.wtb"));
    // generate, given the written files and the printed seed, must make the theme byte for byte.
    const Result remade =
        RunCli({QStringLiteral("generate"), QStringLiteral("--seed"), seed,
                QStringLiteral("--settings"), Path(folder, QStringLiteral("nb.ini")),
                QStringLiteral("--clouds-map"), Path(folder, QStringLiteral("clouds.png")),
                QStringLiteral("--height-map"), Path(folder, QStringLiteral("height.png")),
                QStringLiteral("--visibility-map"), Path(folder, QStringLiteral("visibility.png")),
                QStringLiteral("--out"), again, QStringLiteral("--no-companions")});
    ASSERT_EQ(remade.exit_code, 0) << Describe(remade);
    EXPECT_EQ(ReadAll(theme), ReadAll(again));
    const std::vector<QJsonObject> blocks = Blocks(Inspect(theme));
    // Entries 1, 2080 and 4096 are cells (0, 0), (31, 32) and (63, 63).
    for (const std::size_t cell : {std::size_t{1}, std::size_t{2080}, std::size_t{4096}}) {
        EXPECT_EQ(blocks[cell][QStringLiteral("winds")]
                      .toArray()[0]
                      .toObject()[QStringLiteral("direction")]
                      .toDouble(),
                  area.wind_from);
    }
}

// gtest allows only letters, digits and underscores in a parameter's name, so spaces are removed,
// turning "United States" into "UnitedStates".
INSTANTIATE_TEST_SUITE_P(Areas, WeatherCommand, ::testing::ValuesIn(kWeatherAreas),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase(name, ' ');
                             return name;
                         });

// The weather service's answer as saved (reports.json): the Europe area's reports with the
// table's positions, and a station no table lists that the answer places itself.
const char* const kEuropeAnswer = R"(
[{"icaoId":"EDDF","obsTime":1797166200,"lat":50.05,"lon":8.6,"name":"Frankfurt",
  "rawOb":"EDDF 131250Z 24012G25KT 9999 -SHRA FEW015 SCT030CB 08/04 Q1012 TEMPO 4000 TSRA"},
 {"icaoId":"EDDS","obsTime":1797166200,"lat":48.68334,"lon":9.21667,"name":"Stuttgart",
  "rawOb":"EDDS 131250Z 23008KT 6000 -RA BKN012 OVC025 07/05 Q1013 NOSIG"},
 {"icaoId":"EDDM","obsTime":1797166200,"lat":48.35,"lon":11.78334,"name":"Munich",
  "rawOb":"EDDM 131250Z 25015KT CAVOK 05/M02 Q1015 NOSIG"},
 {"icaoId":"ETAR","obsTime":1797166500,"lat":49.43333,"lon":7.6,"name":"Ramstein",
  "rawOb":"ETAR 131255Z 22010KT 0800 FG VV002 03/03 Q1011"},
 {"icaoId":"EDFH","obsTime":1797166200,"lat":49.95,"lon":7.26667,"name":"Hahn",
  "rawOb":"EDFH 131250Z 24010KT 9999 BKN040TCU 06/02 Q1012"},
 {"icaoId":"EDDL","obsTime":1797164400,"lat":51.3,"lon":6.76667,"name":"Duesseldorf",
  "rawOb":"EDDL 131220Z 27014KT 9999 SCT045 07/01 Q1010"}]
)";

// A second answer with one station at a position no table lists, so its position must come from
// the answer itself.
const char* const kUnlistedStationAnswer = R"([
 {"icaoId":"EDDF","obsTime":1797166200,"lat":50.05,"lon":8.6,"name":"Frankfurt",
  "rawOb":"EDDF 131250Z 24012KT 9999 FEW015 08/04 Q1012"},
 {"icaoId":"XQZT","obsTime":1797165000,"lat":50.2,"lon":8.9,"name":"Nowhere Field",
  "rawOb":"XQZT 131230Z 23008KT 0800 FG VV002 07/05 Q1013"}])";

TEST_F(CliTest, WeatherTakesTheServicesSavedAnswerAsItTakesReportText) {
    // Writes the reports and runs weather into a folder named after the file, always around EDDF
    // with seed 20.
    const auto make = [&](const QString& name, const char* reports) {
        const QString file = Out(name);
        WriteAll(file, reports);
        const QString folder = Out(name + QStringLiteral(".area"));
        const Result made =
            RunCli({QStringLiteral("weather"), QStringLiteral("--around"), QStringLiteral("EDDF"),
                    QStringLiteral("--reports"), file, QStringLiteral("--out-dir"), folder,
                    QStringLiteral("--seed"), QStringLiteral("20")});
        EXPECT_EQ(made.exit_code, 0) << Describe(made);
        return folder;
    };
    const QString from_text = make(QStringLiteral("reports.txt"), kWeatherAreas[0].reports);
    const QString from_answer = make(QStringLiteral("reports.json"), kEuropeAnswer);
    for (const char* file : {"clouds.png", "height.png", "visibility.png", "nb.ini"}) {
        const QByteArray text_made = ReadAll(Path(from_text, QLatin1String(file)));
        // A non-empty file from the text run is required, so that two empty reads cannot pass as
        // equal.
        EXPECT_FALSE(text_made.isEmpty()) << file;
        // The saved answer gives the same maps and settings, byte for byte, as the report text.
        EXPECT_EQ(ReadAll(Path(from_answer, QLatin1String(file))), text_made) << file;
    }

    // XQZT, 27 km north-east of Frankfurt in no table, reports fog: the answer's position puts
    // it on the map.
    const QString unlisted = make(QStringLiteral("unlisted.json"), kUnlistedStationAnswer);
    const QString report =
        QString::fromUtf8(ReadAll(Path(unlisted, QStringLiteral("weather.txt"))));
    // The station's own line gives its distance and bearing from the place, worked out from the
    // answer's position.
    EXPECT_TRUE(report.contains(QStringLiteral("\nXQZT 13 12:30, 27 km, 052 deg")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Nowhere Field"))) << report.toStdString();
    // No station was dropped from the report.
    EXPECT_FALSE(report.contains(QStringLiteral("Left out"))) << report.toStdString();
}

TEST_F(CliTest, WeatherRefusesAnUnknownPlaceAndReportsItCannotUseWritingNothing) {
    const QString reports = Out(QStringLiteral("reports.txt"));
    // A report from a station unknown around EDDF and a line that is no report at all, so no
    // report can be used.
    WriteAll(reports, "ZZZZ 131250Z 24012KT 9999 FEW015 08/04 Q1012\nnot a report\n");
    const QString folder = Out(QStringLiteral("area"));
    struct Case {
        QStringList arguments;
        int exit_code;
        QString error;
    };
    const QString weather = QStringLiteral("weather");
    for (const Case& c : {
             Case{{weather, QStringLiteral("--around"), QStringLiteral("QQQQ"),
                   QStringLiteral("--reports"), reports, QStringLiteral("--out-dir"), folder},
                  1,
                  QStringLiteral("nimbrel-cli: unknown place \"QQQQ\": no station of ")},
             Case{{weather, QStringLiteral("--around"), QStringLiteral("EDDF"),
                   QStringLiteral("--reports"), reports, QStringLiteral("--out-dir"), folder},
                  1,
                  QStringLiteral("nimbrel-cli: no usable report in ") +
                      QDir::toNativeSeparators(reports) +
                      QStringLiteral(" around EDDF: no report of a station on the map\n")},
             Case{{weather, QStringLiteral("--around"), QStringLiteral("EDDF"),
                   QStringLiteral("--reports"), Out(QStringLiteral("missing.txt")),
                   QStringLiteral("--out-dir"), folder},
                  1,
                  QStringLiteral("nimbrel-cli: cannot read reports file")},
             Case{{weather, QStringLiteral("--around"), QStringLiteral("EDDF"),
                   QStringLiteral("--reports"), reports},
                  2,
                  QStringLiteral("nimbrel-cli: give where to write with --out-dir DIR")},
             Case{{weather, QStringLiteral("--reports"), reports, QStringLiteral("--out-dir"),
                   folder},
                  2,
                  QStringLiteral("nimbrel-cli: give the place with --around PLACE")},
             Case{{weather, QStringLiteral("--around"), QStringLiteral("EDDF"),
                   QStringLiteral("--reports"), reports, QStringLiteral("--out-dir"), folder,
                   QStringLiteral("--no-clobber")},
                  2,
                  QStringLiteral("nimbrel-cli: --no-clobber is for a theme (--out, --name), not "
                                 "for --out-dir\n")},
             Case{{weather, QStringLiteral("--around"), QStringLiteral("EDDF"),
                   QStringLiteral("--reports"), reports, QStringLiteral("--out-dir"), folder,
                   QStringLiteral("--name"), QStringLiteral("storm")},
                  2,
                  QStringLiteral("nimbrel-cli: give --out-dir or a theme's place")},
         }) {
        // Each case is checked for its exit status and for the start of its message.
        const Result result = RunCli(c.arguments);
        EXPECT_EQ(result.exit_code, c.exit_code) << Describe(result);
        EXPECT_TRUE(result.err.startsWith(c.error)) << result.err.toStdString();
        // No case creates the output folder.
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.arguments.join(QLatin1Char(' ')).toStdString();
        // Nothing goes to standard output on failure.
        EXPECT_EQ(result.out, QString());
    }
}

}  // namespace
}  // namespace nimbrel

int main(int argc, char** argv) {
    // One application object for the whole run, made before gtest reads its flags, so every test's
    // Qt calls happen while it exists.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
