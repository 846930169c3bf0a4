#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "host/file_system.h"
#include "ui_harness.h"

namespace nimbrel::test {
namespace {

// A whole theme (headers, global block and 4096 cell blocks) is far longer than this.
constexpr qint64 kSomeTheme = 64 * 64 * 16;
const QByteArray kOldTheme = "an earlier theme";

class GoTest : public UiTest {
  protected:
    // Types the name, so GO becomes enabled even for the empty name.
    void TypeName(const QString& name) {
        auto* text = Child<QLineEdit>("Text1");
        QTest::keyClick(text, Qt::Key_X);
        text->clear();
        QTest::keyClicks(text, name);
    }
    void PressGo() { QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton); }
    QWidget* Form2() { return VisibleWindow("Form2"); }
    QPushButton* Form2Button(const char* name) {
        QWidget* form2 = Form2();
        return form2 ? form2->findChild<QPushButton*>(name) : nullptr;
    }
    bool Exists(const QString& name) const { return QFile::exists(ProgramFile(name)); }
    qint64 Size(const QString& name) const { return QFileInfo(ProgramFile(name)).size(); }

    // Start, name the theme "storm" over an earlier one, and press GO.
    void AskAboutExistingStorm() {
        WriteAll(ProgramFile("storm.wtb"), kOldTheme);
        StartForm();
        TypeName("storm");
        PressGo();
        ASSERT_NE(Form2(), nullptr);
    }
    void ExpectStillAsking() {
        EXPECT_NE(Form2(), nullptr);
        EXPECT_FALSE(form_->isEnabled());
        EXPECT_TRUE(end_statuses_.empty());
        EXPECT_EQ(ReadAll(ProgramFile("storm.wtb")), kOldTheme);
        for (const char* name : {"storm.wt", "storm.bmp", "nb.ini", "wtemp.bgl"}) {
            EXPECT_FALSE(Exists(name)) << name;
        }
    }
    void ExpectBackToEditing() {
        EXPECT_EQ(Form2(), nullptr);
        EXPECT_TRUE(form_->isEnabled());
        EXPECT_EQ(form_->focusWidget(), Child<QLineEdit>("Text1"));
        EXPECT_TRUE(Child<QPushButton>("Command1")->isEnabled());
        EXPECT_TRUE(end_statuses_.empty());
        EXPECT_EQ(ReadAll(ProgramFile("storm.wtb")), kOldTheme);
    }
    void ExpectOverwritten() {
        EXPECT_EQ(Form2(), nullptr);
        EXPECT_EQ(end_statuses_, std::vector<int>{0});
        EXPECT_GT(Size("storm.wtb"), kSomeTheme);
        EXPECT_TRUE(Exists("nb.ini"));
    }
};

// GO with a new name writes theme, descriptor, thumbnail and settings into the program folder
// (no simulator known), shows the wait window, tells where the theme went and asks for the end
// with status 0. An empty name is used as it is.
TEST_F(GoTest, WritesTheThemeAndItsFilesAndEnds) {
    for (const QString& name : {QStringLiteral("storm"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        NewProgramFolder();
        end_statuses_.clear();
        themes_written_.clear();
        StartForm();
        TypeName(name);
        QTest::keyClicks(Child<QLineEdit>("Text2"), "Grey day");
        testing::internal::CaptureStdout();
        PressGo();
        const std::string printed = testing::internal::GetCapturedStdout();

        // The window tells its caller where the theme went; it prints nothing itself.
        EXPECT_EQ(printed, "");
        // The program's own join of its folder and the file name.
        EXPECT_EQ(themes_written_,
                  std::vector<std::string>{ProgramFolder() + std::string(kPathSeparator) +
                                           name.toStdString() + ".wtb"});
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(end_statuses_, std::vector<int>{0});
        EXPECT_GT(Size(name + ".wtb"), kSomeTheme);
        EXPECT_TRUE(
            ReadAll(ProgramFile(name + ".wt")).startsWith("[Main]\r\nTitle = \"Grey day\""));
        EXPECT_EQ(ReadAll(ProgramFile(name + ".bmp")), ReadAll(ProgramFile("Muster.bmp")));
        EXPECT_TRUE(Exists("nb.ini"));
        EXPECT_FALSE(Exists("wtemp.bgl"));

        EXPECT_FALSE(form_->isEnabled());
        QWidget* wait = VisibleWindow("Form3");
        ASSERT_NE(wait, nullptr);
        auto* label = wait->findChild<QLabel*>("Label1");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Wait a moment ,  please ...");
        EXPECT_EQ(label->geometry(), QRect(44, 35, 219, 20));
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->font().family(), "MS Sans Serif");
        EXPECT_LE(label->font().pointSizeF(), 12.0);
        EXPECT_LE(label->sizeHint().width(), label->width()) << "text cut off";
        wait->deleteLater();
    }
}

// Check5 sits where nothing else is, and its choice comes back on the next start with the other
// settings: a drawn thumbnail in the template's size and BMP form, or the template as it is.
TEST_F(GoTest, DrawnThumbnailChoiceIsKeptAcrossStarts) {
    QImage templ(101, 75, QImage::Format_RGB32);  // rows padded from 303 to 304 bytes
    templ.fill(qRgb(20, 30, 40));
    ASSERT_TRUE(templ.save(ProgramFile("Muster.bmp"), "BMP"));
    const QByteArray template_bytes = ReadAll(ProgramFile("Muster.bmp"));
    StartForm();
    auto* check5 = Child<QCheckBox>("Check5");
    for (QWidget* other : form_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != check5 && other->isVisible()) {
            EXPECT_FALSE(other->geometry().intersects(check5->geometry()))
                << other->objectName().toStdString();
        }
    }
    EXPECT_TRUE(check5->isVisible());
    EXPECT_LE(check5->sizeHint().width(), check5->width()) << "text cut off";
    QTest::mouseClick(check5, Qt::LeftButton, {}, QPoint(6, check5->height() / 2));
    ASSERT_TRUE(check5->isChecked());
    TypeName("storm");
    PressGo();
    ASSERT_EQ(end_statuses_, std::vector<int>{0});

    const QByteArray thumbnail = ReadAll(ProgramFile("storm.bmp"));
    ASSERT_GE(thumbnail.size(), 54);
    const auto field = [&thumbnail](int offset, int size) { return thumbnail.mid(offset, size); };
    EXPECT_EQ(field(0, 2), "BM");
    EXPECT_EQ(field(2, 4), QByteArray("\x46\x59\x00\x00", 4)) << "file size 54 + 75 * 304";
    EXPECT_EQ(field(10, 4), QByteArray("\x36\x00\x00\x00", 4)) << "pixels at 54";
    EXPECT_EQ(field(14, 4), QByteArray("\x28\x00\x00\x00", 4)) << "BITMAPINFOHEADER";
    EXPECT_EQ(field(18, 8), QByteArray("\x65\x00\x00\x00\x4b\x00\x00\x00", 8)) << "101 x 75";
    EXPECT_EQ(field(26, 8), QByteArray("\x01\x00\x18\x00\x00\x00\x00\x00", 8))
        << "one plane, 24 bits, uncompressed";
    EXPECT_EQ(thumbnail.size(), 54 + 75 * 304);
    EXPECT_EQ(QImage::fromData(thumbnail, "BMP").size(), QSize(101, 75));
    EXPECT_EQ(ReadAll(ProgramFile("Muster.bmp")), template_bytes);
    const QByteArray drawn_settings = ReadAll(ProgramFile("nb.ini"));
    EXPECT_TRUE(drawn_settings.endsWith("\r\nstorm\r\n\r\n\r\ndrawn\r\n"))
        << drawn_settings.toStdString();

    // The next start shows the choice; taking it back gives the template and the 14 lines.
    MakeForm();
    EXPECT_TRUE(Child<QCheckBox>("Check5")->isChecked());
    StartForm();
    Child<QCheckBox>("Check5")->click();
    TypeName("calm");
    PressGo();
    EXPECT_EQ(ReadAll(ProgramFile("calm.bmp")), template_bytes);
    EXPECT_EQ(ReadAll(ProgramFile("nb.ini")),
              drawn_settings.left(drawn_settings.indexOf("storm\r\n")) + "calm\r\n\r\n\r\n");
    MakeForm();
    EXPECT_FALSE(Child<QCheckBox>("Check5")->isChecked());
}

// A theme called Muster beside the template has the template as its thumbnail, drawn or not:
// the template stays for every later theme.
TEST_F(GoTest, ATemplateNamedThemeKeepsTheTemplate) {
    const QByteArray template_bytes = ReadAll(ProgramFile("Muster.bmp"));
    StartForm();
    Child<QCheckBox>("Check5")->click();
    TypeName("Muster");
    PressGo();
    EXPECT_EQ(end_statuses_, std::vector<int>{0});
    EXPECT_TRUE(messages_.empty());
    EXPECT_GT(Size("Muster.wtb"), kSomeTheme);
    EXPECT_EQ(ReadAll(ProgramFile("Muster.bmp")), template_bytes);
}

// Nothing is written before "OK"; "Cancel" goes back to editing and the same GO asks again.
TEST_F(GoTest, ExistingThemeIsReplacedOnlyAfterOk) {
    AskAboutExistingStorm();
    QWidget* form2 = Form2();
    EXPECT_EQ(form2->size(), QSize(289, 90));
    EXPECT_TRUE(form2->windowFlags().testFlag(Qt::Tool)) << "kept out of the task bar";
    EXPECT_EQ(form2->findChild<QLabel*>("Label1")->text(), "File exists ! Overwrite ?");
    EXPECT_EQ(form2->findChild<QPushButton*>("OKButton")->geometry(), QRect(32, 40, 81, 25));
    EXPECT_EQ(form2->findChild<QPushButton*>("CancelButton")->geometry(), QRect(170, 40, 81, 25));
    EXPECT_EQ(form2->focusWidget(), Form2Button("OKButton"));
    EXPECT_LE(form2->findChild<QLabel*>("Label1")->sizeHint().width(), 129) << "text cut off";
    ExpectStillAsking();

    QTest::mouseClick(Form2Button("CancelButton"), Qt::LeftButton);
    ExpectBackToEditing();

    PressGo();
    ExpectStillAsking();
    QTest::mouseClick(Form2Button("OKButton"), Qt::LeftButton);
    ExpectOverwritten();
}

// Enter and Space press the focused button, Escape does nothing, and a close by the window
// system counts as "Cancel".
TEST_F(GoTest, OverwriteQuestionAnswersToKeysOnTheFocusedButton) {
    enum class Then { StillAsking, BackToEditing, Overwritten };
    const struct {
        const char* what;
        const char* focus;
        Qt::Key key;  // Key_unknown: closed by the window system
        Then then;
    } cases[] = {
        {"Escape", "OKButton", Qt::Key_Escape, Then::StillAsking},
        {"Return on OK", "OKButton", Qt::Key_Return, Then::Overwritten},
        {"Enter on Cancel", "CancelButton", Qt::Key_Enter, Then::BackToEditing},
        {"Space on Cancel", "CancelButton", Qt::Key_Space, Then::BackToEditing},
        {"Space on OK", "OKButton", Qt::Key_Space, Then::Overwritten},
        {"closed", "OKButton", Qt::Key_unknown, Then::BackToEditing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewProgramFolder();
        end_statuses_.clear();
        AskAboutExistingStorm();
        QPushButton* button = Form2Button(c.focus);
        button->setFocus();
        if (c.key == Qt::Key_unknown) {
            Form2()->close();
        } else {
            QTest::keyClick(button, c.key);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        switch (c.then) {
            case Then::StillAsking:
                ExpectStillAsking();
                break;
            case Then::BackToEditing:
                ExpectBackToEditing();
                break;
            case Then::Overwritten:
                ExpectOverwritten();
                break;
        }
    }
}

// A close request from the window system to the disabled main window while the question is open
// is refused: nothing ends, nothing is written, and the question still answers.
TEST_F(GoTest, MainWindowRefusesToCloseWhileTheQuestionIsOpen) {
    AskAboutExistingStorm();
    QCloseEvent close;
    QApplication::sendEvent(form_->windowHandle(), &close);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(form_->isVisible());
    ExpectStillAsking();

    QTest::mouseClick(Form2Button("OKButton"), Qt::LeftButton);
    ExpectOverwritten();
}

// All fourteen values come back on the next start; closing without GO saves nothing.
TEST_F(GoTest, NextStartRestoresTheSettingsOfTheRun) {
    StartForm();
    const int sliders[] = {250, 7, 3, -12, 990, 88, 42};
    for (int i = 0; i < 7; ++i) {
        Child<QSlider>(("Slider" + std::to_string(i + 1)).c_str())->setValue(sliders[i]);
    }
    for (const char* check : {"Check1", "Check2", "Check3", "Check4"}) {
        Child<QCheckBox>(check)->toggle();
    }
    TypeName("storm");
    Child<QLineEdit>("Text2")->setText(QString::fromUtf8("Gewitter über Wien \"heute\""));
    Child<QLineEdit>("Text3")->setText("  spaced  ");
    const ThemeSettings saved = form_->Settings();
    ASSERT_NE(saved, ThemeSettings{});
    PressGo();
    ASSERT_EQ(end_statuses_, std::vector<int>{0});

    MakeForm();
    EXPECT_EQ(form_->Settings(), saved);
    EXPECT_TRUE(Child<QPushButton>("Command1")->isEnabled()) << "a loaded name enables GO";

    const QByteArray settings_file = ReadAll(ProgramFile("nb.ini"));
    StartForm();
    Child<QSlider>("Slider1")->setValue(70000);
    form_->close();
    EXPECT_EQ(ReadAll(ProgramFile("nb.ini")), settings_file);
}

// A slider keeps a loaded position inside its range; a check box is checked only by 1.
TEST_F(GoTest, LoadedValuesTakeTheControlsLimits) {
    WriteAll(ProgramFile("nb.ini"),
             " 99999\r\n-5\r\n 3\r\n 20\r\n 1025\r\n 50\r\n 10\r\n 2\r\n 1\r\n-1\r\n 1\r\n"
             "name\r\n\r\n\r\n");
    MakeForm();
    ThemeSettings expected;
    expected.minimal_visibility = 70000;
    expected.thunderstorm_probability = 0;
    expected.precipitation_probability = 3;
    expected.temperature_different = 0;
    expected.pressure_different = 1;
    expected.visibility_unlimited = 0;
    expected.turbulent = 1;
    expected.file_name = "name";
    EXPECT_EQ(form_->Settings(), expected);
    EXPECT_TRUE(messages_.empty());
}

// A short settings file: the lines before the damage apply, the pilot is warned once the window
// is up, and the program goes on.
TEST_F(GoTest, DamagedSettingsAreReportedAndTheProgramGoesOn) {
    WriteAll(ProgramFile("nb.ini"), " 500\r\n 4\r\n 6\r\n");
    MakeForm();
    EXPECT_TRUE(messages_.empty()) << "not before the window is up";
    EXPECT_TRUE(form_->Start());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].first, QMessageBox::Warning);
    EXPECT_TRUE(messages_[0].second.contains("nb.ini")) << messages_[0].second.toStdString();
    EXPECT_TRUE(end_statuses_.empty());
    ThemeSettings expected;
    expected.minimal_visibility = 500;
    expected.thunderstorm_probability = 4;
    expected.precipitation_probability = 6;
    EXPECT_EQ(form_->Settings(), expected);
}

// A missing source bitmap: the message names the file and the folder it was looked for in,
// and the start fails with a non-zero status.
TEST_F(GoTest, MissingSourceBitmapStopsTheStart) {
    for (const char* missing : kSourceNames) {
        SCOPED_TRACE(missing);
        QTemporaryDir current;
        for (const char* name : kSourceNames) {
            if (std::string(name) != missing) {
                ASSERT_TRUE(
                    QFile::copy(QDir(SourceFolder()).filePath(name), current.filePath(name)));
            }
        }
        ASSERT_TRUE(QDir::setCurrent(current.path()));
        messages_.clear();
        end_statuses_.clear();

        EXPECT_FALSE(MakeForm().Start());
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].first, QMessageBox::Critical);
        const QString& text = messages_[0].second;
        EXPECT_TRUE(text.contains(missing)) << text.toStdString();
        // In the program's own words, on every system.
        EXPECT_TRUE(text.contains(QStringLiteral("No such file or directory")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QDir::currentPath())))
            << text.toStdString();
        EXPECT_EQ(end_statuses_, std::vector<int>{1});
        form_.reset();
        ASSERT_TRUE(QDir::setCurrent(SourceFolder()));
    }
}

