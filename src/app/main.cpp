#include <QApplication>

#include "CheckMD5.h"
#include "Desktop.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8(ApplicationTitle));
    TMD5Form MD5Form;
    MD5Form.show();
    return application.exec();
}
