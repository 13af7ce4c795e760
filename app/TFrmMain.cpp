// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TFrmMain.h"

#include "app/Application.h"
#include "app/HotkeyTray.h"
#include "app/LocaleRules.h"
#include "app/MainLayout.h"
#include "app/Settings.h"
#include "app/TFrmKey.h"
#include "app/TFrmLogo.h"
#include "app/TranslationRoad.h"
#include "app/TrayIcon.h"
#include "app/Website.h"
#include "languages/InterfaceLanguage.h"
#include "languages/LanguagePicker.h"
#include "languages/LanguagesMenu.h"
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

// Builds the main window and routes its controls to the objects that do the work: translation to
// m_road, the pane tools to PaneTools, the hotkey and tray icon to m_hotkeyTray. The constructor
// makes the controls; the first show loads the stored languages into them, and closing writes the
// languages back. A change of interface language goes through UiChangeProc(), which updates
// Settings() and the menus and pickers before ApplyUiLanguage() refills the texts. Picker indexes
// start at 0, while the settings, the Languages menu and setReadingOrder() count languages from 1,
// so conversions by one appear wherever the two meet.
TFrmMain *FrmMain = nullptr;

namespace {
// Edge of a square tool button in pixels, also the height of the language pickers, so that a
// picker and the buttons beside it line up.
constexpr int ToolButtonSize = 23;
constexpr int MinimumFrameWidth = 625;
constexpr int MinimumFrameHeight = 500;
// How long closing waits for running translation jobs to stop.
constexpr int AbandonWaitMs = 2000;
const QString DesignFont = QStringLiteral("Tahoma");
// The same in every interface language.
const QString TextFileFilter = QStringLiteral("Text File(*.txt)|*.txt|All File(*.*)|*.*");

// Returns the pointer with its own type, so a control can be created, named and assigned to its
// member in one expression.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

QFrame *panel(QWidget *parent, const char *name, QFrame::Shape shape = QFrame::NoFrame)
{
    auto *frame = named(new QFrame(parent), name);
    frame->setFrameShape(shape);
    if (shape != QFrame::NoFrame)
        frame->setFrameShadow(QFrame::Raised);
    return frame;
}
} // namespace

TFrmMain::TFrmMain(QWidget *parent)
    : QMainWindow(parent)
{
    // Set before the controls exist: code run from FormCreate() that uses FrmMain finds a partly
    // built window, in which most control pointers have no value yet.
    FrmMain = this;
    setObjectName(QStringLiteral("FrmMain"));
    FormCreate();
}

TFrmMain::~TFrmMain()
{
    FormDestroy();
    // The check keeps a second window's pointer intact if that window has taken over FrmMain in
    // the meantime.
    if (FrmMain == this)
        FrmMain = nullptr;
}

// The order of the steps matters. createMenus() makes m_uiItems, which createTrayPopup() uses;
// createPanels() makes the parents of the tool strips and the client area that holds the panes;
// the translation road needs both panes, both pickers and the status line; connectSignals()
// dereferences controls from the earlier steps; and registerHotkey() hands over PopupMenu1. A new
// step belongs after whatever it reads.
void TFrmMain::FormCreate()
{
    setWindowTitle(QStringLiteral("Lexorant"));
    // Menus, pickers and panels read left to right in every interface language.
    setLayoutDirection(Qt::LeftToRight);
    // Without Tahoma the window keeps the application's default font instead of a substitute
    // picked by the font system.
    if (QFontDatabase::hasFamily(DesignFont))
        setFont(QFont(DesignFont, 9));

    createMenus();
    createTrayPopup();
    createPanels();
    createToolStrips();
    createPanes();
    m_road = new TranslationRoad(Memo1, Memo2, LangComboBox1, LangComboBox2, m_status, this);
    createDialogs();
    setFocusOrder();
    connectSignals();
    placeExchangeButton();
    registerHotkey();

    // The client area is 742 x 586 below the menu bar.
    resize(MainLayout::DesignWidth, MainLayout::DesignHeight + menuBar()->sizeHint().height());
    // A first value that ignores the window frame; keepMinimumFrameSize() lowers it once the
    // frame's size is known.
    setMinimumSize(MinimumFrameWidth, MinimumFrameHeight);
}

