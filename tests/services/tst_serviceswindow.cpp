// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The online services in the main window: routing of Translate, the status line, the target
// picker's marks, the Translation services dialog and the language hint.

#include "app/services/TFrmServices.h"
#include "app/services/TranslationServices.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "languages/LanguageItemDelegate.h"
#include "languages/LanguagePicker.h"
#include "tests/services/FakeServices.h"
#include "tests/support/WindowJobFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
constexpr int German = 7;
constexpr int Spanish = 3;
constexpr int Japanese = 10;
constexpr int French = 2;

using Reach = LanguageItemDelegate::Reach;
} // namespace

class TestServicesWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No keyring answers here: keys are kept for the run only.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lexorant-test-bus");
    }

    void init()
    {
        m_config = PrepareWindowJobs();
        QVERIFY(OpenSettings());
    }

    void cleanup()
    {
        EndWindowJobs();
        CloseSettings();
        m_config.reset();
    }

    // With no online service, a pair the offline engine lacks says how to get it, sends
    // nothing, and its target is greyed with a tooltip.
    void uncoveredPairExplains()
    {
        TFrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.LangComboBox2->setCurrentIndex(German - 1);
        window.Memo1->setPlainText(QStringLiteral("Hello"));
        window.Memo2->setPlainText(QStringLiteral("before"));
        window.TransBtnClick();
        QCOMPARE(window.statusLine()->text(),
                 QStringLiteral("English → German needs an online service: Options > "
                                "Translation services"));
        QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("before"));

        LanguagePicker *targets = window.LangComboBox2;
        QCOMPARE(targets->itemReach(German - 1), int(Reach::None));
        QVERIFY(targets->itemData(German - 1, Qt::ToolTipRole).toString().contains(u"English"));
        QCOMPARE(targets->itemReach(Spanish - 1), int(Reach::Offline));
        QVERIFY(targets->itemData(Spanish - 1, Qt::ToolTipRole).isNull());
        // The marks follow the source.
        window.LangComboBox1->setCurrentIndex(Spanish - 1);
        QCOMPARE(targets->itemReach(0), int(Reach::Offline));
    }

    // The dialog configures a LibreTranslate server; Test shows its answer and languages; then
    // English -> German goes there and the status line names it.
    void dialogConfiguresLibreTranslate()
    {
        auto api = FakeApi::libreTranslate();
        TestHttpServer server;
        api->serveOn(server);
        TFrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TranslationServices *services = window.translationServices();
        services->menuItem()->trigger();
        TFrmServices *dialog = services->dialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Translation services"));
        QCOMPARE(dialog->List->count(), 2);
        QCOMPARE(dialog->List->item(0)->text(), QStringLiteral("LibreTranslate"));

        dialog->List->setCurrentRow(0);
        dialog->AddressEdit->setText(server.endpoint());
        QSignalSpy tested(dialog, &TFrmServices::testFinished);
        dialog->TestBtn->click();
        QVERIFY(tested.wait(10000));
        QCOMPARE(dialog->TestResult->text(), QStringLiteral("Answer: Hallo"));
        QVERIFY2(dialog->OffersList->toPlainText().contains(u"German"),
                 qPrintable(dialog->OffersList->toPlainText()));
        QVERIFY(dialog->OffersList->toPlainText().contains(u"Japanese"));

        // A public address in plain http is refused; the dialog stays open.
        dialog->List->item(0)->setCheckState(Qt::Checked);
        dialog->AddressEdit->setText(QStringLiteral("http://203.0.113.9:5000"));
        dialog->Buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->TestResult->text().contains(u"https://"));

        dialog->AddressEdit->setText(server.endpoint());
        dialog->Buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(ReadSettingString(QStringLiteral("Services")),
                 QStringLiteral("LibreTranslate %1;-DeepL").arg(server.endpoint()));

        QTRY_COMPARE(window.LangComboBox2->itemReach(German - 1), int(Reach::Online));
        QCOMPARE(window.LangComboBox2->itemData(German - 1, Qt::ToolTipRole).toString(),
                 QStringLiteral("Needs an online service"));
        QCOMPARE(window.LangComboBox2->itemReach(Spanish - 1), int(Reach::Offline));

        window.LangComboBox2->setCurrentIndex(German - 1);
        window.Memo1->setPlainText(QStringLiteral("Hello"));
        window.TransBtnClick();
        QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("Hallo"));
        QCOMPARE(window.statusLine()->text(), QStringLiteral("Translated by LibreTranslate"));
        QCOMPARE(api->asked.last(), QStringLiteral("en>de:Hello"));
    }

    // A key given where no keyring answers is used for the run, the dialog says so, and it is
    // in no file.
    void keyWithoutKeyring()
    {
        auto api = FakeApi::deepL(QStringLiteral("secret-key-123:fx"));
        TestHttpServer server;
        api->serveOn(server);
        TFrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TranslationServices *services = window.translationServices();
        services->showDialog();
        TFrmServices *dialog = services->dialog();
        dialog->List->setCurrentRow(1);
        QCOMPARE(dialog->List->currentItem()->text(), QStringLiteral("DeepL"));
        dialog->List->currentItem()->setCheckState(Qt::Checked);
        dialog->AddressEdit->setText(server.endpoint());
        dialog->KeyEdit->setText(QStringLiteral("secret-key-123:fx"));
        dialog->UpBtn->click(); // DeepL first
        // Each service keeps its own address and key through the move.
        QCOMPARE(dialog->services()[0].kind, ServiceKind::DeepL);
        QCOMPARE(dialog->services()[0].address, server.endpoint());
        QCOMPARE(dialog->services()[0].key, QStringLiteral("secret-key-123:fx"));
        QVERIFY(dialog->services()[1].address.isEmpty());
        QVERIFY(dialog->services()[1].key.isEmpty());
        QCOMPARE(dialog->AddressEdit->text(), server.endpoint());
        dialog->PreferOnlineBox->setChecked(true);
        dialog->Buttons->button(QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(!services->keyringAnswered());
        services->showDialog();
        QTRY_COMPARE(dialog->KeyringNote->text(),
                     QStringLiteral("No keyring answered: the key is kept for this run only."));
        QCOMPARE(dialog->List->item(0)->text(), QStringLiteral("DeepL"));
        dialog->reject();

        // Prefer online: even an offline pair goes to DeepL, with the key.
        window.LangComboBox2->setCurrentIndex(Spanish - 1);
        window.Memo1->setPlainText(QStringLiteral("Good day"));
        window.TransBtnClick();
        QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("[ES] Good day"));
        QCOMPARE(window.statusLine()->text(), QStringLiteral("Translated by DeepL"));

        // The key is nowhere in the configuration folder.
        QDirIterator files(m_config->path(), QDir::Files, QDirIterator::Subdirectories);
        int seen = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY(!bytes.contains("secret-key-123"));
            QVERIFY(!QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                        bytes.size() / 2)
                         .contains(u"secret-key-123"));
            ++seen;
        }
        QVERIFY(seen > 0);
        QVERIFY(ReadSettingString(QStringLiteral("Services")).startsWith(u"DeepL "));
    }

    // The hint offers the language the text is plainly in, switches only when clicked, and
    // then translates.
    void languageHint()
    {
        TestHttpServer server;
        server.setHandler([](const TestRequest &) { return TestReply::translation("ok"); });
        SetTranslationEndpoint(server.endpoint());
        TFrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TranslationServices *services = window.translationServices();
        window.LangComboBox2->setCurrentIndex(Spanish - 1);
        window.Memo1->setPlainText(QStringLiteral(
            "Bonjour à tous, nous sommes très heureux de vous accueillir aujourd'hui dans notre "
            "nouvelle maison au bord de la mer."));
        services->checkHint();
        QCOMPARE(services->offeredLanguage(), French);
        QVERIFY2(
            window.statusLine()->text().contains(u"Looks like French — translate from French?"),
            qPrintable(window.statusLine()->text()));
        QCOMPARE(window.LangComboBox1->currentIndex(), 0); // never by itself
        QCOMPARE(server.requests().size(), 0);

        QCOMPARE(window.statusLine()->textFormat(), Qt::PlainText);
        QTest::mouseClick(window.statusLine(), Qt::LeftButton);
        QCOMPARE(window.LangComboBox1->currentIndex(), French - 1);
        QTRY_COMPARE(window.Memo2->toPlainText(), QStringLiteral("ok"));
        QVERIFY(server.requests().first().target.contains("langpair=fr%7Ces"));

        // Text in the source's language, or too short to tell, offers nothing.
        services->checkHint();
        QCOMPARE(services->offeredLanguage(), 0);
        window.Memo1->setPlainText(QStringLiteral("ok"));
        services->checkHint();
        QCOMPARE(services->offeredLanguage(), 0);
    }

    // Interface texts of the dialog and marks follow the interface language.
    void otherInterfaceLanguage()
    {
        TFrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.UiChangeProc(7); // German
        // With its access key among those of Options.
        QCOMPARE(window.translationServices()->menuItem()->text(),
                 QStringLiteral("&Übersetzungsdienste..."));
        QVERIFY(window.LangComboBox2->itemData(Japanese - 1, Qt::ToolTipRole)
                    .toString()
                    .startsWith(u"Nichts übersetzt Englisch"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_config;
};

QTEST_MAIN(TestServicesWindow)
#include "tst_serviceswindow.moc"
