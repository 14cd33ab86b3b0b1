// The window and its controls, made from the window's description: each control by its role, at
// its place, with its words for the eye and for a screen reader; the status bar's panels; the
// tab order. Nothing here is placed or worded by the face itself.
#include <QGuiApplication>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>

#include "CheckMD5.h"
#include "LinkLabel.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The pictures the description places; which picture is which is the face's resource.
const char* PictureOf(TControl control) {
    // Both pictures must have a role that MakeControl answers with a QLabel, since buildControls
    // casts to one wherever this returns a path.
    switch (control) {
        case TControl::MD5Bg: return ":/background.gif";
        case TControl::MD5Logo: return ":/logo.gif";
        default: return nullptr;
    }
}

// The parent given here owns the new widget, so nobody deletes it by hand.
QWidget* MakeControl(const TControlDescription& described, QWidget* parent) {
    switch (described.role) {
        case TRole::Picture:
        case TRole::Label: {
            auto* label = new QLabel(parent);
            label->setText(Q(CaptionOf(described)));
            return label;
        }
        case TRole::Link: return new TLinkLabel(parent);
        case TRole::List: return new QListView(parent);
        case TRole::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            // A starting state only: showView sets the range again from the maximum in the
            // policy's view.
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            return bar;
        }
        case TRole::Button: {
            auto* button = new QPushButton(Q(CaptionOf(described)), parent);
            // Enter presses the button that has the focus, as Space does.
            button->setAutoDefault(true);
            return button;
        }
        case TRole::StatusBar: {
            auto* bar = new QStatusBar(parent);
            bar->setSizeGripEnabled(false);
            bar->setContentsMargins(0, 0, 0, 0);
            return bar;
        }
    }
    // Reached only by a role that has no case above; the caller still gets a widget and never
    // null.
    return new QWidget(parent);
}

}  // namespace

// The order matters: buildControls fills controls_, from which the status bar and the tab order
// then take their widgets, and placeWindow comes last because it relies on the size and the
// minimum size set here.
void TMD5FormQt::buildWindow() {
    const TWindowDescription& window = WindowDescription();
    setWindowTitle(Q(Text(window.title)));
    // The layout is drawn for its first size, which is also its smallest.
    setMinimumSize(window.clientWidth, window.clientHeight);
    resize(minimumSize());
    QFont font;
    QStringList families;
    // The order of the families is the order of preference: Qt falls back to a later one where an
    // earlier one is not installed.
    for (const char* family : window.fontFamilies) families << QString::fromUtf8(family);
    font.setFamilies(families);
    font.setPixelSize(window.fontPixels);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
    setWindowIcon(QIcon(QStringLiteral(":/CheckMD5.png")));
    setAcceptDrops(true);
    buildControls();
    buildStatusBar();
    setTabOrder();
    placeWindow();
}

// Uses the place the policy remembers, fitted to the screens there are now; without one, the
// window is centred on the primary screen.
void TMD5FormQt::placeWindow() {
    std::vector<TRect> workAreas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const TRect place{area.x(), area.y(), area.width(), area.height()};
        // The primary screen's area goes to the front and the others keep their order: screens A,
        // B, C with B as primary give B, A, C.
        workAreas.insert(screen == primary ? workAreas.begin() : workAreas.end(), place);
    }
    const std::optional<TWindowPlace> remembered = policy_.rememberedPlace();
    if (!remembered) {
        // Moves the window so that its centre meets the area's: an area of 1920 by 1040 at 0,0 has
        // its centre at 959,519, a window of 600 by 400 at 299,199, so the window goes to 660,320.
        if (primary) move(primary->availableGeometry().center() - rect().center());
        return;
    }
    const TRect kept =
        KeptOnScreen({remembered->left, remembered->top, remembered->width, remembered->height},
                     workAreas, minimumWidth(), minimumHeight());
    setGeometry(kept.left, kept.top, kept.width, kept.height);
    // Set after the geometry, so that a window restored from maximised has the kept place to come
    // back to.
    if (remembered->maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

// The background stretched as the description says, and each control where its anchors put it.
void TMD5FormQt::layOut() {
    if (!control(TControl::MD5Bg)) return;  // resized before its controls are made
    const int width = std::max(this->width(), minimumWidth());
    const int height = std::max(this->height(), minimumHeight());
    for (const TControlDescription& described : Controls()) {
        const TRect at = PlaceIn(described, width, height);
        control(described.control)->setGeometry(at.left, at.top, at.width, at.height);
    }
    // Without a picture the controls are still placed. The pieces below are cut from background_,
    // not from the pixmap the label shows, so that repeated resizing does not stretch a picture
    // already stretched.
    if (background_.isNull()) return;
    const TWindowDescription& window = WindowDescription();
    // The pixmap grows by as many pixels as the window has over its first size: with a background
    // 620 wide for a client width of 600, a window 700 wide gets a pixmap of 720.
    QPixmap stretched(window.backgroundWidth + width - window.clientWidth,
                      window.backgroundHeight + height - window.clientHeight);
    // A new QPixmap holds undefined pixels until it is filled; the window's colour shows wherever
    // a piece is transparent or none is drawn.
    stretched.fill(palette().color(QPalette::Window));
    QPainter painter(&stretched);
    for (const TPicturePiece& piece : BackgroundPieces(width, height)) {
        painter.drawPixmap(
            QRect(piece.to.left, piece.to.top, piece.to.width, piece.to.height), background_,
            QRect(piece.from.left, piece.from.top, piece.from.width, piece.from.height));
    }
    // The painter has to let go of the pixmap before the label takes it.
    painter.end();
    static_cast<QLabel*>(control(TControl::MD5Bg))->setPixmap(stretched);
}

void TMD5FormQt::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
    placeChanged();
}

