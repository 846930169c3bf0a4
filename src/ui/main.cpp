#include <QApplication>
#include <chrono>
#include <cstdlib>

#include "host/file_system.h"
#include "theme/random_source.h"
#include "ui/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    // The one random source of this start, seeded once from the clock.
    nimbrel::SeededRandom random(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    nimbrel::Form1 form(nimbrel::ProgramFolder(), random,
                        [](int status) { QCoreApplication::exit(status); });
    if (!form.Start()) return EXIT_FAILURE;
    return app.exec();
}
