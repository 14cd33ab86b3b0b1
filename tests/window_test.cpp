// The Qt window as a user meets it: that it draws the window's description (controls, words, menus,
// keys, what a screen reader hears) in the desktop's language, forwards what the user does, and
// does Qt's own part: real dialogs, drops, the two lists side by side, the program's end, a second
// start. What the window decides is the policy's, tested in policy_test.
//
// The test speaks the language the program would speak in its environment; CHECKMD5_TEST_LANGUAGE
// ("zh" or "en", set by CTest beside LANG) says which that should be.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <functional>
#include <memory>

#include "CheckMD5.h"
#include "Desktop.h"
#include "SettingsFile.h"
#include "SingleInstance.h"

namespace {

QString T(TTextId id, std::initializer_list<std::string_view> arguments = {}) {
    return QString::fromStdString(Text(id, arguments));
}
QString Q(const std::string& text) { return QString::fromStdString(text); }

// A modal window is driven from a timer once it shows. A file dialog is driven only once it is
// also the active window, as a user would wait for it: until then its name box has no focus, and
// typing a name adds to the dialog's remembered selection instead of replacing it. A message box
// only needs its button, active or not.
template <class Modal>
void whenModalShows(std::function<void(Modal*)> act) {
    // Named, so that a test's cleanup can stop the ones still waiting.
    auto* poll = new QTimer(qApp);
    poll->setObjectName(QStringLiteral("modalPoll"));
    QElapsedTimer deadline;
    deadline.start();
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, act] {
        auto* modal = qobject_cast<Modal*>(QApplication::activeModalWidget());
        const bool ready =
            modal && (modal->isActiveWindow() || !std::is_same_v<Modal, QFileDialog>);
        if (!ready && deadline.elapsed() < 10000) return;
        poll->stop();
        poll->deleteLater();
        if (modal) {
            act(modal);
        } else if (QWidget* other = QApplication::activeModalWidget()) {
            other->close();  // not the one expected: the test fails, but does not hang on it
        }
    });
    poll->start(10);
}

QLineEdit* nameBox(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Types into the dialog's file-name box and presses Enter, as a user would.
void typeAndConfirm(QFileDialog* dialog, const QString& typed) {
    QLineEdit* name = nameBox(dialog);
    QVERIFY(name);
    name->setText(typed);
    QTest::keyClick(name, Qt::Key_Return);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString md5Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The application's event loop, run as main() runs it, until something ends it; a bound ends a
// loop that nothing ends, with -1.
int execUntilQuit() {
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    bound.start(10000);
    return QApplication::exec();
}

// Whether the process has a handler of its own for the signal, as /proc tells: then its window is
// up.
bool catchesSignal(qint64 pid, int number) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (number - 1)) & 1;
        }
    }
    return false;
}

// The row at height y of the list's visible part.
int rowAt(QListView* list, int y) { return list->indexAt(QPoint(1, y)).row(); }

// Turns the wheel away from the user: up the list.
void wheelUp(QListView* list, int notches) {
    const QPointF at(10, 10);
    QWheelEvent event(at, list->viewport()->mapToGlobal(at), {}, QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &event);
}

QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
    if (!found) qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return found;
}

// The offscreen platform cannot fade a window out, and says so at each step of the fade.
QtMessageHandler testLog = nullptr;
void QuietAboutFading(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("does not support setting window opacity"))) return;
    testLog(type, context, message);
}

// The language the environment asks for, as CTest sets it beside LANG.
std::optional<TLanguage> expectedLanguage() {
    const QByteArray expected = qgetenv("CHECKMD5_TEST_LANGUAGE");
    for (std::size_t i = 0; i < LanguageCount; ++i) {
        if (expected == LanguageFileSuffix(TLanguage(i))) return TLanguage(i);
    }
    return std::nullopt;
}

// A variable of this process's environment, set for a while.
class TEnvironmentVariable {
public:
    TEnvironmentVariable(const char* name, const QByteArray& value)
        : name_(name), was_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~TEnvironmentVariable() {
        if (wasSet_) {
            qputenv(name_, was_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    QByteArray was_;
    bool wasSet_;
};

// A program started as a user starts it, offscreen, on its own display name, runtime folder and
// settings.
QProcessEnvironment programEnvironment(const QString& runtime, const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("XDG_CONFIG_HOME", runtime);
    environment.insert("DISPLAY", display);
    return environment;
}

}  // namespace

// Stands in for the desktop's browser.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit TUrlCatcher(QUrl* caught) : caught_(caught) {}
public slots:
    void open(const QUrl& url) { *caught_ = url; }

private:
    QUrl* caught_;
};

class TMD5FormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TMD5FormQt> form;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QTemporaryDir> config;  // the window's settings

    template <class Widget = QWidget>
    Widget* get(TControl which) const {
        auto* widget = qobject_cast<Widget*>(
            form->findChild<QWidget*>(QLatin1String(ControlDescription(which).name)));
        if (!widget) qFatal("no control named %s", ControlDescription(which).name);
        return widget;
    }
    QListView* files() const { return get<QListView>(TControl::NeedCheckFileList); }
    QListView* results() const { return get<QListView>(TControl::FileResultList); }
    QLabel* panel(int number) const {
        return form->findChild<QLabel*>(QStringLiteral("Panel%1").arg(number));
    }
    QString status() const { return panel(1)->text(); }
    QString figures() const { return panel(3)->text(); }
    QMenu* menuOf(TControl list) const {
        return form->findChild<QMenu*>(QLatin1String(ControlDescription(list).name) + "Menu");
    }
    QAction* action(TControl list, TCommand command) const {
        for (QAction* row : menuOf(list)->actions()) {
            if (!row->isSeparator() && row->data().toInt() == int(command)) return row;
        }
        qFatal("no menu row for command %d", int(command));
    }
    static QStringList lines(QListView* list) {
        QStringList texts;
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            texts << list->model()->index(i, 0).data().toString();
        }
        return texts;
    }
    static QList<int> selected(QListView* list) {
        QList<int> rows;
        for (const QModelIndex& index : list->selectionModel()->selectedIndexes()) {
            rows << index.row();
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // '1' for each enabled button, in the order Add, Delete, Clear, Calculate, Save, Quit.
    QString buttonStates() const {
        QString states;
        for (std::size_t i = 0; i < ButtonCount; ++i) {
            states += get(ButtonFor(TCommand(i))->control)->isEnabled() ? '1' : '0';
        }
        return states;
    }

    QString makeFile(const QString& name, const QByteArray& contents) const {
        const QString path = dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
            qFatal("cannot write the fixture %s", qPrintable(path));
        }
        return path;
    }

    // Mostly holes: read at memory speed, yet long enough to act in the middle of a run.
    QStringList bigFiles() const {
        QStringList paths;
        for (const char* name : {"big1", "big2"}) {
            paths << makeFile(name, "");
            if (!QFile::resize(paths.back(), qint64(1) << 30)) qFatal("no room for a big file");
        }
        return paths;
    }

    void click(TControl button) { QTest::mouseClick(get(button), Qt::LeftButton); }

    void clickLine(QListView* list, int row, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys,
                          list->visualRect(list->model()->index(row, 0)).center());
    }

    // Clicks Calculate and waits for the run to end, as the user waits for 计算完毕.
    void calculate() {
        click(TControl::CalculateBtn);
        QTRY_VERIFY_WITH_TIMEOUT(!form->Calculating(), 30000);
    }

    // Starts a run over big files, and waits until it has a result to show.
    void startLongRun() {
        makeFile("small", "small");
        addDirectly(QStringList{dir->filePath("small")} + bigFiles());
        click(TControl::CalculateBtn);
        QTRY_COMPARE(lines(results()).size(), 1);
        QVERIFY(form->Calculating());
    }

    // With Calculate, which stops a run: a key would need the window active again after a box.
    void stopRun() {
        if (!form->Calculating()) return;
        click(TControl::CalculateBtn);
        QTRY_VERIFY(!form->Calculating());
    }

    // Adds files through the real open dialog: every name is chosen at once from the temp folder.
    void addFiles(const QStringList& names) {
        QString typed;
        for (const QString& name : names) typed += QLatin1Char('"') + name + QStringLiteral("\" ");
        auto done = std::make_shared<bool>(false);
        whenModalShows<QFileDialog>([this, typed, done](QFileDialog* dialog) {
            dialog->setDirectory(dir->path());
            typeAndConfirm(dialog, typed.trimmed());
            *done = true;
        });
        click(TControl::AddBtn);
        QTRY_VERIFY(*done && !QApplication::activeModalWidget());
        QTRY_VERIFY(!form->policy().Adding());
    }

    // Paths from elsewhere than the dialog (the command line, a second start), as they come in.
    void addDirectly(const QStringList& paths) {
        form->AddPaths(paths);
        QTRY_VERIFY(!form->policy().Adding());
    }

    void cancelAdd() {
        auto done = std::make_shared<bool>(false);
        whenModalShows<QFileDialog>([done](QFileDialog* dialog) {
            dialog->reject();
            *done = true;
        });
        click(TControl::AddBtn);
        QTRY_VERIFY(*done && !QApplication::activeModalWidget());
        // A cancelled dialog ends an add of nothing, which still runs its course.
        QTRY_VERIFY(!form->policy().Adding());
    }

    // Saves through the real save dialog; returns the name the dialog proposed.
    QString saveAs(const QString& typed) {
        auto proposed = std::make_shared<QString>();
        auto done = std::make_shared<bool>(false);
        whenModalShows<QFileDialog>([proposed, typed, done](QFileDialog* dialog) {
            *proposed = nameBox(dialog)->text();
            typeAndConfirm(dialog, typed);
            *done = true;
        });
        click(TControl::SaveBtn);
        [&] { QTRY_VERIFY(*done && !QApplication::activeModalWidget()); }();
        return *proposed;
    }

    // The next message box to show: recorded, then answered with its default button.
    struct TBoxSeen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        bool shown = false;
    };
    static std::shared_ptr<TBoxSeen> seeNextBox(
        QMessageBox::StandardButton answer = QMessageBox::Ok) {
        auto seen = std::make_shared<TBoxSeen>();
        whenModalShows<QMessageBox>([seen, answer](QMessageBox* box) {
            *seen = {box->windowTitle(), box->text(), box->icon(), {}, true};
            for (QAbstractButton* button : box->buttons()) seen->buttons << button->text();
            if (QAbstractButton* pressed = box->button(answer)) pressed->click();
        });
        return seen;
    }
    TBoxSeen clickExpectingBox(TControl button) {
        const auto seen = seeNextBox();
        click(button);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(seen->shown, 30000); }();
        return *seen;
    }

