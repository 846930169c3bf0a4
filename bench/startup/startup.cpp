// Start-up time and peak memory of nimbrel against a bare Qt window of the same size, and the
// peak memory of one `nimbrel-cli generate` against the process floor of nimbrel-cli, each run
// N times interleaved; prints the medians and their ratios.
//
// Usage: nimbrel-startup-bench [runs [other-program-folder]]   (runs: 15 by default)
//
// With another program folder (an earlier build's bin folder, say) its nimbrel and nimbrel-cli
// are measured in the same runs, interleaved with this build's, against the same bare window.
//
// The windows run on a virtual X display of their own when Xvfb is installed, as on a desktop;
// else, or with QT_QPA_PLATFORM set, on the platform that names (offscreen by default). A window
// counts as started when it prints its ready line (NIMBREL_READY_AND_QUIT): shown, maps cut and
// drawn. The peak memory is the process's largest resident set.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Sample {
    double milliseconds = 0;  // until the ready line, or until the end without one
    double megabytes = 0;     // peak resident set
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "nimbrel-startup-bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// Runs `arguments` in `folder`; with `ready_line`, the time is taken when the program prints its
// first line.
Sample Run(const std::vector<std::string>& arguments, const std::string& folder, bool ready_line) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) Fail("pipe");
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) Fail("fork");
    if (child == 0) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        // Qt's notes on the environment would bury the table.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipe_ends[1]);
    Sample sample;
    std::string output;
    char buffer[256];
    bool timed = false;
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
        if (ready_line && !timed && output.find('\n') != std::string::npos) {
            sample.milliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            timed = true;
        }
    }
    close(pipe_ends[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) Fail("wait4");
    if (!timed) {
        sample.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || (ready_line && !timed)) {
        std::fprintf(stderr,
                     "nimbrel-startup-bench: %s failed (status %d); run it by hand to see why\n",
                     arguments[0].c_str(), status);
        std::exit(1);
    }
    sample.megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return sample;
}

// Starts Xvfb on a free display and points DISPLAY at it; returns its process, or 0 when there is
// no Xvfb to start.
pid_t StartVirtualDisplay() {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) Fail("pipe");
    const pid_t server = fork();
    if (server < 0) Fail("fork");
    if (server == 0) {
        close(pipe_ends[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(pipe_ends[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_ends[1]);
    // Xvfb writes the number of the display it took once it is ready for clients.
    std::string number;
    char c;
    while (read(pipe_ends[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_ends[0]);
    if (number.empty()) {
        waitpid(server, nullptr, 0);
        return 0;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return server;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
    std::vector<double> milliseconds;
    std::vector<double> megabytes;
    void Add(const Sample& sample) {
        milliseconds.push_back(sample.milliseconds);
        megabytes.push_back(sample.megabytes);
    }
};

void Compare(const std::string& what, double value, double floor, const char* unit, double goal) {
    const double ratio = value / floor;
    std::printf("%-40s %9.1f %s  %9.1f %s  %6.2fx  (goal %.2fx: %s)\n", what.c_str(), value, unit,
                floor, unit, ratio, goal, ratio <= goal ? "met" : "NOT met");
}

// One build's programs and what they measured.
struct Build {
    std::string folder;
    std::string nimbrel;
    std::string cli;
    std::vector<std::string> cli_floor_arguments;
    Series window, generate, cli_floor;

    explicit Build(const std::string& program_folder)
        : folder(program_folder),
          nimbrel(program_folder + "/nimbrel"),
          cli(program_folder + "/nimbrel-cli"),
          cli_floor_arguments(CliFloor(cli)) {}

    // nimbrel-cli's floor: --version where it has one, else --help.
    static std::vector<std::string> CliFloor(const std::string& cli) {
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execl(cli.c_str(), cli.c_str(), "--version", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {cli, "--help"};
        return {cli, "--version"};
    }

    void RunOnce(int run, const std::string& scratch, const std::string& theme) {
        window.Add(Run({nimbrel}, folder, true));
        generate.Add(Run({cli, "generate", "--seed", std::to_string(run + 1), "--sources", folder,
                          "--out", theme, "--no-companions"},
                         scratch, false));
        cli_floor.Add(Run(cli_floor_arguments, scratch, false));
    }

    void Report(const std::string& label, const Series& bare_window) const {
        if (!label.empty()) std::printf("%s\n", label.c_str());
        Compare("start-up: nimbrel / bare window", Median(window.milliseconds),
                Median(bare_window.milliseconds), "ms", 1.2);
        Compare("peak memory: nimbrel / bare window", Median(window.megabytes),
                Median(bare_window.megabytes), "MB", 1.3);
        const std::string floor_name = "cli generate / " + cli_floor_arguments[1];
        Compare("peak memory: " + floor_name, Median(generate.megabytes),
                Median(cli_floor.megabytes), "MB", 1.5);
        std::printf("%-40s %9.1f ms  %9.1f ms\n", ("time: " + floor_name).c_str(),
                    Median(generate.milliseconds), Median(cli_floor.milliseconds));
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    if (runs < 1) {
        std::fprintf(stderr, "usage: nimbrel-startup-bench [runs [other-program-folder]]\n");
        return 2;
    }
    // This build, and another one to set beside it (an earlier build's bin folder, say).
    std::vector<Build> builds;
    builds.emplace_back(NIMBREL_PROGRAM_DIR);
    if (argc > 2) builds.emplace_back(std::filesystem::absolute(argv[2]).string());
    const std::string bare = NIMBREL_BARE_WINDOW;
    pid_t display_server = 0;
    if (!std::getenv("QT_QPA_PLATFORM")) {
        display_server = StartVirtualDisplay();
        if (display_server == 0) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    setenv("NIMBREL_READY_AND_QUIT", "1", 1);
    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("nimbrel-startup-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(scratch);
    const std::string theme = scratch + "/bench.wtb";

    std::printf("%d runs, interleaved; windows on %s\n", runs,
                display_server ? "Xvfb" : std::getenv("QT_QPA_PLATFORM"));
    Series bare_window, text_window;
    for (int run = 0; run < runs; ++run) {
        for (Build& build : builds) build.RunOnce(run, scratch, theme);
        bare_window.Add(Run({bare}, builds.front().folder, true));
        text_window.Add(Run({bare, "text"}, builds.front().folder, true));
    }
    std::filesystem::remove_all(scratch);
    if (display_server) {
        kill(display_server, SIGTERM);
        waitpid(display_server, nullptr, 0);
    }

    std::printf("%-40s %12s  %12s  %7s\n", "median", "measured", "floor", "ratio");
    for (const Build& build : builds) {
        build.Report(builds.size() > 1 ? "programs in " + build.folder + ":" : "", bare_window);
    }
    // Where the fonts' share of a start shows: the first text loads the font configuration and a
    // font, which the bare window never does.
    std::printf("%-40s %9.1f ms  %9.1f ms  %6.2fx\n", "start-up: window with one text / bare",
                Median(text_window.milliseconds), Median(bare_window.milliseconds),
                Median(text_window.milliseconds) / Median(bare_window.milliseconds));
    return 0;
}
