// "Themes" driven as a pilot would: the grid of a folder of made-up themes with their pictures and
// marks, the filter and the sort, Enter opening a theme into the main window, rename, delete and
// undo, the question where there is no trash, and the folder followed.

#include "ui/themes_window.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/made_up_themes.h"
#include "ui_harness.h"

namespace nimbrel::test {
namespace {

// The bytes of a picture of one grey colour. SetUp writes them both as Muster.bmp and as
// storm.bmp, so storm's own picture equals the template. That is the case where the pixel check at
// (0, 0) expects the theme's clouds to be drawn in its place.
const std::string kTemplate = Picture(qRgb(200, 200, 200));

// A bounded wait for what the window does on its own time (pictures, the folder's changes).
constexpr int kWaitMilliseconds = 20000;

// Each test starts with a fresh temporary theme folder and trash folder. Themes go through
// Window(), and the opened paths and message texts go into opened_ and messages_.
class ThemesWindowTest : public ::testing::Test {
  protected:
    // Four themes result: broken, calm, foreign and storm. Muster.bmp is only a picture and is
    // never listed. Sorted by name they appear in the order the Shown() checks expect.
    void SetUp() override {
        // ScriptedOps is given trash_'s path as its trash, so both folders must exist before any
        // test can delete.
        ASSERT_TRUE(folder_.isValid() && trash_.isValid());
        Put("Muster.bmp", kTemplate);
        // Nimbrel's, with the template as its picture.
        Put("storm.wtb", NimbrelTheme());
        Put("storm.wt", Descriptor("Storm", "Rain from the west"));
        Put("storm.bmp", kTemplate);
        // Nimbrel's, with a picture of its own and no descriptor.
        Put("calm.wtb", NimbrelTheme());
        Put("calm.bmp", Picture(qRgb(255, 0, 0)));
        // Another program's, in Windows-1252.
        Put("foreign.wtb", ForeignTheme());
        Put("foreign.wt", Descriptor("\xC9t\xE9 \xE0 Z\xFCrich", "made elsewhere"));
        // No theme at all.
        Put("broken.wtb", "not a theme");
    }

    // Opening with WriteOnly truncates, so Put also replaces a file that already exists. An ASSERT
    // here ends only this helper, not the calling test.
    void Put(const std::string& name, const std::string& bytes) {
        QFile file(folder_.filePath(QString::fromStdString(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }

    // Each call builds a new window, and the old one is destroyed through the unique_ptr. The
    // window gets one folder of kind Fallback, the same folder as its second argument, and two
    // callbacks that record opened paths and message texts. It returns only once the window is
    // exposed and PicturesDone() holds, so captions and pixels are final.
    ThemesWindow& Window() {
        window_ = std::make_unique<ThemesWindow>(
            std::vector<ThemeFolder>{{folder_.path().toStdString(), ThemeFolderKind::Fallback}},
            folder_.path().toStdString(), [this](const QString& path) { opened_.push_back(path); },
            [this](QMessageBox::Icon, const QString& text) { messages_.push_back(text); });
        // File operations go through ScriptedOps, which moves deleted files into trash_ and lets
        // tests switch the trash off.
        window_->SetFileOps(ops_);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // This is an EXPECT, not an ASSERT, so after a timeout the test goes on and fails on its
        // own checks.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_->PicturesDone(); }, kWaitMilliseconds));
        return *window_;
    }

    // The grid is looked up by object name; the result is null if no child has that name.
    QListView* Grid() { return window_->findChild<QListView*>(QStringLiteral("Grid")); }

    // Theme names in the order the grid shows them, after the filter and the sort.
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (const ListedTheme& theme : window_->ShownThemes()) names.push_back(theme.name);
        return names;
    }

    // Selects the theme of that name in the grid, as a click would.
    void Choose(const std::string& name) {
        // This relies on row i of the grid's model being ShownThemes()[i]. If no row matches, a
        // failure is recorded and the selection stays as it was.
        QListView* grid = Grid();
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, 0);
            if (window_->ShownThemes()[std::size_t(row)].name == name) {
                grid->setCurrentIndex(index);
                return;
            }
        }
        ADD_FAILURE() << "no theme " << name;
    }

    // The display text of the chosen theme. Marks such as "does not open" come on a second line
    // after the title or name.
    QString Caption(const std::string& name) {
        Choose(name);
        return Grid()->currentIndex().data(Qt::DisplayRole).toString();
    }

