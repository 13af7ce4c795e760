// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/popup/SelectionPopup.h"

#include "app/Application.h"
#include "app/hotkey/GlobalHotkey.h"
#include "app/hotkey/HotkeyTray.h"
#include "app/hotkey/Shortcut.h"
#include "app/hotkey/TFrmKey.h"
#include "app/popup/ClickWatch.h"
#include "app/popup/PopupJob.h"
#include "app/popup/SelectionReader.h"
#include "app/popup/TranslatePopup.h"
#include "app/services/TranslationServices.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmLogo.h"
#include "app/window/TFrmMain.h"
#include "languages/LanguagePicker.h"
#include "languages/Messages.h"
#include "languages/StringTable.h"
#include "translate/TMyThread.h"

#include <QCursor>
#include <QPlainTextEdit>

namespace {
// "Nothing is selected" (%1: the hotkey's text).
constexpr int NothingSelectedText = 478;
} // namespace

// Wires the parts together: the hotkey starts work, while Esc, the close button and outside clicks
// end in close(). The hotkeys and the click watch are children of this object; the popup gets no
// parent and is deleted in the destructor.
SelectionPopup::SelectionPopup(TFrmMain *window)
    : QObject(window)
    , m_window(window)
    , m_hotkey(GlobalHotkey::create(SelectionHotkeyId, this))
    , m_escape(GlobalHotkey::create(PopupEscapeId, this))
    , m_popup(new TranslatePopup)
    , m_clicks(new ClickWatch(this))
{
    connect(m_hotkey, &GlobalHotkey::activated, this, Guarded([this] { HotkeyPressed(); }));
    connect(m_escape, &GlobalHotkey::activated, this, [this] { close(); });
    connect(m_popup, &TranslatePopup::closeRequested, this, [this] { close(); });
    connect(m_popup, &TranslatePopup::swapRequested, this, Guarded([this] { SwapBtnClick(); }));
    connect(m_popup, &TranslatePopup::openRequested, this, Guarded([this] { OpenBtnClick(); }));
    connect(m_clicks, &ClickWatch::pressed, this, &SelectionPopup::clickedAt);
}

SelectionPopup::~SelectionPopup()
{
    releaseHotkey();
    m_escape->unregisterShortcut();
    delete m_popup;
}

void SelectionPopup::registerHotkey(const QString &text, const GlobalHotkey *other)
{
    const Shortcut shortcut = ParseShortcut(text);
    // Only an active registration of other blocks this one; if other failed to register the same
    // combination, it is still tried here.
    if (other && other->status() == GlobalHotkey::Status::Active && other->shortcut() == shortcut)
        return;
    m_hotkey->registerShortcut(shortcut);
}

void SelectionPopup::releaseHotkey()
{
    m_hotkey->unregisterShortcut();
}

void SelectionPopup::HotkeyPressed()
{
    if (!m_window)
        return;
    if ((FrmLogo && FrmLogo->isVisible()) || (FrmKey && FrmKey->isVisible()))
        return;
    const QString selected = ReadSelectedText();
    // Pressed again over the same finished translation: the user is done with it.
    if (m_popup->isVisible() && !m_popup->isWorking() && selected == m_popup->source()) {
        close();
        return;
    }
    if (selected.isEmpty()) {
        // The new number turns away results of the old job that are already queued.
        ++m_job; // a translation still running no longer counts
        stopRunning();
        m_popup->showMessage(LoadText(1000 * Settings().UiLang + NothingSelectedText)
                                 .arg(ShortcutText(m_hotkey->shortcut())));
        // The place is kept in m_pointer because showPopup() puts the popup there.
        m_pointer = QCursor::pos();
        showPopup();
        return;
    }
    // Languages count from 1 and combo box entries from 0, so entry 4 is language 5.
    translate(selected, m_window->LangComboBox1->currentIndex() + 1,
              m_window->LangComboBox2->currentIndex() + 1);
}