// The global hotkey from the "Hotkey" setting read at start-up, and the tray icon that stands for
// the window while it is hidden.
void TFrmMain::registerHotkey()
{
    m_hotkeyTray = new HotkeyTray(this);
    TrayIcon1 = m_hotkeyTray->trayIcon();
    m_hotkeyTray->setPopupMenu(PopupMenu1);
    // The guarded callable takes no arguments, so id is captured by an inner lambda, and the
    // wrapped call is made at once by the trailing parentheses.
    connect(m_hotkeyTray, &HotkeyTray::hotkeyPressed, this,
            [this](int id) { Guarded([this, id] { WMHotKey(id); })(); });
    connect(m_hotkeyTray, &HotkeyTray::trayIconClicked, this,
            Guarded([this] { TrayIcon1Click(); }));
    // Registration comes after the connections, so a key press finds its handlers in place.
    m_hotkeyTray->registerHotkey(Settings().Hotkey);
}

void TFrmMain::createMenus()
{
    // The menu bar belongs to the window (its height is part of the layout), never to a global
    // menu of the desktop; asking the desktop for one can also take a good part of a second.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    MainMenu1 = named(menuBar(), "MainMenu1");

    // The English captions set here last until FormShow() calls ApplyUiLanguage(), which replaces
    // those that have a row in its table.
    N1 = named(MainMenu1->addMenu(QStringLiteral("File")), "N1");
    N101 = named(N1->addAction(ImageList1.icon(ImageList::Open), QStringLiteral("&Open")), "N101");
    S101 = named(N1->addSeparator(), "S101");
    N102 = named(N1->addAction(QStringLiteral("E&xit")), "N102");

    N2 = named(MainMenu1->addMenu(QStringLiteral("Languages")), "N2");
    m_languagesMenu = new LanguagesMenu(N2, &ImageList1, this);
    m_languagesMenu->prepareWhenNear(MainMenu1);

    N3 = named(MainMenu1->addMenu(QStringLiteral("Options")), "N3");
    N301 = named(N3->addAction(ImageList1.icon(ImageList::SetHotkey), QStringLiteral("Set Hotkey")),
                 "N301");
    N302 = named(N3->addMenu(QStringLiteral("User Interface")), "N302");

    N4 = named(MainMenu1->addMenu(QStringLiteral("Help")), "N4");
    N403 = named(N4->addAction(ImageList1.icon(ImageList::Website), QStringLiteral("Website")),
                 "N403");
    N404 = named(N4->addAction(QStringLiteral("About")), "N404");

    // One object supplies the language items of both this menu and the tray popup's P4, so a
    // single markCurrent() call serves the two menus and a choice in either arrives through the
    // same chosen signal.
    m_uiItems = new InterfaceLanguageItems(this);
    m_uiItems->addItemsTo(N302);
}

void TFrmMain::createTrayPopup()
{
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    PopupMenu1->setLayoutDirection(Qt::LeftToRight);
    P2 =
        named(PopupMenu1->addAction(ImageList1.icon(ImageList::Website), QStringLiteral("Website")),
              "P2");
    S1 = named(PopupMenu1->addSeparator(), "S1");
    P3 = named(
        PopupMenu1->addAction(ImageList1.icon(ImageList::SetHotkey), QStringLiteral("Set Hotkey")),
        "P3");
    P4 = named(PopupMenu1->addMenu(ImageList1.icon(ImageList::UserInterface),
                                   QStringLiteral("User Interface")),
               "P4");
    S2 = named(PopupMenu1->addSeparator(), "S2");
    P5 = named(PopupMenu1->addAction(QStringLiteral("Restore Window")), "P5");
    P6 = named(PopupMenu1->addAction(QStringLiteral("Exit")), "P6");
    m_uiItems->addItemsTo(P4);
}