    // The decoration role holds the theme's picture as a QPixmap. It is converted to an image to
    // read one pixel.
    QRgb PixelOf(const std::string& name, QPoint point) {
        Choose(name);
        const QPixmap picture = Grid()->currentIndex().data(Qt::DecorationRole).value<QPixmap>();
        return picture.toImage().pixel(point);
    }

    // Files only, sorted ignoring case. So "Muster.bmp" comes after "foreign.wtb", and
    // "foreign.wt" comes before "foreign.wtb" because it is a prefix.
    QStringList Files() const {
        return QDir(folder_.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    }

    QPushButton* Button(const char* name) {
        return window_->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Members are built in declaration order, so trash_ exists before ops_ reads its path.
    QTemporaryDir folder_;
    QTemporaryDir trash_;
    ScriptedOps ops_{trash_.path().toStdString()};
    // Declared after the folders and destroyed before them, so the window is gone before the
    // temporary folders are removed.
    std::unique_ptr<ThemesWindow> window_;
    QStringList opened_;
    QStringList messages_;
};

// With nothing selected, the Details label names the folders shown. Once every theme file is gone
// it says there are none.
TEST_F(ThemesWindowTest, WithNoThemeChosenSaysWhichFoldersItShows) {
    const QString folder = QDir::toNativeSeparators(folder_.path());
    Window();
    EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("Details"))->text(),
              QStringLiteral("Themes in:\n") + folder);
    // Every name and extension pair is removed. Files that never existed, such as calm.wt or
    // broken.bmp, fail silently because the result is not checked.
    for (const char* name : {"storm", "calm", "foreign", "broken"}) {
        for (const char* extension : {".wtb", ".wt", ".bmp"}) {
            QFile::remove(folder_.filePath(QLatin1String(name) + QLatin1String(extension)));
        }
    }
    // This refreshes directly instead of waiting for the window to notice the folder change.
    window_->Refresh();
    EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("Details"))->text(),
              QStringLiteral("No themes in:\n") + folder);
}

TEST_F(ThemesWindowTest, ShowsEachThemeAsItsPictureWithTitleAndMarks) {
    Window();
    // The default order is by name.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"broken", "calm", "foreign", "storm"}));
    // The caption uses the descriptor's title when there is one (storm), otherwise the file name
    // (calm). Foreign's title is read as Windows-1252 and is marked as another program's theme.
    EXPECT_EQ(Caption("storm"), QStringLiteral("Storm"));
    EXPECT_EQ(Caption("calm"), QStringLiteral("calm"));
    EXPECT_EQ(Caption("foreign"),
              QStringLiteral("\u00C9t\u00E9 \u00E0 Z\u00FCrich\nnot made by Nimbrel"));
    EXPECT_EQ(Caption("broken"), QStringLiteral("broken\ndoes not open"));
    // Its own picture; where that is the template, the clouds drawn from the theme: the clear sky
    // of the top row.
    EXPECT_EQ(PixelOf("calm", {48, 48}), qRgb(255, 0, 0));
    // Storm's picture is the template, so the window draws the theme's clouds. The top-left pixel
    // is expected to be clear sky.
    EXPECT_EQ(PixelOf("storm", {0, 0}), qRgb(168, 204, 236));
    // The details of the one selected.
    Choose("storm");
    const QString details = window_->findChild<QLabel*>(QStringLiteral("Details"))->text();
    // The details begin with the file name, the title and the description, one per line, and also
    // contain the folder.
    EXPECT_TRUE(details.startsWith(QStringLiteral("storm.wtb\nStorm\nRain from the west\n")))
        << details.toStdString();
    EXPECT_TRUE(details.contains(QDir::toNativeSeparators(folder_.path())))
        << details.toStdString();
    Choose("broken");
    EXPECT_TRUE(window_->findChild<QLabel*>(QStringLiteral("Details"))
                    ->text()
                    .contains(QStringLiteral("does not open: ")));
}

