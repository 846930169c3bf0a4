// nimbrel-cli weather --fetch against the loopback stand-in of the weather service: a fetched
// area makes the same theme as its saved answer does, and each way a fetch can fail gives one
// line naming the address, exit status 1 and nothing written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <string>

#include "support/weather_server.h"

namespace nimbrel {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::WeatherServer;

const QString kCli = QStringLiteral(NIMBREL_CLI_PATH);
// The query every fetch around 50.03,8.57 adds: the box of the map and its margin.
const QString kQuery = QStringLiteral("?bbox=45.07,0.38,54.78,16.76&format=json");

// exit_code stays -1 when the run timed out or crashed, so neither can pass for 0, 1 or 2.
struct CliRun {
    int exit_code = -1;
    QString out;
    QString err;
};

CliRun RunCli(const QStringList& arguments, const QStringList& environment = {}) {
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Removed so the developer's own setting never picks the source. Only the case that tests the
    // variable sets it.
    variables.remove(QStringLiteral("NIMBREL_WEATHER_SOURCE"));
    // A sanitized build's nimbrel-cli: OpenSSL's exit race after a refused certificate is Qt's.
    QString leak_options = variables.value(QStringLiteral("LSAN_OPTIONS"));
    if (!leak_options.isEmpty()) leak_options += QLatin1Char(':');
    // Any existing leak options are kept, joined by ':'. print_suppressions=0 stops the sanitizer
    // from reporting which suppressions matched, so standard error holds only the CLI's own lines,
    // which the failure tests count.
    variables.insert(QStringLiteral("LSAN_OPTIONS"),
                     leak_options + QStringLiteral("suppressions=" NIMBREL_LSAN_SUPPRESSIONS
                                                   ":print_suppressions=0"));
    for (const QString& variable : environment) {
        variables.insert(variable.section(QLatin1Char('='), 0, 0),
                         variable.section(QLatin1Char('='), 1));
    }
    process.setProcessEnvironment(variables);
    process.start(kCli, QStringList{QStringLiteral("weather")} + arguments);
    CliRun run;
    // A bound only so that a hanging program fails the test instead of the whole run.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "nimbrel-cli did not end: "
                      << arguments.join(QLatin1Char(' ')).toStdString();
        return run;
    }
    // A crash gives -1 instead of whatever exitCode() holds after an abnormal end.
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// On a failed open, returns an empty array and records a failure. Comparisons of two unreadable
// files then still fail visibly.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

// The three servers are static and started once for the whole suite. Tests read their addresses
// and request logs. Each test gets its own temporary folder for output.
class WeatherFetchTest : public ::testing::Test {
  protected:
    // There is one plain HTTP server, one HTTPS server whose certificate the CA file vouches for,
    // and one HTTPS server it does not vouch for. The trust cases below rely on that pairing.
    static void SetUpTestSuite() {
        plain_ = std::make_unique<WeatherServer>(WeatherServer::Kind::kHttp);
        trusted_ = std::make_unique<WeatherServer>(WeatherServer::Kind::kHttpsTrusted);
        untrusted_ = std::make_unique<WeatherServer>(WeatherServer::Kind::kHttpsUntrusted);
    }
    static void TearDownTestSuite() {
        plain_.reset();
        trusted_.reset();
        untrusted_.reset();
    }
    // A server that failed to start fails every test here instead of giving misleading fetch
    // errors.
    void SetUp() override {
        ASSERT_TRUE(plain_->running() && trusted_->running() && untrusted_->running());
        ASSERT_TRUE(folder_.isValid());
    }

    QString InFolder(const QString& name) const { return folder_.filePath(name); }

    // The authority file the CLI gets through --ca-file. Without it the trusted server's
    // certificate is refused; with it the untrusted server's is still refused.
    static QString CaFile() { return WeatherServer::Certificate(QStringLiteral("ca.pem")); }

