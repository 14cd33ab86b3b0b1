// The window's frame: drawing the policy's view, its timer and wake-ups, drops, and the ways the
// window closes (each of them a question for the policy, which ends the program when it may).
#include "CheckMD5.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSessionManager>

#include "PathBytes.h"
#include "RowModel.h"
#include "SessionEnd.h"
#include "SettingsFile.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

void ShowBar(QWidget* control, int value, int maximum) {
    auto* bar = static_cast<QProgressBar*>(control);
    bar->setRange(0, maximum);
    bar->setValue(value);
}

}  // namespace

TWindowPolicy::TSettings TMD5FormQt::ProgramSettings() {
    return {QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(),
            {},
            std::make_shared<TSettingsFile>()};
}

TMD5FormQt::TMD5FormQt(TWindowPolicy::TSettings settings, QWidget* parent)
    : QWidget(parent), policy_(*this, std::move(settings)) {
    buildWindow();
    setUpLists();
    setUpMenus();
    setUpKeys();
    setUpDialogs();

    fadeOut_ = new QPropertyAnimation(this, "windowOpacity", this);
    fadeOut_->setDuration(WindowDescription().fadeMilliseconds);
    fadeOut_->setEndValue(0.0);
    connect(fadeOut_, &QPropertyAnimation::finished, this, &TMD5FormQt::leave);

    frameTimer_.setInterval(WindowDescription().frameMilliseconds);
    connect(&frameTimer_, &QTimer::timeout, this, &TMD5FormQt::frame);
    // The program has this one window: the system's requests to end reach it.
    connect(new TSessionEnd(this), &TSessionEnd::requested, this, &TMD5FormQt::SessionEndRequested);
#ifndef QT_NO_SESSIONMANAGER
    // The session manager says the session is about to end: no run is to hold that up.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &TMD5FormQt::SessionEndRequested);
#endif
    showView(policy_.view());
}

TMD5FormQt::~TMD5FormQt() = default;

// ---- drawing what the policy says

void TMD5FormQt::showView(const TWindowView& view) {
    for (const TControlDescription& described : Controls()) {
        if (described.role == TRole::Button) {
            control(described.control)->setEnabled(view.enabled[std::size_t(described.command)]);
        }
    }
    for (QMenu* menu : menus_) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            const std::size_t command = std::size_t(action->data().toInt());
            action->setEnabled(view.enabled[command]);
            if (action->isCheckable()) action->setChecked(view.checked[command]);
        }
    }
    auto* calculate = static_cast<QPushButton*>(control(TControl::CalculateBtn));
    calculate->setText(Q(view.calculateText));
    calculate->setToolTip(Q(view.calculateToolTip));
    calculate->setAccessibleDescription(calculate->toolTip());
    // A screen reader hears a panel's name, and what it shows as its description.
    QLabel* status = panels_[0];
    status->setText(Q(view.statusText));
    status->setAccessibleDescription(status->text());
    QLabel* figures = panels_[PanelCount - 1];
    figures->setText(Q(view.figuresText));
    figures->setToolTip(Q(view.figuresToolTip));
    figures->setAccessibleDescription(view.figuresToolTip.empty() ? figures->text()
                                                                  : figures->toolTip());
    ShowBar(control(TControl::CurrentProgressBar), view.currentBar, view.currentBarMaximum);
    ShowBar(control(TControl::AllProgressBar), view.allBar, view.allBarMaximum);
    if (view.busyCursor != busyCursorShown_) {
        if (view.busyCursor) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
        busyCursorShown_ = view.busyCursor;
    }
    showSelection(TList::Files, view.selectedFiles);
    showSelection(TList::Results, view.selectedResults);
}

void TMD5FormQt::setFrameTimer(bool on) {
    if (on) {
        frameTimer_.start();
    } else {
        frameTimer_.stop();
    }
}

void TMD5FormQt::wake() {
    // From a worker: the frame is taken on this window's own thread.
    QMetaObject::invokeMethod(this, &TMD5FormQt::frame, Qt::QueuedConnection);
}

void TMD5FormQt::frame() {
    if (!ending_) policy_.frame();
}

// ---- what comes in from outside

void TMD5FormQt::AddPaths(const QStringList& paths) { policy_.addPaths(PathBytesOf(paths)); }

void TMD5FormQt::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) {
        event->acceptProposedAction();
    }
}

void TMD5FormQt::dropEvent(QDropEvent* event) {
    // The raw bytes, not QMimeData::urls(): those are decoded as UTF-8, and a name that is not
    // would arrive as another name.
    const QByteArray uriList = event->mimeData()->data(QStringLiteral("text/uri-list"));
    event->acceptProposedAction();
    if (!ending_) policy_.Dropped(uriList.toStdString());
}

// ---- closing

void TMD5FormQt::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    // The title bar's close, Alt+F4, the window manager: a close like the others, which the
    // policy answers (during a run with a question) and ends the program through endProgram().
    event->ignore();
    perform(TCommand::Close);
}

void TMD5FormQt::SessionEndRequested() {
    if (!ending_) policy_.SessionEnding();
}

void TMD5FormQt::endProgram() {
    if (ending_) return;
    ending_ = true;
    emit ending();
    frameTimer_.stop();
    if (busyCursorShown_) {
        QApplication::restoreOverrideCursor();
        busyCursorShown_ = false;
    }
    // Input is ignored while the window fades out; a window not shown has nothing to fade.
    setEnabled(false);
    fadeOut_->setStartValue(windowOpacity());
    if (isVisible()) {
        fadeOut_->start();
    } else {
        leave();
    }
}

void TMD5FormQt::leave() {
    close();
    // The program ends whatever other window (a message box, a question) is still open: exit()
    // rather than quit(), which such a window could refuse.
    QCoreApplication::exit(0);
}