void TFrmMain::createPanels()
{
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    // The client area's own resize events drive FormResize(), since its size already leaves out
    // the menu bar. FormResize() uses controls made in later steps, so the window must not be
    // shown before FormCreate() has finished.
    m_client->installEventFilter(this);
    setCentralWidget(m_client);

    Panel1 = panel(m_client, "Panel1");
    // Panel1 and its children get a font measured in pixels; Panel2 inherits the window's font,
    // which is set in points.
    if (QFontDatabase::hasFamily(DesignFont)) {
        QFont panelFont(DesignFont);
        panelFont.setPixelSize(12);
        Panel1->setFont(panelFont);
    }
    LangComboBox1 = named(new LanguagePicker(&ImageList1, Panel1), "LangComboBox1");
    LangComboBox1->setGeometry(4, 5, 193, ToolButtonSize);
    LangComboBox1->setToolTip(QStringLiteral("Translate From"));
    ExchangeBtn = named(new QToolButton(Panel1), "ExchangeBtn");
    ExchangeBtn->setGeometry(202, 5, ToolButtonSize, ToolButtonSize);
    ExchangeBtn->setAutoRaise(true);
    ExchangeBtn->setFocusPolicy(Qt::NoFocus);
    ExchangeBtn->setIcon(ImageList1.icon(ImageList::Swap));
    Panel4 = panel(Panel1, "Panel4");

    Panel2 = panel(m_client, "Panel2");
    LangComboBox2 = named(new LanguagePicker(&ImageList1, Panel2), "LangComboBox2");
    LangComboBox2->setGeometry(4, 5, 193, ToolButtonSize);
    LangComboBox2->setToolTip(QStringLiteral("Translate to"));
    Panel5 = panel(Panel2, "Panel5");

    Panel3 = panel(m_client, "Panel3", QFrame::Panel);
    m_status = new QLabel(Panel3);
    m_status->setObjectName(QStringLiteral("StatusLine"));
    // Plain text keeps a message that contains angle brackets from being read as markup.
    m_status->setTextFormat(Qt::PlainText);
    TransBtn = named(new QPushButton(QStringLiteral("Translate"), Panel3), "TransBtn");
}

// Places a button in its strip by counting cells from the left: index 3 starts at x = 3 * 23 = 69.
// The button refuses focus, so a click leaves the keyboard focus in the pane being edited.
QToolButton *TFrmMain::toolButton(QWidget *strip, const char *name, int index, int image)
{
    auto *button = named(new QToolButton(strip), name);
    button->setGeometry(index * ToolButtonSize, 0, ToolButtonSize, ToolButtonSize);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(ImageList1.icon(image));
    return button;
}

void TFrmMain::createToolStrips()
{
    // The indexes must run on without gaps or repeats, or buttons would leave holes or cover one
    // another. Nine buttons take 9 * 23 = 207 pixels.
    OpenBtn1 = toolButton(Panel4, "OpenBtn1", 0, ImageList::Open);
    SaveBtn1 = toolButton(Panel4, "SaveBtn1", 1, ImageList::Save);
    NewBtn1 = toolButton(Panel4, "NewBtn1", 2, ImageList::Clear);
    CutBtn1 = toolButton(Panel4, "CutBtn1", 3, ImageList::Cut);
    CopyBtn1 = toolButton(Panel4, "CopyBtn1", 4, ImageList::Copy);
    PasteBtn1 = toolButton(Panel4, "PasteBtn1", 5, ImageList::Paste);
    UndoBtn1 = toolButton(Panel4, "UndoBtn1", 6, ImageList::Undo);
    FontBtn1 = toolButton(Panel4, "FontBtn1", 7, ImageList::Font);
    PrintBtn1 = toolButton(Panel4, "PrintBtn1", 8, ImageList::Print);

    // This strip has no Open button, so the shared tools sit one cell further left than in Panel4:
    // Print has index 7 here and 8 there.
    SaveBtn2 = toolButton(Panel5, "SaveBtn2", 0, ImageList::Save);
    NewBtn2 = toolButton(Panel5, "NewBtn2", 1, ImageList::Clear);
    CutBtn2 = toolButton(Panel5, "CutBtn2", 2, ImageList::Cut);
    CopyBtn2 = toolButton(Panel5, "CopyBtn2", 3, ImageList::Copy);
    PasteBtn2 = toolButton(Panel5, "PasteBtn2", 4, ImageList::Paste);
    UndoBtn2 = toolButton(Panel5, "UndoBtn2", 5, ImageList::Undo);
    FontBtn2 = toolButton(Panel5, "FontBtn2", 6, ImageList::Font);
    PrintBtn2 = toolButton(Panel5, "PrintBtn2", 7, ImageList::Print);
}

