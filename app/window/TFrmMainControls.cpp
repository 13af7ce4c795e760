// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls: menus, the tray's popup menu, panels, tool strips, panes and the
// dialogs made on first use, and the wiring of their signals to the window's handlers.
#include "app/window/TFrmMain.h"

#include "app/Application.h"
#include "app/speech/ListenButton.h"
#include "languages/InterfaceLanguage.h"
#include "languages/LanguagePicker.h"
#include "languages/LanguagesMenu.h"
#include "languages/MenuAccelerators.h"
#include "languages/StringTable.h"
#include "panes/PaneFontDialog.h"
#include "panes/PanePrintDialog.h"
#include "panes/TextFileDialog.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

#include <tuple>

namespace {
// Side of a square tool button in pixels. toolButton() also uses it as the step from one button to
// the next, and both pickers take it as their height.
constexpr int ToolButtonSize = 23;

// Returns the object with its own type, so a control can be made, named and stored in its member
// in one expression.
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

// Has to run before createTrayPopup() and connectSignals(), since both use m_uiItems, which is
// made at the end of this method.
void TFrmMain::createMenus()
{
    // The menu bar belongs to the window (its height is part of the layout), never to a global
    // menu of the desktop; asking the desktop for one can also take a good part of a second.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // The first call of menuBar() makes the bar, and the attribute counts only at that moment, so
    // it has to be set above.
    MainMenu1 = named(menuBar(), "MainMenu1");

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
    N303 = named(N3->addAction(ImageList1.icon(ImageList::SetHotkey),
                               QStringLiteral("Set selection hotkey")),
                 "N303");
    N302 = named(N3->addMenu(QStringLiteral("User Interface")), "N302");
    // The items of Options share one set of access keys (see ApplyMenuAccelerators).
    N301->setProperty(MenuTextProperty, 106);
    N303->setProperty(MenuTextProperty, 470);
    // An entry that opens a submenu is drawn from the menu's own action, so the text number goes
    // on menuAction() and not on the QMenu.
    N302->menuAction()->setProperty(MenuTextProperty, 307);

    N4 = named(MainMenu1->addMenu(QStringLiteral("Help")), "N4");
    N403 = named(N4->addAction(ImageList1.icon(ImageList::Website), QStringLiteral("Website")),
                 "N403");
    N404 = named(N4->addAction(QStringLiteral("About")), "N404");

    // One object fills both interface language menus, N302 here and P4 in createTrayPopup(), so a
    // choice in either arrives through the same chosen signal.
    m_uiItems = new InterfaceLanguageItems(this);
    m_uiItems->addItemsTo(N302);
}

void TFrmMain::createTrayPopup()
{
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    // A direction set on the widget itself is kept when the application's direction changes, so
    // this menu stays left to right under a right-to-left interface language.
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
    // From here on the window's eventFilter() sees the client area's events. Making Panel1 below
    // already sends one (a child was added) while Panel2 is still null, so the filter has to cope
    // with panels that do not exist yet.
    m_client->installEventFilter(this);
    setCentralWidget(m_client);

    Panel1 = panel(m_client, "Panel1");
    // Without the font installed, Panel1 keeps the inherited one. The size is in pixels, to match
    // the fixed pixel geometry below, and child controls with no font of their own take it over.
    if (QFontDatabase::hasFamily(DesignFont)) {
        QFont panelFont(DesignFont);
        panelFont.setPixelSize(12);
        Panel1->setFont(panelFont);
    }
    LangComboBox1 = named(new LanguagePicker(&ImageList1, Panel1), "LangComboBox1");
    LangComboBox1->setGeometry(4, 5, 193, ToolButtonSize);
    LangComboBox1->setToolTip(QStringLiteral("Translate From"));
    ExchangeBtn = named(new QToolButton(Panel1), "ExchangeBtn");
    // The picker covers x 4 to 196 (4 + 193 - 1), so starting at 202 leaves a gap of 5 pixels.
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
    // The bar between the panes is their splitter; its controls keep the usual pointer.
    Panel2->setCursor(Qt::SplitVCursor);
    // The filter gets the events that reach the bar itself. A mouse press accepted by a child
    // control, such as the picker, stops there and does not come through here.
    Panel2->installEventFilter(this);
    // A widget without a cursor of its own shows its parent's. Setting the arrow on Panel5
    // therefore covers its tool buttons too.
    LangComboBox2->setCursor(Qt::ArrowCursor);
    Panel5->setCursor(Qt::ArrowCursor);

    Panel3 = panel(m_client, "Panel3", QFrame::Panel);
    // The label's parent matters beyond this method: TranslationRoad puts its Stop button and
    // progress bar on the status label's parent widget, and works out their places in the same
    // coordinates.
    m_status = new QLabel(Panel3);
    m_status->setObjectName(QStringLiteral("StatusLine"));
    // The line also shows failure texts of translation jobs. With automatic format detection, a
    // message containing tags would be rendered as rich text instead of being shown as it is.
    m_status->setTextFormat(Qt::PlainText);
    TransBtn = named(new QPushButton(QStringLiteral("Translate"), Panel3), "TransBtn");
}

// The index is the button's slot from the left: slot 8 starts at 8 * 23 = 184, so a strip of nine
// buttons needs 207 pixels.
QToolButton *TFrmMain::toolButton(QWidget *strip, const char *name, int index, int image)
{
    auto *button = named(new QToolButton(strip), name);
    button->setGeometry(index * ToolButtonSize, 0, ToolButtonSize, ToolButtonSize);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, so the user can go on typing in the pane
    // after using a tool.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(ImageList1.icon(image));
    return button;
}

void TFrmMain::createToolStrips()
{
    OpenBtn1 = toolButton(Panel4, "OpenBtn1", 0, ImageList::Open);
    SaveBtn1 = toolButton(Panel4, "SaveBtn1", 1, ImageList::Save);
    NewBtn1 = toolButton(Panel4, "NewBtn1", 2, ImageList::Clear);
    CutBtn1 = toolButton(Panel4, "CutBtn1", 3, ImageList::Cut);
    CopyBtn1 = toolButton(Panel4, "CopyBtn1", 4, ImageList::Copy);
    PasteBtn1 = toolButton(Panel4, "PasteBtn1", 5, ImageList::Paste);
    UndoBtn1 = toolButton(Panel4, "UndoBtn1", 6, ImageList::Undo);
    FontBtn1 = toolButton(Panel4, "FontBtn1", 7, ImageList::Font);
    PrintBtn1 = toolButton(Panel4, "PrintBtn1", 8, ImageList::Print);

    // The lower strip has no Open button, so each tool sits one slot further left than in Panel4:
    // Save has slot 0 here and slot 1 there. A new button also needs an entry in the table of
    // connectSignals().
    SaveBtn2 = toolButton(Panel5, "SaveBtn2", 0, ImageList::Save);
    NewBtn2 = toolButton(Panel5, "NewBtn2", 1, ImageList::Clear);
    CutBtn2 = toolButton(Panel5, "CutBtn2", 2, ImageList::Cut);
    CopyBtn2 = toolButton(Panel5, "CopyBtn2", 3, ImageList::Copy);
    PasteBtn2 = toolButton(Panel5, "PasteBtn2", 4, ImageList::Paste);
    UndoBtn2 = toolButton(Panel5, "UndoBtn2", 5, ImageList::Undo);
    FontBtn2 = toolButton(Panel5, "FontBtn2", 6, ImageList::Font);
    PrintBtn2 = toolButton(Panel5, "PrintBtn2", 7, ImageList::Print);
}

// Listen reads a pane aloud in its picker's language; the buttons sit left of the tool strips.
void TFrmMain::createListenButtons()
{
    // The buttons are listed by address because the loop fills the members in. Panes, pickers and
    // strips are copied as they stand, so createPanels() and createPanes() have to run first.
    const std::tuple<ListenButton **, const char *, QPlainTextEdit *, LanguagePicker *, QFrame *>
        listens[] = {{&ListenBtn1, "ListenBtn1", Memo1, LangComboBox1, Panel4},
                     {&ListenBtn2, "ListenBtn2", Memo2, LangComboBox2, Panel5}};
    // The lambdas copy the pane and picker pointers, as they are called long after the loop has
    // ended. Language numbers start at 1: picker index 0 gives 1, and a picker with no choice (-1)
    // gives 0.
    for (const auto &[button, name, pane, picker, strip] : listens) {
        *button = named(new ListenButton([pane = pane] { return pane->toPlainText(); },
                                         [picker = picker] { return picker->currentIndex() + 1; },
                                         strip->parentWidget()),
                        name);
        (*button)->followStrip(strip);
        // currentIndexChanged also fires when code moves the picker, so the button follows changes
        // the user did not make in the picker itself.
        connect(picker, &QComboBox::currentIndexChanged, *button, &ListenButton::refresh);
        connect(this, &TFrmMain::uiLanguageApplied, *button, &ListenButton::refresh);
    }
}

void TFrmMain::createPanes()
{
    // Lines wrap at the pane's width, so no horizontal bar is needed. The vertical bar is always
    // there, which keeps the wrapping width from changing when the text outgrows the pane. Tab
    // moves the focus instead of entering a tab character, so the order of setFocusOrder() runs
    // through the panes.
    for (QPlainTextEdit **pane : {&Memo1, &Memo2}) {
        *pane = new QPlainTextEdit(m_client);
        (*pane)->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        (*pane)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (*pane)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        (*pane)->setTabChangesFocus(true);
    }
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2->setObjectName(QStringLiteral("Memo2"));
    setReadingOrder(Memo1, 0);
    setReadingOrder(Memo2, 0);
}

// Only the factories are stored here. Each reads the interface language and EncodingNames when it
// runs, so a dialog made late starts with the values in force then.
void TFrmMain::createDialogs()
{
    // Making these costs more than the rest of the window together: they wait for first use.
    OpenTextFileDialog1.setFactory(
        [this] { return makeTextFileDialog(QFileDialog::AcceptOpen, "OpenTextFileDialog1"); });
    SaveTextFileDialog1.setFactory(
        [this] { return makeTextFileDialog(QFileDialog::AcceptSave, "SaveTextFileDialog1"); });
    FontDialog1.setFactory([this] {
        auto *dialog = named(new PaneFontDialog(this), "FontDialog1");
        dialog->setUiLanguage(uiLang());
        return dialog;
    });
    PrintDialog1.setFactory([this] { return named(new PanePrintDialog(this), "PrintDialog1"); });
}

// acceptMode is a plain int so that the header can do without QFileDialog; it is cast back here.
TextFileDialog *TFrmMain::makeTextFileDialog(int acceptMode, const char *name)
{
    auto *dialog = named(new TextFileDialog(QFileDialog::AcceptMode(acceptMode), this), name);
    dialog->setEncodings(EncodingNames);
    dialog->setFilter(TextFileFilter(uiLang()));
    // Interface texts are numbered in blocks of 1000 per language: with uiLang() at 2, this loads
    // text 2308.
    dialog->setEncodingLabel(LoadText(1000 * uiLang() + 308));
    return dialog;
}

void TFrmMain::setFocusOrder()
{
    // Each call places its second widget right after its first, so the calls have to follow the
    // chain from start to end. The tool buttons take no focus and are left out.
    setTabOrder(LangComboBox1, Memo1);
    setTabOrder(Memo1, LangComboBox2);
    setTabOrder(LangComboBox2, Memo2);
    setTabOrder(Memo2, TransBtn);
}

// Needs all the controls, both menus and m_uiItems to exist already. Handlers are called through
// Guarded, and a new connection should do the same.
void TFrmMain::connectSignals()
{
    connect(TransBtn, &QPushButton::clicked, this, Guarded([this] { TransBtnClick(); }));
    // Ctrl+Enter in either pane translates, as the Translate button does.
    for (QPlainTextEdit *pane : {Memo1, Memo2}) {
        // Qt tells the main Return key from the Enter key of the number pad, so each needs its own
        // shortcut.
        for (const QKeySequence &keys :
             {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
            // With WidgetShortcut, a shortcut works only while its own pane has the focus. A wider
            // context would make the same keys in the two panes ambiguous, and Qt would then
            // activate neither. The two null pointers skip the slot arguments that precede the
            // context.
            auto *shortcut = new QShortcut(keys, pane, nullptr, nullptr, Qt::WidgetShortcut);
            connect(shortcut, &QShortcut::activated, this, Guarded([this] { TransBtnClick(); }));
        }
    }
    connect(N101, &QAction::triggered, this, Guarded([this] { N101Click(); }));
    connect(N102, &QAction::triggered, this, Guarded([this] { N102Click(); }));
    connect(N301, &QAction::triggered, this, Guarded([this] { N301Click(); }));
    connect(N303, &QAction::triggered, this, Guarded([this] { N303Click(); }));
    connect(N403, &QAction::triggered, this, Guarded([this] { N403Click(); }));
    connect(N404, &QAction::triggered, this, Guarded([this] { N404Click(); }));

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
    // The handler is copied into the lambda because the connection outlives both the loop and the
    // table.
    for (const auto &[button, handler] : tools) {
        connect(button, &QToolButton::clicked, this,
                Guarded([this, handler = handler] { (this->*handler)(); }));
    }

    // activated fires only for a choice by the user, even of the entry already shown. Code that
    // sets a picker's index does not set off these handlers.
    connect(LangComboBox1, &QComboBox::activated, this, Guarded([this] { LangComboBox1Change(); }));
    connect(LangComboBox2, &QComboBox::activated, this, Guarded([this] { LangComboBox2Change(); }));
    connect(ExchangeBtn, &QToolButton::clicked, this, Guarded([this] { ExchangeBtnClick(); }));
    // What Guarded returns is called without arguments, so the signal's values are captured first
    // and the guarded call is run at once by the trailing parentheses.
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