    static std::unique_ptr<WeatherServer> plain_, trusted_, untrusted_;
    QTemporaryDir folder_;
};

std::unique_ptr<WeatherServer> WeatherFetchTest::plain_;
std::unique_ptr<WeatherServer> WeatherFetchTest::trusted_;
std::unique_ptr<WeatherServer> WeatherFetchTest::untrusted_;

// Each case fetches once and then builds again from the reports.json the fetch saved, with the
// same seed and area. The two runs must yield identical files.
TEST_F(WeatherFetchTest, AFetchedAreaMakesTheSameThemeAsItsSavedAnswer) {
    const struct {
        const char* what;
        QString source;  // given by --source; by the environment when `by_environment`
        bool by_environment;
        QStringList options;
        int reports;  // in the saved answer
    } cases[] = {
        {"six reports over HTTPS from a server of a trusted authority",
         trusted_->Address(QStringLiteral("normal")),
         false,
         {QStringLiteral("--ca-file"), CaFile()},
         6},
        {"601 reports, asked by quarters, from the address the environment names",
         plain_->Address(QStringLiteral("many")),
         true,
         {},
         601},
    };
    // The same out folders are reused by every case and removed at the end of each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString fetched = InFolder(QStringLiteral("fetched"));
        const QString again = InFolder(QStringLiteral("again"));
        QStringList arguments{QStringLiteral("--around"),
                              QStringLiteral("50.03,8.57"),
                              QStringLiteral("--fetch"),
                              QStringLiteral("--seed"),
                              QStringLiteral("7"),
                              QStringLiteral("--out-dir"),
                              fetched};
        // Options come after the fixed arguments. For the HTTPS case they carry the authority
        // file, without which the fetch fails.
        arguments += c.options;
        QStringList environment;
        if (c.by_environment) {
            environment << QStringLiteral("NIMBREL_WEATHER_SOURCE=") + c.source;
        } else {
            arguments << QStringLiteral("--source") << c.source;
        }
        const CliRun fetch = RunCli(arguments, environment);
        ASSERT_EQ(fetch.exit_code, 0) << fetch.err.toStdString();
        // A successful fetch writes nothing to standard error.
        EXPECT_EQ(fetch.err, QString());
        EXPECT_THAT(fetch.out.toStdString(),
                    HasSubstr(": clouds.png height.png visibility.png nb.ini weather.txt "
                              "reports.json\n"));
        // The saved answer must hold every report fetched, six or 601.
        EXPECT_EQ(
            QJsonDocument::fromJson(ReadAll(QDir(fetched).filePath(QStringLiteral("reports.json"))))
                .array()
                .size(),
            c.reports);

        // The same area and seed as the fetch, but the reports come from the saved file. No
        // source, timeout or authority options are allowed without --fetch.
        const CliRun reread = RunCli(
            {QStringLiteral("--around"), QStringLiteral("50.03,8.57"), QStringLiteral("--reports"),
             QDir(fetched).filePath(QStringLiteral("reports.json")), QStringLiteral("--seed"),
             QStringLiteral("7"), QStringLiteral("--out-dir"), again});
        ASSERT_EQ(reread.exit_code, 0) << reread.err.toStdString();
        // The same seed line, and the same maps, settings and report of the area.
        EXPECT_EQ(fetch.out.section(QLatin1Char('\n'), 0, 0),
                  reread.out.section(QLatin1Char('\n'), 0, 0));
        EXPECT_THAT(fetch.out.toStdString(), StartsWith("seed: "));
        for (const char* name :
             {"clouds.png", "height.png", "visibility.png", "nb.ini", "weather.txt"}) {
            EXPECT_EQ(ReadAll(QDir(fetched).filePath(QLatin1String(name))),
                      ReadAll(QDir(again).filePath(QLatin1String(name))))
                << name;
        }
        // Only a fetch saves reports.json; rebuilding from it does not copy it.
        EXPECT_FALSE(QFileInfo::exists(QDir(again).filePath(QStringLiteral("reports.json"))));
        QDir(fetched).removeRecursively();
        QDir(again).removeRecursively();
    }
}

