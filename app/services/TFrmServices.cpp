// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/services/TFrmServices.h"

#include "app/services/InBackground.h"
#include "app/services/TranslationServices.h"
#include "languages/StringTable.h"
#include "services/InterfaceTexts.h"
#include "translate/ServiceClient.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// Builds and runs a modal dialog that edits a working copy of the online services held by
// TranslationServices. load() copies the list and the matching languages in, the row picked in
// List decides which service the address and key fields show, and accept() hands the result back
// through apply(). Three things stay parallel by index: m_list, m_languages and the rows of List;
// m_row names the row whose text is in the fields, or -1 when the fields belong to no row. Field
// text reaches m_list when keepEdits() runs, so code that changes the row or reads m_list calls it
// first.
template <typename T>
T *Named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

// Creates the widgets without any visible wording; load() has to run before the dialog is shown,
// since it sets the language and fills texts and rows.
TFrmServices::TFrmServices(TranslationServices *services, QWidget *parent)
    : QDialog(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("FrmServices"));
    setModal(true);
    List = Named(new QListWidget(this), "List");
    UpBtn = Named(new QPushButton(this), "UpBtn");
    DownBtn = Named(new QPushButton(this), "DownBtn");
    AddressEdit = Named(new QLineEdit(this), "AddressEdit");
    KeyEdit = Named(new QLineEdit(this), "KeyEdit");
    KeyEdit->setEchoMode(QLineEdit::Password);
    TestBtn = Named(new QPushButton(this), "TestBtn");
    TestResult = Named(new QLabel(this), "TestResult");
    TestResult->setWordWrap(true);
    TestResult->setTextFormat(Qt::PlainText); // it shows what a service answered
    TestResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    KeyringNote = Named(new QLabel(this), "KeyringNote");
    KeyringNote->setWordWrap(true);
    OffersList = Named(new QPlainTextEdit(this), "OffersList");
    OffersList->setReadOnly(true);
    PreferOnlineBox = Named(new QCheckBox(this), "PreferOnlineBox");
    Buttons = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this),
                    "Buttons");

    auto *order = new QHBoxLayout;
    auto *moves = new QVBoxLayout;
    moves->addWidget(UpBtn);
    moves->addWidget(DownBtn);
    moves->addStretch();
    order->addWidget(List, 1);
    order->addLayout(moves);
    auto *form = new QFormLayout;
    // These labels have no member, so applyTexts() finds them again by object name. Renaming one
    // here without changing it there makes findChild return null, which is then dereferenced.
    auto *addressLabel = Named(new QLabel(this), "AddressLabel");
    auto *keyLabel = Named(new QLabel(this), "KeyLabel");
    auto *offersLabel = Named(new QLabel(this), "OffersLabel");
    auto *orderNote = Named(new QLabel(this), "OrderNote");
    orderNote->setWordWrap(true);
    form->addRow(addressLabel, AddressEdit);
    form->addRow(keyLabel, KeyEdit);
    auto *test = new QHBoxLayout;
    test->addWidget(TestBtn);
    test->addWidget(TestResult, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(orderNote);
    layout->addLayout(order);
    layout->addLayout(form);
    layout->addWidget(KeyringNote);
    layout->addLayout(test);
    layout->addWidget(offersLabel);
    layout->addWidget(OffersList, 1);
    layout->addWidget(PreferOnlineBox);
    layout->addWidget(Buttons);
    List->setMaximumHeight(70);
    resize(520, 480);

    // This fires for changes made by code as well as by the user, so setCurrentRow() in load() and
    // accept() also goes through select().
    connect(List, &QListWidget::currentRowChanged, this, &TFrmServices::select);
    connect(UpBtn, &QPushButton::clicked, this, [this] { move(-1); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { move(1); });
    connect(TestBtn, &QPushButton::clicked, this, &TFrmServices::runTest);
    connect(Buttons, &QDialogButtonBox::accepted, this, &TFrmServices::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &TFrmServices::reject);
}

void TFrmServices::load(int uiLang)
{
    m_uiLang = uiLang;
    m_list = m_services->state().services;
    m_languages = m_services->state().languages;
    PreferOnlineBox->setChecked(m_services->state().preferOnline);
    // Must come before the list is cleared and refilled: with m_row at -1, a row change signalled
    // on the way cannot make keepEdits() write the old field text into the fresh m_list.
    m_row = -1;
    List->clear();
    for (const OnlineService &service : std::as_const(m_list)) {
        // Giving List as the parent appends the item, so row i of the widget stands for m_list[i].
        auto *item = new QListWidgetItem(ServiceName(service.kind), List);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(service.enabled ? Qt::Checked : Qt::Unchecked);
    }
    TestResult->clear();
    KeyringNote->clear(); // until the keyring answers
    applyTexts();
    // clear() left no current row, so this signals a change to row 0 and select() fills the
    // fields. With an empty list nothing is selected and m_row stays -1.
    List->setCurrentRow(0);
}

// Reads m_uiLang, so load() sets that first. The names of the services in List are not touched
// here; load() writes them.
void TFrmServices::applyTexts()
{
    const auto text = [this](ServicesTextId id) { return ServicesText(m_uiLang, id); };
    setWindowTitle(text(ServicesTextId::DialogTitle));
    findChild<QLabel *>(QStringLiteral("AddressLabel"))->setText(text(ServicesTextId::Address));
    findChild<QLabel *>(QStringLiteral("KeyLabel"))->setText(text(ServicesTextId::Key));
    findChild<QLabel *>(QStringLiteral("OffersLabel"))->setText(text(ServicesTextId::Offers));
    findChild<QLabel *>(QStringLiteral("OrderNote"))->setText(text(ServicesTextId::Order));
    TestBtn->setText(text(ServicesTextId::Test));
    UpBtn->setText(text(ServicesTextId::Up));
    DownBtn->setText(text(ServicesTextId::Down));
    PreferOnlineBox->setText(text(ServicesTextId::PreferOnline));
    // Text numbers are the language times 1000 plus an offset: in interface language 2 the OK
    // button takes text 2122 and Cancel takes 2123.
    Buttons->button(QDialogButtonBox::Ok)->setText(LoadText(1000 * m_uiLang + 122));
    Buttons->button(QDialogButtonBox::Cancel)->setText(LoadText(1000 * m_uiLang + 123));
    List->setToolTip(text(ServicesTextId::Use));
}

void TFrmServices::showKeyringState(bool inKeyring)
{
    KeyringNote->setText(ServicesText(m_uiLang, inKeyring ? ServicesTextId::KeyInKeyring
                                                          : ServicesTextId::KeyForRunOnly));
}

// Fills in a key that arrived late, and gives way to anything already entered. For rows not
// selected, m_list is enough to tell, because keepEdits() stored their text when the selection
// left them.
void TFrmServices::takeStoredKey(ServiceKind kind, const QString &key)
{
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list[i].kind != kind || !m_list[i].key.isEmpty())
            continue;
        // The selected row may hold typed text that has not reached m_list yet, so the field
        // itself is checked too.
        if (i == m_row) {
            if (!KeyEdit->text().isEmpty())
                continue;
            KeyEdit->setText(key);
        }
        m_list[i].key = key;
    }
}

