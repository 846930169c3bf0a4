// `nimbrel-cli list`, `rename` and `delete` run as programs, from a program folder of the test's
// own without a simulator, where `--name` puts themes.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>

#include "host/companion_files.h"

namespace nimbrel {
namespace {

const QString kCli = QStringLiteral(NIMBREL_CLI_PATH);

// Holds what one run of the CLI left behind. exit_code stays -1 unless the run's exit code is read
// into it.
struct CliRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// Each test gets its own temporary program folder and home. Every run of the CLI goes through
// Cli(), so no run sees the developer's home, trash or simulator.
class ThemesCliTest : public ::testing::Test {
  protected:
    // The CLI is copied into program_ so that the folder it runs from is the test's own. The files
    // it needs beside it are copied in too. A failed ASSERT here skips the test body.
    void SetUp() override {
        ASSERT_TRUE(program_.isValid() && home_.isValid());
        program_path_ = program_.filePath(QFileInfo(kCli).fileName());
        ASSERT_TRUE(QFile::copy(kCli, program_path_));
        // What a program folder holds: the template and the source bitmaps.
        for (const char* name : {kTemplateBitmap, "clouds.bmp", "cloudshgt.bmp", "view.bmp"}) {
            // The template and source bitmaps are taken from the folder of the built CLI, where
            // the build is expected to have put them.
            ASSERT_TRUE(QFile::copy(QFileInfo(kCli).dir().filePath(QLatin1String(name)),
                                    program_.filePath(QLatin1String(name))));
        }
    }

    // Runs the copied CLI, not kCli, with a private environment and a two-minute bound. The result
    // is returned even after a timeout, with the failure recorded.
    CliRun Cli(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No simulator: themes go to the program folder. A trash in a home of the test's own.
        environment.insert(QStringLiteral("WINEPREFIX"), home_.filePath(QStringLiteral("none")));
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           home_.filePath(QStringLiteral(".local/share")));
        // Left unset so the CLI does not pick up a configuration folder from the developer's
        // environment.
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        process.setProcessEnvironment(environment);
        process.start(program_path_, arguments);
        CliRun run;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "nimbrel-cli did not end: " << arguments.join(' ').toStdString();
        }
        run.exit_code = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        // Line ends are normalised so the expectations written with "\n" hold on Windows too.
        run.out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        run.err.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return run;
    }

    QString File(const QString& name) const { return program_.filePath(name); }

    // Writes raw bytes, so a test can put malformed or Windows-1252 files among the themes. A
    // short write fails the test.
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The theme files in the program folder, sorted.
    QStringList Themes() const {
        // The list is sorted ignoring case. For example, "front.wtb" comes before "Sturm über
        // Köln.wtb" although 'S' is uppercase. The filter's negative lookahead drops only names
        // exactly equal to the listed .bmp files, which SetUp copied in. It matches
        // case-sensitively, so everything left is a theme file.
        return QDir(program_.path())
            .entryList({QStringLiteral("*.wtb"), QStringLiteral("*.wt"), QStringLiteral("*.bmp")},
                       QDir::Files, QDir::Name | QDir::IgnoreCase)
            .filter(
                QRegularExpression(QStringLiteral("^(?!(Muster|clouds|cloudshgt|view)\\.bmp$)")));
    }

    // A fixed seed keeps the runs alike. As the rename test's listing shows, --name makes the
    // .wtb, .wt and .bmp of one theme in the program folder.
    void Generate(const QString& name, const QString& title) {
        const CliRun run =
            Cli({QStringLiteral("generate"), QStringLiteral("--seed"), QStringLiteral("5"),
                 QStringLiteral("--name"), name, QStringLiteral("--title"), title});
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    }

    QTemporaryDir program_;
    QTemporaryDir home_;
    QString program_path_;
};