TEST_F(WeatherFetchTest, EachFailureIsOneLineNamingTheAddressAndNothingIsWritten) {
    // The answer the "cut" address sends half of. The expected reason uses integer halving. For
    // example, a 1001-byte answer gives "cut off after 500 of 1001 bytes".
    const QByteArray normal = ReadAll(QStringLiteral(NIMBREL_FETCH_ANSWERS "/normal.json"));
    const QString cut = QStringLiteral("the answer was cut off after %1 of %2 bytes")
                            .arg(normal.size() / 2)
                            .arg(normal.size());
    // The trusted server's "normal" address with its scheme turned into http. This is where its
    // redirect-http address points, so the refusal message must name it.
    const QString https_redirect_target =
        trusted_->Address(QStringLiteral("normal"))
            .replace(QStringLiteral("https:"), QStringLiteral("http:"));
    const struct {
        const char* what;
        QString address;  // before the query
        QStringList options;
        QString reason;  // what follows the address; a reason ending in ": " only begins so
    } cases[] = {
        {"an empty array",
         plain_->Address(QStringLiteral("empty")),
         {},
         QStringLiteral("the answer holds no usable report")},
        {"not found",
         plain_->Address(QStringLiteral("status/404")),
         {},
         QStringLiteral("HTTP 404 Not Found")},
        {"a fault of the server",
         plain_->Address(QStringLiteral("status/500")),
         {},
         QStringLiteral("HTTP 500 Internal Server Error")},
        {"an answer that never comes",
         plain_->Address(QStringLiteral("silent")),
         {QStringLiteral("--timeout"), QStringLiteral("2")},
         QStringLiteral("no answer within 2 s")},
        {"an answer cut off half-way", plain_->Address(QStringLiteral("cut")), {}, cut},
        {"a web page instead of JSON",
         plain_->Address(QStringLiteral("not-json")),
         {},
         QStringLiteral("the answer is not JSON (illegal value at byte 1)")},
        {"30 MB, announced",
         plain_->Address(QStringLiteral("huge")),
         {},
         QStringLiteral("the answer is larger than 20 MB")},
        {"30 MB, not announced",
         plain_->Address(QStringLiteral("huge-unannounced")),
         {},
         QStringLiteral("the answer is larger than 20 MB")},
        {"a redirect to a file",
         plain_->Address(QStringLiteral("redirect-file")),
         {},
         QStringLiteral("refused redirect to file:///etc/passwd: only https addresses are "
                        "followed")},
        {"a redirect to plain http",
         plain_->Address(QStringLiteral("redirect-http")),
         {},
         QStringLiteral("refused redirect to ") + plain_->Address(QStringLiteral("normal")) +
             QStringLiteral(": only https addresses are followed")},
        {"a redirect from https to plain http",
         trusted_->Address(QStringLiteral("redirect-http")),
         {QStringLiteral("--ca-file"), CaFile()},
         QStringLiteral("refused redirect to ") + https_redirect_target +
             QStringLiteral(": only https addresses are followed")},
        {"a certificate nothing trusts",
         untrusted_->Address(QStringLiteral("normal")),
         {QStringLiteral("--ca-file"), CaFile()},
         QStringLiteral("certificate not trusted: ")},
        {"a certificate of an authority not trusted here",
         trusted_->Address(QStringLiteral("normal")),
         {},
         QStringLiteral("certificate not trusted: ")},
        {"no server at the address",
         QStringLiteral("http://127.0.0.1:1/metar"),
         {},
         QStringLiteral("Connection refused")},
    };
    // Every failure must leave standard output empty, exit with 1, print exactly one line and
    // create no out folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out_dir = InFolder(QStringLiteral("out"));
        const CliRun run =
            RunCli(QStringList{QStringLiteral("--around"), QStringLiteral("50.03,8.57"),
                               QStringLiteral("--fetch"), QStringLiteral("--source"), c.address,
                               QStringLiteral("--out-dir"), out_dir} +
                   c.options);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, QString());
        // The CLI names the full address it asked, so the fixed query is appended to the given
        // address before the reason.
        const QString line =
            QStringLiteral("nimbrel-cli: cannot fetch ") + c.address + kQuery + ": " + c.reason;
        // Certificate reasons end in ": " because the detail after the colon comes from the TLS
        // library and varies. Only the start is matched, and some text must follow it beyond the
        // newline.
        if (c.reason.endsWith(QStringLiteral(": "))) {
            EXPECT_THAT(run.err.toStdString(), StartsWith(line.toStdString()));
            EXPECT_GT(run.err.size(), line.size() + 1) << "no reason after the colon";
        } else {
            EXPECT_EQ(run.err, line + QLatin1Char('\n'));
        }
        // Exactly one newline on standard error, so a multi-line error or an extra warning fails
        // the case.
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out_dir));
    }
}