void TMD5FormQt::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeChanged();
}

// Tells the policy of the window's place after a move or a resize, in the form placeWindow reads
// back. geometry() and setGeometry() both leave out the window's frame, so the place does not
// drift from one start to the next.
void TMD5FormQt::placeChanged() {
    // Maximised, the window is remembered at the size it comes back to.
    const bool maximised = isMaximized();
    // A window of 800 by 600 maximised to 1920 by 1040 is reported as 800 by 600 with maximised
    // true. Full screen also reports the normal size, but is not itself recorded.
    const QRect normal = maximised || isFullScreen() ? normalGeometry() : geometry();
    // With no normal geometry known there is nothing to report, and the policy keeps what it was
    // last told.
    if (normal.isEmpty()) return;
    policy_.windowPlaced({normal.x(), normal.y(), normal.width(), normal.height(), maximised});
}

// Makes the widgets in the description's order, which is also their stacking order, and enters
// them in controls_, where control() finds them for the rest of the class.
void TMD5FormQt::buildControls() {
    TLinkLabel::InstallAccessibility();
    for (const TControlDescription& described : Controls()) {
        QWidget* made = MakeControl(described, this);
        made->setObjectName(QLatin1String(described.name));
        made->setGeometry(described.place.left, described.place.top, described.place.width,
                          described.place.height);
        if (const char* picture = PictureOf(described.control)) {
            auto* label = static_cast<QLabel*>(made);
            // The background is larger than its place: drawn unscaled from the top left, clipped.
            label->setPixmap(QPixmap(QLatin1String(picture)));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Kept unstretched as the source from which layOut draws at each size.
            if (described.control == TControl::MD5Bg) background_ = label->pixmap();
        }
        made->setToolTip(Q(ToolTipOf(described)));
        made->setAccessibleName(Q(AccessibleNameOf(described)));
        made->setAccessibleDescription(Q(AccessibleDescriptionOf(described)));
        // TCommand::Count stands for no command. Only buttons and links are connected; the command
        // is copied into the lambda, as the loop's reference is gone by the time of a click.
        if (described.command != TCommand::Count) {
            if (auto* button = qobject_cast<QPushButton*>(made)) {
                connect(button, &QPushButton::clicked, this,
                        [this, command = described.command] { perform(command); });
            } else if (auto* link = qobject_cast<TLinkLabel*>(made)) {
                connect(link, &TLinkLabel::activated, this,
                        [this, command = described.command] { perform(command); });
            }
        }
        // Until this is set for MD5Bg, layOut takes the controls as not yet made and returns.
        controls_[std::size_t(described.control)] = made;
    }
    // Later controls are drawn over earlier ones: the background goes under them all.
    control(TControl::MD5Bg)->lower();
}

// Needs the status bar from buildControls. The order of the panels carries meaning: showView
// writes the status text into the first and the figures into the last.
void TMD5FormQt::buildStatusBar() {
    auto* bar = static_cast<QStatusBar*>(control(TControl::MD5StatusBar));
    for (std::size_t i = 0; i < PanelCount; ++i) {
        const TPanelDescription& described = StatusPanels()[i];
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAccessibleName(Q(Text(described.accessibleName)));
        if (described.text != TTextId::None) {
            panel->setText(Q(Text(described.text)));
            panel->setAccessibleDescription(panel->text());
        }
        if (described.width > 0) {
            panel->setFixedWidth(described.width);
            bar->addWidget(panel);
        } else {
            // A panel without a width of its own takes the room the fixed ones leave; several such
            // panels would share it equally.
            bar->addWidget(panel, 1);
        }
        panels_[i] = panel;
    }
}

// A control with a tabOrder above zero is a stop for the Tab key. The others lose focus
// altogether, by mouse as well as by keyboard.
void TMD5FormQt::setTabOrder() {
    std::vector<const TControlDescription*> stops;
    for (const TControlDescription& described : Controls()) {
        if (described.tabOrder > 0) {
            stops.push_back(&described);
        } else {
            control(described.control)->setFocusPolicy(Qt::NoFocus);
        }
    }
    // std::sort does not keep the order of equals, so two controls with the same tabOrder could
    // come in either order; the numbers should differ.
    std::sort(stops.begin(), stops.end(),
              [](const TControlDescription* a, const TControlDescription* b) {
                  return a->tabOrder < b->tabOrder;
              });
    // Links neighbours in pairs: stops 1, 2, 3 give 1 to 2, then 2 to 3. With fewer than two stops
    // the loop does nothing.
    for (std::size_t i = 1; i < stops.size(); ++i) {
        // The class name is needed: this class's own setTabOrder, without parameters, hides the
        // one in QWidget.
        QWidget::setTabOrder(control(stops[i - 1]->control), control(stops[i]->control));
    }
}