// The filter ignores case: "CALM" finds calm. It matches the decoded title, since "zürich" finds
// foreign, and the description. An empty text brings all four back.
TEST_F(ThemesWindowTest, TheFilterMatchesNameTitleAndDescriptionAndTheSortTakesTheDate) {
    Window();
    auto* filter = window_->findChild<QLineEdit*>(QStringLiteral("Filter"));
    const struct {
        const char* typed;
        std::vector<std::string> shown;
    } cases[] = {
        {"CALM", {"calm"}},
        {"z\u00FCrich", {"foreign"}},
        {"from the west", {"storm"}},
        {"nothing like it", {}},
        {"", {"broken", "calm", "foreign", "storm"}},
    };
    for (const auto& c : cases) {
        // The typed strings are UTF-8 in the source, so fromUtf8 yields the intended non-ASCII
        // text.
        filter->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(Shown(), c.shown) << c.typed;
    }
    // Written one after the other, the newest first.
    const char* order[] = {"storm", "broken", "foreign", "calm"};
    // Theme i is set 60 s older than theme i-1: storm gets base, broken base-60, foreign base-120
    // and calm base-180. Newest first, that gives the list order.
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1797179349);
    for (int i = 0; i < 4; ++i) {
        QFile theme(folder_.filePath(QString::fromLatin1(order[i]) + QStringLiteral(".wtb")));
        // QFile::setFileTime needs an open file. ReadWrite opens it without truncating, so the
        // theme's bytes stay.
        ASSERT_TRUE(theme.open(QIODevice::ReadWrite));
        ASSERT_TRUE(theme.setFileTime(base.addSecs(-60 * i), QFileDevice::FileModificationTime));
    }
    // This refresh rereads the changed times before the sort is switched to index 1.
    window_->Refresh();
    window_->findChild<QComboBox*>(QStringLiteral("Sort"))->setCurrentIndex(1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"storm", "broken", "foreign", "calm"}));
}

// Enter on the grid and the Open button each pass the selected .wtb path to the open callback. The
// paths are compared after fromNativeSeparators because the window may hand over native
// separators.
TEST_F(ThemesWindowTest, EnterOrOpenOpensTheTheme) {
    Window();
    Choose("storm");
    QTest::keyClick(Grid(), Qt::Key_Return);
    Choose("foreign");
    Button("Open")->click();
    ASSERT_EQ(opened_.size(), 2);
    EXPECT_EQ(QDir::fromNativeSeparators(opened_[0]),
              folder_.filePath(QStringLiteral("storm.wtb")));
    EXPECT_EQ(QDir::fromNativeSeparators(opened_[1]),
              folder_.filePath(QStringLiteral("foreign.wtb")));
}

// The first answer, "calm", collides with calm.wtb: a message names the file in the way and
// nothing moves. The second answer moves storm's .wtb, .wt and .bmp to the new name. Both times
// the asker gets "storm" as the current name.
TEST_F(ThemesWindowTest, RenameMovesTheThreeFilesOrSaysWhyNot) {
    ThemesWindow& window = Window();
    QStringList asked;
    QString answer = QStringLiteral("calm");
    window.SetNameAsker([&](const QString& name) -> std::optional<QString> {
        asked << name;
        return answer;
    });
    Choose("storm");
    Button("Rename")->click();
    EXPECT_EQ(messages_.join('\n').toStdString(),
              "\"calm\" is taken: \"" +
                  QDir::toNativeSeparators(folder_.filePath("calm.wtb")).toStdString() +
                  "\" exists; nothing was renamed");
    EXPECT_TRUE(Files().contains(QStringLiteral("storm.wt")));
    answer = QStringLiteral("Sturm \u00FCber K\u00F6ln");
    // The failed rename left storm selected, so F2 asks about storm again.
    QTest::keyClick(Grid(), Qt::Key_F2);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("storm"), QStringLiteral("storm")}));
    // The new names sort after "Muster.bmp" because 'S' follows 'M' when case is ignored.
    EXPECT_EQ(Files(),
              (QStringList{"broken.wtb", "calm.bmp", "calm.wtb", "foreign.wt", "foreign.wtb",
                           "Muster.bmp", answer + ".bmp", answer + ".wt", answer + ".wtb"}));
    // The selection follows the renamed theme, and the title still comes from the moved
    // descriptor.
    ASSERT_TRUE(window.SelectedTheme());
    EXPECT_EQ(window.SelectedTheme()->name, answer.toStdString());
    EXPECT_EQ(window.SelectedTheme()->title, "Storm");
}

// The Delete key removes storm from the grid and the folder. Undo restores its files, shows it
// again, selects it and is disabled afterwards. No message is shown along the way.
TEST_F(ThemesWindowTest, DeleteGoesToTheTrashAndUndoBringsItBack) {
    ThemesWindow& window = Window();
    Choose("storm");
    QTest::keyClick(Grid(), Qt::Key_Delete);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"broken", "calm", "foreign"}));
    EXPECT_FALSE(Files().contains(QStringLiteral("storm.wtb")));
    ASSERT_TRUE(Button("Undo")->isEnabled());
    Button("Undo")->click();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"broken", "calm", "foreign", "storm"}));
    EXPECT_TRUE(Files().contains(QStringLiteral("storm.wt")));
    ASSERT_TRUE(window.SelectedTheme());
    EXPECT_EQ(window.SelectedTheme()->name, "storm");
    EXPECT_FALSE(Button("Undo")->isEnabled());
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
}

