// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hotkey/TFrmKey.h"
#include "app/desktop/DesktopSession.h"

#include "app/Application.h"
#include "app/hotkey/GlobalHotkey.h"
#include "app/hotkey/HotkeyEdit.h"
#include "app/hotkey/Shortcut.h"
#include "app/settings/LocaleRules.h"
#include "app/settings/Settings.h"
#include "languages/StringTable.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>

// Runs the modal dialog that captures a key combination, registers it and stores it. The
// constructor creates, connects and places the controls; the first show then adds any note on the
// hotkey's state, the stored combination and the texts of the interface language. Each change in
// the capture control goes straight to the key label, while the hotkey itself changes only on OK,
// where registering comes before storing. Whatever alters the message or the note ends in
// placeControls(), since the controls have fixed coordinates and no layout.
QPointer<TFrmKey> FrmKey;

namespace {

constexpr int ClientWidth = 360;
constexpr int Margin = 16;
constexpr int MessageWidth = 331;
constexpr int MessageHeight = 40;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

// Sized in pixels, as the coordinates in placeControls() are.
QFont tahoma(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// "%1 is already the program's other hotkey."
constexpr int OwnHotkeyText = 472;

} // namespace

// Keeps the struct's defaults: setting "Hotkey", texts 106 and 128, and an empty fallback, so the
// dialog shows no combination until one is stored.
HotkeyPurpose HotkeyPurpose::ShowHide(GlobalHotkey *other)
{
    HotkeyPurpose purpose;
    purpose.other = other;
    return purpose;
}

HotkeyPurpose HotkeyPurpose::Selection(GlobalHotkey *other)
{
    HotkeyPurpose purpose;
    purpose.setting = QStringLiteral("SelectionHotkey");
    purpose.fallback = DefaultSelectionHotkey;
    purpose.captionText = 470;
    purpose.messageText = 471;
    purpose.caption = QStringLiteral("Set selection hotkey");
    purpose.message = QStringLiteral("Set the hotkey that translates the text selected in any "
                                     "program. Please press any hotkey you want.");
    purpose.other = other;
    return purpose;
}

TFrmKey::TFrmKey(GlobalHotkey *hotkey, QWidget *parent, HotkeyPurpose purpose)
    : QDialog(parent)
    , m_hotkey(hotkey)
    , m_purpose(std::move(purpose))
{
    setObjectName(QStringLiteral("FrmKey"));
    // The dialog deletes itself when it closes, which also empties the QPointer FrmKey; nothing
    // may use its pointer after exec() returns.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_purpose.caption);
    setFont(tahoma(12));
    // Fixed here so that a right-to-left application does not pass its direction on;
    // ApplyDialogLanguage() turns only the message label.
    setLayoutDirection(Qt::LeftToRight);
    // Must come first: the next two calls use the controls it creates.
    createControls();
    connectSignals();
    placeControls();
}

void TFrmKey::Open(GlobalHotkey *hotkey, QWidget *parent, HotkeyPurpose purpose)
{
    // Set before exec(), whose nested event loop lets other code run and look for the open dialog.
    FrmKey = new TFrmKey(hotkey, parent, std::move(purpose));
    FrmKey->exec();
}

void TFrmKey::createControls()
{
    MsgLabel = new QLabel(m_purpose.message, this);
    MsgLabel->setObjectName(QStringLiteral("MsgLabel"));
    MsgLabel->setWordWrap(true);
    MsgLabel->setAlignment(Qt::AlignLeading | Qt::AlignTop);

    KeyLabel = new QLabel(this);
    KeyLabel->setObjectName(QStringLiteral("KeyLabel"));
    KeyLabel->setFont(tahoma(32, true));
    QPalette blue = KeyLabel->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    KeyLabel->setPalette(blue);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("StatusLabel"));
    m_statusLabel->setWordWrap(true);
    QPalette red = m_statusLabel->palette();
    red.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
    m_statusLabel->setPalette(red);
    // Hidden explicitly, or showing the dialog would show this empty label too. placeControls()
    // gives it room only once showProblem() has made it visible.
    m_statusLabel->hide();