private slots:
    void initTestCase() { testLog = qInstallMessageHandler(QuietAboutFading); }

    // The program's own settings, but each test's window keeps its settings in a file of its own.
    TWindowPolicy::TSettings settingsIn(const QString& file) const {
        TWindowPolicy::TSettings settings = TMD5FormQt::ProgramSettings();
        settings.store = std::make_shared<TSettingsFile>(file);
        return settings;
    }

    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // Not among the test's files, which the dialogs list.
        config = std::make_unique<QTemporaryDir>();
        form = std::make_unique<TMD5FormQt>(settingsIn(config->filePath("settings.ini")));
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() {
        for (QTimer* poll : qApp->findChildren<QTimer*>(QStringLiteral("modalPoll"))) delete poll;
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        form.reset();
        dir.reset();
        config.reset();
    }

    // ---- the window as its description says

    void controlsFromTheDescription_data() {
        QTest::addColumn<int>("which");
        for (const TControlDescription& described : Controls())
            QTest::newRow(described.name) << int(described.control);
    }

    void controlsFromTheDescription() {
        QFETCH(int, which);
        const TControlDescription& described = ControlDescription(TControl(which));
        QWidget* shown = get(described.control);
        QCOMPARE(shown->geometry(), QRect(described.place.left, described.place.top,
                                          described.place.width, described.place.height));
        QCOMPARE(shown->toolTip(), Q(ToolTipOf(described)));
        if (auto* label = qobject_cast<QLabel*>(shown); label && described.role == TRole::Label) {
            QCOMPARE(label->text(), Q(CaptionOf(described)));
        }
        if (auto* button = qobject_cast<QPushButton*>(shown)) {
            QCOMPARE(button->text(), Q(CaptionOf(described)));
            QVERIFY(button->icon().isNull());
        }
        QAccessibleInterface* heard = accessible(shown);
        QCOMPARE(heard->text(QAccessible::Name), Q(AccessibleNameOf(described)));
        QCOMPARE(heard->text(QAccessible::Description), Q(AccessibleDescriptionOf(described)));
        const QAccessible::Role roles[] = {QAccessible::Graphic,     QAccessible::Link,
                                           QAccessible::StaticText,  QAccessible::List,
                                           QAccessible::ProgressBar, QAccessible::Button,
                                           QAccessible::StatusBar};
        if (described.role != TRole::Picture) QCOMPARE(heard->role(), roles[int(described.role)]);
        QCOMPARE(shown->focusPolicy() != Qt::NoFocus, described.tabOrder > 0);
    }

    void windowAtStart() {
        const TWindowDescription& window = WindowDescription();
        QCOMPARE(form->windowTitle(), T(window.title));
        QCOMPARE(form->size(), QSize(window.clientWidth, window.clientHeight));
        QCOMPARE(form->minimumSize(), form->size());
        QVERIFY(form->maximumWidth() > window.clientWidth);
        QVERIFY(form->maximumHeight() > window.clientHeight);
        QCOMPARE(form->font().pixelSize(), window.fontPixels);
        QCOMPARE(form->font().families().value(0), QString(window.fontFamilies[0]));
        QVERIFY(!form->windowIcon().isNull());
        QCOMPARE(get<QLabel>(TControl::MD5Bg)->pixmap().size(),
                 QSize(window.backgroundWidth, window.backgroundHeight));
        QCOMPARE(get<QLabel>(TControl::MD5Logo)->pixmap().size(), QSize(131, 90));

        QCOMPARE(buttonStates(), QString("100001"));
        for (QListView* list : {files(), results()}) {
            QCOMPARE(list->model()->rowCount(), 0);
            QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
            QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
        }
        for (TControl bar : {TControl::CurrentProgressBar, TControl::AllProgressBar}) {
            QCOMPARE(get<QProgressBar>(bar)->value(), 0);
            QCOMPARE(get<QProgressBar>(bar)->maximum(), 100);
        }

        // The status bar's panels: their widths, names and texts.
        const QString texts[] = {T(TTextId::Ready), T(TTextId::MakerPanel), T(TTextId::Welcome)};
        for (int i = 0; i < int(PanelCount); ++i) {
            const TPanelDescription& described = StatusPanels()[std::size_t(i)];
            QLabel* shown = panel(i + 1);
            QVERIFY(shown);
            if (described.width > 0) QCOMPARE(shown->width(), described.width);
            QCOMPARE(shown->text(), texts[i]);
            QCOMPARE(accessible(shown)->text(QAccessible::Name), T(described.accessibleName));
            QCOMPARE(accessible(shown)->text(QAccessible::Description), texts[i]);
        }

        // Tab goes through the lists and the buttons in the description's order.
        QStringList expected, tabOrder;
        std::vector<const TControlDescription*> stops;
        for (const TControlDescription& described : Controls()) {
            if (described.tabOrder > 0) stops.push_back(&described);
        }
        std::sort(stops.begin(), stops.end(),
                  [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
        for (const TControlDescription* stop : stops) expected << stop->name;
        QWidget* widget = get(stops.front()->control);
        do {
            if (expected.contains(widget->objectName())) tabOrder << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != get(stops.front()->control));
        QCOMPARE(tabOrder, expected);
    }

    // The window grows from its first size and no smaller; the controls follow their anchors, at
    // any scale (CTest runs this at QT_SCALE_FACTOR=2 too, where each device-independent pixel is
    // two of the screen's).
    void largerWindowLaysOutItsControls_data() {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("shown");
        const QSize first(WindowDescription().clientWidth, WindowDescription().clientHeight);
        QTest::newRow("first size") << first << first;
        QTest::newRow("wider and taller") << QSize(1600, 900) << QSize(1600, 900);
        QTest::newRow("taller only") << QSize(first.width(), 800) << QSize(first.width(), 800);
        QTest::newRow("smaller") << QSize(400, 300) << first;
    }

    void largerWindowLaysOutItsControls() {
        QFETCH(QSize, asked);
        QFETCH(QSize, shown);
        const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                ? qgetenv("QT_SCALE_FACTOR").toDouble()
                                : 1.0;
        QCOMPARE(form->devicePixelRatio(), scale);
        form->resize(asked);
        QTRY_COMPARE(form->size(), shown);
        for (const TControlDescription& described : Controls()) {
            const TRect at = PlaceIn(described, shown.width(), shown.height());
            const QRect expected(at.left, at.top, at.width, at.height);
            QCOMPARE(get(described.control)->geometry(), expected);
            const QRect onScreen(get(described.control)->mapTo(form.get(), QPoint(0, 0)) * scale,
                                 get(described.control)->size() * scale);
            QCOMPARE(onScreen, QRect(expected.topLeft() * scale, expected.size() * scale));
        }
        // The background's banner runs to the right edge.
        const QImage drawn = form->grab().toImage();
        const int right = shown.width() - 1;
        QCOMPARE(drawn.pixelColor(int(right * scale), int(40 * scale)).rgb(),
                 QImage(QStringLiteral(":/background.gif"))
                     .pixelColor(WindowDescription().backgroundWidth - 1, 40)
                     .rgb());
    }

    // Widened, the window shows a SHA-512 digest whole beside its file.
    void widenedWindowShowsWholeDigests() {
        form->resize(1600, 700);
        makeFile("a", "a");
        addDirectly({dir->filePath("a")});
        action(TControl::NeedCheckFileList, CommandFor(TAlgorithm::Sha512))->trigger();
        calculate();
        const QString digest = lines(results()).value(0);
        QVERIFY2(digest.startsWith(QStringLiteral("SHA512 ")) && digest.size() == 7 + 128,
                 qPrintable(digest));
        const QRect row = results()->visualRect(results()->model()->index(0, 0));
        QVERIFY2(results()->fontMetrics().horizontalAdvance(digest) + 8 <= row.width(),
                 qPrintable(QStringLiteral("%1 wide").arg(row.width())));
    }

    // What the window remembers comes back at the next start: the algorithm, the size and place,
    // the folder files were added from; in the user's settings file, under XDG_CONFIG_HOME
    // (CTest gives each run a folder of its own).
    void settingsComeBackAtTheNextStart() {
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        if (configHome.isEmpty()) QSKIP("no XDG_CONFIG_HOME of the test's own");
        const QString file = QFile::decodeName(configHome) + "/Orlix/CheckMD5.ini";
        QFile::remove(file);
        form.reset();
        const auto start = [&] {
            form = std::make_unique<TMD5FormQt>();
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        };
        start();
        action(TControl::NeedCheckFileList, CommandFor(TAlgorithm::Sha256))->trigger();
        makeFile("a", "a");
        addFiles({"a"});
        // Within the offscreen screen's 800 by 600.
        form->setGeometry(30, 20, 740, 560);
        QTRY_COMPARE(form->size(), QSize(740, 560));
        form->close();
        QTRY_VERIFY(!form->isVisible());
        form.reset();
        QVERIFY2(QFile::exists(file), qPrintable(file));

        start();
        QCOMPARE(form->geometry(), QRect(30, 20, 740, 560));
        QVERIFY(action(TControl::NeedCheckFileList, CommandFor(TAlgorithm::Sha256))->isChecked());
        auto folder = std::make_shared<QString>();
        whenModalShows<QFileDialog>([folder](QFileDialog* dialog) {
            *folder = dialog->directory().absolutePath();
            dialog->reject();
        });
        click(TControl::AddBtn);
        QTRY_VERIFY(!folder->isEmpty());
        QCOMPARE(*folder, QDir(dir->path()).absolutePath());
        QFile::remove(file);
    }

    // Every fixed text of a label, a button or a status panel fits its control at 96 DPI in the
    // window's own font, in every language.
    void fixedTextsFitTheirControls() {
        QStringList tooWide;
        const auto check = [&](QWidget* shown, TTextId id, int room) {
            for (std::size_t language = 0; language < LanguageCount; ++language) {
                const QString text = QString::fromStdString(TextIn(TLanguage(language), id));
                const int width = QFontMetrics(shown->font()).horizontalAdvance(text);
                if (width > room) {
                    tooWide << QStringLiteral("%1 \"%2\": %3 > %4")
                                   .arg(shown->objectName(), text)
                                   .arg(width)
                                   .arg(room);
                }
            }
        };
        for (const TControlDescription& described : Controls()) {
            QWidget* shown = get(described.control);
            if (described.role == TRole::Label) check(shown, described.text, described.place.width);
            if (described.role == TRole::Button) {
                // A button's caption has the style's margin and frame on both sides.
                const QStyle* style = shown->style();
                const int room = described.place.width -
                                 style->pixelMetric(QStyle::PM_ButtonMargin) -
                                 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
                check(shown, described.text, room);
                if (described.command == TCommand::Calculate)
                    check(shown, TTextId::StopButton, room);
            }
        }
        // What the first panel says between runs and adds, and the other two's fixed texts.
        const std::vector<TTextId> panelTexts[] = {
            {TTextId::Ready, TTextId::Calculating, TTextId::Finished, TTextId::Stopped,
             TTextId::AddingFiles},
            {TTextId::MakerPanel},
            {TTextId::Welcome, TTextId::ClipboardMatchesFile, TTextId::ClipboardDiffersFromFile,
             TTextId::ClipboardMatchesListed, TTextId::ClipboardDiffersFromListed}};
        for (int i = 0; i < int(PanelCount); ++i) {
            QLabel* shown = panel(i + 1);
            // A framed label indents its text by half an x.
            const int room = shown->contentsRect().width() - 2 * shown->margin() -
                             QFontMetrics(shown->font()).horizontalAdvance('x') / 2;
            for (const TTextId id : panelTexts[i]) check(shown, id, room);
        }
        QVERIFY2(tooWide.isEmpty(), qPrintable(tooWide.join('\n')));
    }

    // English on an English desktop, Simplified or Traditional Chinese on a Chinese one,
    // Simplified where none is set; Qt's own words (a box's buttons, a file dialog's) alike.
    void speaksTheDesktopsLanguage() {
        const std::optional<TLanguage> expected = expectedLanguage();
        if (!expected) QSKIP("CHECKMD5_TEST_LANGUAGE does not say which language to expect");
        QCOMPARE(CurrentLanguage(), *expected);
        const bool english = *expected == TLanguage::en;
        QCOMPARE(form->windowTitle(),
                 QString::fromStdString(TextIn(*expected, TTextId::WindowTitle)));
        QCOMPARE(get<QPushButton>(TControl::AddBtn)->text(),
                 QString::fromStdString(TextIn(*expected, TTextId::AddButton)));
        QCOMPARE(status(), QString::fromStdString(TextIn(*expected, TTextId::Ready)));

        const bool qtTranslated = QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                                "/qtbase_" + LanguageFileSuffix(*expected) + ".qm");
        if (!english && !qtTranslated) QSKIP("Qt's translation is not installed");
        QMessageBox box(QMessageBox::Question, "t", "x", QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(),
                 english ? QString("&Yes") : QString("是(&Y)"));
        auto buttons = std::make_shared<QStringList>();
        whenModalShows<QFileDialog>([buttons](QFileDialog* dialog) {
            for (auto* button : dialog->findChildren<QPushButton*>()) *buttons << button->text();
            dialog->reject();
        });
        click(TControl::AddBtn);
        QTRY_VERIFY(!buttons->isEmpty() && !QApplication::activeModalWidget());
        QVERIFY2(buttons->contains(english ? "Cancel" : "取消"), qPrintable(buttons->join(',')));
    }

    // What a screen reader finds beyond each control's name: the lists' rows with their texts
    // and tooltips, the bars' values, the logo as a link it can follow.
    void screenReaderHearsRowsBarsAndTheLogo() {
        const QString a = makeFile("a", "a");
        QVERIFY(QDir(dir->path()).mkpath("guide"));
        for (std::size_t language = 0; language < LanguageCount; ++language) {
            makeFile(QStringLiteral("guide/index.%1.html")
                         .arg(QLatin1String(LanguageFileSuffix(TLanguage(language)))),
                     "<p>how to</p>");
        }
        form.reset();  // one window at a time watches the termination signals
        form = std::make_unique<TMD5FormQt>(
            TWindowPolicy::TSettings{QFile::encodeName(dir->path()).toStdString(), {}, nullptr});
        form->show();
        addDirectly({a, dir->filePath("gone")});
        calculate();

        for (QListView* list : {files(), results()}) {
            QAccessibleInterface* heard = accessible(list);
            QStringList rows, descriptions;
            for (int i = 0; i < heard->childCount(); ++i) {
                rows << heard->child(i)->text(QAccessible::Name);
                descriptions << heard->child(i)->text(QAccessible::Description);
            }
            QCOMPARE(rows, lines(list));
            for (int i = 0; i < list->model()->rowCount(); ++i) {
                QCOMPARE(descriptions[i],
                         list->model()->index(i, 0).data(Qt::ToolTipRole).toString());
            }
        }
        QCOMPARE(accessible(files())->child(0)->text(QAccessible::Description), a);

        QAccessibleInterface* bar = accessible(get(TControl::AllProgressBar));
        QVERIFY(bar->valueInterface());
        QCOMPARE(bar->valueInterface()->currentValue().toInt(),
                 get<QProgressBar>(TControl::AllProgressBar)->value());
        QVERIFY(bar->valueInterface()->currentValue().toInt() > 0);

        QAccessibleInterface* logo = accessible(get(TControl::MD5Logo));
        QCOMPARE(logo->role(), QAccessible::Link);
        QVERIFY(logo->actionInterface());
        QVERIFY(logo->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        QUrl opened;
        TUrlCatcher catcher(&opened);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        logo->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        const QUrl page = QUrl::fromLocalFile(
            dir->filePath(QStringLiteral("guide/index.%1.html")
                              .arg(QLatin1String(LanguageFileSuffix(CurrentLanguage())))));
        QCOMPARE(opened, page);
        // A click does the same; a pointing hand says it can be clicked.
        opened.clear();
        QTest::mouseClick(get(TControl::MD5Logo), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(opened, page);
        QCOMPARE(get(TControl::MD5Logo)->cursor().shape(), Qt::PointingHandCursor);
    }

    // ---- menus and keys: the description's rows and keys, greyed and refused as the policy says

    void menusFollowThePolicy_data() {
        QTest::addColumn<int>("list");
        QTest::newRow("the file list") << int(TControl::NeedCheckFileList);
        QTest::newRow("the result list") << int(TControl::FileResultList);
    }

    void menusFollowThePolicy() {
        QFETCH(int, list);
        const TControl which = TControl(list);
        QMenu* menu = menuOf(which);
        QVERIFY(menu);
        const std::span<const TMenuRow> rows = MenuOf(which);
        QCOMPARE(menu->actions().size(), qsizetype(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QAction* shown = menu->actions()[qsizetype(i)];
            QCOMPARE(shown->isSeparator(),
                     rows[i].command == TCommand::Count && rows[i].submenu.empty());
            if (shown->isSeparator()) continue;
            QCOMPARE(shown->text(), QString::fromStdString(MenuTextOf(rows[i])));
            // The submenu holds its rows, each with its own words.
            QCOMPARE(shown->menu() != nullptr, !rows[i].submenu.empty());
            if (QMenu* submenu = shown->menu()) {
                QCOMPARE(submenu->actions().size(), qsizetype(rows[i].submenu.size()));
                for (std::size_t j = 0; j < rows[i].submenu.size(); ++j) {
                    QCOMPARE(submenu->actions()[qsizetype(j)]->text(),
                             QString::fromStdString(MenuTextOf(rows[i].submenu[j])));
                }
            }
            const char* key = MenuKeyOf(which, rows[i].command);
            QCOMPARE(shown->shortcut(), key ? QKeySequence(QLatin1String(key)) : QKeySequence());
        }
        const auto greyedAsThePolicySays = [&] {
            for (QAction* shown : menu->actions()) {
                if (shown->isSeparator() || shown->menu()) continue;
                QCOMPARE(shown->isEnabled(),
                         form->policy().enabled(TCommand(shown->data().toInt())));
            }
        };
        greyedAsThePolicySays();  // nothing listed
        const QString a = makeFile("a", "a");
        addDirectly({a, makeFile("b", "b")});
        greyedAsThePolicySays();  // listed, nothing selected
        calculate();
        greyedAsThePolicySays();  // the run's last row selected
        QVERIFY(menu->actions().first()->isEnabled());

        // A right click on a row selects it and pops its list's menu up; a row gives its command.
        QListView* shown = static_cast<QListView*>(get(which));
        clickLine(shown, 0);
        const QPoint at = shown->visualRect(shown->model()->index(0, 0)).center();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at,
                                     shown->viewport()->mapToGlobal(at));
        QApplication::sendEvent(shown->viewport(), &rightClick);
        QTRY_COMPARE(QApplication::activePopupWidget(), menu);
        greyedAsThePolicySays();
        menu->close();
        const TCommand copy =
            which == TControl::NeedCheckFileList ? TCommand::CopyPath : TCommand::CopyChecksumLine;
        action(which, copy)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 which == TControl::NeedCheckFileList ? a : md5Of("a") + "  " + a);
        if (which == TControl::NeedCheckFileList) {
            // The algorithm rows: one of them marked, the one chosen last.
            action(which, CommandFor(TAlgorithm::Sha256))->trigger();
            QVERIFY(action(which, CommandFor(TAlgorithm::Sha256))->isChecked());
            QVERIFY(!action(which, CommandFor(TAlgorithm::Md5))->isChecked());
            greyedAsThePolicySays();
            QCOMPARE(form->policy().algorithm(), TAlgorithm::Sha256);
        }
    }

    // Each key in each state: where the policy takes the command, the key gives it; where not,
    // nothing happens. Ctrl+C copies what the focused list holds.
    void keysGiveTheirCommandsOnlyWhileEnabled_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("focus");  // the control that has the focus
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("effect");
        // Outside the lists: a button that may have the focus then.
        const int window = int(TControl::QuitBtn);
        const int windowDuringARun = int(TControl::CalculateBtn);
        const int fileList = int(TControl::NeedCheckFileList);
        const int resultList = int(TControl::FileResultList);
        const struct {
            const char* name;
            const char* key;
            int focus;
            const char* state;
            const char* effect;
        } cases[] = {
            {"Ctrl+O adds", "Ctrl+O", window, "empty", "OpenDialog"},
            {"Ctrl+O during a run", "Ctrl+O", windowDuringARun, "running", "nothing"},
            {"F5 calculates", "F5", fileList, "listed", "run"},
            {"F5 with nothing listed", "F5", window, "empty", "nothing"},
            {"Ctrl+S saves", "Ctrl+S", resultList, "calculated", "SaveDialog"},
            {"Ctrl+S with nothing listed", "Ctrl+S", window, "empty", "nothing"},
            {"Delete deletes", "Delete", fileList, "calculated", "fewerRows"},
            {"Delete during a run", "Delete", fileList, "running", "nothing"},
            {"Esc stops a run", "Esc", resultList, "running", "stopped"},
            {"Esc when nothing runs", "Esc", window, "calculated", "nothing"},
            {"Ctrl+V compares, anywhere", "Ctrl+V", resultList, "listed", "pasted"},
            {"Ctrl+V during a run", "Ctrl+V", fileList, "running", "nothing"},
            {"Ctrl+C in the file list", "Ctrl+C", fileList, "calculated", "path"},
            {"Ctrl+C in the result list", "Ctrl+C", resultList, "calculated", "digest"},
            {"Ctrl+C outside the lists", "Ctrl+C", window, "calculated", "nothing"},
            {"Ctrl+C with nothing listed", "Ctrl+C", fileList, "empty", "nothing"},
            {"Ctrl+A in a list", "Ctrl+A", resultList, "calculated", "all"},
            {"Ctrl+A outside the lists", "Ctrl+A", window, "calculated", "nothing"},
            {"Ctrl+Q closes", "Ctrl+Q", fileList, "calculated", "closed"},
            {"Ctrl+Q during a run asks", "Ctrl+Q", windowDuringARun, "running", "question"},
        };
        for (const auto& row : cases) {
            QTest::newRow(row.name)
                << QString(row.key) << row.focus << QString(row.state) << QString(row.effect);
        }
    }

    void keysGiveTheirCommandsOnlyWhileEnabled() {
        QFETCH(QString, key);
        QFETCH(int, focus);
        QFETCH(QString, state);
        QFETCH(QString, effect);
        const QString a = makeFile("a", "a");
        if (state == "running") {
            startLongRun();
        } else if (state != "empty") {
            addDirectly({a, makeFile("b", "b")});
            if (state == "calculated") calculate();
            clickLine(files(), 0);
        }
        QGuiApplication::clipboard()->setText(md5Of("b"));
        get(TControl(focus))->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), get(TControl(focus)));
        // What a user sees of the window, but for a run's progress.
        const auto seen = [this] {
            QWidget* modal = QApplication::activeModalWidget();
            return QStringList{QGuiApplication::clipboard()->text(),
                               QString::number(files()->model()->rowCount()),
                               QString::number(selected(files()).size()),
                               modal ? modal->objectName() + modal->metaObject()->className() : "",
                               form->isVisible() ? "shown" : "hidden",
                               form->Calculating() ? "running" : "idle",
                               form->Calculating() ? "" : figures()};
        };
        const QStringList before = seen();
        const std::shared_ptr<TBoxSeen> question =
            effect == "question" ? seeNextBox(QMessageBox::No) : nullptr;

        QTest::keySequence(form.get(), QKeySequence(key));

        if (effect == "nothing") {
            QTest::qWait(100);
            QCOMPARE(seen(), before);
        } else if (effect == "OpenDialog" || effect == "SaveDialog") {
            QTRY_VERIFY(QApplication::activeModalWidget());
            QCOMPARE(QApplication::activeModalWidget()->objectName(), effect);
            QApplication::activeModalWidget()->close();
        } else if (effect == "run") {
            QTRY_COMPARE(status(), T(TTextId::Finished));
        } else if (effect == "fewerRows") {
            QCOMPARE(lines(files()).size(), 1);
            QCOMPARE(lines(results()).size(), 1);
        } else if (effect == "stopped") {
            QTRY_COMPARE(status(), T(TTextId::Stopped));
        } else if (effect == "pasted") {
            QCOMPARE(form->policy().row(TList::Files, 0).tone, TRowTone::Awaiting);
        } else if (effect == "path") {
            QCOMPARE(QGuiApplication::clipboard()->text(), a);
        } else if (effect == "digest") {
            QCOMPARE(QGuiApplication::clipboard()->text(), md5Of("a"));
        } else if (effect == "all") {
            QCOMPARE(selected(files()), QList<int>({0, 1}));
            QCOMPARE(selected(results()), QList<int>({0, 1}));
        } else if (effect == "closed") {
            QTRY_VERIFY(!form->isVisible());
        } else if (effect == "question") {
            QTRY_VERIFY(question->shown);
            QCOMPARE(question->text, T(TTextId::CloseQuestion));
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QVERIFY(form->Calculating());  // no: the run goes on
        }
        stopRun();
    }

    // ---- adding, running, saving through Qt's own dialogs

    void addThroughDialog() {
        const QString a = makeFile("a.bin", "a");
        const QString b = makeFile("b.bin", "b");

        cancelAdd();
        QCOMPARE(buttonStates(), QString("100001"));
        QCOMPARE(status(), T(TTextId::Ready));

        addFiles({"b.bin", "a.bin"});
        QCOMPARE(lines(files()), QStringList({b, a}));
        QCOMPARE(buttonStates(), QString("111111"));
        QCOMPARE(status(), T(TTextId::FilesToCalculate, {"2"}));
        QCOMPARE(results()->model()->rowCount(), 0);

        auto* dialog = form->findChild<QFileDialog*>("OpenDialog");
        QCOMPARE(dialog->windowTitle(), T(TTextId::OpenTitle));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(dialog->nameFilters().size(), 2);
        QCOMPARE(dialog->nameFilters()[0], T(TTextId::AllFilesFilter) + " (*)");
        QCOMPARE(dialog->selectedFiles().value(0), b);  // offered again next time

        // A cancelled dialog still rewrites the count and enables the four buttons.
        calculate();
        QCOMPARE(status(), T(TTextId::Finished));
        cancelAdd();
        QCOMPARE(status(), T(TTextId::FilesToCalculate, {"2"}));
        QCOMPARE(buttonStates(), QString("111111"));
    }

    void runThroughWindow() {
        const QByteArray chunkAndOne(128 * 1024 + 1, 'x');
        makeFile("empty", "");
        makeFile("chunk+1", chunkAndOne);
        makeFile("gone", "soon deleted");
        addFiles({"empty", "chunk+1", "gone"});
        QFile::remove(dir->filePath("gone"));

        click(TControl::CalculateBtn);
        QCOMPARE(buttonStates(), QString("000100"));
        QCOMPARE(get<QPushButton>(TControl::CalculateBtn)->text(), T(TTextId::StopButton));
        QCOMPARE(status(), T(TTextId::Calculating));
        QVERIFY(QApplication::overrideCursor());
        QTRY_VERIFY(!form->Calculating());
        QCOMPARE(get<QPushButton>(TControl::CalculateBtn)->text(), T(TTextId::CalculateButton));

        QCOMPARE(lines(results()),
                 QStringList({md5Of(""), md5Of(chunkAndOne), T(TTextId::ResultMissing)}));
        QCOMPARE(get<QProgressBar>(TControl::CurrentProgressBar)->value(), 100);
        auto* all = get<QProgressBar>(TControl::AllProgressBar);
        QCOMPARE(all->value(), all->maximum());
        QCOMPARE(status(), T(TTextId::Finished));
        QCOMPARE(buttonStates(), QString("111111"));
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(selected(files()), QList<int>({2}));
        QCOMPARE(selected(results()), QList<int>({2}));
    }

    void nameThatIsNotUtf8() {
        // 啊你.txt in GBK, as archives made on Chinese Windows carry it.
        const QByteArray name = "\xB0\xA1\xC4\xE3.txt";
        const QByteArray path = QFile::encodeName(dir->path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "gbk", 3), 3);
        ::close(fd);
        // The name as Qt hands it over (a dialog, the command line): decoded, its bytes lost.
        addDirectly({QFile::decodeName(path)});
        QCOMPARE(lines(files()), QStringList({dir->path() + "/\\xB0\\xA1\\xC4\\xE3.txt"}));
        calculate();
        QCOMPARE(lines(results()), QStringList({md5Of("gbk")}));

        saveAs(dir->filePath("out.txt"));
        QCOMPARE(readAll(dir->filePath("out.txt")),
                 md5Of("gbk").toLatin1() + " --- " + path + "\r\n");
        ::unlink(path.constData());  // a name QDir could not remove
    }

    // The save dialog opens beside the listed files, and the name follows the type the user picks;
    // the check file it writes passes md5sum -c.
    void saveDialogStartsBesideTheFilesAndFollowsTheType() {
        QVERIFY(QDir(dir->path()).mkpath("sub/deeper"));
        makeFile("sub/a b.txt", "spaced");
        makeFile("sub/deeper/深.bin", "deep");
        addDirectly({dir->filePath("sub/a b.txt"), dir->filePath("sub/deeper/深.bin")});
        calculate();

        struct TSeen {
            QString folder, proposed, renamed, title;
            QStringList filters;
        };
        auto seen = std::make_shared<TSeen>();
        whenModalShows<QFileDialog>([seen](QFileDialog* dialog) {
            *seen = {dialog->directory().absolutePath(),
                     nameBox(dialog)->text(),
                     {},
                     dialog->windowTitle(),
                     dialog->nameFilters()};
            // The user picks the second type from the dialog's list.
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Down);
            seen->renamed = nameBox(dialog)->text();
            QTest::keyClick(nameBox(dialog), Qt::Key_Return);
        });
        click(TControl::SaveBtn);
        QTRY_VERIFY(!seen->title.isEmpty() && !QApplication::activeModalWidget());
        QCOMPARE(seen->title, T(TTextId::SaveTitle));
        QCOMPARE(seen->filters.size(), 2);
        QCOMPARE(seen->folder, dir->filePath("sub"));
        QCOMPARE(seen->proposed, QStringLiteral("OrlixMD5.txt"));
        QCOMPARE(seen->renamed, QStringLiteral("OrlixMD5.md5"));

        QProcess md5sum;
        QProcessEnvironment english = QProcessEnvironment::systemEnvironment();
        english.insert("LC_ALL", "C.UTF-8");  // md5sum's own words, whatever the test's language
        md5sum.setProcessEnvironment(english);
        md5sum.setWorkingDirectory(dir->filePath("sub"));
        md5sum.start("md5sum", {"-c", seen->renamed});
        QVERIFY(md5sum.waitForFinished());
        QCOMPARE(md5sum.exitCode(), 0);
        QCOMPARE(md5sum.readAllStandardOutput().count("OK"), 2);
    }

    // A name typed without an extension takes the chosen type's, as on Windows; one typed with
    // any extension is kept.
    void saveAddsTheTypesExtensionAndCancelWritesNothing() {
        makeFile("a", "a");
        addFiles({"a"});
        calculate();

        saveAs(dir->filePath("results"));
        QCOMPARE(readAll(dir->filePath("results.txt")),
                 md5Of("a").toLatin1() + " --- " + QFile::encodeName(dir->filePath("a")) + "\r\n");
        QVERIFY(!QFile::exists(dir->filePath("results")));
        // The same name again: replaced, no question.
        QCOMPARE(saveAs(dir->filePath("results.txt")), QString("results.txt"));
        QVERIFY(!QApplication::activeModalWidget());
        saveAs(dir->filePath("results.v2"));
        QVERIFY(QFile::exists(dir->filePath("results.v2")));

        // The check file's type chosen, then a bare name typed.
        auto saved = std::make_shared<bool>(false);
        whenModalShows<QFileDialog>([this, saved](QFileDialog* dialog) {
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Down);
            typeAndConfirm(dialog, dir->filePath("saved"));
            *saved = true;
        });
        click(TControl::SaveBtn);
        QTRY_VERIFY(*saved && !QApplication::activeModalWidget());
        QCOMPARE(readAll(dir->filePath("saved.md5")), md5Of("a").toLatin1() + "  a\n");
        QVERIFY(!QFile::exists(dir->filePath("saved")));

        const QString existing = makeFile("keep.txt", "old contents");
        auto done = std::make_shared<bool>(false);
        whenModalShows<QFileDialog>([existing, done](QFileDialog* dialog) {
            dialog->selectFile(existing);
            dialog->reject();
            *done = true;
        });
        click(TControl::SaveBtn);
        QTRY_VERIFY(*done && !QApplication::activeModalWidget());
        QCOMPARE(readAll(existing), QByteArray("old contents"));
    }

    void saveErrorShownAndOldFileKept() {
        makeFile("a", "a");
        addFiles({"a"});
        calculate();
        const QString target = makeFile("results.txt", "old");

        // A file-size limit holds for root too; with SIGXFSZ ignored, the write past it fails.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit oldLimit{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        rlimit limit = oldLimit;
        limit.rlim_cur = 10;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const auto seen = seeNextBox();
        saveAs(target);
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);

        QTRY_VERIFY(seen->shown);
        QCOMPARE(seen->title, T(TTextId::WindowTitle));
        QCOMPARE(seen->icon, QMessageBox::Critical);
        QVERIFY2(seen->text.contains(target), qPrintable(seen->text));
        QCOMPARE(readAll(target), QByteArray("old"));
    }

    void checkFileImportedThroughTheMenu() {
        makeFile("a", "a");
        makeFile("b", "b");
        makeFile("sums.md5", (md5Of("a") + "  a\n" + md5Of("b") + "  b\n").toLatin1());

        auto done = std::make_shared<bool>(false);
        whenModalShows<QFileDialog>([this, done](QFileDialog* dialog) {
            typeAndConfirm(dialog, dir->filePath("sums.md5"));
            *done = true;
        });
        action(TControl::NeedCheckFileList, TCommand::ImportCheckFile)->trigger();
        QTRY_VERIFY(*done && !QApplication::activeModalWidget());
        QTRY_VERIFY(!form->policy().Adding());
        QCOMPARE(form->findChild<QFileDialog*>("ImportDialog")->windowTitle(),
                 T(TTextId::ImportTitle));
        QCOMPARE(lines(files()), QStringList({dir->filePath("a"), dir->filePath("b")}));

        const TBoxSeen verdict = clickExpectingBox(TControl::CalculateBtn);
        QCOMPARE(verdict.icon, QMessageBox::Information);
        QCOMPARE(lines(results()), QStringList({"✓ " + md5Of("a"), "✓ " + md5Of("b")}));
        const TColour matched = ToneColour(TRowTone::Matched);
        QCOMPARE(results()->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(matched.red, matched.green, matched.blue));
    }

    // Ctrl+N after a check file is opened: the files of its folder it does not name come in as
    // new rows, marked and coloured as such, and a run digests them.
    void newFilesOfACheckFilesFolderAreListed() {
        makeFile("a", "a");
        makeFile("new", "new");
        makeFile("sums.md5", (md5Of("a") + "  a\n").toLatin1());
        addDirectly({dir->filePath("sums.md5")});
        QCOMPARE(lines(files()), QStringList({dir->filePath("a")}));

        QAction* listNew = action(TControl::NeedCheckFileList, TCommand::ListNewFiles);
        QCOMPARE(listNew->text(), T(TTextId::ListNewFilesAction));
        QCOMPARE(listNew->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        QVERIFY(listNew->isCheckable() && !listNew->isChecked());
        QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(listNew->isChecked());
        QTRY_COMPARE(lines(files()),
                     QStringList({dir->filePath("a"), "✚ " + dir->filePath("new")}));
        const TColour added = ToneColour(TRowTone::New);
        QCOMPARE(files()->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(added.red, added.green, added.blue));

        clickExpectingBox(TControl::CalculateBtn);
        QCOMPARE(lines(results()), QStringList({"✓ " + md5Of("a"), "✚ " + md5Of("new")}));
    }

    // ---- ways in: drops and second starts

    // A file manager's drop: the uri-list's bytes as it sends them, one name not UTF-8.
    void dropBringsFilesAndFolders() {
        const QByteArray gbkName = "\xD6\xD0\xCE\xC4.txt";  // 中文.txt in GBK
        const QByteArray gbkPath = QFile::encodeName(dir->path()) + '/' + gbkName;
        const int fd = ::open(gbkPath.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(QDir(dir->path()).mkpath("folder/inner"));
        const QString inner = makeFile("folder/inner/x", "x");
        QMimeData mime;
        mime.setData("text/uri-list", "file://" + QUrl::toPercentEncoding(dir->path(), "/") +
                                          "/%D6%D0%CE%C4.txt\r\nfile://" +
                                          QUrl::toPercentEncoding(dir->path(), "/") +
                                          "/folder\r\n");
        const QPoint at(100, 200);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        QTRY_VERIFY(!form->policy().Adding());
        QCOMPARE(lines(files()), QStringList({dir->path() + "/\\xD6\\xD0\\xCE\\xC4.txt", inner}));
        QCOMPARE(form->policy().session().entries()[0].path, gbkPath.toStdString());
        ::unlink(gbkPath.constData());
    }

    // A second start on the same display hands its paths to the window that is open there, made
    // whole from its folder; on another display it opens a window of its own.
    void secondStart_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("paths");
        QTest::addColumn<bool>("handsOver");
        // As many paths as a file manager hands over when a user selects a whole folder's files.
        QTest::newRow("same display, 10,002 paths") << ":71" << 10002 << true;
        QTest::newRow("same display, named with its screen") << ":71.0" << 2 << true;
        QTest::newRow("another display") << ":72" << 2 << false;
    }

    void secondStart() {
        QFETCH(QString, display);
        QFETCH(int, paths);
        QFETCH(bool, handsOver);
        const TEnvironmentVariable runtime("XDG_RUNTIME_DIR", QFile::encodeName(dir->path()));
        const TEnvironmentVariable shownOn("DISPLAY", ":71");
        std::vector<std::string> received;
        TSingleInstance first(
            {}, [&](std::vector<std::string> handed) { received = handed; }, nullptr);
        QVERIFY(!first.handedOver());

        QProcess second;
        second.setWorkingDirectory(dir->path());
        second.setProcessEnvironment(programEnvironment(dir->path(), display));
        QStringList arguments{"relative.txt", "/an/absolute path"};
        for (int i = 0; i < paths - 2; ++i) arguments << QString("file %1.bin").arg(i);
        second.start(QStringLiteral(CHECKMD5_PROGRAM), arguments);
        if (handsOver) {
            QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
            QCOMPARE(second.exitCode(), 0);
            QTRY_COMPARE(received.size(), std::size_t(paths));
            QCOMPARE(Q(received[0]), dir->path() + "/relative.txt");
            QCOMPARE(received[1], std::string("/an/absolute path"));
            if (paths > 2) {
                QCOMPARE(Q(received.back()),
                         QStringLiteral("%1/file %2.bin").arg(dir->path()).arg(paths - 3));
            }
        } else {
            // Its own window is up: it has taken over the termination signals.
            QVERIFY(second.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(second.processId(), SIGTERM), 10000);
            QTest::qWait(200);
            QVERIFY(received.empty());
            QCOMPARE(second.state(), QProcess::Running);
            second.terminate();
            QVERIFY(second.waitForFinished(10000));
            QCOMPARE(second.exitCode(), 0);
        }
    }

    // Without a runtime folder of the user's own, the socket lives in the shared temporary folder,
    // where another user may have taken its name first: nothing is handed to them.
    void secondStartHandsNothingToAnotherUser() {
        if (::getuid() != 0) QSKIP("needs root, to listen as another user");
        const QByteArray socketPath = QFile::encodeName(dir->path()) + "/checkmd5-window-" +
                                      QByteArray::number(::getuid()) + "-:73";
        int report[2];
        QCOMPARE(::pipe2(report, O_CLOEXEC), 0);
        const pid_t squatter = ::fork();
        if (squatter == 0) {
            // Only system calls from here on: the parent has threads.
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
            if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0 ||
                ::listen(listener, 4) != 0) {
                ::_exit(2);
            }
            char taken = 0;
            pollfd waiting{listener, POLLIN, 0};
            while (::poll(&waiting, 1, 1500) > 0) {
                const int peer = ::accept(listener, nullptr, nullptr);
                char bytes[256];
                while (::read(peer, bytes, sizeof bytes) > 0) taken = 1;
                ::close(peer);
            }
            [[maybe_unused]] const ssize_t written = ::write(report[1], &taken, 1);
            ::_exit(0);
        }
        ::close(report[1]);
        QTRY_VERIFY(QFile::exists(QFile::decodeName(socketPath)));

        QProcess second;
        QProcessEnvironment environment = programEnvironment(dir->path(), ":73");
        environment.remove("XDG_RUNTIME_DIR");
        environment.insert("TMPDIR", dir->path());
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(CHECKMD5_PROGRAM), {dir->filePath("a")});
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(second.processId(), SIGTERM), 10000);
        second.terminate();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);

        char taken = 1;
        QCOMPARE(::read(report[0], &taken, 1), ssize_t(1));
        ::close(report[0]);
        int squatterStatus = 0;
        ::waitpid(squatter, &squatterStatus, 0);
        QCOMPARE(WEXITSTATUS(squatterStatus), 0);
        QCOMPARE(int(taken), 0);
    }

    // ---- the two lists side by side

    void severalRowsSelectedAlikeAndDeletedTogether() {
        QStringList paths;
        for (int i = 0; i < 5; ++i) paths << makeFile(QString::number(i), QByteArray::number(i));
        addDirectly(paths);
        calculate();
        clickLine(files(), 1);
        clickLine(files(), 3, Qt::ShiftModifier);
        QCOMPARE(selected(files()), QList<int>({1, 2, 3}));
        QCOMPARE(selected(results()), QList<int>({1, 2, 3}));
        clickLine(results(), 0, Qt::ControlModifier);
        QCOMPARE(selected(files()), QList<int>({0, 1, 2, 3}));
        QCOMPARE(selected(results()), QList<int>({0, 1, 2, 3}));

        click(TControl::DeleteBtn);
        QCOMPARE(lines(files()), QStringList({paths[4]}));
        QCOMPARE(lines(results()), QStringList({md5Of("4")}));
        QCOMPARE(selected(files()), QList<int>());
    }

    // Every visible row of the file list has its own result beside it: the row at the same
    // height in the result list shows the digest of that file's contents.
    void verifyPairsBesideEachOther(const QHash<QString, QString>& nameOfDigest) {
        QCOMPARE(files()->viewport()->height(), results()->viewport()->height());
        int pairs = 0;
        for (int y = 0; y < files()->viewport()->height(); ++y) {
            const QModelIndex file = files()->indexAt(QPoint(1, y));
            const QModelIndex result = results()->indexAt(QPoint(1, y));
            QCOMPARE(file.isValid(), result.isValid());
            if (!file.isValid()) continue;
            const QString name = nameOfDigest.value(result.data().toString());
            QVERIFY2(!name.isEmpty(), qPrintable(result.data().toString()));
            QVERIFY2(
                file.data().toString().endsWith('/' + name),
                qPrintable(QString("y %1: %2 beside %3").arg(y).arg(file.data().toString(), name)));
            ++pairs;
        }
        QVERIFY(pairs > 0);
    }

    void listsStayPaired() {
        // Deep enough that its path is far wider than the list; first, as the list takes every
        // row's size from the first.
        const QString deep = "a folder with a name long enough to fill the list on its own/" +
                             QString("and another one below it, just as long/").repeated(3);
        QVERIFY(QDir(dir->path()).mkpath(deep));
        QHash<QString, QString> nameOfDigest;
        QStringList paths;
        for (int i = 0; i < 46; ++i) {
            const QString name = QString("part_%1.dat").arg(i, 2, 10, QChar('0'));
            const QByteArray contents = name.toUtf8();
            nameOfDigest[md5Of(contents)] = name;
            paths << makeFile(i == 0 ? deep + name : name, contents);
        }
        addDirectly(paths);
        calculate();

        // As the run left them: at the end, the last file selected.
        QCOMPARE(rowAt(files(), files()->viewport()->height() - 2), 45);
        verifyPairsBesideEachOther(nameOfDigest);

        for (QListView* list : {files(), results()}) {
            QVERIFY(!list->horizontalScrollBar()->isVisible());
            QVERIFY(list->verticalScrollBar()->isVisible());
        }
        const QModelIndex longRow = files()->model()->index(0, 0);
        QCOMPARE(longRow.data(Qt::ToolTipRole).toString(), paths[0]);
        QVERIFY(files()->visualRect(longRow).width() <= files()->viewport()->width());
        QCOMPARE(files()->visualRect(longRow).height(),
                 results()->visualRect(results()->model()->index(0, 0)).height());
        QVERIFY(files()->visualRect(longRow).height() >= WindowDescription().rowHeight);

        // Back to the top by the result list's bar, then half a list down by keys.
        results()->verticalScrollBar()->setValue(0);
        QCOMPARE(rowAt(files(), 1), 0);
        verifyPairsBesideEachOther(nameOfDigest);
        clickLine(files(), 0);
        for (int i = 0; i < 30; ++i) QTest::keyClick(files(), Qt::Key_Down);
        QVERIFY(rowAt(results(), 1) > 0);
        verifyPairsBesideEachOther(nameOfDigest);
    }

    void scrollingOneListScrollsTheOther_data() {
        QTest::addColumn<bool>("fromResults");
        QTest::addColumn<bool>("byBar");
        QTest::addColumn<bool>("runFirst");
        QTest::newRow("file list, wheel") << false << false << true;
        QTest::newRow("result list, wheel") << true << false << true;
        QTest::newRow("result list, bar") << true << true << true;
        QTest::newRow("file list, bar, no results yet") << false << true << false;
    }

    void scrollingOneListScrollsTheOther() {
        QFETCH(bool, fromResults);
        QFETCH(bool, byBar);
        QFETCH(bool, runFirst);
        QStringList paths;
        for (int i = 0; i < 46; ++i) paths << makeFile(QString::number(i), QByteArray::number(i));
        addDirectly(paths);
        if (runFirst) calculate();
        QListView* moved = fromResults ? results() : files();
        QListView* other = fromResults ? files() : results();
        QTRY_VERIFY(moved->verticalScrollBar()->maximum() > 0);  // laid out

        const int firstBefore = rowAt(moved, 1);
        if (byBar) {
            moved->verticalScrollBar()->setValue(moved->verticalScrollBar()->maximum() / 2);
        } else {
            wheelUp(moved, 3);  // up, from the end of the list where the run left both
        }
        QVERIFY(rowAt(moved, 1) != firstBefore);
        QVERIFY(rowAt(moved, 1) > 0);
        QCOMPARE(other->verticalScrollBar()->maximum(), moved->verticalScrollBar()->maximum());
        QCOMPARE(other->verticalScrollBar()->value(), moved->verticalScrollBar()->value());
        if (runFirst) QCOMPARE(rowAt(other, 1), rowAt(moved, 1));
    }

    // ---- ending the program

    void eachCloseEndsTheProgram_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("the Quit button") << "button";
        QTest::newRow("the window's close (title bar, Alt+F4)") << "close";
        QTest::newRow("the session's end (SIGTERM)") << "SIGTERM";
    }

    void eachCloseEndsTheProgram() {
        QFETCH(QString, way);
        makeFile("a", "a");
        addFiles({"a"});
        calculate();
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        QElapsedTimer fade;
        fade.start();
        if (way == "button") {
            click(TControl::QuitBtn);
        } else if (way == "close") {
            QCloseEvent close;  // what the window system sends
            QApplication::sendEvent(form->windowHandle(), &close);
        } else {
            std::raise(SIGTERM);
        }
        QCOMPARE(execUntilQuit(), 0);
        QCOMPARE(quitting.size(), 1);
        QVERIFY(!form->isVisible());
        if (way != "SIGTERM")
            QVERIFY(fade.elapsed() >= WindowDescription().fadeMilliseconds * 9 / 10);
    }

    // Closing during a run asks, in Qt's own Yes and No; yes stops the run and ends the program.
    void closingDuringARunAsks() {
        startLongRun();
        const auto question = seeNextBox(QMessageBox::Yes);
        QCloseEvent close;
        QApplication::sendEvent(form->windowHandle(), &close);
        QTRY_VERIFY(question->shown);
        QCOMPARE(question->icon, QMessageBox::Question);
        QCOMPARE(question->text, T(TTextId::CloseQuestion));
        QCOMPARE(question->buttons.size(), 2);
        QCOMPARE(execUntilQuit(), 0);
        QVERIFY(!form->Calculating());
        QVERIFY(!form->isVisible());
        QVERIFY(!QApplication::overrideCursor());
    }

    // The run ends while the close question is up: the program ends as the user asked, the
    // question with it.
    void aRunEndingUnderTheCloseQuestionEndsTheProgram() {
        makeFile("a", "a");
        addDirectly({dir->filePath("a")});
        click(TControl::CalculateBtn);
        QCloseEvent close;
        QApplication::sendEvent(form->windowHandle(), &close);
        // The run may be done already, but the window hears so only at its next frame.
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(question);
        QCOMPARE(question->text(), T(TTextId::CloseQuestion));
        QCOMPARE(execUntilQuit(), 0);
        QVERIFY(!form->Calculating());
        QVERIFY(!form->isVisible());
        QCOMPARE(status(), T(TTextId::Finished));
    }

    // The session's end stops a run without asking, and the program ends even with a box open.
    void sessionEndStopsTheRunAndQuits() {
        startLongRun();
        QCloseEvent close;
        QApplication::sendEvent(form->windowHandle(), &close);
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));

        std::raise(SIGTERM);
        QCOMPARE(execUntilQuit(), 0);
        QVERIFY(!form->Calculating());
        QVERIFY(!form->isVisible());
        QCOMPARE(status(), T(TTextId::Stopped));
        QVERIFY(!QApplication::overrideCursor());
    }

    void programEndsOnTerminationSignal_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM, a logout") << int(SIGTERM);
        QTest::newRow("SIGHUP, its terminal gone") << int(SIGHUP);
        QTest::newRow("SIGINT, Ctrl+C") << int(SIGINT);
    }

    void programEndsOnTerminationSignal() {
        QFETCH(int, number);
        QProcess program;
        // A folder of its own to meet other windows in: none of the user's is to take it over.
        program.setProcessEnvironment(programEnvironment(dir->path(), ":74"));
        program.setWorkingDirectory(dir->path());
        program.start(QStringLiteral(CHECKMD5_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        // Sent before the program handles it, the signal would kill it: wait until it does.
        QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(program.processId(), number), 10000);

        ::kill(pid_t(program.processId()), number);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    // A display that names no X server: one line and status 1, not Qt's abort.
    void displayThatCannotBeOpened() {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("XDG_SESSION_TYPE");
        environment.insert("DISPLAY", ":99999");
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(CHECKMD5_PROGRAM), {});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QByteArray error = program.readAllStandardError();
        QCOMPARE(error.count('\n'), 1);
        QVERIFY2(error.startsWith("CheckMD5: ") && error.contains(":99999"), error.constData());
    }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    // The language the program itself would choose here.
    SpeakTheDesktopsLanguage(application);
    QApplication::setQuitOnLastWindowClosed(false);
    TMD5FormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
