// The floor for the start of the main window: a bare window of the same size, shown and drawn,
// reporting that it is ready the same way nimbrel does.

#include <QApplication>
#include <QWidget>

#include "ui/ready_signal.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(764, 592);
    window.show();
    nimbrel::QuitWhenReadyIfAsked();
    return app.exec();
}
