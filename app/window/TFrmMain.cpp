// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/TFrmMain.h"

#include "app/services/TranslationServices.h"

#include "app/Application.h"
#include "app/Website.h"
#include "app/hotkey/HotkeyTray.h"
#include "app/hotkey/TFrmKey.h"
#include "app/hotkey/TrayIcon.h"
#include "app/popup/SelectionPopup.h"
#include "app/settings/LocaleRules.h"
#include "app/settings/Settings.h"
#include "app/window/MainLayout.h"
#include "app/window/TFrmLogo.h"
#include "app/window/TranslationRoad.h"
#include "languages/InterfaceLanguage.h"
#include "languages/LanguagePicker.h"
#include "languages/LanguagesMenu.h"
#include "languages/MenuAccelerators.h"
#include "languages/Messages.h"
#include "languages/QtTranslations.h"
#include "languages/StringTable.h"
#include "panes/PaneFontDialog.h"
#include "panes/PanePrintDialog.h"
#include "panes/PaneTools.h"
#include "panes/TextFileDialog.h"
#include "translate/TMyThread.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

TFrmMain *FrmMain = nullptr;

namespace {
constexpr int MinimumFrameWidth = 625;
constexpr int MinimumFrameHeight = 500;
// How long closing waits for running translation jobs to stop.
constexpr int AbandonWaitMs = 2000;
// The caption of the interface-language submenus.
constexpr int UserInterfaceText = 307;
// The word in front of the file dialogs' encoding list.
constexpr int EncodingLabelText = 308;
} // namespace

const QString TFrmMain::DesignFont = QStringLiteral("Tahoma");

// "Text File(*.txt)|*.txt|All File(*.*)|*.*" with the two file types named in language k.
QString TFrmMain::TextFileFilter(int k)
{
    return LoadText(1000 * k + 309) + QStringLiteral("(*.txt)|*.txt|") + LoadText(1000 * k + 347) +
           QStringLiteral("(*.*)|*.*");
}

TFrmMain::TFrmMain(QWidget *parent)
    : QMainWindow(parent)
{
    FrmMain = this;
    setObjectName(QStringLiteral("FrmMain"));
    FormCreate();
}

TFrmMain::~TFrmMain()
{
    FormDestroy();
    if (FrmMain == this)
        FrmMain = nullptr;
}

void TFrmMain::FormCreate()
{
    setWindowTitle(QStringLiteral("Lexorant"));
    // Menus, pickers and panels read left to right in every interface language.
    setLayoutDirection(Qt::LeftToRight);
    if (QFontDatabase::hasFamily(DesignFont))
        setFont(QFont(DesignFont, 9));

    createMenus();
    createTrayPopup();
    createPanels();
    createToolStrips();
    createPanes();
    createListenButtons();
    m_road = new TranslationRoad(Memo1, Memo2, LangComboBox1, LangComboBox2, m_status, this);
    m_services = new TranslationServices(this);
    m_road->setRouter(
        [this](int source, int target, int k) { return m_services->route(source, target, k); });
    createDialogs();
    setFocusOrder();
    connectSignals();
    placeExchangeButton();
    // A window that starts hidden (in the tray) has no frame to wait for; one that is not drawn
    // soon (mapped on another workspace) waits half a second at most.
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(isVisible() ? 500 : 0, this, &TFrmMain::startDesktopParts);
    });

    // The client area is 742 x 586 below the menu bar.
    resize(MainLayout::DesignWidth, MainLayout::DesignHeight + menuBar()->sizeHint().height());
    setMinimumSize(MinimumFrameWidth, MinimumFrameHeight);
}

void TFrmMain::startDesktopParts()
{
    if (m_desktopPartsStarted)
        return;
    m_desktopPartsStarted = true;
    Application::setProgramIcon();
    registerHotkey();
    createSelectionPopup();
}

HotkeyTray *TFrmMain::hotkeyTray()
{
    startDesktopParts();
    return m_hotkeyTray;
}

SelectionPopup *TFrmMain::selectionPopup()
{
    startDesktopParts();
    return m_selectionPopup;
}

