#include <QtTest>
class TMD5FormTest : public QObject { Q_OBJECT private slots: void nothing() {} };
QTEST_MAIN(TMD5FormTest)
#include "window_test.moc"
