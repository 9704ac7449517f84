// The status bar's notice line draws every character of what it is given:
// underscores of a device path sit low in the line and must not be cut off.

#include "MainStatusBar.h"
#include "ManualClock.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "frmMain.h"

#include <QApplication>
#include <QEvent>

#include <QImage>
#include <QLabel>
#include <QTest>
#include <memory>

namespace {

// Pixels that differ from the label's corner (its background).
int InkedPixels(QWidget* w)
{
    const QImage picture = w->grab().toImage();
    const QRgb background = picture.pixel(0, 0);
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            inked += picture.pixel(x, y) != background;
    return inked;
}

// Counts the paints a widget gets.
struct PaintCounter : QObject
{
    int paints = 0;
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class tst_mainstatusbar : public QObject
{
    Q_OBJECT

private slots:
    void noticeLineDrawsLowCharacters_data()
    {
        QTest::addColumn<QString>("family"); // the desktop's font
        QTest::addColumn<QString>("text");
        for (const char* family : {"DejaVu Sans", "Noto Sans CJK SC", "AR PL UMing CN"}) {
            QTest::addRow("%s underscores", family) << family << "________";
            QTest::addRow("%s commas", family) << family << ",,,,,,,,";
            QTest::addRow("%s descenders", family) << family << "gjpqy";
        }
    }
    void noticeLineDrawsLowCharacters()
    {
        QFETCH(QString, family);
        QFETCH(QString, text);
        const QFont before = QApplication::font();
        QApplication::setFont(QFont(family, 10));
        const std::unique_ptr<frmMain> window = ShownWindow();
        QVERIFY(window);
        MainStatusBar* bar = window->StatusBar();
        auto* notice = bar->findChild<QLabel*>(QStringLiteral("statusNotice"));
        QVERIFY(notice);
        bar->SetPassing(text);
        QCOMPARE(bar->Notice(), text);
        QVERIFY2(InkedPixels(notice) > 0, qPrintable(text));
        // The whole line fits its label: nothing of it is cut off at the bottom.
        QVERIFY2(
            notice->contentsRect().height() >= notice->fontMetrics().height(),
            qPrintable(
                QStringLiteral("%1 < %2").arg(notice->contentsRect().height()).arg(notice->fontMetrics().height())));
        QApplication::setFont(before);
    }

    // The counts change with every frame: a new count repaints the counters alone,
    // without laying out and painting the rest of the bar, and is always shown whole.
    void aNewCountRepaintsTheCountersAlone()
    {
        const std::unique_ptr<frmMain> window = ShownWindow();
        QVERIFY(window);
        MainStatusBar* bar = window->StatusBar();
        auto* counters = bar->findChild<QLabel*>(QStringLiteral("statusCounters"));
        auto* line = bar->findChild<QLabel*>(QStringLiteral("statusLine"));
        QVERIFY(counters && line);
        bar->SetCounts({.sent = 8, .accepted = 8});
        QCoreApplication::processEvents();
        const PaintCounter lineOnly(line), countersOnly(counters);
        const QRect right = counters->geometry();
        bar->SetCounts({.sent = 9, .accepted = 9});
        QTRY_VERIFY(countersOnly.paints > 0);
        QCoreApplication::processEvents();
        QCOMPARE(lineOnly.paints, 0);
        QCOMPARE(counters->geometry(), right);
        QVERIFY(bar->CountsText().contains(QLatin1Char('9')));

        // A count that needs more room gets it, and keeps it when it falls again.
        for (const int sent : {123456, 7}) {
            bar->SetCounts({.sent = sent, .accepted = sent, .dropped = sent});
            QCoreApplication::processEvents();
            QVERIFY2(counters->width() >= counters->sizeHint().width(), qPrintable(bar->CountsText()));
            QVERIFY(counters->geometry().right() == right.right());
        }
        QVERIFY(counters->width() > right.width());
    }

private:
    // The main window, loaded and on screen; null when it never showed.
    std::unique_ptr<frmMain> ShownWindow()
    {
        auto window = std::make_unique<frmMain>(clock.MakeSeams(&prompt));
        window->Form_Load();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

    ManualClock clock;
    RecordingPrompt prompt;
};

QTEST_MAIN(tst_mainstatusbar)
#include "tst_mainstatusbar.moc"
