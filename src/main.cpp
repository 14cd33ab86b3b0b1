/*
 * Shows the form; QApplication comes first because Qt widgets require it.
 */
#include "CheckMD5.h"
#include <QApplication>
int main(int argc, char** argv) { QApplication app(argc, argv); TMD5Form f; f.show(); return app.exec(); }
