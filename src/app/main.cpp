#include <QApplication>
#include <iostream>

#include "CheckMD5.h"
#include "CommandLine.h"
#include "Desktop.h"

int main(int argc, char* argv[]) {
    // Options (other than Qt's "-platform NAME") ask for the command line, which must work
    // where no display is: it never touches Qt.
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    if (!IsWindowStart(arguments)) {
        return RunCommandLineOnStandardStreams(arguments);
    }
    if (!CanShowWindow(arguments)) {
        std::cerr << ProgramName
                  << ": no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); "
                     "to check files without one: "
                  << ProgramName << " -c FILE...\n";
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8(ApplicationTitle));
    TMD5Form MD5Form;
    MD5Form.show();
    return application.exec();
}
