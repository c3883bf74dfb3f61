#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "model/program_state.h"
#include "platform/message_box_notifier_widget.h"
#include "shell/edition.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    lx::InstallMessageBoxNotifier();
    const int edition = lx::EditionFromArguments(app.arguments());
    app.setApplicationName(QStringLiteral("Ludex"));
    app.setApplicationDisplayName(lx::ApplicationTitleForEdition(edition));

    // The full main window arrives with the application shell; until then a
    // plain frame shows that the program starts.
    QMainWindow window;
    window.setWindowTitle(lx::ApplicationTitleForEdition(edition));
    auto *label = new QLabel(QObject::tr("No job open."), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
