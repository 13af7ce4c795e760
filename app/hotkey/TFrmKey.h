// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class GlobalHotkey;
class HotkeyEdit;
class QLabel;
class QPushButton;

// Which hotkey a Set Hotkey dialog sets: the setting it is stored under, what it shows for a
// setting never stored, its caption and message (interface texts, with the English as laid out),
// and the program's other hotkey, whose combination the dialog refuses.
struct HotkeyPurpose
{
    QString setting = QStringLiteral("Hotkey");
    QString fallback;
    int captionText = 106;
    int messageText = 128;
    QString caption = QStringLiteral("Set Hotkey");
    QString message = QStringLiteral(
        "Set quick hotkey to minimize translation window.Please press any hotkey you want.");
    GlobalHotkey *other = nullptr;

    // The show/hide hotkey's dialog, refusing other's combination.
    static HotkeyPurpose ShowHide(GlobalHotkey *other);
    // The selection hotkey's dialog ("SelectionHotkey"), refusing other's combination.
    static HotkeyPurpose Selection(GlobalHotkey *other);
};

// The Set Hotkey dialog: shows the stored hotkey, captures a new combination, registers it and
// stores it in the "Hotkey" setting on OK (or in the setting of another purpose).
class TFrmKey : public QDialog
{
    Q_OBJECT
public:
    // hotkey is the program's global hotkey; the dialog registers the new combination there.
    explicit TFrmKey(GlobalHotkey *hotkey, QWidget *parent = nullptr,
                     HotkeyPurpose purpose = HotkeyPurpose());

    // Creates the dialog over parent, keeps it in FrmKey and runs it modally; it is gone (and
    // FrmKey empty) when this returns.
    static void Open(GlobalHotkey *hotkey, QWidget *parent,
                     HotkeyPurpose purpose = HotkeyPurpose());

    // Sets the caption, the message (right to left for right-to-left languages) and the buttons'
    // texts for interface language language.
    void ApplyDialogLanguage(int language);

    void FormShow();
    void HotKey1Change();
    void OkBtnMouseEnter();
    void OkBtnClick();
    void CancelBtnClick();

    QLabel *MsgLabel;
    QLabel *KeyLabel;
    HotkeyEdit *HotKey1;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void connectSignals();
    void placeControls();
    void showStoredHotkey();
    void showProblem(const QString &text);

    GlobalHotkey *m_hotkey;
    HotkeyPurpose m_purpose;
    QLabel *m_statusLabel; // why the hotkey is not active, when it is not
};

// The open Set Hotkey dialog, empty when none is open.
extern QPointer<TFrmKey> FrmKey;
