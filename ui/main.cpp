#include <QApplication>

#include "app_icon.h"
#include "command_line.h"
#include "dde_endpoint.h"
#include "main_window.h"
#include "secret_store.h"
#include "termination_signals.h"

int main(int argc, char** argv)
{
    // Importing credentials and the like need no display.
    if (const std::optional<int> done = RunCommandLine(argc, argv))
        return *done;

    QApplication app(argc, argv);
    // The name the task bar and the desktop entry show. Not the display
    // name: that would be appended to every caption the window sets.
    QApplication::setApplicationName(QStringLiteral("Avistrel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("avistrel"));
    QApplication::setWindowIcon(AppIcon());

    // Installed before the DDE name is taken, so a client that sees the
    // name can already end the program cleanly.
    TerminationSignals termination;

    // Clients find the service before the window exists.
    DdeEndpoint dde(DdeEndpoint::ProgramServiceName());
    dde.Start();

    SecretStore store;
    TForm1 Form1(dde, nullptr, &store);
    // A kill or a logout closes the window like the operator would, so
    // the settings are written.
    QObject::connect(&termination, &TerminationSignals::Received, &Form1, &QWidget::close);
    Form1.show();
    const int result = app.exec();
    dde.Stop();
    return result;
}