// The folder ends up with three themes, each missing a different part. There is a good one without
// its .bmp, a .wtb that is not a theme, and a lone .wt descriptor. Listing must still give one
// object each, in name order: bad, lonely, storm.
TEST_F(ThemesCliTest, ListJsonHasOneObjectPerThemeWithItsPartsAndMarks) {
    Generate(QStringLiteral("storm"), QStringLiteral("Storm"));
    Write(QStringLiteral("bad.wtb"), "not a theme");
    // Windows-1252, as the simulator's own descriptors are.
    Write(QStringLiteral("lonely.wt"),
          "[Main]\r\nTitle = \"Gr\xFC\xDF"
          "e\"\r\nDescription = \"\x80 5\"\r\n");
    // Removing the bitmap makes storm's "missing" hold only "bmp", while it still opens.
    ASSERT_TRUE(QFile::remove(File(QStringLiteral("storm.bmp"))));
    QFile theme(File(QStringLiteral("storm.wtb")));
    ASSERT_TRUE(theme.open(QIODevice::ReadWrite));
    // The file time is set to a fixed instant so the "modified" field can be checked exactly. It
    // is expected back as UTC with a Z suffix.
    ASSERT_TRUE(theme.setFileTime(QDateTime::fromSecsSinceEpoch(1797179349),
                                  QFileDevice::FileModificationTime));
    theme.close();

    const CliRun run = Cli({QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QJsonArray themes = QJsonDocument::fromJson(run.out.toUtf8()).array();
    ASSERT_EQ(themes.size(), 3) << run.out.toStdString();
    // Folders in the output use native separators, backslashes on Windows.
    const QString folder = QDir::toNativeSeparators(program_.path());
    const struct {
        const char* name;
        QString title;
        QString description;
        bool opens;
        QJsonArray missing;
    } expected[] = {
        {"bad", "", "", false, {"wt", "bmp"}},
        {"lonely",
         QStringLiteral("Gr\u00FC\u00DFe"),
         QStringLiteral("\u20AC 5"),
         false,
         {"wtb", "bmp"}},
        {"storm", "Storm", "", true, {"bmp"}},
    };
    for (int i = 0; i < 3; ++i) {
        const QJsonObject object = themes[i].toObject();
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(object[QStringLiteral("name")].toString(), QLatin1String(expected[i].name));
        EXPECT_EQ(object[QStringLiteral("title")].toString(), expected[i].title);
        EXPECT_EQ(object[QStringLiteral("description")].toString(), expected[i].description);
        EXPECT_EQ(object[QStringLiteral("folder")].toString(), folder);
        EXPECT_EQ(object[QStringLiteral("opens")].toBool(), expected[i].opens);
        EXPECT_EQ(object[QStringLiteral("missing")].toArray(), expected[i].missing);
    }
    // Index 2 is storm, the only generated theme, so only it carries a known time and the
    // made_by_nimbrel mark.
    EXPECT_EQ(themes[2].toObject()[QStringLiteral("modified")].toString(),
              QStringLiteral("2026-12-13T16:29:09Z"));
    EXPECT_TRUE(themes[2].toObject()[QStringLiteral("made_by_nimbrel")].toBool());

    // The same for a reader: Ctrl+O's reason for the one that does not open.
    const CliRun text = Cli({QStringLiteral("list")});
    EXPECT_EQ(text.exit_code, 0);
    EXPECT_TRUE(text.out.contains(QStringLiteral("storm: Storm\n")));
    // The text listing names the failing file by its full native path, followed by the reader's
    // reason. For bad.wtb that reason begins at offset 0.
    EXPECT_TRUE(text.out.contains(QStringLiteral("  does not open: ") +
                                  QDir::toNativeSeparators(File(QStringLiteral("bad.wtb"))) +
                                  QStringLiteral(": offset 0:")))
        << text.out.toStdString();
}

// A refused rename, whether to a taken name or from an unknown one, must leave all six files as
// they were.
TEST_F(ThemesCliTest, RenameMovesTheThreeFilesAndRefusesATakenName) {
    Generate(QStringLiteral("storm"), QStringLiteral("Storm"));
    Generate(QStringLiteral("front"), QStringLiteral("Front"));
    const QStringList both = {"front.bmp", "front.wt", "front.wtb",
                              "storm.bmp", "storm.wt", "storm.wtb"};
    ASSERT_EQ(Themes(), both);

    const CliRun taken =
        Cli({QStringLiteral("rename"), QStringLiteral("storm"), QStringLiteral("front")});
    EXPECT_EQ(taken.exit_code, 1);
    EXPECT_TRUE(taken.err.contains(QStringLiteral("\"front\" is taken")))
        << taken.err.toStdString();
    const CliRun missing =
        Cli({QStringLiteral("rename"), QStringLiteral("calm"), QStringLiteral("still")});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("no theme \"calm\"")))
        << missing.err.toStdString();
    EXPECT_EQ(Themes(), both);

    // The descriptor's bytes are kept before renaming to show that rename moves the .wt without
    // rewriting it.
    const QByteArray descriptor = [&] {
        QFile file(File(QStringLiteral("storm.wt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // "STORM" finds "storm", so lookup ignores case. The new name has spaces and non-ASCII
    // letters, and all three files must carry it exactly.
    const CliRun renamed = Cli({QStringLiteral("rename"), QStringLiteral("STORM"),
                                QStringLiteral("Sturm \u00FCber K\u00F6ln")});
    EXPECT_EQ(renamed.exit_code, 0) << renamed.err.toStdString();
    const QString name = QStringLiteral("Sturm \u00FCber K\u00F6ln");
    EXPECT_EQ(Themes(), (QStringList{"front.bmp", "front.wt", "front.wtb", name + ".bmp",
                                     name + ".wt", name + ".wtb"}));
    QFile kept(File(name + QStringLiteral(".wt")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), descriptor);
}

TEST_F(ThemesCliTest, DeleteMovesToTheTrashOrDeletesForGood) {
    Generate(QStringLiteral("storm"), QStringLiteral("Storm"));
    Generate(QStringLiteral("front"), QStringLiteral("Front"));
    // The folder under XDG_DATA_HOME is created up front, since the desktop trash lives inside it.
    ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral(".local/share")));

    const CliRun trashed = Cli({QStringLiteral("delete"), QStringLiteral("storm")});
#ifdef _WIN32
    // Under Wine without a Recycle Bin, delete refuses with exit 1, points to --for-good and
    // deletes nothing. All six files must then remain.
    if (trashed.exit_code == 1 && trashed.err.contains(QStringLiteral("--for-good"))) {
        // Wine without a Recycle Bin: nothing deleted.
        EXPECT_EQ(Themes().size(), 6);
    } else
#endif
    {
        EXPECT_EQ(trashed.exit_code, 0) << trashed.err.toStdString();
        EXPECT_EQ(Themes(), (QStringList{"front.bmp", "front.wt", "front.wtb"}));
    }
    const CliRun for_good =
        Cli({QStringLiteral("delete"), QStringLiteral("front"), QStringLiteral("--for-good")});
    EXPECT_EQ(for_good.exit_code, 0) << for_good.err.toStdString();
    EXPECT_FALSE(Themes().contains(QStringLiteral("front.wtb")));
    EXPECT_FALSE(Themes().contains(QStringLiteral("front.bmp")));
    // After a deletion for good, the name is unknown, so a second delete fails with exit 1.
    const CliRun again = Cli({QStringLiteral("delete"), QStringLiteral("front")});
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("no theme \"front\"")))
        << again.err.toStdString();
}

}  // namespace
}  // namespace nimbrel
