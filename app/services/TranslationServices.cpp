// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/services/TranslationServices.h"

#include "app/desktop/ServiceLauncher.h"
#include "app/services/InBackground.h"
#include "app/services/TFrmServices.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "languages/LanguageItemDelegate.h"
#include "languages/LanguagePicker.h"
#include "languages/MenuAccelerators.h"
#include "services/InterfaceTexts.h"
#include "services/Keyring.h"
#include "services/LanguageHint.h"
#include "translate/ServiceClient.h"

#include <QAction>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

namespace {
// Keeps the state that routing works from and ties it to the main window. Settings are read first,
// keys follow from the keyring, and a key or a changed service leads to a language request on
// another thread; takeLanguages() stores the answer and changed() redraws the target marks.
// Keyring and language answers come back later, so they carry the m_generation they were asked
// under and are matched to a service by kind. Separately, a timer checks the source text and
// offers a language in the status line, which a click accepts. m_state.services and
// m_state.languages run parallel by index.
const QString ServicesSetting = QStringLiteral("Services");
const QString PreferOnlineSetting = QStringLiteral("PreferOnline");
// The hint reads this much of the source text.
constexpr int HintSample = 4000;
} // namespace

ServicesState ReadServicesState()
{
    bool preferOnline = false;
    // Reading an integer setting throws when it cannot be delivered, so the default has to come
    // from the handler.
    try {
        preferOnline = ReadSettingInteger(PreferOnlineSetting) != 0;
    } catch (const AppError &) {
        preferOnline = false; // not set: offline first
    }
    return ServicesStateFrom(TranslationEndpoint(), ReadSettingString(ServicesSetting),
                             preferOnline, TranslationEndpoint() == BuiltInLocalEndpoint());
}

// Asks for one key at a time and returns when the last has been answered, so state can be captured
// by reference.
void ReadServiceKeysNow(ServicesState &state)
{
    KeyStore keys;
    for (OnlineService &service : state.services) {
        // The keyring is asked only for the keys of services the user switched on.
        if (!service.enabled || !service.key.isEmpty())
            continue;
        QEventLoop wait;
        bool answered = false;
        keys.read(KeyringAccount(service.kind), [&](const QString &key, bool) {
            service.key = key;
            answered = true;
            wait.quit();
        });
        // The answer may come inside read() itself. quit() then has no running loop to stop, and
        // entering exec() afterwards would wait for a callback that has already happened.
        if (!answered)
            wait.exec();
    }
}

TranslationServices::TranslationServices(TFrmMain *window)
    : QObject(window)
    , m_window(window)
    , m_keys(new KeyStore(this))
{
    m_item = window->N3->addAction(QStringLiteral("Translation services..."));
    m_item->setObjectName(QStringLiteral("N304"));
    m_item->setProperty(MenuTextProperty, int(ServicesTextId::MenuItem));
    // addAction() put the item at the end of the menu; inserting the same action again moves it in
    // front of the N302 submenu.
    window->N3->insertAction(window->N302->menuAction(), m_item);
    connect(m_item, &QAction::triggered, this, &TranslationServices::showDialog);

    connect(window->LangComboBox1, &QComboBox::currentIndexChanged, this,
            &TranslationServices::updateMarks);
    connect(this, &TranslationServices::changed, this, &TranslationServices::updateMarks);
    // ApplyUiLanguage() ends with this signal, in every interface-language switch.
    connect(window, &TFrmMain::encodingNamesChanged, this, &TranslationServices::applyTexts);

    // start() on a running timer begins the wait again, so the check runs 700 ms after the last
    // change and not once for each keystroke.
    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(700);
    connect(&m_hintTimer, &QTimer::timeout, this, &TranslationServices::checkHint);
    connect(window->Memo1, &QPlainTextEdit::textChanged, &m_hintTimer, qOverload<>(&QTimer::start));
    connect(window->LangComboBox1, &QComboBox::currentIndexChanged, &m_hintTimer,
            qOverload<>(&QTimer::start));
    // The status line stays plain text (it shows what services answer); a click on the hint
    // takes it.
    m_status = window->statusLine();
    connect(m_status, &QObject::destroyed, this, [this] { m_status = nullptr; });
    m_status->installEventFilter(this);
    // Without tracking, a label gets mouse moves only while a button is held, and the pointer
    // shape could not follow the hint.
    m_status->setMouseTracking(true);

    // Comes after the connections, so a key answer that emits changed() already finds
    // updateMarks() listening.
    load();
    updateMarks();
}

TranslationServices::~TranslationServices() = default;

void TranslationServices::load()
{
    m_state = ReadServicesState();
    readKeys();
}

