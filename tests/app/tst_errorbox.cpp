// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "core/AppError.h"

#include <QPushButton>
#include <QtTest>

// Checks the text an error box shows, and that an exception thrown in a button's handler ends in
// such a box. The text rule is tried on its own through a table of messages. The handler check
// throws an AppError through Guarded and reads the resulting text through the hook set on
// Application.
class TestErrorBox : public QObject
{
    Q_OBJECT
private slots:
    void messageRule_data();
    void messageRule();
    void errorLeavingHandlerReachesTheBox();
};

void TestErrorBox::messageRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("Stream write error")
                           << QStringLiteral("Stream write error.");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("ends in full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
    // The code of the last character decides: a quote (0x22) lies below the full stop (0x2E) and
    // gets nothing added, while a slash (0x2F) lies just above it and gets one.
    QTest::newRow("ends in quote (below full stop)")
        << QStringLiteral("Cannot open file \"a\"") << QStringLiteral("Cannot open file \"a\"");
    QTest::newRow("ends in slash (above full stop)")
        << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("ends in space") << QStringLiteral("a ") << QStringLiteral("a ");
    QTest::newRow("ends in letter beyond ASCII") << QStringLiteral("é") << QStringLiteral("é.");
}

void TestErrorBox::messageRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

void TestErrorBox::errorLeavingHandlerReachesTheBox()
{
    QStringList shown;
    // The hook writes to the local list, so it must not outlive this method; setting it to null at
    // the end takes it out.
    Application::setErrorBoxHook([&shown](const QString &text) { shown << text; });
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked,
                     Guarded([] { throw AppError(QStringLiteral("Invalid code page")); }));
    // click() emits the signal before it returns, so the list can be compared without waiting.
    button.click();
    QCOMPARE(shown, QStringList{QStringLiteral("Invalid code page.")});
    // The application goes on: a second click is handled the same way.
    button.click();
    QCOMPARE(shown.size(), 2);
    Application::setErrorBoxHook(nullptr);
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestErrorBox test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errorbox.moc"