void TFrmMain::createPanes()
{
    // Looping over the addresses of the members gives both panes the same set-up. The permanent
    // vertical scroll bar keeps the wrapping width from jumping as text grows, and Tab moves to
    // the next control instead of entering a tab character.
    for (QPlainTextEdit **pane : {&Memo1, &Memo2}) {
        *pane = new QPlainTextEdit(m_client);
        (*pane)->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        (*pane)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (*pane)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        (*pane)->setTabChangesFocus(true);
    }
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2->setObjectName(QStringLiteral("Memo2"));
    // Index 0 stands for no language and gives left to right; FormShow() sets the real direction
    // from the stored languages.
    setReadingOrder(Memo1, 0);
    setReadingOrder(Memo2, 0);
}

void TFrmMain::createDialogs()
{
    // Making these costs more than the rest of the window together: they wait for first use.
    OpenTextFileDialog1.setFactory(
        [this] { return makeTextFileDialog(QFileDialog::AcceptOpen, "OpenTextFileDialog1"); });
    SaveTextFileDialog1.setFactory(
        [this] { return makeTextFileDialog(QFileDialog::AcceptSave, "SaveTextFileDialog1"); });
    FontDialog1.setFactory([this] { return named(new PaneFontDialog(this), "FontDialog1"); });
    PrintDialog1.setFactory([this] { return named(new PanePrintDialog(this), "PrintDialog1"); });
}

// Runs when a dialog is first used, so the dialog takes the encoding names of the interface
// language in force at that moment. acceptMode must hold a QFileDialog::AcceptMode value, as it is
// cast back without a check.
TextFileDialog *TFrmMain::makeTextFileDialog(int acceptMode, const char *name)
{
    auto *dialog = named(new TextFileDialog(QFileDialog::AcceptMode(acceptMode), this), name);
    dialog->setEncodings(EncodingNames);
    dialog->setFilter(TextFileFilter);
    return dialog;
}

void TFrmMain::setFocusOrder()
{
    // Each call puts its second widget right after its first, so the pairs have to form a chain,
    // with every later pair starting where the previous one ended.
    setTabOrder(LangComboBox1, Memo1);
    setTabOrder(Memo1, LangComboBox2);
    setTabOrder(LangComboBox2, Memo2);
    setTabOrder(Memo2, TransBtn);
}

void TFrmMain::connectSignals()
{
    connect(TransBtn, &QPushButton::clicked, this, Guarded([this] { TransBtnClick(); }));
    connect(N101, &QAction::triggered, this, Guarded([this] { N101Click(); }));
    connect(N102, &QAction::triggered, this, Guarded([this] { N102Click(); }));
    connect(N301, &QAction::triggered, this, Guarded([this] { N301Click(); }));
    connect(N403, &QAction::triggered, this, Guarded([this] { N403Click(); }));
    connect(N404, &QAction::triggered, this, Guarded([this] { N404Click(); }));

    // Pairs each tool button with its member function. A button added to a strip does nothing
    // until it has a row here.
    const std::pair<QToolButton *, void (TFrmMain::*)()> tools[] = {
        {OpenBtn1, &TFrmMain::OpenBtn1Click},   {SaveBtn1, &TFrmMain::SaveBtn1Click},
        {SaveBtn2, &TFrmMain::SaveBtn2Click},   {NewBtn1, &TFrmMain::NewBtn1Click},
        {NewBtn2, &TFrmMain::NewBtn2Click},     {CutBtn1, &TFrmMain::CutBtn1Click},
        {CutBtn2, &TFrmMain::CutBtn2Click},     {CopyBtn1, &TFrmMain::CopyBtn1Click},
        {CopyBtn2, &TFrmMain::CopyBtn2Click},   {PasteBtn1, &TFrmMain::PasteBtn1Click},
        {PasteBtn2, &TFrmMain::PasteBtn2Click}, {UndoBtn1, &TFrmMain::UndoBtn1Click},
        {UndoBtn2, &TFrmMain::UndoBtn2Click},   {FontBtn1, &TFrmMain::FontBtn1Click},
        {FontBtn2, &TFrmMain::FontBtn2Click},   {PrintBtn1, &TFrmMain::PrintBtn1Click},
        {PrintBtn2, &TFrmMain::PrintBtn2Click},
    };
    for (const auto &[button, handler] : tools) {
        // The init-capture copies handler into the lambda, because C++17 does not allow a
        // structured binding to be captured by name.
        connect(button, &QToolButton::clicked, this,
                Guarded([this, handler = handler] { (this->*handler)(); }));
    }

    // activated is emitted when the user picks an item, not when code calls setCurrentIndex();
    // that is why FormShow() sets the reading order itself.
    connect(LangComboBox1, &QComboBox::activated, this, Guarded([this] { LangComboBox1Change(); }));
    connect(LangComboBox2, &QComboBox::activated, this, Guarded([this] { LangComboBox2Change(); }));
    connect(ExchangeBtn, &QToolButton::clicked, this, Guarded([this] { ExchangeBtnClick(); }));
    connect(m_languagesMenu, &LanguagesMenu::chosen, this, [this](int source, int target) {
        Guarded([this, source, target] { LangMenuClick(source, target); })();
    });
    connect(m_uiItems, &InterfaceLanguageItems::chosen, this,
            [this](int tag) { Guarded([this, tag] { UiChangeProc(tag); })(); });

    connect(P2, &QAction::triggered, this, Guarded([this] { P2Click(); }));
    connect(P3, &QAction::triggered, this, Guarded([this] { P3Click(); }));
    connect(P5, &QAction::triggered, this, Guarded([this] { P5Click(); }));
    connect(P6, &QAction::triggered, this, Guarded([this] { P6Click(); }));
}

