#include "ui/ready_signal.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace nimbrel {

void QuitWhenReadyIfAsked() {
    if (qEnvironmentVariableIsEmpty("NIMBREL_READY_AND_QUIT")) return;
    // Queued behind the paint events the shown windows have posted.
    QTimer::singleShot(0, [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

}  // namespace nimbrel
