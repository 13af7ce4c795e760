// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/OnlineService.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TranslationServices;

// Options > Translation services: the online services in the order they are tried, each with
// its address and key, a Test button that makes one small request and shows the answer or the
// error, and the languages it offers; "Prefer online services". OK stores everything (keys in
// the keyring, where the dialog says whether one answered).
class TFrmServices : public QDialog
{
    Q_OBJECT
public:
    TFrmServices(TranslationServices *services, QWidget *parent);

    // Fills the dialog from the current settings, in interface language uiLang.
    void load(int uiLang);
    // The services as the dialog shows them now, in order.
    QList<OnlineService> services() const;
    void showKeyringState(bool inKeyring);
    // A key read from the keyring after the dialog opened; a key the user typed stays.
    void takeStoredKey(ServiceKind kind, const QString &key);

    // Runs the Test of the selected service; testFinished() tells when its answer is shown.
    void runTest();

    QListWidget *List;
    QLineEdit *AddressEdit;
    QLineEdit *KeyEdit;
    QPushButton *TestBtn;
    QPushButton *UpBtn;
    QPushButton *DownBtn;
    QLabel *TestResult;
    QLabel *KeyringNote;
    QPlainTextEdit *OffersList;
    QCheckBox *PreferOnlineBox;
    QDialogButtonBox *Buttons;

signals:
    void testFinished();

protected:
    void accept() override;

private:
    void select(int row);
    void keepEdits();
    void move(int by);
    void showOffers();
    void applyTexts();

    TranslationServices *m_services;
    int m_uiLang = 1;
    QList<OnlineService> m_list;
    QList<ServiceLanguages> m_languages;
    int m_row = -1;
    quint64 m_tests = 0;
};
