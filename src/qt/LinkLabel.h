// A picture that is a link (the logo): a pointing hand over it, activated by a left click
// released over it, and a link with a press action to a screen reader.
#pragma once

#include <QLabel>

class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLinkLabel(QWidget* parent);

    // Lets screen readers see these labels as links; once per program.
    static void InstallAccessibility();

signals:
    void activated();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
