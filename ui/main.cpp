#include <QApplication>
#include <QMessageBox>

#include <cstdio>

#include "app_icon.h"
#include "command_line.h"
#include "config_home.h"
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
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.avistrel.Avistrel"));
    QApplication::setWindowIcon(AppIcon());

    // Before anything reads the settings. Going on in another folder would
    // show defaults and later save over nothing the operator can find.
    if (AsksForConfigHome(argc, argv)) {
        if (const QString problem = EnterConfigHome(); !problem.isEmpty()) {
            std::fprintf(stderr, "Avistrel: %s\n", qUtf8Printable(problem));
            QMessageBox::critical(nullptr, QStringLiteral("Avistrel"), problem);
            return 1;
        }
    }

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