void TFrmMain::placeExchangeButton()
{
    // Puts the button 5 pixels right of the picker, from the picker's present width: with the
    // initial geometry 4 + 193 + 5 = 202. It must therefore run after any change to that width.
    ExchangeBtn->move(LangComboBox1->x() + LangComboBox1->width() + 5, ExchangeBtn->y());
}

// languageIndex counts from 1, and the four numbers listed are the right-to-left languages.
// Anything else, including the 0 that an empty picker yields (-1 + 1), reads left to right.
void TFrmMain::setReadingOrder(QPlainTextEdit *pane, int languageIndex)
{
    const bool rtl =
        languageIndex == 12 || languageIndex == 14 || languageIndex == 39 || languageIndex == 52;
    // The widget's direction also decides on which side the vertical scroll bar stands; the
    // direction of the text itself comes from the document option below.
    pane->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    QTextOption option = pane->document()->defaultTextOption();
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // AlignAbsolute makes left and right mean the physical sides. Without it Qt swaps them in
    // right-to-left text, and AlignRight would end up on the left.
    option.setAlignment(rtl ? Qt::AlignRight | Qt::AlignAbsolute
                            : Qt::AlignLeft | Qt::AlignAbsolute);
    pane->document()->setDefaultTextOption(option);
}

void TFrmMain::centreOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    // The available geometry used below leaves out task bars and docks, so the window is centred
    // in the space that is really free.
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
    // With a frame that adds 16 pixels in width and 39 in height, the limits become 625 - 16 = 609
    // and 500 - 39 = 461. While no frame is known both differences are 0 and the full values stay.
    // The lower bound of 0 keeps an oversized frame from giving a negative size.
    setMinimumSize(std::max(0, MinimumFrameWidth - frameWidth),
                   std::max(0, MinimumFrameHeight - frameHeight));
}

int TFrmMain::uiLang() const
{
    // Read from Settings() at each call and not copied into the window, so a change made by
    // UiChangeProc() takes effect at once.
    return Settings().UiLang;
}

void TFrmMain::FormShow()
{
    Memo1->moveCursor(QTextCursor::Start);
    Memo2->moveCursor(QTextCursor::Start);
    // Stored languages count from 1 and picker items from 0: FromLang 3 selects item 2. A stored 0
    // becomes -1, which leaves the picker without a selection.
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
    const MainLayout layout = MainLayout::compute(m_client->size());
    Panel1->setGeometry(layout.panel1);
    Memo1->setGeometry(layout.memo1);
    Panel2->setGeometry(layout.panel2);
    Memo2->setGeometry(layout.memo2);
    Panel3->setGeometry(layout.panel3);
    // Rectangles are relative to the parent widget: Panel4's to Panel1, Panel5's to Panel2, and
    // those of the button and the status line to Panel3.
    Panel4->setGeometry(layout.panel4);
    Panel5->setGeometry(layout.panel5);
    TransBtn->setGeometry(layout.transBtn);
    m_status->setGeometry(layout.status);
}