void SelectionPopup::translate(const QString &text, int from, int to)
{
    // The number is taken before the old job is stopped. If job 4 was running, m_job becomes 5 and
    // callbacks that captured 4 are ignored, even those already waiting in the event queue.
    const quint64 job = ++m_job;
    stopRunning();
    m_popup->startWork(text, from, to);
    // Read once per translation: when the result arrives the popup is placed by this point again,
    // not by wherever the mouse has moved since.
    m_pointer = QCursor::pos();
    showPopup();
    // Routed as the window's Translate: offline first, else a service the user switched on.
    const int uiLang = Settings().UiLang;
    // Without a window or its services there is nothing to choose from, so the offline route is
    // taken.
    const Route route = m_window && m_window->translationServices()
                            ? m_window->translationServices()->route(from, to, uiLang)
                            : OfflineRoute(uiLang);
    // A route without a request cannot translate: its message becomes the failure text and no job
    // starts. The popup is shown again because the new text changed its size.
    if (!route.request) {
        m_popup->showFailure(route.message, QString());
        showPopup();
        emit shown();
        return;
    }
    // These LoadText() calls leave out the 1000 * UiLang part, so the codes given to the job do
    // not depend on the interface language.
    m_running = StartPopupJob(
        text, LoadText(from), LoadText(to), route, this,
        [this, job](int done, int total) {
            if (job == m_job)
                m_popup->showProgress(done, total);
        },
        [this, job, route, uiLang](const JobResult &result) {
            // A result counts only for the newest job and a popup still on screen; otherwise a
            // late answer would bring back a popup the user has closed.
            if (job != m_job || !m_popup->isVisible())
                return;
            // An incomplete result still hands over the text it has, shown beside the cause of the
            // failure.
            if (result.complete)
                m_popup->showTranslation(result.text, PopupServiceName(route));
            else
                m_popup->showFailure(LocalizedMessage(result.failure, uiLang), result.text);
            showPopup();
            emit shown();
        });
}

void SelectionPopup::showPopup()
{
    m_popup->showNear(m_pointer);
    // This runs at least twice in a translation, at its start and at its result, so Esc is
    // registered only when it is not held already.
    if (m_escape->status() != GlobalHotkey::Status::Active)
        m_escape->registerShortcut(Shortcut{27, false, false, false});
    m_clicks->start();
}

void SelectionPopup::stopRunning()
{
    // The job deletes itself when it ends; m_running is a QPointer and is null by then, so a
    // finished job is not touched.
    if (m_running)
        m_running->stop();
    m_running = nullptr;
}

void SelectionPopup::close()
{
    // Counted up first, so that a result already on its way finds another number and is dropped.
    // Giving Esc back then lets other programs receive the key again.
    ++m_job;
    stopRunning();
    m_clicks->stop();
    m_escape->unregisterShortcut();
    m_popup->hide();
}

// A button going down outside the popup closes it: clicks into other programs count too, seen
// without the popup taking them.
void SelectionPopup::clickedAt(QPoint position)
{
    if (m_popup->isVisible() && !m_popup->frameGeometry().contains(position))
        close();
}

void SelectionPopup::SwapBtnClick()
{
    // Empty after showMessage(), which clears the source; there is nothing to swap then.
    const QString text = m_popup->source();
    if (text.isEmpty())
        return;
    // The original text is translated again with the pair reversed, not the translation: 3 to 7
    // becomes 7 to 3.
    translate(text, m_popup->to(), m_popup->from());
}

// Both texts go into the window's panes with the popup's pair, and the window comes to the front
// (out of the notification area when it hides there).
void SelectionPopup::OpenBtnClick()
{
    if (!m_window)
        return;
    // While a job still runs the translation is empty, and close() stops that job, so Memo2 is
    // then emptied rather than filled later.
    const QString source = m_popup->source();
    const QString translation = m_popup->translation();
    const int from = m_popup->from();
    const int to = m_popup->to();
    close();
    // Undoes the + 1 of HotkeyPressed(): language 5 is entry 4. The pair is set before the texts
    // go into the panes.
    m_window->LangComboBox1->setCurrentIndex(from - 1);
    m_window->LangComboBox1Change();
    m_window->LangComboBox2->setCurrentIndex(to - 1);
    m_window->LangComboBox2Change();
    m_window->Memo1->setPlainText(source);
    m_window->Memo2->setPlainText(translation);
    if (!m_window->isVisible() && m_window->hotkeyTray()) {
        m_window->hotkeyTray()->Restore();
    } else {
        // Out of minimized into the state it had before: a maximized window stays maximized.
        if (m_window->isMinimized())
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        m_window->raise();
        m_window->activateWindow();
    }
}
