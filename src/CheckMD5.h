#pragma once
#include <QWidget>
class TMD5Form : public QWidget {
    Q_OBJECT
public:
    explicit TMD5Form(QWidget* parent = nullptr);
};
