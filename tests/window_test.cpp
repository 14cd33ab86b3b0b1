// The window as a user meets it: its elements, the list commands, a run, closing, and saving.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <functional>
#include <memory>

#include "CheckMD5.h"
#include "Desktop.h"
#include "SingleInstance.h"

namespace {

const char* const ButtonNames[] = {"AddBtn",       "DeleteBtn", "ClearBtn",
                                   "CalculateBtn", "SaveBtn",   "QuitBtn"};

QString title() { return QString::fromUtf8(FixedTexts().windowTitle); }

// A modal window is driven from a timer once it shows. A file dialog is driven only once it is
// also the active window, as a user would wait for it: until then its name box has no focus, and
// typing a name adds to the dialog's remembered selection instead of replacing it. A message box
// only needs its OK, active or not.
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

// Types into the dialog's file-name box and presses Enter, as a user would.
void typeAndConfirm(QFileDialog* dialog, const QString& typed) {
    auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameEdit);
    nameEdit->setText(typed);
    QTest::keyClick(nameEdit, Qt::Key_Return);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString md5Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The application's event loop, run as main() runs it, until something quits it; a bound ends a
// loop that nothing quits, with -1.
int execUntilQuit() {
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    bound.start(10000);
    return QApplication::exec();
}

// Whether the process has a handler of its own for the signal, as /proc tells.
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

    std::unique_ptr<TMD5Form> form;
    std::unique_ptr<QTemporaryDir> dir;

