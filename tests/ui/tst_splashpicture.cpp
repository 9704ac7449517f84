// The splash picture the program carries, drawn by the build, against the
// drawing itself: the same pixels in each language (a stale or mixed-up picture
// shows here), and the release of start-up memory leaving text drawn as before.

#include "LanguageSwitcher.h"
#include "LeanMemory.h"
#include "SongFont.h"
#include "SplashPicture.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTest>

namespace {

QImage Text(const QString& text)
{
    QImage image(360, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(SongFont(14.25));
    p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}

} // namespace

class TestSplashPicture : public QObject
{
    Q_OBJECT
private slots:
    void carriedPictureIsTheDrawing_data()
    {
        QTest::addColumn<Language>("language");
        QTest::newRow("Chinese") << Language::Chinese;
        QTest::newRow("English") << Language::English;
    }
    void carriedPictureIsTheDrawing()
    {
        QFETCH(Language, language);
        QVERIFY(QFile::exists(SplashPictureResource(language)));
        QVERIFY(ApplicationLanguage().Switch(language));
        const QImage drawn = DrawSplashArt();
        const QImage carried = QImage(SplashPictureResource(language)).convertToFormat(drawn.format());
        const QImage shown = SplashPicture(language).toImage().convertToFormat(drawn.format());
        QVERIFY(ApplicationLanguage().Switch(Language::Chinese));
        QCOMPARE(drawn.size(), QSize(kSplashPictureWidth, kSplashPictureHeight));
        QCOMPARE(carried, drawn);
        QCOMPARE(shown, drawn);
    }

    void languagesDiffer()
    {
        // The English picture is not the Chinese one under another name.
        QVERIFY(QImage(SplashPictureResource(Language::Chinese)) != QImage(SplashPictureResource(Language::English)));
    }

    void textDrawsAlikeAfterStartupMemoryIsReleased()
    {
        const QString seen = QStringLiteral("温度 23.45 通讯正常");
        const QImage before = Text(seen);
        ReleaseStartupMemory();
        QCOMPARE(Text(seen), before);
        // Glyphs not drawn before come from the font file after its pages were let go.
        const QImage fresh = Text(QStringLiteral("校准零点偏移 -20.48"));
        ReleaseStartupMemory();
        QCOMPARE(Text(QStringLiteral("校准零点偏移 -20.48")), fresh);
        QVERIFY(fresh != Text(QString()));
    }
};

QTEST_MAIN(TestSplashPicture)
#include "tst_splashpicture.moc"
