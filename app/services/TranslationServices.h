// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/services/TFrmServices.h"
#include "services/Routing.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class KeyStore;
class QAction;
class QLabel;
class TFrmMain;

// What routing knows from the open settings ("Services", "PreferOnline") and the endpoint of
// TranslationEndpoint(); the keys are not in yet. The window, the popup and the command line
// route with it. The built-in endpoint (whatever port it was given) is Lexorant's own service,
// which offers the pairs it ships with.
ServicesState ReadServicesState();
// Puts the keyring's key into every switched-on service that has none; waits for the keyring's
// answers in an event loop of its own.
void ReadServiceKeysNow(ServicesState &state);

// The online services in the main window: the Options > Translation services item and its
// dialog, the route of each translation (offline first), the reachability marks of the target
// picker and the language hint in the status line. The settings file holds the services' order
// and addresses ("Services") and "PreferOnline"; their keys live in the keyring.
class TranslationServices : public QObject
{
    Q_OBJECT
public:
    // Adds the menu item and connects to window's pickers, source pane and status line.
    explicit TranslationServices(TFrmMain *window);
    ~TranslationServices() override;

    // The route of source -> target (LanguageIndex) in interface language uiLang.
    Route route(int source, int target, int uiLang) const;

    const ServicesState &state() const { return m_state; }
    // Takes the dialog's services and preference: stores them (keys into the keyring), asks the
    // switched-on services for their languages and redraws the marks.
    void apply(const QList<OnlineService> &services, bool preferOnline);
    // Takes what a service's Test found out about its languages.
    void takeLanguages(ServiceKind kind, const ServiceLanguages &languages);
    // False when the keyring did not answer: keys are kept for this run only.
    bool keyringAnswered() const { return m_keyringAnswered; }

    KeyStore *keys() const { return m_keys; }
    QAction *menuItem() const { return m_item; }
    // The language the status line offers to translate from (LanguageIndex), 0 for none.
    int offeredLanguage() const { return m_offered; }

    // Opens the dialog (modal); the seam for tests is dialog().
    void showDialog();
    TFrmServices *dialog() const { return m_dialog; }

    // Checks the source text for the language hint now (normally a moment after typing stops).
    void checkHint();
    // Switches the source to the offered language and translates; a click on the status line
    // while it shows the hint does so.
    void acceptHint();
    bool hintShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // Routing changed: services, their keys or languages, or the offline engine's pairs.
    void changed();

private:
    void load();
    void readKeys();
    void fetchLanguages(int index);
    void updateMarks();
    void applyTexts();
    int indexOf(ServiceKind kind) const;

    TFrmMain *m_window;
    // The status line, until it is destroyed.
    QLabel *m_status = nullptr;
    KeyStore *m_keys;
    QAction *m_item;
    ServicesState m_state;
    bool m_keyringAnswered = true;
    QPointer<TFrmServices> m_dialog;
    QTimer m_hintTimer;
    int m_offered = 0;
    QString m_hintText;
    // Bumped whenever the services change, so a late answer about an older set is dropped.
    quint64 m_generation = 0;
};
