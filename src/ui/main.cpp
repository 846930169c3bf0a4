#include <QApplication>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/file_system.h"
#include "theme/random_source.h"
#include "ui/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    // The one random source of this start, seeded once from the clock.
    const auto seed =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    nimbrel::SeededRandom random(seed);
    nimbrel::Form1 form(nimbrel::ProgramFolder(), random, [seed](int status) {
        // After a theme was made: its seed, so that "nimbrel-cli generate --seed N" makes it again.
        if (status == 0) std::printf("Seed: %llu\n", static_cast<unsigned long long>(seed));
        std::fflush(stdout);
        QCoreApplication::exit(status);
    });
    if (!form.Start()) return EXIT_FAILURE;
    return app.exec();
}