void TFrmMain::FormClose()
{
    // Without a settings store (it could not be opened at start-up) the run keeps no values.
    if (!Settings().StoreOpen)
        return;
    // The writes run in this order and the first failure throws, so the values after it are not
    // written. An empty picker has index -1 and is stored as 0, which FormShow() turns back into
    // -1.
    WriteSettingInteger(QStringLiteral("UiLang"), uiLang());
    WriteSettingInteger(QStringLiteral("FromLang"), LangComboBox1->currentIndex() + 1);
    WriteSettingInteger(QStringLiteral("ToLang"), LangComboBox2->currentIndex() + 1);
}

// Called from the destructor's body, while the members and child widgets still exist; Qt deletes
// the remaining children later, after this class's own members are gone. Anything that needs both
// must be shut down here.
void TFrmMain::FormDestroy()
{
    // Jobs still running deliver nothing once the road is gone.
    delete m_road;
    // Cleared so that another call of this public method deletes nothing.
    m_road = nullptr;
    // Jobs still running are abandoned: none of them reaches the window after this.
    EncodingNames.clear();
    if (m_hotkeyTray)
        m_hotkeyTray->releaseHotkey();
}

bool TFrmMain::event(QEvent *event)
{
    // Being shown or moved are the moments at which the window manager may have given the window
    // its frame, so the minimum is worked out again on both.
    if (event->type() == QEvent::Move || event->type() == QEvent::Show)
        keepMinimumFrameSize();
    return QMainWindow::event(event);
}

void TFrmMain::showEvent(QShowEvent *event)
{
    // The hotkey hides and shows the window again during a run. Repeating this block then would
    // move the window back to the centre and reset both pickers to the languages in Settings(),
    // which picking a language does not update. Spontaneous events come from the window system and
    // are skipped too.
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
    // Comes last, because a receiver may end the program: by now the languages are written, or the
    // failure has been reported, and the jobs have been abandoned.
    emit closed();
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The event is watched, not consumed: it still goes on to the base class and to the client
    // area.
    if (watched == m_client && event->type() == QEvent::Resize)
        FormResize();
    return QMainWindow::eventFilter(watched, event);
}

void TFrmMain::TransBtnClick()
{
    // The road already holds the panes, pickers and status line from FormCreate(). The interface
    // language is passed with each click, so a change applies from the next translation.
    m_road->start(uiLang());
}

void TFrmMain::N101Click()
{
    OpenBtn1Click();
}

void TFrmMain::N102Click()
{
    // Leaving through close() runs closeEvent(), which stores the languages and abandons running
    // jobs; ending the program directly would skip both.
    close();
}

