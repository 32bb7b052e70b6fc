// The command line is one project path, trimmed of blanks and double quotes.

#include <QTest>

#include "app/KestruneApp.h"

// Checks how a list of arguments becomes one project path. Each row in trimming_data pairs an
// argument list with the expected path, and Qt Test runs trimming once per row, matching the two
// methods by the _data suffix.
class CommandLineTest : public QObject
{
    Q_OBJECT
private slots:
    void trimming_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("path");
        QTest::newRow("quoted with trailing blanks")
            << QStringList{QStringLiteral("\"/My Projects/show.ksp\"  ")} << QStringLiteral("/My Projects/show.ksp");
        QTest::newRow("empty") << QStringList{} << QString();
        // Joined by a space, the arguments alternate blanks and quotes, and trimming removes them
        // all, leaving an empty path.
        QTest::newRow("only blanks and quotes")
            << QStringList{QStringLiteral(" \""), QStringLiteral("\" ")} << QString();
        QTest::newRow("words joined into one path")
            << QStringList{QStringLiteral("/My"), QStringLiteral("Projects/show.ksp")}
            << QStringLiteral("/My Projects/show.ksp");
        QTest::newRow("two paths stay one")
            << QStringList{QStringLiteral("/a.ksp"), QStringLiteral("/b.ksp")} << QStringLiteral("/a.ksp /b.ksp");
        // Trimming works only at the ends: the outer quotes go, while the pair around b remains.
        QTest::newRow("inner quotes stay")
            << QStringList{QStringLiteral("\"/a \"b\".ksp\"")} << QStringLiteral("/a \"b\".ksp");
        QTest::newRow("utf-8 kept") << QStringList{QStringLiteral("/Vidéos/fête.ksp")}
                                    << QStringLiteral("/Vidéos/fête.ksp");
    }
    void trimming()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, path);
        QCOMPARE(QString::fromStdString(kestrune::ProjectPathFromCommandLine(arguments)), path);
    }
};

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