// With no_trash set on ops_, deleting asks a question first. Answering no leaves the files;
// answering yes removes all of storm's files and offers no undo.
TEST_F(ThemesWindowTest, WithoutATrashThePilotIsAskedBeforeDeletingForGood) {
    ThemesWindow& window = Window();
    // The flag is set after the window is built and before the first delete.
    ops_.no_trash = true;
    QStringList questions;
    bool yes = false;
    window.SetQuestionAsker([&](const QString& text) {
        questions << text;
        return yes;
    });
    Choose("storm");
    Button("Delete")->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].endsWith(
        QStringLiteral("\n\nDelete \"storm\" for good? This cannot be undone.")))
        << questions[0].toStdString();
    EXPECT_TRUE(Files().contains(QStringLiteral("storm.wtb")));
    yes = true;
    Choose("storm");
    Button("Delete")->click();
    // Only storm's three files are gone; the template and the other themes are untouched.
    EXPECT_EQ(Files(), (QStringList{"broken.wtb", "calm.bmp", "calm.wtb", "foreign.wt",
                                    "foreign.wtb", "Muster.bmp"}));
    EXPECT_FALSE(Button("Undo")->isEnabled());
}

// Files added or removed after the window is shown appear in the grid without a refresh call,
// within kWaitMilliseconds.
TEST_F(ThemesWindowTest, FollowsTheFolder) {
    Window();
    Put("front.wtb", NimbrelTheme());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown().size() == 5; }, kWaitMilliseconds));
    // By name, "front" falls between "foreign" and "storm", at index 3.
    EXPECT_EQ(Shown()[3], "front");
    ASSERT_TRUE(QFile::remove(folder_.filePath(QStringLiteral("calm.wtb"))));
    ASSERT_TRUE(QFile::remove(folder_.filePath(QStringLiteral("calm.bmp"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown().size() == 4; }, kWaitMilliseconds));
    // Calm disappears only once both of its files are removed.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"broken", "foreign", "front", "storm"}));
}

// From the main window: Ctrl+T opens "Themes" beside it, and Enter opens a theme as Ctrl+O does,
// as one step back.
class ThemesFromForm1Test : public UiTest {};

// Ctrl+T creates the themes window beside the form, not modal, with the form still enabled. The
// program folder holds one theme; Muster.bmp is not counted. Enter on it adds exactly one undo
// step and fills Text1 with the file name and Text2 with the title.
TEST_F(ThemesFromForm1Test, CtrlTOpensThemesAndEnterOpensATheme) {
    Form1& form = StartForm();
    WriteAll(ProgramFile(QStringLiteral("storm.wtb")), QByteArray::fromStdString(NimbrelTheme()));
    WriteAll(ProgramFile(QStringLiteral("storm.wt")),
             QByteArray::fromStdString(Descriptor("Storm", "Rain")));
    ASSERT_EQ(form.ThemeLibraryWindow(), nullptr);
    // The form must be the active window for its Ctrl+T shortcut to take the key.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier);
    ThemesWindow* themes = form.ThemeLibraryWindow();
    ASSERT_NE(themes, nullptr);
    EXPECT_TRUE(themes->isVisible());
    EXPECT_EQ(themes->windowModality(), Qt::NonModal);
    EXPECT_TRUE(form.isEnabled());
    ASSERT_EQ(themes->ShownThemes().size(), 1u);

    // The count is taken before Enter, so the check after it sees exactly one added step.
    const int steps = form.UndoStack().count();
    auto* grid = themes->findChild<QListView*>(QStringLiteral("Grid"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(form.UndoStack().count(), steps + 1);
    EXPECT_EQ(Child<QLineEdit>("Text1")->text(), QStringLiteral("storm"));
    EXPECT_EQ(Child<QLineEdit>("Text2")->text(), QStringLiteral("Storm"));
    EXPECT_TRUE(messages_.empty());
    // The button opens the same window again.
    themes->hide();
    // Command4 shows the same window object again rather than a new one.
    Child<QPushButton>("Command4")->click();
    EXPECT_EQ(form.ThemeLibraryWindow(), themes);
    EXPECT_TRUE(themes->isVisible());
}

}  // namespace
}  // namespace nimbrel::test