// The global hotkey from the "Hotkey" setting read at start-up, and the tray icon that stands for
// the window while it is hidden.
void TFrmMain::registerHotkey()
{
    m_hotkeyTray = new HotkeyTray(this);
    TrayIcon1 = m_hotkeyTray->trayIcon();
    m_hotkeyTray->setPopupMenu(PopupMenu1);
    connect(m_hotkeyTray, &HotkeyTray::hotkeyPressed, this,
            [this](int id) { Guarded([this, id] { WMHotKey(id); })(); });
    connect(m_hotkeyTray, &HotkeyTray::trayIconClicked, this,
            Guarded([this] { TrayIcon1Click(); }));
    m_hotkeyTray->registerHotkey(Settings().Hotkey);
}

// The selection hotkey from the "SelectionHotkey" setting read at start-up, with its popup.
void TFrmMain::createSelectionPopup()
{
    m_selectionPopup = new SelectionPopup(this);
    m_selectionPopup->registerHotkey(Settings().SelectionHotkey, m_hotkeyTray->hotkey());
}

void TFrmMain::placeExchangeButton()
{
    ExchangeBtn->move(LangComboBox1->x() + LangComboBox1->width() + 5, ExchangeBtn->y());
}

void TFrmMain::setReadingOrder(QPlainTextEdit *pane, int languageIndex)
{
    const bool rtl =
        languageIndex == 12 || languageIndex == 14 || languageIndex == 39 || languageIndex == 52;
    pane->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    QTextOption option = pane->document()->defaultTextOption();
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(rtl ? Qt::AlignRight | Qt::AlignAbsolute
                            : Qt::AlignLeft | Qt::AlignAbsolute);
    pane->document()->setDefaultTextOption(option);
}

void TFrmMain::centreOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TFrmMain::keepMinimumFrameSize()
{
    // The minimum holds for the window with its frame; the frame is known once the window
    // manager has framed the window.
    const int frameWidth = frameGeometry().width() - width();
    const int frameHeight = frameGeometry().height() - height();
    setMinimumSize(std::max(0, MinimumFrameWidth - frameWidth),
                   std::max(0, MinimumFrameHeight - frameHeight));
}

int TFrmMain::uiLang() const
{
    return Settings().UiLang;
}

void TFrmMain::FormShow()
{
    Memo1->moveCursor(QTextCursor::Start);
    Memo2->moveCursor(QTextCursor::Start);
    LangComboBox1->setCurrentIndex(Settings().FromLang - 1);
    LangComboBox2->setCurrentIndex(Settings().ToLang - 1);
    setReadingOrder(Memo1, LangComboBox1->currentIndex() + 1);
    setReadingOrder(Memo2, LangComboBox2->currentIndex() + 1);
    // Both interface-language menus show the language in force from the start.
    m_uiItems->markCurrent(uiLang());
    m_languagesMenu->setUiLanguage(uiLang());
    LangComboBox1->setUiLanguage(uiLang());
    LangComboBox2->setUiLanguage(uiLang());
    ApplyUiLanguage(uiLang());
}

void TFrmMain::FormResize()
{
    const MainLayout layout = MainLayout::compute(m_client->size(), m_upperShare);
    Panel1->setGeometry(layout.panel1);
    Memo1->setGeometry(layout.memo1);
    Panel2->setGeometry(layout.panel2);
    Memo2->setGeometry(layout.memo2);
    Panel3->setGeometry(layout.panel3);
    Panel4->setGeometry(layout.panel4);
    Panel5->setGeometry(layout.panel5);
    TransBtn->setGeometry(layout.transBtn);
    // The status line with the progress bar, and the Stop button beside Translate.
    m_road->place(layout.status, layout.transBtn);
}

void TFrmMain::FormClose()
{
    // Without a settings store (it could not be opened at start-up) the run keeps no values.
    if (!Settings().StoreOpen)
        return;
    WriteSettingInteger(QStringLiteral("UiLang"), uiLang());
    WriteSettingInteger(QStringLiteral("FromLang"), LangComboBox1->currentIndex() + 1);
    WriteSettingInteger(QStringLiteral("ToLang"), LangComboBox2->currentIndex() + 1);
}