// Writes the trimmed field text into the row the fields belong to. A row of -1, or one past the
// end, makes it do nothing, which load() and move() rely on.
void TFrmServices::keepEdits()
{
    if (m_row < 0 || m_row >= m_list.size())
        return;
    m_list[m_row].address = AddressEdit->text().trimmed();
    m_list[m_row].key = KeyEdit->text().trimmed();
}

// Works on a copy and overlays the pending field text, so a const caller gets the current values
// without changing m_list.
QList<OnlineService> TFrmServices::services() const
{
    QList<OnlineService> list = m_list;
    if (m_row >= 0 && m_row < list.size()) {
        list[m_row].address = AddressEdit->text().trimmed();
        list[m_row].key = KeyEdit->text().trimmed();
    }
    // Check marks live in the list items until this point; the enabled flag in m_list still has
    // its value from load().
    for (int i = 0; i < list.size() && i < List->count(); ++i)
        list[i].enabled = List->item(i)->checkState() == Qt::Checked;
    return list;
}

void TFrmServices::select(int row)
{
    // Has to run while m_row still names the previous row, or that row's text would be stored
    // under the new one.
    keepEdits();
    m_row = row;
    if (row < 0 || row >= m_list.size())
        return;
    const OnlineService &service = m_list[row];
    AddressEdit->setText(service.address);
    AddressEdit->setPlaceholderText(service.kind == ServiceKind::DeepL
                                        ? ServicesText(m_uiLang, ServicesTextId::KeyByHost)
                                        : QStringLiteral("https://libretranslate.example"));
    KeyEdit->setText(service.key);
    TestResult->clear();
    UpBtn->setEnabled(row > 0);
    DownBtn->setEnabled(row + 1 < m_list.size());
    showOffers();
}