    template <class Widget>
    Widget* get(const char* name) const {
        auto* widget = form->findChild<Widget*>(QLatin1String(name));
        if (!widget) qFatal("no element named %s", name);
        return widget;
    }
    QListView* files() const { return get<QListView>("NeedCheckFileList"); }
    QListView* results() const { return get<QListView>("FileResultList"); }
    QString status() const { return get<QLabel>("StatusPanel")->text(); }
    QString figures() const { return get<QLabel>("WelcomePanel")->text(); }
    static QStringList lines(QListView* list) {
        QStringList texts;
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            texts << list->model()->index(i, 0).data().toString();
        }
        return texts;
    }
    static int selected(QListView* list) {
        const auto rows = list->selectionModel()->selectedIndexes();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    // '1' for each enabled button, in the order Add, Delete, Clear, Calculate, Save, Quit.
    QString buttonStates() const {
        QString states;
        for (const char* name : ButtonNames)
            states += get<QPushButton>(name)->isEnabled() ? '1' : '0';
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

    void click(const char* button) { QTest::mouseClick(get<QPushButton>(button), Qt::LeftButton); }

    void clickLine(QListView* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
    }

    // Clicks Calculate and waits for the run to end, as the user waits for 计算完毕.
    void calculate() {
        click("CalculateBtn");
        QTRY_VERIFY_WITH_TIMEOUT(!form->Calculating(), 30000);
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
        click("AddBtn");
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
        click("AddBtn");
        QTRY_VERIFY(*done && !QApplication::activeModalWidget());
    }

    // Saves through the real save dialog; returns the name the dialog proposed.
    QString saveAs(const QString& typed) {
        auto proposed = std::make_shared<QString>();
        auto done = std::make_shared<bool>(false);
        whenModalShows<QFileDialog>([proposed, typed, done](QFileDialog* dialog) {
            *proposed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            typeAndConfirm(dialog, typed);
            *done = true;
        });
        click("SaveBtn");
        [&] { QTRY_VERIFY(*done && !QApplication::activeModalWidget()); }();
        return *proposed;
    }

    // The next message box to show: recorded, then dismissed with OK.
    struct TBoxSeen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool shown = false;
    };
    static std::shared_ptr<TBoxSeen> seeNextBox() {
        auto seen = std::make_shared<TBoxSeen>();
        whenModalShows<QMessageBox>([seen](QMessageBox* box) {
            *seen = {box->windowTitle(), box->text(), box->icon(), true};
            box->accept();
        });
        return seen;
    }
    TBoxSeen clickExpectingBox(const char* button) {
        const auto seen = seeNextBox();
        click(button);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(seen->shown, 30000); }();
        return *seen;
    }

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        form = std::make_unique<TMD5Form>();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() {
        for (QTimer* poll : qApp->findChildren<QTimer*>(QStringLiteral("modalPoll"))) delete poll;
        form.reset();
        dir.reset();
    }

    void elementsInPlace_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("MD5Bg") << "MD5Bg" << QRect(0, 0, 688, 521) << "";
        QTest::newRow("MD5Logo") << "MD5Logo" << QRect(18, 3, 131, 90) << "";
        QTest::newRow("CheckFile") << "CheckFile" << QRect(18, 104, 72, 13) << "需校验的文件";
        QTest::newRow("Result") << "Result" << QRect(360, 104, 72, 13) << "文件校验结果";
        QTest::newRow("NeedCheckFileList") << "NeedCheckFileList" << QRect(18, 128, 327, 315) << "";
        QTest::newRow("FileResultList") << "FileResultList" << QRect(362, 128, 310, 315) << "";
        QTest::newRow("CurrentProgress")
            << "CurrentProgress" << QRect(23, 458, 60, 13) << "当前进度：";
        QTest::newRow("CurrentProgressBar")
            << "CurrentProgressBar" << QRect(87, 455, 178, 21) << "";
        QTest::newRow("AllProgress") << "AllProgress" << QRect(23, 489, 60, 13) << "整体进度：";
        QTest::newRow("AllProgressBar") << "AllProgressBar" << QRect(87, 487, 178, 21) << "";
        QTest::newRow("AddBtn") << "AddBtn" << QRect(310, 455, 65, 25) << "添加文件";
        QTest::newRow("DeleteBtn") << "DeleteBtn" << QRect(389, 455, 65, 25) << "删除文件";
        QTest::newRow("ClearBtn") << "ClearBtn" << QRect(468, 455, 65, 25) << "清空列表";
        QTest::newRow("CalculateBtn") << "CalculateBtn" << QRect(310, 487, 65, 25) << "计算";
        QTest::newRow("SaveBtn") << "SaveBtn" << QRect(389, 487, 65, 25) << "保存结果";
        QTest::newRow("QuitBtn") << "QuitBtn" << QRect(468, 487, 65, 25) << "退出";
        QTest::newRow("MD5StatusBar") << "MD5StatusBar" << QRect(0, 521, 688, 19) << "";
    }

    void elementsInPlace() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        auto* element = get<QWidget>(qPrintable(name));
        QCOMPARE(element->geometry(), geometry);
        if (auto* label = qobject_cast<QLabel*>(element); label && !text.isEmpty()) {
            QCOMPARE(label->text(), text);
        }
        if (auto* button = qobject_cast<QPushButton*>(element)) {
            QCOMPARE(button->text(), text);
            QVERIFY(button->icon().isNull());
        }
    }

    void windowAtStart() {
        QCOMPARE(form->windowTitle(), title());
        QCOMPARE(form->size(), QSize(688, 540));
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form->font().pixelSize(), 11);
        QVERIFY(!form->Calculating());

        QCOMPARE(buttonStates(), QString("100001"));
        QCOMPARE(files()->model()->rowCount(), 0);
        QCOMPARE(results()->model()->rowCount(), 0);
        QCOMPARE(files()->selectionMode(), QAbstractItemView::SingleSelection);
        for (const char* name : {"CurrentProgressBar", "AllProgressBar"}) {
            auto* bar = get<QProgressBar>(name);
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), 100);
            QCOMPARE(bar->value(), 0);
        }
        QCOMPARE(status(), QString("准备就绪"));
        QCOMPARE(get<QLabel>("StatusPanel")->width(), 200);
        QCOMPARE(get<QLabel>("MakerPanel")->width(), 260);
        QVERIFY(!get<QLabel>("MakerPanel")->text().isEmpty());
        QCOMPARE(get<QLabel>("WelcomePanel")->text(), QString("欢迎使用云杼 MD5校验工具！"));

        // The pictures load, and the background is the larger picture drawn unscaled.
        QCOMPARE(get<QLabel>("MD5Bg")->pixmap().size(), QSize(694, 531));
        QCOMPARE(get<QLabel>("MD5Logo")->pixmap().size(), QSize(131, 90));
        QVERIFY(!form->windowIcon().isNull());

        QStringList tabOrder;
        const QStringList named = {"NeedCheckFileList", "FileResultList", "AddBtn",  "DeleteBtn",
                                   "ClearBtn",          "CalculateBtn",   "SaveBtn", "QuitBtn"};
        QWidget* widget = files();
        do {
            if (named.contains(widget->objectName())) tabOrder << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != files());
        QCOMPARE(tabOrder, named);
    }

    void logoLinksHomePage() {
        auto* logo = get<QLabel>("MD5Logo");
        QCOMPARE(logo->toolTip(), QString("MD5校验工具"));
        QEnterEvent enter(QPointF(5, 5), QPointF(23, 8), QPointF(23, 8));
        QApplication::sendEvent(logo, &enter);
        QCOMPARE(logo->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(get<QListView>("NeedCheckFileList")->cursor().shape(), Qt::ArrowCursor);

        QUrl opened;
        TUrlCatcher catcher(&opened);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QTest::mouseClick(logo, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(opened, QUrl(QString::fromUtf8(FixedTexts().homePage)));
    }

    void addThroughDialog() {
        const QString a = makeFile("a.bin", "a");
        const QString b = makeFile("b.bin", "b");

        cancelAdd();
        QCOMPARE(buttonStates(), QString("100001"));
        QCOMPARE(status(), QString("准备就绪"));

        addFiles({"b.bin", "a.bin"});
        QCOMPARE(lines(files()), QStringList({b, a}));
        QCOMPARE(buttonStates(), QString("111111"));
        QCOMPARE(status(), QString("待计算的文件总数:2"));
        QCOMPARE(results()->model()->rowCount(), 0);

        auto* dialog = get<QFileDialog>("OpenDialog");
        QCOMPARE(dialog->windowTitle(), QString("请选择需要计算的文件"));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(dialog->nameFilters(),
                 QStringList({"所有文件 (*)", "MD5 校验文件 (*.md5 MD5SUMS md5sum.txt)"}));
        QCOMPARE(dialog->selectedFiles().value(0), b);  // offered again next time

        // A file listed already is not listed again, and the count says so.
        addFiles({"a.bin"});
        QCOMPARE(lines(files()), QStringList({b, a}));
        QCOMPARE(status(), QString("待计算的文件总数:2（1 个重复）"));

        // A cancelled dialog still rewrites the count and enables the four buttons.
        calculate();
        QCOMPARE(status(), QString("计算完毕"));
        cancelAdd();
        QCOMPARE(status(), QString("待计算的文件总数:2"));
        QCOMPARE(buttonStates(), QString("111111"));
    }

    void runThroughWindow() {
        const QByteArray chunkAndOne(128 * 1024 + 1, 'x');
        QByteArray sixAndAQuarter(6 * 128 * 1024 + 32 * 1024, '\0');
        for (int i = 0; i < sixAndAQuarter.size(); ++i) sixAndAQuarter[i] = char(i * 7);
        makeFile("empty", "");
        makeFile("chunk+1", chunkAndOne);
        makeFile("6.25 chunks", sixAndAQuarter);
        makeFile("gone", "soon deleted");
        addFiles({"empty", "chunk+1", "gone", "6.25 chunks"});
        QFile::remove(dir->filePath("gone"));

        click("CalculateBtn");
        QCOMPARE(buttonStates(), QString("000100"));
        QCOMPARE(get<QPushButton>("CalculateBtn")->text(), QString("停止"));
        QCOMPARE(status(), QString("正在计算，请稍候。"));
        QVERIFY(QApplication::overrideCursor());
        QTRY_VERIFY(!form->Calculating());
        QCOMPARE(get<QPushButton>("CalculateBtn")->text(), QString("计算"));

        QCOMPARE(lines(results()),
                 QStringList({md5Of(""), md5Of(chunkAndOne), "文件不存在", md5Of(sixAndAQuarter)}));
        QCOMPARE(get<QProgressBar>("CurrentProgressBar")->value(), 100);
        QCOMPARE(get<QProgressBar>("AllProgressBar")->value(), 4);
        QCOMPARE(get<QProgressBar>("AllProgressBar")->maximum(), 4);
        QCOMPARE(status(), QString("计算完毕"));
        QVERIFY2(figures().contains("用时"), qPrintable(figures()));
        QCOMPARE(buttonStates(), QString("111111"));
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(selected(files()), 3);
        QCOMPARE(selected(results()), 3);

        calculate();
        QCOMPARE(results()->model()->rowCount(), 4);

        // The figures of the last run stay until the list changes.
        makeFile("new", "new");
        addFiles({"new"});
        QCOMPARE(figures(), QString("欢迎使用云杼 MD5校验工具！"));
    }

    void runStopsOnEscapeAndRefusesToClose() {
        // A gigabyte of hole reads quickly, yet long enough to act in the middle of it.
        for (const char* name : {"big1", "big2"}) {
            const QString path = makeFile(name, "");
            QVERIFY(QFile::resize(path, qint64(1) << 30));
        }
        makeFile("small", "small");
        addFiles({"small", "big1", "big2"});
        click("CalculateBtn");
        QTRY_COMPARE(lines(results()).size(), 1);

        QVERIFY(!form->close());
        QVERIFY(form->isVisible());

        QTest::keyClick(form.get(), Qt::Key_Escape);
        QTRY_VERIFY(!form->Calculating());
        QCOMPARE(status(), QString("已停止"));
        QCOMPARE(lines(results()), QStringList({md5Of("small"), "未计算", "未计算"}));
        QCOMPARE(results()->model()->index(2, 0).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(0x80, 0x80, 0x80));
        QCOMPARE(buttonStates(), QString("111111"));
        QVERIFY(!QApplication::overrideCursor());
        const TBoxSeen box = clickExpectingBox("SaveBtn");
        QVERIFY2(box.text.contains("2"), qPrintable(box.text));

        QElapsedTimer fade;
        fade.start();
        click("QuitBtn");
        QVERIFY(form->isVisible());
        QTRY_VERIFY(!form->isVisible());
        QVERIFY(fade.elapsed() >= 450);
    }

    // ---- ending the program

    void quitEndsTheProgram_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("退出") << 0;
        QTest::newRow("the window's close (title bar, Alt+F4)") << 1;
        QTest::newRow("the session's end (SIGTERM)") << 2;
    }

    void quitEndsTheProgram() {
        QFETCH(int, way);
        makeFile("a", "a");
        addFiles({"a"});
        calculate();
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        if (way == 0) {
            click("QuitBtn");
        } else if (way == 1) {
            QCloseEvent close;  // what the window system sends
            QApplication::sendEvent(form->windowHandle(), &close);
        } else {
            std::raise(SIGTERM);
        }
        QCOMPARE(execUntilQuit(), 0);
        QCOMPARE(quitting.size(), 1);
        QVERIFY(!form->isVisible());
    }

    void sessionEndStopsTheRunAndQuits() {
        for (const char* name : {"big1", "big2"}) {
            QVERIFY(QFile::resize(makeFile(name, ""), qint64(1) << 30));
        }
        makeFile("small", "small");
        addFiles({"small", "big1", "big2"});
        click("CalculateBtn");
        QTRY_COMPARE(lines(results()).size(), 1);

        std::raise(SIGTERM);
        QCOMPARE(execUntilQuit(), 0);
        QVERIFY(!form->Calculating());
        QVERIFY(!form->isVisible());
        QCOMPARE(status(), QString("已停止"));
        QVERIFY(lines(results()).contains("未计算"));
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // A folder of its own to meet other windows in: none of the user's is to take it over.
        environment.insert("XDG_RUNTIME_DIR", dir->path());
        program.setProcessEnvironment(environment);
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

    // ---- the two lists side by side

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
        click("CalculateBtn");
        QTRY_COMPARE_WITH_TIMEOUT(status(), QString("计算完毕"), 30000);

        // As the run left them: at the end, the last file selected.
        QCOMPARE(rowAt(files(), files()->viewport()->height() - 2), 45);
        verifyPairsBesideEachOther(nameOfDigest);

        for (QListView* list : {files(), results()}) {
            QVERIFY(!list->horizontalScrollBar()->isVisible());
            QVERIFY(list->verticalScrollBar()->isVisible());
            QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
        }
        const QModelIndex longRow = files()->model()->index(0, 0);
        QCOMPARE(longRow.data(Qt::ToolTipRole).toString(), paths[0]);
        QVERIFY(files()->visualRect(longRow).width() <= files()->viewport()->width());
        QCOMPARE(files()->visualRect(longRow).height(),
                 results()->visualRect(results()->model()->index(0, 0)).height());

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

    // ---- ways in, keys and copying

    // A file manager's drop: the uri-list's bytes as it sends them, one name not UTF-8.
    void dropBringsFilesAndFolders() {
        const QByteArray gbkName = "\xD6\xD0\xCE\xC4.txt";  // 中文.txt in GBK
        const QByteArray gbkPath = QFile::encodeName(dir->path()) + '/' + gbkName;
        const int fd = ::open(gbkPath.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(QDir(dir->path()).mkpath("folder/inner"));
        const QString inner = makeFile("folder/inner/x", "x");
        auto* mime = new QMimeData;
        mime->setData("text/uri-list", "file://" + QUrl::toPercentEncoding(dir->path(), "/") +
                                           "/%D6%D0%CE%C4.txt\r\nfile://" +
                                           QUrl::toPercentEncoding(dir->path(), "/") +
                                           "/folder\r\n");
        const QPoint at(100, 200);
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        QTRY_VERIFY(!form->policy().Adding());
        QCOMPARE(lines(files()), QStringList({dir->path() + "/\\xD6\\xD0\\xCE\\xC4.txt", inner}));
        QCOMPARE(form->policy().session().entries()[0].path, gbkPath.toStdString());
        delete mime;
        ::unlink(gbkPath.constData());
    }

    // A second start hands its paths to the window that is open, made whole from its folder.
    void secondStartHandsItsPathsOver() {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir->path()));
        std::vector<std::string> received;
        TSingleInstance first(
            {}, [&](std::vector<std::string> paths) { received = paths; }, nullptr);
        QVERIFY(!first.handedOver());

        QProcess second;
        second.setWorkingDirectory(dir->path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(environment);
        // As many paths as a file manager hands over when a user selects a whole folder's files.
        QStringList arguments{"relative.txt", "/an/absolute path"};
        for (int i = 0; i < 10000; ++i) arguments << QString("file %1.bin").arg(i);
        second.start(QStringLiteral(CHECKMD5_PROGRAM), arguments);
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(received.size(), std::size_t(arguments.size()));
        QCOMPARE(QString::fromStdString(received[0]), dir->path() + "/relative.txt");
        QCOMPARE(received[1], std::string("/an/absolute path"));
        QCOMPARE(QString::fromStdString(received.back()), dir->path() + "/file 9999.bin");
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // Each button's key does what the button does, and nothing while the button is disabled.
    void keysPressTheirButtons() {
        makeFile("a", "a");
        const auto press = [this](const QKeySequence& keys) {
            QTest::keySequence(form.get(), keys);
        };
        QCOMPARE(buttonStates(), QString("100001"));
        press(QKeySequence("F5"));
        press(QKeySequence("Ctrl+S"));
        press(QKeySequence("Delete"));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!form->Calculating());

        // Ctrl+O opens the Add dialog.
        auto opened = std::make_shared<bool>(false);
        whenModalShows<QFileDialog>([this, opened](QFileDialog* dialog) {
            dialog->setDirectory(dir->path());
            typeAndConfirm(dialog, "\"a\"");
            *opened = true;
        });
        press(QKeySequence("Ctrl+O"));
        QTRY_VERIFY(*opened && !QApplication::activeModalWidget());
        QTRY_VERIFY(!form->policy().Adding());
        QCOMPARE(lines(files()).size(), 1);
        form->activateWindow();  // back from the dialog
        QVERIFY(QTest::qWaitForWindowActive(form.get()));

        // F5 runs; Enter presses the button that has the focus.
        press(QKeySequence("F5"));
        QTRY_COMPARE(status(), QString("计算完毕"));
        get<QPushButton>("ClearBtn")->setFocus();
        QTest::keyClick(get<QPushButton>("ClearBtn"), Qt::Key_Return);
        QCOMPARE(lines(files()).size(), 0);
        QCOMPARE(status(), QString("准备就绪"));
        QVERIFY(get<QPushButton>("AddBtn")->toolTip().contains("Ctrl+O"));
        QVERIFY(get<QPushButton>("CalculateBtn")->toolTip().contains("F5"));

        // Ctrl+Q quits, as the button does.
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        press(QKeySequence("Ctrl+Q"));
        QCOMPARE(execUntilQuit(), 0);
        QCOMPARE(quitting.size(), 1);
    }

    void theMenusCopyDigestsAndPaths() {
        const QString a = makeFile("a", "a");
        addFiles({"a"});
        calculate();
        clickLine(results(), 0);
        QTest::keySequence(results(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), md5Of("a"));
        results()->findChild<QAction*>("CopyLineAction")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), md5Of("a") + "  " + a);
        files()->findChild<QAction*>("CopyPathAction")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), a);
        QStringList menu;
        for (QAction* action : files()->actions()) menu << action->text();
        QCOMPARE(menu, QStringList({"添加文件夹…", "导入校验文件…", "与剪贴板中的 MD5 比较",
                                    "复制路径", "打开所在文件夹"}));
    }

    // Qt's own words (the dialogs' buttons, a box's OK) are Chinese, as the window's are.
    void qtSpeaksChinese() {
        if (!InstallChineseTranslation(*qApp)) QSKIP("Qt's Chinese translation is not installed");
        QMessageBox box(QMessageBox::Information, "t", "x", QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QString("确定"));
        auto buttons = std::make_shared<QStringList>();
        whenModalShows<QFileDialog>([buttons](QFileDialog* dialog) {
            for (auto* button : dialog->findChildren<QPushButton*>()) *buttons << button->text();
            dialog->reject();
        });
        click("AddBtn");
        QTRY_VERIFY(!buttons->isEmpty() && !QApplication::activeModalWidget());
        QVERIFY2(buttons->contains("取消"), qPrintable(buttons->join(',')));
    }

    void nameThatIsNotUtf8() {
        // 啊你.txt in GBK, as archives made on Chinese Windows carry it.
        const QByteArray name = "\xB0\xA1\xC4\xE3.txt";
        const QByteArray folder = QFile::encodeName(dir->path());
        const QByteArray path = folder + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "gbk", 3), 3);
        ::close(fd);
        // The name as a file dialog hands it over: decoded, with its bytes lost.
        addDirectly({QFile::decodeName(folder + '/' + name)});
        QCOMPARE(lines(files()), QStringList({dir->path() + "/\\xB0\\xA1\\xC4\\xE3.txt"}));
        calculate();
        QCOMPARE(lines(results()), QStringList({md5Of("gbk")}));

        saveAs(dir->filePath("out.txt"));
        QCOMPARE(readAll(dir->filePath("out.txt")),
                 md5Of("gbk").toLatin1() + " --- " + path + "\r\n");
        ::unlink(path.constData());  // a name QDir could not remove
    }

    void saveWritesEveryPair() {
        const QByteArray spaced = "with spaces", chinese = "中文内容", plain = "plain";
        makeFile("a b.txt", spaced);
        makeFile("中文 名.bin", chinese);
        makeFile("gone", "vanishes before the run");
        makeFile("plain", plain);
        addFiles({"a b.txt", "中文 名.bin", "gone", "plain"});
        QFile::remove(dir->filePath("gone"));
        calculate();
        const QString statesBefore = buttonStates();
        const int barBefore = get<QProgressBar>("AllProgressBar")->value();

        const QString target = dir->filePath("out.txt");
        QCOMPARE(saveAs(target), QString("OrlixMD5.txt"));
        const QByteArray path1 = QFile::encodeName(dir->filePath("a b.txt"));
        const QByteArray path2 = QFile::encodeName(dir->filePath("中文 名.bin"));
        const QByteArray path3 = QFile::encodeName(dir->filePath("gone"));
        const QByteArray path4 = QFile::encodeName(dir->filePath("plain"));
        QCOMPARE(readAll(target), md5Of(spaced).toLatin1() + " --- " + path1 + "\r\n" +
                                      md5Of(chinese).toLatin1() + " --- " + path2 + "\r\n" +
                                      "文件不存在 --- " + path3 + "\r\n" + md5Of(plain).toLatin1() +
                                      " --- " + path4 + "\r\n");
        QCOMPARE(buttonStates(), statesBefore);
        QCOMPARE(status(), QString("计算完毕"));
        QCOMPARE(get<QProgressBar>("AllProgressBar")->value(), barBefore);

        // Saved again under the same name, after deleting the first pair: replaced, no question.
        clickLine(files(), 0);
        click("DeleteBtn");
        QCOMPARE(saveAs(target), QString("out.txt"));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(readAll(target).startsWith(md5Of(chinese).toLatin1() + " --- " + path2 + "\r\n"));
        QCOMPARE(readAll(target).count('\n'), 3);

        auto* dialog = get<QFileDialog>("SaveDialog");
        QCOMPARE(dialog->windowTitle(), QString("结果另存为"));
        QCOMPARE(dialog->nameFilters(), QStringList({"文本文件 (*.txt)", "MD5 校验文件 (*.md5)"}));
        QCOMPARE(dialog->selectedNameFilter(), QString("文本文件 (*.txt)"));
        QVERIFY(dialog->defaultSuffix().isEmpty());
    }

    void saveKeepsTypedNameAndCancelWritesNothing() {
        makeFile("a", "a");
        addFiles({"a"});
        calculate();

        saveAs(dir->filePath("results"));
        QCOMPARE(readAll(dir->filePath("results")),
                 md5Of("a").toLatin1() + " --- " + QFile::encodeName(dir->filePath("a")) + "\r\n");
        QVERIFY(!QFile::exists(dir->filePath("results.txt")));

        const QString existing = makeFile("keep.txt", "old contents");
        auto done = std::make_shared<bool>(false);
        whenModalShows<QFileDialog>([existing, done](QFileDialog* dialog) {
            dialog->selectFile(existing);
            dialog->reject();
            *done = true;
        });
        click("SaveBtn");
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
        QCOMPARE(seen->title, title());
        QCOMPARE(seen->icon, QMessageBox::Critical);
        QCOMPARE(seen->text, "无法保存文件“" + target + "”：文件太大.");
        QCOMPARE(readAll(target), QByteArray("old"));
    }

    // ---- checking against expected digests

    QVariant resultRole(int row, int role) const {
        return results()->model()->index(row, 0).data(role);
    }

    void ourResultsFileImported() {
        makeFile("a", "a");
        makeFile("b", "b");
        addFiles({"a", "b"});
        calculate();
        saveAs(dir->filePath("results.txt"));
        click("ClearBtn");

        auto* import = files()->findChild<QAction*>("ImportAction");
        QVERIFY(import);
        QCOMPARE(import->text(), QString("导入校验文件…"));
        auto done = std::make_shared<bool>(false);
        whenModalShows<QFileDialog>([this, done](QFileDialog* dialog) {
            typeAndConfirm(dialog, dir->filePath("results.txt"));
            *done = true;
        });
        import->trigger();
        QTRY_VERIFY(*done && !QApplication::activeModalWidget());
        QCOMPARE(lines(files()), QStringList({dir->filePath("a"), dir->filePath("b")}));

        const TBoxSeen verdict = clickExpectingBox("CalculateBtn");
        QCOMPARE(verdict.icon, QMessageBox::Information);
        QCOMPARE(verdict.text, QString("全部 2 个文件与校验值一致。"));
        QCOMPARE(lines(results()), QStringList({"✓ " + md5Of("a"), "✓ " + md5Of("b")}));
    }

    void savedCheckFilePassesMd5sum() {
        makeFile("a b.txt", "spaced");
        makeFile("back\\slash", "escaped");
        QDir(dir->path()).mkdir("sub");
        makeFile("sub/深.bin", "deep");
        makeFile("gone", "vanishes");
        addFiles({"a b.txt", "back\\slash", "sub/深.bin", "gone"});
        QFile::remove(dir->filePath("gone"));
        calculate();

        const auto leftOut = seeNextBox();
        auto done = std::make_shared<bool>(false);
        whenModalShows<QFileDialog>([this, done](QFileDialog* dialog) {
            dialog->selectNameFilter("MD5 校验文件 (*.md5)");
            typeAndConfirm(dialog, dir->filePath("sums.md5"));
            *done = true;
        });
        click("SaveBtn");
        QTRY_VERIFY(leftOut->shown);
        QVERIFY2(leftOut->text.startsWith("1 个文件没有 MD5 值"), qPrintable(leftOut->text));

        QProcess md5sum;
        md5sum.setWorkingDirectory(dir->path());
        md5sum.start("md5sum", {"-c", "sums.md5"});
        QVERIFY(md5sum.waitForFinished());
        QCOMPARE(md5sum.exitCode(), 0);
        QCOMPARE(md5sum.readAllStandardOutput().count("OK"), 3);
        QVERIFY(readAll(dir->filePath("sums.md5")).contains("sub/深.bin\n"));
    }
};

#include "window_test.moc"
QTEST_MAIN(TMD5FormTest)
