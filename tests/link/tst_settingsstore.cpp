// The settings file the README and the man page name is the one the tool opens.
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

class tst_settingsstore : public QObject
{
    Q_OBJECT
private slots:
    void documentedPathIsTheOneOpened_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("README") << QStringLiteral(ZRV_SOURCE_DIR "/README.md");
        QTest::newRow("man page") << QStringLiteral(ZRV_SOURCE_DIR "/packaging/zrv7716.1");
    }
    void documentedPathIsTheOneOpened()
    {
        QFETCH(QString, document);
        QFile file(document);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Every settings file named, e.g. ~/.config/zrv7716/zrv7716.ini.
        static const QRegularExpression named(QStringLiteral(R"(~/\.config/zrv7716/([\w.-]+))"));
        QStringList files;
        for (const QRegularExpressionMatch& m : named.globalMatch(text))
            files.append(m.captured(1));
        QVERIFY2(!files.isEmpty(), "the document names the settings file");

        // The store is named after the program: here the test, in the package zrv7716.
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        const QString opened = QFileInfo(OpenSettingsStore()->fileName()).absoluteFilePath();
        const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        for (QString name : std::as_const(files)) {
            name.replace(QStringLiteral("zrv7716"), program);
            QCOMPARE(opened, QDir(configHome).absoluteFilePath(program + QLatin1Char('/') + name));
        }
    }
};

QTEST_GUILESS_MAIN(tst_settingsstore)
#include "tst_settingsstore.moc"