void TFrmServices::move(int by)
{
    const int from = List->currentRow();
    const int to = from + by;
    // Refuses to move without a selection or past either end: row 0 with by = -1 gives to = -1.
    if (from < 0 || to < 0 || to >= m_list.size())
        return;
    keepEdits();
    m_list.swapItemsAt(from, to);
    m_languages.swapItemsAt(from, to);
    // The edits are kept: moving the item must not store them into another service.
    m_row = -1;
    {
        // Taking the current item out changes the current row, which would call select() halfway
        // through the swap.
        const QSignalBlocker quiet(List);
        QListWidgetItem *item = List->takeItem(from);
        List->insertItem(to, item);
    }
    List->setCurrentRow(to);
    // The list may already count this row as current, and then setCurrentRow() signals nothing, so
    // the fields are refreshed directly. Running select() twice is harmless.
    select(to);
}

void TFrmServices::showOffers()
{
    const ServiceLanguages languages = m_languages.value(m_row);
    if (!languages.known) {
        OffersList->setPlainText(ServicesText(m_uiLang, ServicesTextId::NotTested));
        return;
    }
    QStringList names;
    for (const int language : languages.pairs.targets())
        names << LoadText(1000 * m_uiLang + language);
    // The count comes first, then the names: three targets give "3 / 52: " followed by three
    // names.
    OffersList->setPlainText(
        QStringLiteral("%1 / 52: %2").arg(names.size()).arg(names.join(QStringLiteral(", "))));
}

void TFrmServices::runTest()
{
    keepEdits();
    if (m_row < 0 || m_row >= m_list.size())
        return;
    // The worker thread gets its own copy, so later typing in the dialog does not reach the
    // running request.
    const OnlineService service = m_list[m_row];
    const int row = m_row;
    // Numbers the runs so that only the newest may report. If run 2 starts before run 1 answers,
    // run 1 finds 1 != 2 and is dropped, without emitting testFinished().
    const quint64 test = ++m_tests;
    TestResult->setText(ServicesText(m_uiLang, ServicesTextId::Testing));
    TestBtn->setEnabled(false);
    struct Outcome
    {
        QString answer;
        ServiceLanguages languages;
    };
    InBackground<Outcome>(
        this,
        [service] {
            Outcome outcome;
            outcome.answer = TestService(service, &outcome.languages);
            return outcome;
        },
        [this, service, row, test](const Outcome &outcome, const QString &error) {
            if (test != m_tests)
                return;
            TestBtn->setEnabled(true);
            const auto text = [&](ServicesTextId id) { return ServicesText(m_uiLang, id); };
            TestResult->setText(error.isEmpty() ? text(ServicesTextId::Answer).arg(outcome.answer)
                                                : text(ServicesTextId::Error).arg(error));
            const ServiceLanguages &languages = outcome.languages;
            if (languages.known && row < m_languages.size()) {
                m_languages[row] = languages;
                m_services->takeLanguages(service.kind, languages);
                if (m_row == row)
                    showOffers();
            }
            emit testFinished();
        });
}

void TFrmServices::accept()
{
    const QList<OnlineService> list = services();
    // A service that is switched on must have an address that may carry its text and key.
    for (int i = 0; i < list.size(); ++i) {
        if (!list[i].enabled)
            continue;
        const QString problem = AddressProblem(ServiceAddress(list[i]));
        if (!problem.isEmpty()) {
            // Selecting the row calls select(), which clears TestResult, so the message is set
            // after it. The dialog stays open and nothing is stored.
            List->setCurrentRow(i);
            TestResult->setText(
                ServicesText(m_uiLang, ServicesTextId::Error)
                    .arg(ServiceName(list[i].kind) + QStringLiteral(": ") + problem));
            return;
        }
    }
    // Runs before the base class closes the dialog, so a keyring answer that comes at once can
    // still be shown in it.
    m_services->apply(list, PreferOnlineBox->isChecked());
    QDialog::accept();
}
