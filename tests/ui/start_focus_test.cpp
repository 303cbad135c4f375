// The program's start on a real X server (Xvfb without a window manager,
// where only the program decides which window has the focus): a sky window
// restored from the settings does not take the focus, the main window keeps
// it in its first field; F2 still brings the sky window forward on purpose.
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include "sky_link.h"
#include "sky_window.h"
#include "window_session.h"

class StartFocusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void mainWindowKeepsTheFocusWithASkyWindowRestored()
    {
        // Over the track-number field, where the operator left it.
        WindowSession session("[Avistrel]\r\nSkyOpen=1\r\nSkyGeometry=700,250,440,480\r\n");
        SkyWindow& sky = session.form->sky().window();
        QVERIFY(session.Show());
        QVERIFY(QTest::qWaitForWindowExposed(&sky));
        QVERIFY(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() != nullptr; }, 5000));
        QTest::qWait(500); // a late activation would show by now
        QCOMPARE(QGuiApplication::focusWindow(), session.form->windowHandle());
        QVERIFY(session.form->isActiveWindow());
        QVERIFY(!sky.isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), session.Child("Edit1"));

        // Typed keys reach the field.
        QTest::keyClick(session.form->windowHandle(), Qt::Key_End);
        QTest::keyClick(session.form->windowHandle(), '5');
        QCOMPARE(session.Child<QLineEdit>("Edit1")->text(), QStringLiteral("46.05"));

        // Hidden and shown again with F2, it comes forward with the focus.
        QTest::keyClick(session.form.get(), Qt::Key_F2);
        QTRY_VERIFY(!sky.isVisible());
        QTest::keyClick(session.form.get(), Qt::Key_F2);
        QTRY_COMPARE(QGuiApplication::focusWindow(), sky.windowHandle());
    }
};

QTEST_MAIN(StartFocusTest)
#include "start_focus_test.moc"
