/*
 * Makes a label act as a link for both mouse and screen reader, with activated() as the one signal
 * either way ends in. Mouse clicks reach it through the two event handlers; a screen reader
 * reaches it through TLinkAccessible, which Qt obtains from the factory LinkAccessible once
 * InstallAccessibility() has registered it.
 */
#include "LinkLabel.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

namespace {

class TLinkAccessible : public QAccessibleWidget {
public:
    explicit TLinkAccessible(TLinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction()) emit static_cast<TLinkLabel*>(widget())->activated();
    }
};

// Qt also offers the factory classes that are not links, so a null answer leaves those to Qt's
// other factories.
QAccessibleInterface* LinkAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("TLinkLabel") && object && object->isWidgetType()) {
        return new TLinkAccessible(static_cast<TLinkLabel*>(object));
    }
    return nullptr;
}

}  // namespace

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }

void TLinkLabel::InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(LinkAccessible);
        return true;
    }();
    (void)installed;
}

void TLinkLabel::mousePressEvent(QMouseEvent* event) {
    // Taken, so that the release comes here too (a plain label lets its parent have both).
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Released over the link, as a button counts a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Slots connected directly run here, before the base class sees the release, so they must
        // not delete the label outright.
        emit activated();
    }
    QLabel::mouseReleaseEvent(event);
}