void TranslationServices::readKeys()
{
    // apply() raises m_generation; an answer asked for under the old number is then dropped, so it
    // cannot overwrite a key the user has just set.
    const quint64 generation = m_generation;
    for (int i = 0; i < m_state.services.size(); ++i) {
        // The keyring is asked only for the keys of services the user switched on.
        if (!m_state.services[i].enabled || !m_state.services[i].key.isEmpty())
            continue;
        const ServiceKind kind = m_state.services[i].kind;
        m_keys->read(KeyringAccount(kind),
                     [this, kind, generation](const QString &key, bool answered) {
                         if (generation != m_generation)
                             return;
                         m_keyringAnswered = answered;
                         const int at = indexOf(kind);
                         if (at < 0)
                             return;
                         m_state.services[at].key = key;
                         emit changed();
                         // The languages are requested after the key is in place, because
                         // fetchLanguages() copies the service as it stands.
                         fetchLanguages(at);
                     });
    }
}

int TranslationServices::indexOf(ServiceKind kind) const
{
    for (int i = 0; i < m_state.services.size(); ++i) {
        if (m_state.services[i].kind == kind)
            return i;
    }
    return -1;
}

// An index out of range yields a default service from value(). The request works on a copy, as it
// runs on another thread.
void TranslationServices::fetchLanguages(int index)
{
    const OnlineService service = m_state.services.value(index);
    // Nothing is asked of a service the user did not switch on.
    if (!ServiceUsable(service))
        return;
    const quint64 generation = m_generation;
    InBackground<ServiceLanguages>(
        this, [service] { return FetchLanguages(service); },
        [this, kind = service.kind, generation](const ServiceLanguages &languages,
                                                const QString &error) {
            // A failed request is dropped silently, and what was known about the languages stays
            // as it was.
            if (generation == m_generation && error.isEmpty())
                takeLanguages(kind, languages);
        });
}

// An answer without known languages is ignored, so it cannot erase an earlier good one.
void TranslationServices::takeLanguages(ServiceKind kind, const ServiceLanguages &languages)
{
    const int at = indexOf(kind);
    if (at < 0 || !languages.known)
        return;
    m_state.languages[at] = languages;
    emit changed();
}

void TranslationServices::apply(const QList<OnlineService> &services, bool preferOnline)
{
    // Raised before anything else changes, so that answers still under way for the old set are
    // refused.
    ++m_generation;
    // Kept because m_state.services is replaced below, while the key comparison further down still
    // needs the old keys.
    const QList<OnlineService> before = m_state.services;
    QList<ServiceLanguages> languages;
    for (const OnlineService &service : services) {
        const int at = indexOf(service.kind);
        const OnlineService old = m_state.services.value(at);
        // What the service offers stays known while its address and key stay the same.
        const bool same = at >= 0 && old.address == service.address && old.key == service.key;
        // Built in the new order, one entry per service, which keeps the two lists parallel. A
        // service that only moved from row 0 to row 1 takes its languages along; one with a new
        // address starts unknown.
        languages << (same ? m_state.languages.value(at) : ServiceLanguages());
    }
    m_state.services = services;
    m_state.languages = languages;
    m_state.preferOnline = preferOnline;
    // When the settings cannot be written, the new services still take effect for this run.
    if (SettingsWritable()) {
        WriteSettingString(ServicesSetting, ServicesToText(services));
        WriteSettingInteger(PreferOnlineSetting, preferOnline ? 1 : 0);
    }
    // Only a key the user changed is written: one never read from the keyring stays there.
    for (const OnlineService &service : services) {
        QString old;
        for (const OnlineService &earlier : before) {
            if (earlier.kind == service.kind)
                old = earlier.key;
        }
        // Clearing a key counts as a change too: the old text differs from the empty one, so the
        // empty text is written.
        if (service.key == old)
            continue;
        m_keys->write(KeyringAccount(service.kind), service.key, [this](bool inKeyring) {
            m_keyringAnswered = inKeyring;
            if (m_dialog)
                m_dialog->showKeyringState(inKeyring);
        });
    }
    for (int i = 0; i < services.size(); ++i) {
        if (!m_state.languages[i].known && !services[i].key.isEmpty())
            fetchLanguages(i);
    }
    readKeys(); // a service switched on again finds its key
    // A LibreTranslate server can work without a key, so it is asked now. Another service with no
    // key waits until readKeys() brings one and starts the request itself.
    for (int i = 0; i < services.size(); ++i) {
        if (!m_state.languages[i].known && services[i].key.isEmpty() &&
            services[i].kind == ServiceKind::LibreTranslate)
            fetchLanguages(i);
    }
    emit changed();
}

Route TranslationServices::route(int source, int target, int uiLang) const
{
    return RouteFor(source, target, m_state, OfflineRoute(uiLang), uiLang);
}

