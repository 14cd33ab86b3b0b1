/*
 * Constructs the window through QWidget, whose parent, when given, owns and deletes it.
 */
#include "CheckMD5.h"
TMD5Form::TMD5Form(QWidget* parent) : QWidget(parent) {}