    // Below the client area and of no size: it only holds the keyboard focus.
    HotKey1 = new HotkeyEdit(this);
    HotKey1->setObjectName(QStringLiteral("HotKey1"));
    // Set before connectSignals(), so this preset cannot reach HotKey1Change() and appear as a
    // captured combination.
    HotKey1->setValue(Shortcut::fromNumber(32833)); // Alt+A

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // A click must leave the keyboard with the capture control.
    OkBtn->setFocusPolicy(Qt::TabFocus);
    CancelBtn->setFocusPolicy(Qt::TabFocus);
    // Push buttons in a dialog are auto-default and take over Enter when focused; with that off
    // for both, OK stays the default button.
    OkBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    OkBtn->setDefault(true); // Enter confirms, Esc cancels
    setTabOrder(HotKey1, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
}

void TFrmKey::connectSignals()
{
    connect(HotKey1, &HotkeyEdit::changed, this, Guarded([this] { HotKey1Change(); }));
    connect(OkBtn, &QPushButton::clicked, this, Guarded([this] { OkBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, Guarded([this] { CancelBtnClick(); }));
    OkBtn->installEventFilter(this);
}

// The laid-out places; a message or a note longer than the laid-out room pushes the rest down.
void TFrmKey::placeControls()
{
    // A message 60 pixels high instead of 40 moves the buttons from 131 to 151 and makes the
    // client area 188 high instead of 168.
    const int messageHeight = std::max(MessageHeight, MsgLabel->heightForWidth(MessageWidth));
    MsgLabel->setGeometry(Margin, Margin, MessageWidth, messageHeight);
    const int keyTop = Margin + messageHeight + 5;
    KeyLabel->move(Margin, keyTop);
    KeyLabel->adjustSize();
    int buttonTop = 131 + (messageHeight - MessageHeight);
    // Asks whether the note would show along with the dialog, so the answer is also right while
    // the dialog itself is hidden.
    if (m_statusLabel->isVisibleTo(this)) {
        const int statusTop = keyTop + KeyLabel->sizeHint().height() + 2;
        const int statusHeight = m_statusLabel->heightForWidth(MessageWidth);
        m_statusLabel->setGeometry(Margin, statusTop, MessageWidth, statusHeight);
        // The buttons move only if the note reaches them. With the key label at 61 and 39 high,
        // the note starts at 102; if it is 45 high, the buttons go to 155.
        buttonTop = std::max(buttonTop, statusTop + statusHeight + 8);
    }
    OkBtn->setGeometry(190, buttonTop, ButtonWidth, ButtonHeight);
    CancelBtn->setGeometry(272, buttonTop, ButtonWidth, ButtonHeight);
    const int clientHeight = buttonTop + ButtonHeight + 12;
    HotKey1->setGeometry(Margin, clientHeight, 0, 0);
    setFixedSize(ClientWidth, clientHeight);
}

void TFrmKey::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window system also sends show events, for example when a minimized window is restored.
    // Running FormShow() again then would replace the captured combination on the label with the
    // stored one.
    if (event->spontaneous())
        return;
    // Exceptions must not pass through Qt's event delivery. After a reported error the dialog
    // stays open and the capture control still gets the focus.
    try {
        FormShow();
    } catch (const AppError &error) {
        Application::showError(error.message());
    }
    HotKey1->setFocus();
}

// The desktop's hint takes precedence over the registration status, so at most one note shows. The
// language comes last and places everything again for the translated message.
void TFrmKey::FormShow()
{
    // Where the desktop owns global keys (Wayland) the dialog says which command to bind.
    const QString desktopHint = DesktopHotkeyHint(Settings().UiLang);
    if (!desktopHint.isEmpty()) {
        showProblem(desktopHint);
        // Lets the user select the command in the hint and copy it.
        m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    } else if (m_hotkey && m_hotkey->status() != GlobalHotkey::Status::Active) {
        const QString text = ShortcutText(m_hotkey->shortcut());
        showProblem(HotkeyProblemText(m_hotkey->status(), text, Settings().UiLang));
    }
    showStoredHotkey();
    ApplyDialogLanguage(Settings().UiLang);
}

void TFrmKey::showStoredHotkey()
{
    QString stored = ReadSettingString(m_purpose.setting);
    // An empty setting counts as never stored. If the fallback is empty as well, the label stays
    // blank.
    if (stored.isEmpty())
        stored = m_purpose.fallback;
    KeyLabel->setText(UpperCaseAsciiLetters(stored));
    KeyLabel->adjustSize();
}

void TFrmKey::HotKey1Change()
{
    KeyLabel->setText(ShortcutText(HotKey1->value()));
    KeyLabel->adjustSize();
    // Paints at once instead of waiting for the event loop.
    KeyLabel->repaint();
}

// OK with an empty capture keeps the current hotkey, so a blank label gets the stored combination
// back before the click. Only the label changes, not the value in HotKey1.
void TFrmKey::OkBtnMouseEnter()
{
    if (KeyLabel->text().isEmpty())
        showStoredHotkey();
}

// Registers the captured combination in place of the current one and stores it. A combination
// that cannot be registered keeps the dialog open, with the current hotkey still working and
// nothing stored. With nothing captured, the current hotkey stays as it is.
void TFrmKey::OkBtnClick()
{
    const Shortcut value = HotKey1->value();
    // The control starts with a preset value, so a non-empty value alone does not prove that the
    // user pressed anything; without hasCaptured(), a plain OK would register the preset.
    if (!HotKey1->hasCaptured() || value.isEmpty() || !m_hotkey) {
        accept();
        return;
    }
    // The program's other hotkey holds it: registering it here would take it from that one.
    if (m_purpose.other && m_purpose.other->status() == GlobalHotkey::Status::Active &&
        m_purpose.other->shortcut() == value) {
        showProblem(LoadText(1000 * Settings().UiLang + OwnHotkeyText).arg(ShortcutText(value)));
        // Tab may have moved the focus to OK; the next combination has to reach the capture
        // control.
        HotKey1->setFocus();
        return;
    }
    const GlobalHotkey::Status status = m_hotkey->registerShortcut(value);
    // Unsupported is let through on purpose: nothing is registered now, but the combination is
    // still stored below.
    if (status != GlobalHotkey::Status::Active && status != GlobalHotkey::Status::Unsupported) {
        showProblem(HotkeyProblemText(status, ShortcutText(value), Settings().UiLang));
        HotKey1->setFocus();
        return;
    }
    // Without X11 the combination is kept for the next session that has it. A store that could
    // not be opened at start-up keeps nothing: the run goes on with its defaults.
    if (SettingsWritable())
        WriteSettingString(m_purpose.setting, ShortcutText(value));
    accept();
}

void TFrmKey::CancelBtnClick()
{
    reject();
}

// Each language has its own block of 1000 text numbers: for language 3 the default caption is
// 3106, the message 3128 and the buttons 3122 and 3123. The new message may need another height,
// hence the placing at the end.
void TFrmKey::ApplyDialogLanguage(int language)
{
    const int base = 1000 * language;
    setWindowTitle(LoadText(base + m_purpose.captionText));
    MsgLabel->setText(LoadText(base + m_purpose.messageText));
    MsgLabel->setLayoutDirection(IsRightToLeftLanguage(language) ? Qt::RightToLeft
                                                                 : Qt::LeftToRight);
    OkBtn->setText(LoadText(base + 122));
    CancelBtn->setText(LoadText(base + 123));
    placeControls();
}

// An empty text hides the note and gives its room back.
void TFrmKey::showProblem(const QString &text)
{
    m_statusLabel->setText(text);
    m_statusLabel->setVisible(!text.isEmpty());
    placeControls();
}

// Catches the mouse entering OK without a button subclass. The event still goes on to the base
// class, so the button keeps its normal hover behaviour.
bool TFrmKey::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == OkBtn && event->type() == QEvent::Enter) {
        try {
            OkBtnMouseEnter();
        } catch (const AppError &error) {
            Application::showError(error.message());
        }
    }
    return QDialog::eventFilter(watched, event);
}
