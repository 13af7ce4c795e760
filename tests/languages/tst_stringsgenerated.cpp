// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

// The string table's per-language files are the generator's output: running it again gives the
// committed files byte for byte, and it writes nothing from a source table with a fault.
class TestStringsGenerated : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this once before the tests. If a check in it fails, the tests are skipped, so
    // they may count on the table paths and the generated files being there.
    void initTestCase();
    void committedFilesAreCurrent_data();
    void committedFilesAreCurrent();
    void sameSetOfFiles();
    void faultyTableWritesNothing_data();
    void faultyTableWritesNothing();

private:
    // Runs the generator; gives its exit code (-1 when it did not run) and its error output.
    int generate(const QStringList &texts, const QString &out, QString *errors = nullptr);

    // Root of the source tree. The tables are looked up below it in tools/strings, the committed
    // files in resources/strings.
    QString m_sourceDir;
    // The source table's files: interface-texts.txt first, then one file per area.
    QStringList m_textsPaths;
    // Output of one run over the unchanged table, shared by the tests that compare files. The
    // folder goes away with the test object.
    QTemporaryDir m_generated;
};

// Each table gets a --texts of its own, in the order given, so the caller decides which comes
// first. On -1 the error output is left unset.
int TestStringsGenerated::generate(const QStringList &texts, const QString &out, QString *errors)
{
    QStringList arguments;
    for (const QString &path : texts)
        arguments << QStringLiteral("--texts") << path;
    arguments << QStringLiteral("--out") << out;
    QProcess process;
    process.start(QStringLiteral(LEXORANT_STRINGGEN), arguments);
    // waitForFinished() also gives false when the program could not be started, so the start needs
    // no check of its own. The exit code means something only after a normal exit; a crash must
    // not pass for an ordinary refusal.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

void TestStringsGenerated::initTestCase()
{
    // The tree's place comes from the environment, so the test does not depend on the folder it is
    // started in.
    m_sourceDir = qEnvironmentVariable("LEXORANT_SOURCE_DIR");
    QVERIFY2(!m_sourceDir.isEmpty(), "LEXORANT_SOURCE_DIR is not set");
    const QDir tools(m_sourceDir + QStringLiteral("/tools/strings"));
    for (const QString &name :
         tools.entryList({QStringLiteral("interface-texts*.txt")}, QDir::Files, QDir::Name))
        m_textsPaths << tools.filePath(name);
    QVERIFY(!m_textsPaths.isEmpty());
    // The main table first: the area files ("interface-texts-<area>.txt") sort before it.
    const QString main = tools.filePath(QStringLiteral("interface-texts.txt"));
    // removeAll() gives the number of entries taken out, so this also proves that the main table
    // was found. Without it, prepend() would add a path to a file that is not there.
    QVERIFY(m_textsPaths.removeAll(main) == 1);
    m_textsPaths.prepend(main);
    QVERIFY(m_generated.isValid());
    QString errors;
    // Success takes both an exit code of 0 and an empty error output: a run that succeeds with a
    // complaint fails here too.
    QCOMPARE(generate(m_textsPaths, m_generated.path(), &errors), 0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

// The rows come from the generated folder, which initTestCase() has filled by now. A committed
// file without a generated partner gets no row; sameSetOfFiles() catches that one.
void TestStringsGenerated::committedFilesAreCurrent_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names = QDir(m_generated.path()).entryList({QStringLiteral("*.txt")});
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestStringsGenerated::committedFilesAreCurrent()
{
    QFETCH(QString, name);
    QFile generated(QDir(m_generated.path()).filePath(name));
    QFile committed(m_sourceDir + QStringLiteral("/resources/strings/") + name);
    QVERIFY(generated.open(QIODevice::ReadOnly));
    QVERIFY2(committed.open(QIODevice::ReadOnly), qPrintable(name + QStringLiteral(" is missing")));
    // Both files are read as raw bytes and split at LF, so a stray CR stays in its line and shows
    // as a difference.
    const QList<QByteArray> want = generated.readAll().split('\n');
    const QList<QByteArray> have = committed.readAll().split('\n');
    // Runs to the end of the longer file. value() gives an empty array past the end of the shorter
    // one, where at() would assert.
    for (int i = 0; i < std::max(want.size(), have.size()); ++i) {
        const QByteArray w = want.value(i);
        const QByteArray h = have.value(i);
        QVERIFY2(w == h, qPrintable(QStringLiteral("%1:%2: committed \"%3\", generated \"%4\"; "
                                                   "rebuild the target \"strings\"")
                                        .arg(name)
                                        .arg(i + 1)
                                        .arg(QString::fromUtf8(h), QString::fromUtf8(w))));
    }
}

void TestStringsGenerated::sameSetOfFiles()
{
    QStringList committed = QDir(m_sourceDir + QStringLiteral("/resources/strings"))
                                .entryList({QStringLiteral("*.txt")});
    // common.txt lies beside the per-language files but is not among the generator's output.
    committed.removeAll(QStringLiteral("common.txt"));
    const QStringList generated = QDir(m_generated.path()).entryList({QStringLiteral("*.txt")});
    // The fixed number catches a language that vanishes from both folders at once, when the two
    // lists would still agree. Adding a language means changing it.
    QCOMPARE(generated.size(), 52);
    QCOMPARE(committed, generated);
}

void TestStringsGenerated::faultyTableWritesNothing_data()
{
    // Each row changes one line of the real source table.
    QTest::addColumn<QString>("line");
    // May hold line breaks: the table is joined again with LF, so one replaced entry can become
    // two lines. An empty replacement leaves a blank line.
    QTest::addColumn<QString>("replacement");
    // A part of the expected error output, beginning with the code of the language at fault.
    QTest::addColumn<QString>("complaint");
    QTest::newRow("text missing") << "124\tTraduire"
                                  << ""
                                  << "[fr] 124 is missing";
    QTest::newRow("accelerator mark") << "113\tÖffnen"
                                      << "113\t&Öffnen"
                                      << "[de] 113 contains \"&\"";
    QTest::newRow("trailing blank") << "117\tКопировать"
                                    << "117\tКопировать "
                                    << "[ru] 117 has leading or trailing";
    QTest::newRow("too long") << "127\tTraduciendo..."
                              << "127\t" + QString(135, QLatin1Char('x')) << "[es] 127 is longer";
    // The German line serves as an anchor: it is kept, and the new line after it lands in the
    // German part of the table, hence the [de] in the complaint.
    QTest::newRow("unknown key") << "baltic\tBaltisch"
                                 << "baltic\tBaltisch\nenc.299\tx"
                                 << "[de] enc.299 is not a text";
    QTest::newRow("native name overridden") << "baltic\tBaltisch"
                                            << "baltic\tBaltisch\nname.7\tDeutsch"
                                            << "[de] name.7 overrides the native name";
    // Taking out the word "baltic" is reported against enc.217, the text that needs it, not
    // against the word.
    QTest::newRow("encoding word missing") << "baltic\tBaltisch"
                                           << ""
                                           << "[de] enc.217 is missing";
    QTest::newRow("English adds a text the others lack") << "136\tRestore window"
                                                         << "136\tRestore window\n137\tSaved as %1"
                                                         << "[fr] 137 is missing";
    QTest::newRow("text English does not have") << "baltic\tBaltisch"
                                                << "baltic\tBaltisch\n137\tGespeichert"
                                                << "[de] 137 is not a text";
    // The replacement writes ủ as "u" and the combining U+0309. Both forms look the same on
    // screen, so the escape keeps the difference visible and out of an editor's reach.
    QTest::newRow("decomposed letters")
        << "123\tHủy" << QStringLiteral("123\tHu\u0309y") << "[vi] 123 is not in Unicode normal";
}

void TestStringsGenerated::faultyTableWritesNothing()
{
    QFETCH(QString, line);
    QFETCH(QString, replacement);
    QFETCH(QString, complaint);

    QFile source(m_textsPaths.first());
    QVERIFY(source.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
    // Looks for a whole line, not a part of one, and takes the first match. When a text of the
    // real table changes, the rows quoting it fail here and have to be updated.
    const int at = lines.indexOf(line);
    QVERIFY2(at >= 0, qPrintable(line));
    lines[at] = replacement;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString texts = dir.filePath(QStringLiteral("texts.txt"));
    QFile faulty(texts);
    QVERIFY(faulty.open(QIODevice::WriteOnly));
    faulty.write(lines.join(QLatin1Char('\n')).toUtf8());
    // Closing writes out what is buffered; the generator, a process of its own, reads the file
    // next.
    faulty.close();

    // Just a path: the folder is not created here, so finding it after the run would mean that the
    // generator had written something.
    const QString out = dir.filePath(QStringLiteral("out"));
    QString errors;
    QStringList paths = m_textsPaths;
    // The changed copy takes the main table's place at the front; the area files are passed as
    // they are.
    paths.first() = texts;
    // Exactly 1, the generator's own refusal. A crash or a time-out gives -1 and fails the row.
    QCOMPARE(generate(paths, out, &errors), 1);
    QVERIFY2(errors.contains(complaint), qPrintable(errors));
    QVERIFY(!QFileInfo::exists(out));
}

// The test works with files and a child process, so a main without a GUI is enough and no display
// is needed.
QTEST_GUILESS_MAIN(TestStringsGenerated)
#include "tst_stringsgenerated.moc"
