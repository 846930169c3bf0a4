// The floor for the start of the main window: a bare window of the same size, shown and drawn,
// reporting that it is ready the same way nimbrel does. With the argument "text" it shows one
// line of text as well: the floor of any window with text, which pays for the fonts on its way.

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

#include "ui/ready_signal.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(764, 592);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
        auto* text = new QLabel(QStringLiteral("Clouds"), &window);
        text->move(160, 16);
    }
    window.show();
    nimbrel::QuitWhenReadyIfAsked();
    return app.exec();
}
