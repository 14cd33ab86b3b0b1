#include <QApplication>
#include <iostream>
#include <string_view>

#include "CheckMD5.h"
#include "CommandLine.h"
#include "Desktop.h"

int main(int argc, char* argv[]) {
    // Long options ask for the command line, which needs no display; Qt's own options take one
    // dash ("-platform offscreen") and still reach the window.
    if (argc > 1 && std::string_view(argv[1]).starts_with("--")) {
        return RunCommandLine(CommandLineArguments(argc, argv), std::cout, std::cerr);
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8(ApplicationTitle));
    TMD5Form MD5Form;
    MD5Form.show();
    return application.exec();
}