void TFrmMain::N301Click()
{
    // The dialog gets the hotkey object that m_hotkeyTray owns or uses, so a new combination acts
    // on this same window without another connection.
    TFrmKey::Open(m_hotkeyTray->hotkey(), this);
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
    // The deferred holder is passed, not a dialog, so the dialog need not exist before the tool
    // asks for it.
    PaneTools::Open(Memo1, OpenTextFileDialog1);
}
void TFrmMain::SaveBtn1Click()
{
    PaneTools::Save(Memo1, SaveTextFileDialog1);
}
void TFrmMain::SaveBtn2Click()
{
    PaneTools::Save(Memo2, SaveTextFileDialog1);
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

void TFrmMain::LangComboBox1Change()
{
    setReadingOrder(Memo1, LangComboBox1->currentIndex() + 1);
}

void TFrmMain::LangComboBox2Change()
{
    setReadingOrder(Memo2, LangComboBox2->currentIndex() + 1);
}

void TFrmMain::ExchangeBtnClick()
{
    // Both indexes are read before either is set. With items 4 and 9, setting the first picker to
    // 9 and only then reading it would give 9 to both.
    const int source = LangComboBox1->currentIndex();
    const int target = LangComboBox2->currentIndex();
    LangComboBox1->setCurrentIndex(target);
    LangComboBox2->setCurrentIndex(source);
    // QPlainTextEdit::clear() also drops the undo history, so the Undo buttons cannot bring these
    // texts back.
    Memo1->clear();
    Memo2->clear();
}

void TFrmMain::LangMenuClick(int source, int target)
{
    // The menu counts languages from 1: the pair 1 and 3 selects items 0 and 2.
    LangComboBox1->setCurrentIndex(source - 1);
    LangComboBox2->setCurrentIndex(target - 1);
}

void TFrmMain::UiChangeProc(int tag)
{
    // Set first, because uiLang() and the About box read the language from here. The value stays
    // in memory until FormClose() writes it to the store.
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
    // Each row gives a control, the property to fill and a text number. Controls with the same job
    // share a number, as both Save buttons do with 114, and TransBtn has two rows because its
    // caption and its hint both change. A new control with a translated text needs a row here.
    const std::vector<UiTextRow> rows = {
        {N1, UiTextRow::Caption, 101},         {N101, UiTextRow::Caption, 113},
        {N102, UiTextRow::Caption, 105},       {N2, UiTextRow::Caption, 102},
        {N3, UiTextRow::Caption, 103},         {N301, UiTextRow::Caption, 106},
        {N4, UiTextRow::Caption, 104},         {N403, UiTextRow::Caption, 110},
        {N404, UiTextRow::Caption, 111},       {P2, UiTextRow::Caption, 110},
        {P3, UiTextRow::Caption, 106},         {P5, UiTextRow::Caption, 136},
        {P6, UiTextRow::Caption, 105},         {ExchangeBtn, UiTextRow::Hint, 112},
        {OpenBtn1, UiTextRow::Hint, 113},      {SaveBtn1, UiTextRow::Hint, 114},
        {SaveBtn2, UiTextRow::Hint, 114},      {NewBtn1, UiTextRow::Hint, 115},
        {NewBtn2, UiTextRow::Hint, 115},       {CutBtn1, UiTextRow::Hint, 116},
        {CutBtn2, UiTextRow::Hint, 116},       {CopyBtn1, UiTextRow::Hint, 117},
        {CopyBtn2, UiTextRow::Hint, 117},      {PasteBtn1, UiTextRow::Hint, 118},
        {PasteBtn2, UiTextRow::Hint, 118},     {UndoBtn1, UiTextRow::Hint, 119},
        {UndoBtn2, UiTextRow::Hint, 119},      {FontBtn1, UiTextRow::Hint, 120},
        {FontBtn2, UiTextRow::Hint, 120},      {PrintBtn1, UiTextRow::Hint, 121},
        {PrintBtn2, UiTextRow::Hint, 121},     {TransBtn, UiTextRow::Caption, 124},
        {TransBtn, UiTextRow::Hint, 124},      {LangComboBox1, UiTextRow::Hint, 125},
        {LangComboBox2, UiTextRow::Hint, 126},
    };
    ApplyUiTexts(rows, k);

    // Emptied first, since the loop appends. For language 2 the names are texts 2201, 2202 and so
    // on, and their order is the order of the encodings in the dialogs.
    EncodingNames.clear();
    for (int e = 1; e <= EncodingCount; ++e)
        EncodingNames << LoadText(1000 * k + 200 + e);
    // The file dialogs list the names in the same order; their choice stays as it was. A
    // dialog not made yet takes them when it is made.
    for (TextFileDialog *dialog : {OpenTextFileDialog1.ifMade(), SaveTextFileDialog1.ifMade()}) {
        if (!dialog)
            continue;
        dialog->setEncodings(EncodingNames);
        dialog->setFilter(TextFileFilter);
    }
    // Sent after the list is complete and the existing dialogs have it, so receivers never see a
    // half-filled list.
    emit encodingNamesChanged(EncodingNames);
}

void TFrmMain::P2Click()
{
    // Triggering the main menu's action reuses its guarded connection, so the popup item and the
    // menu item cannot drift apart.
    N403->trigger();
}

void TFrmMain::P3Click()
{
    N301->trigger();
}

void TFrmMain::P6Click()
{
    // Ends in close() by way of N102Click(), so leaving from the tray stores the languages as
    // well.
    N102->trigger();
}

void TFrmMain::TrayIcon1Click()
{
    // A click on the icon does the same as the popup's Restore Window item, which is handled in
    // P5Click().
    m_hotkeyTray->Restore();
}

void TFrmMain::P5Click()
{
    m_hotkeyTray->Restore();
}

// The hotkey hides the window into the notification area and brings it back; nothing happens
// while the About box or the Set Hotkey dialog is open.
void TFrmMain::WMHotKey(int id)
{
    m_hotkeyTray->WMHotKey(id);
}
