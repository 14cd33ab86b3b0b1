#include <unistd.h>

#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "CheckMD5.h"
#include "CommandLine.h"
#include "Desktop.h"
#include "DisplayCheck.h"
#include "SingleInstance.h"

namespace {

// Paths as the window gets them from a file manager ("Open with", the desktop entry's %F) or a
// shell: relative ones are made whole here, since they may travel to a window started in another
// folder.
std::vector<std::string> AbsolutePaths(const std::vector<std::string>& arguments) {
    std::string folder;
    if (char* here = ::getcwd(nullptr, 0)) {
        folder = here;
        std::free(here);
    }
    std::vector<std::string> paths;
    for (const std::string& argument : arguments) {
        if (argument.empty()) continue;
        paths.push_back(argument.front() == '/' || folder.empty() ? argument
                                                                  : folder + '/' + argument);
    }
    return paths;
}

// For tests only: the window says on its standard output, a line each, every path it takes in,
// at its start and from later starts.
void PrintTakenForTests(const std::vector<std::string>& paths) {
    if (!qEnvironmentVariableIsSet("CHECKMD5_TEST_PRINT_TAKEN")) return;
    for (const std::string& path : paths) std::cout << path << '\n';
    std::cout.flush();
}

}  // namespace

int main(int argc, char* argv[]) {
    // Options (other than Qt's "-platform NAME") ask for the command line, which must work
    // where no display is: it never touches Qt.
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    if (!IsWindowStart(arguments)) {
        return RunCommandLineOnStandardStreams(arguments);
    }
    // Where Qt cannot open the window it aborts the process; a user reads one line instead.
    TDisplayProbe display(arguments);
    const std::string problem =
        CanShowWindow(arguments)
            ? display.problem()
            : "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)";
    if (!problem.empty()) {
        std::cerr << ProgramName << ": " << problem
                  << "; to check files without one: " << ProgramName << " -c FILE...\n";
        return 1;
    }
    QApplication application(argc, argv);
    display.release();
    QGuiApplication::setDesktopFileName(QStringLiteral(CHECKMD5_DESKTOP_ID));
    // What Qt left of the arguments once it took its own: the paths to list.
    const std::vector<std::string> paths = AbsolutePaths(CommandLineArguments(argc, argv));
    SpeakTheDesktopsLanguage(application);
    QApplication::setApplicationDisplayName(
        QString::fromStdString(Text(WindowDescription().title)));

    TMD5FormQt* window = nullptr;
    TSingleInstance instance(
        paths,
        [&window](std::vector<std::string> handedOver) {
            if (window == nullptr) return;
            PrintTakenForTests(handedOver);
            window->AddPathBytes(std::move(handedOver));
            window->raise();
            window->activateWindow();
        },
        &application);
    if (instance.handedOver()) return 0;

    TMD5FormQt MD5Form;
    window = &MD5Form;
    QObject::connect(&MD5Form, &TMD5FormQt::ending, &instance, &TSingleInstance::stopListening);
    MD5Form.show();
    PrintTakenForTests(paths);
    if (!paths.empty()) MD5Form.AddPathBytes(paths);
    return application.exec();
}