void TFrmMain::FormDestroy()
{
    // Jobs still running deliver nothing once the road is gone.
    delete m_road;
    m_road = nullptr;
    // Jobs still running are abandoned: none of them reaches the window after this.
    EncodingNames.clear();
    if (m_hotkeyTray)
        m_hotkeyTray->releaseHotkey();
    if (m_selectionPopup)
        m_selectionPopup->releaseHotkey();
}

bool TFrmMain::event(QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Show)
        keepMinimumFrameSize();
    return QMainWindow::event(event);
}

void TFrmMain::showEvent(QShowEvent *event)
{
    if (!m_shownOnce && !event->spontaneous()) {
        m_shownOnce = true;
        centreOnScreen();
        FormShow();
    }
    QMainWindow::showEvent(event);
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    try {
        FormClose();
    } catch (const AppError &error) {
        // The languages could not be stored. Staying open would leave no way to quit while the
        // store cannot be written, so say so and close all the same.
        Application::showError(error.message());
    }
    event->accept();
    // Jobs still running are abandoned, so that the program ends at once and cleanly.
    TMyThread::abandonAll(AbandonWaitMs);
    emit closed();
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Children are added to the client area before the bar exists: nothing to compare yet.
    if (watched == m_client && event->type() == QEvent::Resize)
        FormResize();
    // Queued from the first paint: runs once the frame is on its way to the screen.
    if (watched == m_client && event->type() == QEvent::Paint && !m_desktopPartsQueued) {
        m_desktopPartsQueued = true;
        QTimer::singleShot(0, this, &TFrmMain::startDesktopParts);
    }
    if (Panel2 && watched == Panel2 && dragSplitter(event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// The bar between the panes is their splitter: dragging it shares the height anew.
bool TFrmMain::dragSplitter(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    const auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_splitGrab = int(mouse->position().y());
        return true;
    case QEvent::MouseMove: {
        if (m_splitGrab < 0 || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const int free = m_client->height() - 3 * MainLayout::PanelHeight;
        if (free <= 0)
            return true;
        const int top = int(Panel2->mapTo(m_client, mouse->position().toPoint()).y()) - m_splitGrab;
        m_upperShare = std::clamp(double(top - MainLayout::PanelHeight) / free, 0.0, 1.0);
        FormResize();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_splitGrab < 0)
            return false;
        m_splitGrab = -1;
        return true;
    default:
        return false;
    }
}

void TFrmMain::TransBtnClick()
{
    // Nothing to translate: nothing to do, nothing to say.
    if (Memo1->document()->isEmpty())
        return;
    // A language into itself is copied across by the road, which keeps the newest press winning.
    m_road->start(uiLang());
}

void TFrmMain::showStatus(const QString &english)
{
    const QString text = LocalizedMessage(english, uiLang());
    m_status->setText(text);
    m_status->setToolTip(text);
}

void TFrmMain::N101Click()
{
    OpenBtn1Click();
}

void TFrmMain::N102Click()
{
    close();
}

void TFrmMain::N301Click()
{
    TFrmKey::Open(hotkeyTray()->hotkey(), this,
                  HotkeyPurpose::ShowHide(selectionPopup()->hotkey()));
}

void TFrmMain::N303Click()
{
    TFrmKey::Open(selectionPopup()->hotkey(), this,
                  HotkeyPurpose::Selection(hotkeyTray()->hotkey()));
}

void TFrmMain::N403Click()
{
    OpenWebsite();
}

void TFrmMain::N404Click()
{
    TFrmLogo::Open(this);
}

// Pane tools: one implementation for both panes, given the pane to work on.
void TFrmMain::OpenBtn1Click()
{
    const PaneTools::Opened opened = PaneTools::Open(Memo1, OpenTextFileDialog1);
    if (!opened.opened)
        return;
    // Which encoding the file was read with when the program chose it, and how to choose another.
    if (opened.by == PaneTools::Opened::By::Dialog)
        showStatus(QString());
    else
        showStatus(FillPlaceholders(
            LoadText(1000 + (opened.by == PaneTools::Opened::By::ByteOrderMark ? 305 : 306)),
            {opened.encoding}));
}
void TFrmMain::SaveBtn1Click()
{
    PaneTools::Save(Memo1, SaveTextFileDialog1, uiLang());
}
void TFrmMain::SaveBtn2Click()
{
    PaneTools::Save(Memo2, SaveTextFileDialog1, uiLang());
}
void TFrmMain::NewBtn1Click()
{
    PaneTools::Clear(Memo1);
}
void TFrmMain::NewBtn2Click()
{
    PaneTools::Clear(Memo2);
}
void TFrmMain::CutBtn1Click()
{
    PaneTools::Cut(Memo1);
}
void TFrmMain::CutBtn2Click()
{
    PaneTools::Cut(Memo2);
}
void TFrmMain::CopyBtn1Click()
{
    PaneTools::Copy(Memo1);
}
void TFrmMain::CopyBtn2Click()
{
    PaneTools::Copy(Memo2);
}
void TFrmMain::PasteBtn1Click()
{
    PaneTools::Paste(Memo1);
}
void TFrmMain::PasteBtn2Click()
{
    PaneTools::Paste(Memo2);
}
void TFrmMain::UndoBtn1Click()
{
    PaneTools::Undo(Memo1);
}
void TFrmMain::UndoBtn2Click()
{
    PaneTools::Undo(Memo2);
}
void TFrmMain::FontBtn1Click()
{
    PaneTools::ChooseFont(Memo1, FontDialog1);
}
void TFrmMain::FontBtn2Click()
{
    PaneTools::ChooseFont(Memo2, FontDialog1);
}
void TFrmMain::PrintBtn1Click()
{
    PaneTools::Print(Memo1, PrintDialog1);
}
void TFrmMain::PrintBtn2Click()
{
    PaneTools::Print(Memo2, PrintDialog1);
}

// A message about the pair before is no longer true of the new one.
void TFrmMain::LangComboBox1Change()
{
    setReadingOrder(Memo1, LangComboBox1->currentIndex() + 1);
    showStatus(QString());
}

void TFrmMain::LangComboBox2Change()
{
    setReadingOrder(Memo2, LangComboBox2->currentIndex() + 1);
    showStatus(QString());
}

void TFrmMain::ExchangeBtnClick()
{
    const int source = LangComboBox1->currentIndex();
    const int target = LangComboBox2->currentIndex();
    LangComboBox1->setCurrentIndex(target);
    LangComboBox2->setCurrentIndex(source);
    // Emptied in an edit of each pane, so that Undo brings either text back.
    PaneTools::Clear(Memo1);
    PaneTools::Clear(Memo2);
    showStatus(QString());
}

void TFrmMain::LangMenuClick(int source, int target)
{
    LangComboBox1->setCurrentIndex(source - 1);
    LangComboBox2->setCurrentIndex(target - 1);
    showStatus(QString());
}

void TFrmMain::UiChangeProc(int tag)
{
    Settings().UiLang = tag;
    m_uiItems->markCurrent(tag);
    m_languagesMenu->setUiLanguage(tag);
    LangComboBox1->setUiLanguage(tag);
    LangComboBox2->setUiLanguage(tag);
    placeExchangeButton();
    ApplyUiLanguage(tag);
}

void TFrmMain::ApplyUiLanguage(int k)
{
    const std::vector<UiTextRow> rows = {
        {N1, UiTextRow::Caption, 101},
        {N101, UiTextRow::Caption, 113},
        {N102, UiTextRow::Caption, 105},
        {N2, UiTextRow::Caption, 102},
        {N3, UiTextRow::Caption, 103},
        {N301, UiTextRow::Caption, 106},
        {N303, UiTextRow::Caption, 470},
        {N4, UiTextRow::Caption, 104},
        {N403, UiTextRow::Caption, 110},
        {N404, UiTextRow::Caption, 111},
        {P2, UiTextRow::Caption, 110},
        {P3, UiTextRow::Caption, 106},
        {P5, UiTextRow::Caption, 136},
        {P6, UiTextRow::Caption, 105},
        {ExchangeBtn, UiTextRow::Hint, 112},
        {OpenBtn1, UiTextRow::Hint, 113},
        {SaveBtn1, UiTextRow::Hint, 114},
        {SaveBtn2, UiTextRow::Hint, 114},
        {NewBtn1, UiTextRow::Hint, 115},
        {NewBtn2, UiTextRow::Hint, 115},
        {CutBtn1, UiTextRow::Hint, 116},
        {CutBtn2, UiTextRow::Hint, 116},
        {CopyBtn1, UiTextRow::Hint, 117},
        {CopyBtn2, UiTextRow::Hint, 117},
        {PasteBtn1, UiTextRow::Hint, 118},
        {PasteBtn2, UiTextRow::Hint, 118},
        {UndoBtn1, UiTextRow::Hint, 119},
        {UndoBtn2, UiTextRow::Hint, 119},
        {FontBtn1, UiTextRow::Hint, 120},
        {FontBtn2, UiTextRow::Hint, 120},
        {PrintBtn1, UiTextRow::Hint, 121},
        {PrintBtn2, UiTextRow::Hint, 121},
        {TransBtn, UiTextRow::Caption, 124},
        {TransBtn, UiTextRow::Hint, 124},
        {LangComboBox1, UiTextRow::Hint, 125},
        {LangComboBox2, UiTextRow::Hint, 126},
        {N302, UiTextRow::Caption, UserInterfaceText},
        {P4, UiTextRow::Caption, UserInterfaceText},
    };
    ApplyUiTexts(rows, k);
    // Alt and a letter open a menu, the letter alone chooses in an open one.
    ApplyAccelerators({{N1, 101}, {N2, 102}, {N3, 103}, {N4, 104}}, k);
    ApplyAccelerators({{N101, 113}, {N102, 105}}, k);
    ApplyAccelerators({{N403, 110}, {N404, 111}}, k);
    ApplyAccelerators({{P2, 110}, {P3, 106}, {P4, UserInterfaceText}, {P5, 136}, {P6, 105}}, k);
    // Qt's own dialogs and message box buttons speak the interface language too.
    QtTranslations::apply(k);
    m_road->applyUiLanguage(k);

    EncodingNames.clear();
    for (int e = 1; e <= EncodingCount; ++e)
        EncodingNames << LoadText(1000 * k + 200 + e);
    // The file dialogs list the names in the same order; their choice stays as it was. A
    // dialog not made yet takes them when it is made.
    for (TextFileDialog *dialog : {OpenTextFileDialog1.ifMade(), SaveTextFileDialog1.ifMade()}) {
        if (!dialog)
            continue;
        dialog->setEncodings(EncodingNames);
        dialog->setFilter(TextFileFilter(k));
        dialog->setEncodingLabel(LoadText(1000 * k + EncodingLabelText));
    }
    if (PaneFontDialog *fonts = FontDialog1.ifMade())
        fonts->setUiLanguage(k);
    emit encodingNamesChanged(EncodingNames);
    emit uiLanguageApplied(k);
    // Once the items other parts of the program put into Options have their texts.
    ApplyMenuAccelerators(N3, k);
}

void TFrmMain::P2Click()
{
    N403->trigger();
}

void TFrmMain::P3Click()
{
    N301->trigger();
}

void TFrmMain::P6Click()
{
    N102->trigger();
}

void TFrmMain::TrayIcon1Click()
{
    hotkeyTray()->Restore();
}

void TFrmMain::P5Click()
{
    hotkeyTray()->Restore();
}

// The hotkey hides the window into the notification area and brings it back; nothing happens
// while the About box or the Set Hotkey dialog is open.
void TFrmMain::WMHotKey(int id)
{
    hotkeyTray()->WMHotKey(id);
}