// Bad option combinations must be refused before any request is sent. Usage errors exit with 2,
// and an unreadable authority file exits with 1.
TEST_F(WeatherFetchTest, FetchOptionsAreCheckedBeforeAnythingIsAsked) {
    const QString reports = InFolder(QStringLiteral("reports.txt"));
    {
        QFile file(reports);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("EDDF 131250Z 24012KT 9999 FEW015 08/04 Q1012\n");
    }
    const QString source = plain_->Address(QStringLiteral("normal"));
    // A path inside the test's folder that is never created.
    const QString missing = InFolder(QStringLiteral("missing.pem"));
    const struct {
        const char* what;
        QStringList options;
        int exit_code;
        QString first_line;
    } cases[] = {
        {"both ways of getting reports",
         {QStringLiteral("--fetch"), QStringLiteral("--reports"), reports},
         2,
         QStringLiteral("nimbrel-cli: give --fetch or --reports FILE, not both")},
        {"neither",
         {},
         2,
         QStringLiteral(
             "nimbrel-cli: give the reports with --fetch or --reports FILE (- for standard "
             "input)")},
        {"a source without --fetch",
         {QStringLiteral("--reports"), reports, QStringLiteral("--source"), source},
         2,
         QStringLiteral("nimbrel-cli: --source is for --fetch")},
        {"a timeout without --fetch",
         {QStringLiteral("--reports"), reports, QStringLiteral("--timeout"), QStringLiteral("5")},
         2,
         QStringLiteral("nimbrel-cli: --timeout is for --fetch")},
        {"a source that is no web address",
         {QStringLiteral("--fetch"), QStringLiteral("--source"), QStringLiteral("/etc/passwd")},
         2,
         QStringLiteral("nimbrel-cli: --source takes an http or https address, not "
                        "\"/etc/passwd\"")},
        {"a timeout of no time",
         {QStringLiteral("--fetch"), QStringLiteral("--source"), source,
          QStringLiteral("--timeout"), QStringLiteral("0")},
         2,
         QStringLiteral("nimbrel-cli: --timeout takes whole seconds from 1 to 3600, not \"0\"")},
        {"authorities from a missing file",
         {QStringLiteral("--fetch"), QStringLiteral("--source"), source,
          QStringLiteral("--ca-file"), missing},
         1,
         QStringLiteral("nimbrel-cli: cannot read certificate authorities \"") + missing +
             QStringLiteral("\": No such file or directory")},
        {"authorities from a file of no certificate",
         {QStringLiteral("--fetch"), QStringLiteral("--source"), source,
          QStringLiteral("--ca-file"), reports},
         1,
         QStringLiteral("nimbrel-cli: cannot read certificate authorities \"") + reports +
             QStringLiteral("\": it holds no PEM certificate")},
    };
    // The plain server's request count before the cases. It must be unchanged afterwards, although
    // two cases name that server as their source.
    const std::size_t asked_before = plain_->Requests().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out_dir = InFolder(QStringLiteral("out"));
        const CliRun run =
            RunCli(QStringList{QStringLiteral("--around"), QStringLiteral("50.03,8.57"),
                               QStringLiteral("--out-dir"), out_dir} +
                   c.options);
        EXPECT_EQ(run.exit_code, c.exit_code);
        // Only the first line of standard error is compared, so any text the CLI prints after it
        // does not matter here.
        EXPECT_EQ(run.err.section(QLatin1Char('\n'), 0, 0), c.first_line);
        EXPECT_FALSE(QFileInfo::exists(out_dir));
    }
    EXPECT_EQ(plain_->Requests().size(), asked_before);
}

}  // namespace
}  // namespace nimbrel

// The QCoreApplication is created first, so an application object exists before the suite's
// servers start and for every test. Google Test then parses the remaining arguments.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