// A run that fails: the message names the path, the end is non-zero, the settings are not saved,
// and what was there before the failing step stays whole.
TEST_F(GoTest, FailingRunIsReportedAndLeavesEarlierFilesWhole) {
    const struct {
        const char* what;
        const char* blocked;  // a folder where the run wants to write a file, or the theme
        bool earlier_theme;
    } cases[] = {
        {"read-only earlier theme", nullptr, true},
        {"descriptor", "storm.wt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewProgramFolder();
        messages_.clear();
        end_statuses_.clear();
        if (c.blocked) {
            ASSERT_TRUE(QDir(ProgramFile("")).mkdir(c.blocked));
        }
        if (c.earlier_theme) {
            AskAboutExistingStorm();
            if (!c.blocked) {
                ASSERT_TRUE(QFile::setPermissions(ProgramFile("storm.wtb"),
                                                  QFileDevice::ReadOwner | QFileDevice::ReadUser));
            }
            QTest::mouseClick(Form2Button("OKButton"), Qt::LeftButton);
        } else {
            StartForm();
            TypeName("storm");
            PressGo();
        }
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].first, QMessageBox::Critical);
        // The program's own join of its folder and a file name.
        const std::string blocked =
            ProgramFolder() + std::string(kPathSeparator) + (c.blocked ? c.blocked : "storm.wtb");
        EXPECT_TRUE(
            messages_[0].second.contains(QDir::toNativeSeparators(QString::fromStdString(blocked))))
            << messages_[0].second.toStdString();
        EXPECT_EQ(end_statuses_, std::vector<int>{1});
        EXPECT_FALSE(Exists("nb.ini"));
        if (c.earlier_theme) {
            EXPECT_EQ(ReadAll(ProgramFile("storm.wtb")), kOldTheme);
        } else {
            EXPECT_GT(Size("storm.wtb"), kSomeTheme);
        }
    }
}

}  // namespace
}  // namespace nimbrel::test