void TranslationServices::updateMarks()
{
    const int uiLang = m_window->uiLang();
    // Picker rows count from 0 and languages from 1. With nothing selected, -1 becomes 0, and the
    // test for source >= 1 below leaves every target unmarked.
    const int source = m_window->LangComboBox1->currentIndex() + 1;
    const QString needsOnline = ServicesText(uiLang, ServicesTextId::NeedsOnlineTip);
    const QString unreachable =
        ServicesText(uiLang, ServicesTextId::UnreachableTip).arg(LoadText(1000 * uiLang + source));
    for (int target = 1; target <= LanguageCount; ++target) {
        using Reach = LanguageItemDelegate::Reach;
        Reach reach = Reach::Offline;
        QString tip;
        if (source >= 1 && source != target) {
            switch (TargetReach(source, target, m_state)) {
            case RouteKind::Offline:
                break;
            case RouteKind::Online:
                reach = Reach::Online;
                tip = needsOnline;
                break;
            case RouteKind::None:
                reach = Reach::None;
                tip = unreachable;
                break;
            }
        }
        m_window->LangComboBox2->setItemReach(target - 1, int(reach), tip);
    }
}

void TranslationServices::applyTexts()
{
    m_item->setText(ServicesText(m_window->uiLang(), ServicesTextId::MenuItem));
    updateMarks();
    // Rewrites an offered hint in the new language; with none on offer, a language switch does not
    // start a check.
    if (m_offered != 0)
        checkHint();
}

void TranslationServices::showDialog()
{
    if (!m_dialog)
        m_dialog = new TFrmServices(this, m_window);
    m_dialog->load(m_window->uiLang());
    // open() returns at once, so the keyring requests below are sent while the dialog is already
    // on screen.
    m_dialog->open();
    // The dialog shows the stored keys, and whether a keyring answers at all.
    const quint64 generation = m_generation;
    for (const OnlineService &service : std::as_const(m_state.services)) {
        const ServiceKind kind = service.kind;
        m_keys->read(KeyringAccount(kind),
                     [this, kind, generation](const QString &key, bool answered) {
                         // Set before the generation check, since whether a keyring answers does
                         // not depend on which services are configured.
                         m_keyringAnswered = answered;
                         const int at = indexOf(kind);
                         if (generation != m_generation || at < 0)
                             return;
                         // A key already held wins over the stored one; the dialog then gets
                         // whichever is in the state.
                         if (m_state.services[at].key.isEmpty() && !key.isEmpty())
                             m_state.services[at].key = key;
                         if (m_dialog) {
                             m_dialog->takeStoredKey(kind, m_state.services[at].key);
                             m_dialog->showKeyringState(answered);
                         }
                     });
    }
}

void TranslationServices::checkHint()
{
    QLabel *status = m_window->statusLine();
    const int source = m_window->LangComboBox1->currentIndex() + 1;
    const int offered = HintLanguage(m_window->Memo1->toPlainText().left(HintSample), source);
    // The line is shared with other messages, so it is cleared below only if it still shows the
    // hint's exact text.
    const bool showingHint = !m_hintText.isEmpty() && status->text() == m_hintText;
    if (offered == 0) {
        if (showingHint)
            status->clear();
        m_offered = 0;
        m_hintText.clear();
        return;
    }
    const int uiLang = m_window->uiLang();
    const QString name = LoadText(1000 * uiLang + offered);
    m_offered = offered;
    m_hintText = ServicesText(uiLang, ServicesTextId::LooksLike).arg(name);
    status->setText(m_hintText);
    status->setToolTip(QString());
}

// Comparing the text matters: once another message replaces the hint, a click on the line must not
// switch languages.
bool TranslationServices::hintShown() const
{
    return m_offered != 0 && m_status && m_status->text() == m_hintText;
}

bool TranslationServices::eventFilter(QObject *watched, QEvent *event)
{
    // The status line may still get events while the window is being destroyed: only the label
    // itself is used here.
    if (m_status && watched == m_status) {
        // Decided again at each move, because the text can change while the pointer rests on the
        // label.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
            if (hintShown())
                m_status->setCursor(Qt::PointingHandCursor);
            else
                m_status->unsetCursor();
        } else if (event->type() == QEvent::MouseButtonRelease && hintShown()) {
            acceptHint();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TranslationServices::acceptHint()
{
    if (m_offered == 0)
        return;
    const int language = m_offered;
    // The offer is withdrawn before the picker changes, as that change sets off signals; the local
    // copy keeps the number. Language 7 selects row 6.
    m_offered = 0;
    m_hintText.clear();
    m_window->LangComboBox1->setCurrentIndex(language - 1);
    m_window->LangComboBox1Change(); // the pane's reading order, as a choice of the user's
    m_window->TransBtnClick();
}
